#!/usr/bin/env bash
# Builds the storage library's libFuzzer target with clang in <build>/fuzz
# (REELKEEPER_FUZZ_DIR, by default fuzz/ in the build folder that
# REELKEEPER_BUILD_DIR names, build/ when it is unset) and
# runs it for a bounded time (REELKEEPER_FUZZ_SECONDS, default 150) on the
# corpus kept in tests/data/storage-corpus (seeded from the format fixtures,
# with inputs that once stalled it) plus what earlier runs added in
# <build>/fuzz/corpus. Fails when the fuzzer finds a crash, a leak or a hang.
# With --build-only it only builds the target; with --run-only it runs the
# target built before.
set -euo pipefail
MODE=${1:-all}
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${REELKEEPER_FUZZ_DIR:-${REELKEEPER_BUILD_DIR:-$ROOT/build}/fuzz}
SECONDS_TOTAL=${REELKEEPER_FUZZ_SECONDS:-150}
mkdir -p "$OUT/obj" "$OUT/corpus" "$OUT/artifacts"

CXX=clang++
if command -v ccache >/dev/null 2>&1; then CXX="ccache clang++"; fi
FLAGS=(-std=c++17 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -I"$ROOT")
objs=()
for src in "$ROOT"/storage/*.cpp "$ROOT"/tests/storage/dump.cpp "$ROOT"/tests/fuzz/storage_fuzz.cpp; do
  obj="$OUT/obj/$(basename "${src%.cpp}").o"
  if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$ROOT/storage" "$ROOT/tests/storage" -name '*.h' -newer "$obj" -print -quit)" ]; then
    $CXX "${FLAGS[@]}" -c "$src" -o "$obj"
  fi
  objs+=("$obj")
done
if [ "$MODE" != "--run-only" ]; then
  clang++ -fsanitize=fuzzer,address,undefined "${objs[@]}" -lpthread -o "$OUT/storage_fuzz"
fi
if [ "$MODE" = "--build-only" ]; then exit 0; fi

echo "fuzzing the storage library's whole cycle for ${SECONDS_TOTAL}s"
set +e
# New inputs go to the first folder (<build>/fuzz/corpus); the one in the tree
# is only read.
"$OUT/storage_fuzz" "$OUT/corpus" "$ROOT/tests/data/storage-corpus" -max_total_time="$SECONDS_TOTAL" \
  -max_len=16384 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$OUT/artifacts/" -print_final_stats=1 >"$OUT/last-run.log" 2>&1
status=$?
set -e
tail -n 12 "$OUT/last-run.log"
if [ "$status" -ne 0 ]; then
  grep -m 20 -E "ERROR|SUMMARY|runtime error|Test unit written" "$OUT/last-run.log" >&2 || true
  echo "error: the storage fuzzer failed (status $status); see $OUT/last-run.log and $OUT/artifacts" >&2
  exit 1
fi
