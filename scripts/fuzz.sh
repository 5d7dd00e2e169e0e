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

# The files the fuzzers write each input to lie in a folder of this run, in
# memory where the machine has /dev/shm, removed however the run ends (a
# crash leaves the fuzzer no time to remove its own).
SCRATCH_PARENT=/tmp
if [ -w /dev/shm ]; then SCRATCH_PARENT=/dev/shm; fi
REELKEEPER_FUZZ_SCRATCH=$(mktemp -d "$SCRATCH_PARENT/reelkeeper-fuzz-XXXXXX")
export REELKEEPER_FUZZ_SCRATCH
trap 'rm -rf "$REELKEEPER_FUZZ_SCRATCH"' EXIT
# Ended by a signal (the test command ends the run's group), the removal
# runs all the same.
trap 'exit 143' TERM HUP
trap 'exit 130' INT

# run_fuzzer WHAT BINARY CORPUS SEEDS SECONDS MAX_LEN LOG ARTIFACT_PREFIX:
# new inputs go to CORPUS (in <build>/fuzz); SEEDS, in the tree, is only read.
run_fuzzer() {
  echo "fuzzing $1 for ${5}s"
  mkdir -p "$3"
  set +e
  "$2" "$3" "$4" -max_total_time="$5" -max_len="$6" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$8" \
    -print_final_stats=1 >"$7" 2>&1
  local status=$?
  set -e
  tail -n 12 "$7"
  if [ "$status" -ne 0 ]; then
    grep -m 20 -E "ERROR|SUMMARY|runtime error|assertion failed|Test unit written" "$7" >&2 || true
    echo "error: fuzzing $1 failed (status $status); see $7 and $OUT/artifacts" >&2
    exit 1
  fi
}

# Two thirds of the time for the storage library, one third for the text
# readers.
TEXT_SECONDS=$((SECONDS_TOTAL / 3))
run_fuzzer "the text readers (contrib.txt, Portable.txt)" "$OUT/text_fuzz" "$OUT/text-corpus" \
  "$ROOT/tests/data/text-corpus" "$TEXT_SECONDS" 4096 "$OUT/last-text-run.log" "$OUT/artifacts/text-"
run_fuzzer "the storage library's whole cycle" "$OUT/storage_fuzz" "$OUT/corpus" "$ROOT/tests/data/storage-corpus" \
  $((SECONDS_TOTAL - TEXT_SECONDS)) 16384 "$OUT/last-run.log" "$OUT/artifacts/"
