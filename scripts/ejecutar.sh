#!/usr/bin/env bash
# La demostración completa en esta máquina: prepara la máquina, compila, crea una instalación
# nueva en ./instalacion con su base de datos embebida, arranca los servidores de prueba en
# 127.0.0.5 con el escenario de demostración, una impresora de tickets de juguete en
# 127.0.0.6:9100 con su cola de CUPS "orvalis-demo" (si hay CUPS), y ejecuta el programa.
# Con --nueva se borra la instalación anterior y se empieza otra vez por el registro.
# Con --servidor-bd la instalación es ./instalacion-servidor y su base de datos va en un
# servidor Firebird 3 privado (127.0.0.7:3057, en ./instalacion-servidor/firebird) en vez del
# motor embebido; se puede combinar con --nueva.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$raiz"

bash scripts/instalar-dependencias.sh

compilacion=build/programa
cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TESTS=OFF
cmake --build "$compilacion" -j"$(nproc)"

nueva=0
servidor_bd=0
for opcion in "$@"; do
  case "$opcion" in
    --nueva) nueva=1 ;;
    --servidor-bd) servidor_bd=1 ;;
    *) echo "Uso: $0 [--nueva] [--servidor-bd]" >&2; exit 2 ;;
  esac
done

direccion=127.0.0.5
impresora=127.0.0.6
direccion_fb=127.0.0.7
puerto_fb=3057
if [ "$servidor_bd" = 1 ]; then
  instalacion="$raiz/instalacion-servidor"
else
  instalacion="$raiz/instalacion"
fi
servidor_fb="$instalacion/firebird"
if [ "$nueva" = 1 ]; then
  if [ "$servidor_bd" = 1 ]; then bash scripts/servidor-firebird.sh parar "$servidor_fb"; fi
  rm -rf "$instalacion"
fi

pids=()
terminar() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ "$servidor_bd" = 1 ]; then bash scripts/servidor-firebird.sh parar "$servidor_fb"; fi
}
trap terminar EXIT

opciones_bd=()
if [ "$servidor_bd" = 1 ]; then
  bash scripts/servidor-firebird.sh arrancar "$servidor_fb" "$direccion_fb" "$puerto_fb"
  opciones_bd=(--servidor-bd "$direccion_fb/$puerto_fb:$servidor_fb/datos/ORVALIS.FDB")
  echo "Servidor Firebird privado en $direccion_fb:$puerto_fb (carpeta $servidor_fb)."
fi
if [ ! -f "$instalacion/orvalis.ini" ]; then
  # La contraseña del servidor privado va por la entrada, nunca en la línea de órdenes.
  contrasena=/dev/null
  if [ "$servidor_bd" = 1 ]; then contrasena="$servidor_fb/contrasena"; fi
  "$compilacion/tools/orvalis-instalar" "$instalacion" --programa "$compilacion/src/program/orvalis" \
    --servidores "$direccion" "${opciones_bd[@]}" <"$contrasena"
else
  cp "$compilacion/src/program/orvalis" "$instalacion/orvalis"
fi

"$compilacion/tools/servidores/orvalis-servidores" --direccion "$direccion" \
  --escenario "$raiz/tools/escenarios/demostracion.json" --registro "$instalacion/servidores.jsonl" &
pids+=($!)

# Impresora de tickets de juguete: cada trabajo que le llega queda en instalacion/impresora.log.
if command -v lpadmin >/dev/null 2>&1; then
  bash scripts/iniciar-servicios-prueba.sh
  "$compilacion/tools/impresora/orvalis-impresora" --direccion "$impresora" \
    --registro "$instalacion/impresora.log" &
  pids+=($!)
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO lpadmin -p orvalis-demo -v "socket://$impresora:9100" -E -D "Impresora de tickets de la demostración" ||
    echo "Aviso: no se pudo crear la cola de CUPS orvalis-demo; el cajón no se verá."
fi

echo "Orvalis PC: instalación en $instalacion; servidores de prueba en $direccion."
"$instalacion/orvalis"
