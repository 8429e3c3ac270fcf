#!/usr/bin/env bash
# clang-tidy (reglas en .clang-tidy) sobre las fuentes de una compilación ya hecha, que aporta
# compile_commands.json y las cabeceras generadas (ui_*.h, moc).
#
#   bash scripts/clang-tidy.sh COMPILACION              # lo que tocan los últimos commits
#   bash scripts/clang-tidy.sh COMPILACION --completo   # todas las fuentes
#
# Sin --completo se revisan los .cpp cambiados desde ORVALIS_TIDY_BASE (por omisión, cinco
# commits atrás o el primero que haya en un clon corto) y los .cpp de las cabeceras cambiadas.
# Sale con error si hay algún hallazgo.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$raiz"

compilacion=${1:?uso: clang-tidy.sh COMPILACION [--completo]}
base_datos="$compilacion/compile_commands.json"
[ -f "$base_datos" ] || { echo "clang-tidy: falta $base_datos (compile primero)" >&2; exit 1; }

if [ "${2:-}" = "--completo" ]; then
  mapfile -t cambiados < <(git ls-files '*.cpp' '*.h')
else
  base=${ORVALIS_TIDY_BASE:-}
  if [ -z "$base" ]; then
    disponibles=$(git rev-list --count HEAD)
    atras=$((disponibles > 5 ? 5 : disponibles - 1))
    if [ "$atras" -gt 0 ]; then
      base="HEAD~$atras"
    elif [ "$(git rev-parse --is-shallow-repository)" = "true" ]; then
      # Clon de un solo commit: no se sabe qué ha cambiado. Se dice y no se revisa nada.
      echo "clang-tidy: clon sin historia; ejecute scripts/clang-tidy.sh $compilacion --completo"
      exit 0
    else
      base=$(git hash-object -t tree /dev/null) # el primer commit del repositorio: todo es nuevo
    fi
  fi
  mapfile -t cambiados < <(git diff --name-only --diff-filter=ACMR "$base" HEAD -- '*.cpp' '*.h')
fi

# La base de compilación que lee clang-tidy, en una carpeta temporal: sin las cabeceras
# precompiladas de gcc (ORVALIS_PCH), que clang no puede leer y tomaría al ver su -include, y con
# una entrada por fuente en vez de una por lote (ORVALIS_UNITY). Cada fuente se revisa sola, con
# lo que ella incluye: lo que solo compila gracias a las precompiladas o a otra fuente de su lote
# se ve aquí.
revision=$(mktemp -d)
trap 'rm -rf "$revision"' EXIT
python3 - "$base_datos" "$revision/compile_commands.json" <<'FIN'
import json, re, sys
entradas = []
for entrada in json.load(open(sys.argv[1], encoding="utf-8")):
    orden = re.sub(r" -Winvalid-pch| -include \S*/cmake_pch\.hxx", "", entrada["command"])
    lote = entrada["file"]
    fuentes = [lote]
    if re.search(r"/Unity/unity_[0-9]+_cxx\.(cxx|cpp)$", lote):
        fuentes = re.findall(r'^#include "(.*)"$', open(lote, encoding="utf-8").read(), re.M)
    entradas += [dict(entrada, file=fuente, command=orden.replace(lote, fuente)) for fuente in fuentes]
json.dump(entradas, open(sys.argv[2], "w", encoding="utf-8"), indent=2, ensure_ascii=False)
FIN

# Cada cabecera se revisa a través del .cpp del mismo nombre; solo cuenta lo que se compila aquí
# (los fuzzers, por ejemplo, solo con clang).
declare -A fuentes=()
for fichero in "${cambiados[@]}"; do
  cpp="${fichero%.h}"
  cpp="${cpp%.cpp}.cpp"
  if [ -f "$cpp" ] && grep -qF "\"file\": \"$raiz/$cpp\"" "$revision/compile_commands.json"; then
    fuentes["$cpp"]=1
  fi
done

if [ ${#fuentes[@]} -eq 0 ]; then
  echo "clang-tidy: ninguna fuente que revisar."
  exit 0
fi
echo "clang-tidy: ${#fuentes[@]} fuentes."
# -Wno-unknown-warning-option: clang no conoce algunos avisos de gcc de la compilación.
printf '%s\n' "${!fuentes[@]}" | sort |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$revision" --quiet --extra-arg=-Wno-unknown-warning-option
