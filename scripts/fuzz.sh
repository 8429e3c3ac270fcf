#!/usr/bin/env bash
# Compila los fuzzers del protocolo con clang-14 (libFuzzer + AddressSanitizer) en build/fuzz
# y ejecuta cada uno unos segundos sobre su corpus de tests/fuzz/corpus. Sale con error si
# alguno encuentra un fallo; el caso que lo provoca queda en build/fuzz/fallos/. Con --compilar,
# solo los compila.
set -euo pipefail
raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$raiz"

segundos=${ORVALIS_FUZZ_SEGUNDOS:-10}
compilacion=build/fuzz
cmake -S . -B "$compilacion" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$compilacion" --target fuzz_descifrar fuzz_traza fuzz_lectores -j"$(nproc)"
if [ "${1:-}" = --compilar ]; then exit 0; fi

mkdir -p "$compilacion/fallos"
fallidos=()
for par in fuzz_descifrar:tramas fuzz_traza:mensajes fuzz_lectores:mensajes; do
  fuzzer=${par%%:*}
  corpus=tests/fuzz/corpus/${par#*:}
  # Los casos nuevos van a una carpeta temporal: el corpus del repositorio no cambia.
  nuevos=$(mktemp -d)
  echo "== $fuzzer ($segundos s sobre $corpus)"
  if ! "$compilacion/fuzz/$fuzzer" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$compilacion/fallos/$fuzzer-" -print_final_stats=1 "$nuevos" "$corpus" \
      2>"$compilacion/$fuzzer.log"; then
    tail -n 40 "$compilacion/$fuzzer.log" >&2
    fallidos+=("$fuzzer")
  else
    grep -E "stat::number_of_executed_units|Done" "$compilacion/$fuzzer.log" | tail -n 2 || true
  fi
  rm -rf "$nuevos"
done

if [ ${#fallidos[@]} -gt 0 ]; then
  echo "Fuzzers con fallos: ${fallidos[*]} (casos en $compilacion/fallos/)" >&2
  exit 1
fi
echo "Fuzzers sin fallos"
