#!/usr/bin/env bash
# Prepara la máquina, compila con AddressSanitizer y UndefinedBehaviorSanitizer y
# ejecuta todas las pruebas. Es la orden que ejecuta la integración continua.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$raiz"

bash scripts/instalar-dependencias.sh
bash scripts/iniciar-servicios-prueba.sh

# Formato: cada fuente del repositorio tal como la deja clang-format (.clang-format).
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

compilacion=build/pruebas
cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVALIS_SANITIZERS=ON -DORVALIS_WERROR=ON -DORVALIS_BENCHMARKS=ON
cmake --build "$compilacion" -j"$(nproc)"

# Mientras pasan las pruebas, que esperan mucho a sus servidores y ventanas y dejan mucha CPU
# libre, se hace en segundo plano lo demás, solo con la CPU que ellas no usan: el programa sin
# sanitizers con lo que lleva el paquete (build/programa, con la prioridad más baja, porque hace
# falta justo después de las pruebas) y, solo con la CPU que no quiere nadie más (SCHED_IDLE),
# la compilación de los fuzzers (clang, build/fuzz) y clang-tidy. Cada trabajo deja su salida en
# un registro que se muestra si falla.
declare -A segundo_plano=()
en_segundo_plano() {
  local nombre=$1
  shift
  setsid -w "$@" >"build/$nombre.log" 2>&1 &
  segundo_plano[$nombre]=$!
}
esperar() {
  local nombre=$1
  if ! wait "${segundo_plano[$nombre]}"; then
    cat "build/$nombre.log" >&2
    echo "Falló en segundo plano: $nombre" >&2
    exit 1
  fi
  unset "segundo_plano[$nombre]"
}
parar_segundo_plano() {
  for proceso in "${segundo_plano[@]}"; do kill -- "-$proceso" 2>/dev/null || true; done
}
trap parar_segundo_plano EXIT
en_segundo_plano compilacion-programa nice -n 19 bash scripts/probar-paquete.sh --compilar
# clang-tidy sobre lo que han tocado los últimos commits; la revisión completa es
# `bash scripts/clang-tidy.sh build/pruebas --completo`.
en_segundo_plano revision chrt --idle 0 bash -c \
  "bash scripts/fuzz.sh --compilar && bash scripts/clang-tidy.sh '$compilacion'"

ctest --test-dir "$compilacion" --output-on-failure -j"$(nproc)"

# Las pruebas del programa instalado que más dependen de los tiempos, otra vez con el programa
# de la compilación sin sanitizers de la demostración (scripts/ejecutar.sh): un programa rápido
# destapa carreras que el lento esconde.
esperar compilacion-programa
programa=build/programa
ORVALIS_PROGRAMA_PRUEBAS="$raiz/$programa/src/program/orvalis" \
  ctest --test-dir "$compilacion" --output-on-failure \
    -R '^(prueba_actualizacion_programa|prueba_ciclo_vida|prueba_programa_dos_direcciones)$'

# El paquete Debian: construcción, lintian, instalación, arranque con un usuario corriente y
# desinstalación limpia. Reutiliza la compilación del programa de arriba (build/programa).
bash scripts/probar-paquete.sh

# clang-tidy y la compilación de los fuzzers, si aún no han acabado, ya con toda la CPU; después,
# los fuzzers de los lectores de mensajes, con tiempo acotado.
esperar revision
grep '^clang-tidy:' build/revision.log || true
bash scripts/fuzz.sh
