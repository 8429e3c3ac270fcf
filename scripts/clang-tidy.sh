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

# Cada cabecera se revisa a través del .cpp del mismo nombre; solo cuenta lo que se compila aquí
# (los fuzzers, por ejemplo, solo con clang).
declare -A fuentes=()
for fichero in "${cambiados[@]}"; do
  cpp="${fichero%.h}"
  cpp="${cpp%.cpp}.cpp"
  if [ -f "$cpp" ] && grep -qF "\"file\": \"$raiz/$cpp\"" "$base_datos"; then
    fuentes["$cpp"]=1
  fi
done

if [ ${#fuentes[@]} -eq 0 ]; then
  echo "clang-tidy: ninguna fuente que revisar."
  exit 0
fi
echo "clang-tidy: ${#fuentes[@]} fuentes."
# Las cabeceras precompiladas de gcc (ORVALIS_PCH) no le sirven a clang, que las tomaría al ver
# su -include: revisa con una copia de la base de compilación sin ellas; cada fuente incluye lo
# suyo, así que lo que falte se ve aquí.
sin_precompiladas=$(mktemp -d)
trap 'rm -rf "$sin_precompiladas"' EXIT
sed -E 's# -Winvalid-pch##g; s# -include [^ ]*/cmake_pch\.hxx##g' "$base_datos" >"$sin_precompiladas/compile_commands.json"
# -Wno-unknown-warning-option: clang no conoce algunos avisos de gcc de la compilación.
printf '%s\n' "${!fuentes[@]}" | sort |
  xargs -P "$(nproc)" -n 1 clang-tidy -p "$sin_precompiladas" --quiet --extra-arg=-Wno-unknown-warning-option
