#!/usr/bin/env bash
# Builds the worker tests (row lists, list and suggestion passes, the worker
# class, the update download against the loopback server) and the picture
# service tests (the probe, the picture index, ten transfers at a time) with
# ThreadSanitizer in <build>/tsan (REELKEEPER_TSAN_DIR, by default tsan/ in the
# build folder that REELKEEPER_BUILD_DIR names, build/ when it is unset) and
# runs them. Only the headless libraries
# they need are built, without the windows. Fails on any test failure and on
# any report of the sanitizer. With --build-only it only builds them; with
# --run-only it runs what was built before.
set -euo pipefail
MODE=${1:-all}
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=${REELKEEPER_TSAN_DIR:-${REELKEEPER_BUILD_DIR:-$ROOT/build}/tsan}
JOBS=${REELKEEPER_JOBS:-$(nproc)}

# A build type of its own: light optimisation and line tables only, to keep
# the build short; the sanitizer's reports still name file and line.
if [ "$MODE" != "--run-only" ]; then
  cmake -S "$ROOT" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=Tsan \
    -DREELKEEPER_GUI=OFF -DREELKEEPER_BENCH=OFF -DREELKEEPER_TESTS=ON \
    -DCMAKE_CXX_FLAGS_TSAN="-fsanitize=thread -O1 -g1" \
    -DCMAKE_EXE_LINKER_FLAGS_TSAN="-fsanitize=thread" >/dev/null
  cmake --build "$OUT" -j "$JOBS" --target tests_workers tests_net tests_services
fi
if [ "$MODE" = "--build-only" ]; then exit 0; fi

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
echo "== worker tests under ThreadSanitizer"
rc=0
"$OUT/tests/tests_workers" --gtest_brief=1 || rc=1
"$OUT/tests/tests_net" --gtest_brief=1 || rc=1
# The name-matching table reads the sample database, which this build does
# not make; it runs on one thread and is checked by the main test run.
"$OUT/tests/tests_services" --gtest_brief=1 --gtest_filter=-ScanMatchSample.* || rc=1
if [ "$rc" -ne 0 ]; then
  echo "error: the worker tests failed under ThreadSanitizer" >&2
fi
exit "$rc"
