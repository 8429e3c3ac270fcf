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

# clang-tidy sobre lo que han tocado los últimos commits; la revisión completa es
# `bash scripts/clang-tidy.sh build/pruebas --completo`.
bash scripts/clang-tidy.sh "$compilacion"

# Fuzzers de los lectores de mensajes, con tiempo acotado.
if [ -f scripts/fuzz.sh ]; then
  bash scripts/fuzz.sh
fi

ctest --test-dir "$compilacion" --output-on-failure -j"$(nproc)"

# Las pruebas del programa instalado que más dependen de los tiempos, otra vez con el programa
# de la compilación sin sanitizers de la demostración (scripts/ejecutar.sh): un programa rápido
# destapa carreras que el lento esconde.
programa=build/programa
cmake -S . -B "$programa" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TESTS=OFF
cmake --build "$programa" -j"$(nproc)" --target orvalis
ORVALIS_PROGRAMA_PRUEBAS="$raiz/$programa/src/program/orvalis" \
  ctest --test-dir "$compilacion" --output-on-failure \
    -R '^(prueba_actualizacion_programa|prueba_ciclo_vida|prueba_programa_dos_direcciones)$'

# El paquete Debian: construcción, lintian, instalación, arranque con un usuario corriente y
# desinstalación limpia. Reutiliza la compilación del programa de arriba (build/programa).
bash scripts/probar-paquete.sh
