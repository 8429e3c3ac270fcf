#!/usr/bin/env bash
# Capturas de todas las ventanas con una letra de 13 puntos para toda la aplicación, en
# docs/fuente-grande/, bajo un servidor X virtual. Con QT_SCALE_FACTOR=1.5 en el entorno salen
# además a escala 150 % (para mirarlas; las del repositorio son a 100 %).
#   bash scripts/capturas-fuente-grande.sh [CARPETA]
# Compila en ORVALIS_COMPILACION (por omisión build/dev).
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$raiz"

carpeta=${1:-docs/fuente-grande}
compilacion=${ORVALIS_COMPILACION:-build/dev}
[ -f "$compilacion/build.ninja" ] || cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$compilacion" --target capturas_fuente_grande -j2
mkdir -p "$carpeta"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$compilacion/tests/ventanas/capturas_fuente_grande" "$carpeta"
