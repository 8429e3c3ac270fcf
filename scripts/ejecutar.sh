#!/usr/bin/env bash
# La demostración completa en esta máquina: prepara la máquina, compila, crea una instalación
# nueva en ./instalacion con su base de datos embebida, arranca los servidores de prueba en
# 127.0.0.5 con el escenario de demostración, una impresora de tickets de juguete en
# 127.0.0.6:9100 con su cola de CUPS "orvalis-demo" (si hay CUPS), y ejecuta el programa.
# Con --nueva se borra la instalación anterior y se empieza otra vez por el registro.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$raiz"

bash scripts/instalar-dependencias.sh

compilacion=build/programa
cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TESTS=OFF
cmake --build "$compilacion" -j"$(nproc)"

instalacion="$raiz/instalacion"
direccion=127.0.0.5
impresora=127.0.0.6
if [ "${1:-}" = "--nueva" ]; then
  rm -rf "$instalacion"
fi
if [ ! -f "$instalacion/ORVALIS.FDB" ]; then
  "$compilacion/tools/orvalis-instalar" "$instalacion" --programa "$compilacion/src/program/orvalis" \
    --servidores "$direccion"
else
  cp "$compilacion/src/program/orvalis" "$instalacion/orvalis"
fi

pids=()
terminar() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap terminar EXIT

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
