#!/usr/bin/env bash
# Builds the storage library's libFuzzer target and that of the text readers
# (contrib.txt, Portable.txt) with clang in <build>/fuzz
# (REELKEEPER_FUZZ_DIR, by default fuzz/ in the build folder that
# REELKEEPER_BUILD_DIR names, build/ when it is unset) and
# runs it for a bounded time (REELKEEPER_FUZZ_SECONDS, default 150) on the
# corpus kept in tests/data/storage-corpus (seeded from the format fixtures,
# with inputs that once stalled it) plus what earlier runs added in
# <build>/fuzz/corpus; the text readers take a third of that time, on
# tests/data/text-corpus. Fails when a fuzzer finds a crash, a leak, a hang
# or (the text readers) a toolkit assertion.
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

# The text readers ("contrib.txt", "Portable.txt") are built the same way,
# against the toolkit's base library; what they call beyond the files fuzzed
# comes from the libraries of the build this folder sits in (the build runs
# first).
LIBS=${REELKEEPER_BUILD_DIR:-$(dirname "$OUT")}
if [ "$MODE" != "--run-only" ]; then
  read -r -a WXFLAGS <<<"$(wx-config --cxxflags base)"
  text_objs=()
  for src in "$ROOT"/app/settings.cpp "$ROOT"/app/utf8.cpp "$ROOT"/app/assertions.cpp \
    "$ROOT"/ui/picture_contribution_logic.cpp "$ROOT"/tests/fuzz/text_fuzz.cpp; do
    obj="$OUT/obj/text-$(basename "${src%.cpp}").o"
    if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ] || [ -n "$(find "$ROOT/app" "$ROOT/ui" -name '*.h' -newer "$obj" -print -quit)" ]; then
      $CXX "${FLAGS[@]}" "${WXFLAGS[@]}" -c "$src" -o "$obj"
    fi
    text_objs+=("$obj")
  done
  for lib in app/libreelkeeper_core.a platform/libreelkeeper_platform.a storage/libreelkeeper_storage.a; do
    if [ ! -e "$LIBS/$lib" ]; then
      echo "error: $LIBS/$lib is missing: build the project first (scripts/build.sh)" >&2
      exit 1
    fi
  done
  # shellcheck disable=SC2046
  clang++ -fsanitize=fuzzer,address,undefined "${text_objs[@]}" -Wl,--start-group "$LIBS/app/libreelkeeper_core.a" \
    "$LIBS/platform/libreelkeeper_platform.a" "$LIBS/storage/libreelkeeper_storage.a" -Wl,--end-group \
    $(wx-config --libs base) -lpthread -o "$OUT/text_fuzz"
fi
if [ "$MODE" = "--build-only" ]; then exit 0; fi

# Two thirds of the time for the storage library, one third for the text
# readers.
TEXT_SECONDS=$((SECONDS_TOTAL / 3))
SECONDS_TOTAL=$((SECONDS_TOTAL - TEXT_SECONDS))
mkdir -p "$OUT/text-corpus"
echo "fuzzing the text readers (contrib.txt, Portable.txt) for ${TEXT_SECONDS}s"
set +e
"$OUT/text_fuzz" "$OUT/text-corpus" "$ROOT/tests/data/text-corpus" -max_total_time="$TEXT_SECONDS" \
  -max_len=4096 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$OUT/artifacts/text-" -print_final_stats=1 \
  >"$OUT/last-text-run.log" 2>&1
status=$?
set -e
tail -n 6 "$OUT/last-text-run.log"
if [ "$status" -ne 0 ]; then
  grep -m 20 -E "ERROR|SUMMARY|runtime error|assertion failed|Test unit written" "$OUT/last-text-run.log" >&2 || true
  echo "error: the text-reader fuzzer failed (status $status); see $OUT/last-text-run.log and $OUT/artifacts" >&2
  exit 1
fi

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
