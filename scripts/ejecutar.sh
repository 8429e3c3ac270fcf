#!/usr/bin/env bash
# Prepara la máquina, compila, crea una instalación local en ./instalacion con su base
# de datos embebida, arranca los servidores de prueba en 127.0.0.5 y ejecuta el programa.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$raiz"

bash scripts/instalar-dependencias.sh

compilacion=build/programa
cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_TESTS=OFF
cmake --build "$compilacion" -j"$(nproc)"

instalacion="$raiz/instalacion"
direccion=127.0.0.5
if [ -x "$compilacion/tools/orvalis-instalar" ]; then
  if [ ! -f "$instalacion/ORVALIS.FDB" ]; then
    "$compilacion/tools/orvalis-instalar" "$instalacion" --programa "$compilacion/src/program/orvalis" \
      --servidores "$direccion"
  else
    cp "$compilacion/src/program/orvalis" "$instalacion/orvalis"
  fi
else
  echo "Aviso: la herramienta de instalación todavía no existe; se usa el programa sin base de datos."
  mkdir -p "$instalacion"
  cp "$compilacion/src/program/orvalis" "$instalacion/orvalis"
fi

servidores_pid=""
if [ -x "$compilacion/tools/servidores/orvalis-servidores" ]; then
  "$compilacion/tools/servidores/orvalis-servidores" --direccion "$direccion" \
    --escenario "$raiz/tools/escenarios/demostracion.json" --registro "$instalacion/servidores.jsonl" &
  servidores_pid=$!
  trap '[ -n "$servidores_pid" ] && kill "$servidores_pid" 2>/dev/null || true' EXIT
else
  echo "Aviso: los servidores de prueba todavía no existen; el programa no tendrá con quién hablar."
fi

"$instalacion/orvalis"
