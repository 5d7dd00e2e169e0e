#!/usr/bin/env bash
# Builds everything and runs every test: the headless tests in parallel, then
# the GUI tests one at a time under Xvfb (started here when there is no
# display) with a short fuzz run beside them when scripts/fuzz.sh exists, and
# the worker tests under ThreadSanitizer when scripts/tsan.sh exists. Exits non-zero
# when anything fails, and also when GUI tests exist but did not all run.
set -euo pipefail
source "$(dirname "$0")/build.sh"

XVFB_PID=""
cleanup() {
  if [ -n "${FUZZ_PID:-}" ]; then pkill -P "$FUZZ_PID" 2>/dev/null || true; kill "$FUZZ_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  n=91
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -e "/tmp/.X11-unix/X$n" ]; then
    echo "error: Xvfb did not start on display :$n" >&2
    exit 1
  fi
  export DISPLAY=":$n"
fi

cd "$BUILD"
REPORTS="$BUILD/test-reports"
mkdir -p "$REPORTS"
rc=0

# The count of a testsuite attribute in a ctest JUnit report (0 when absent).
junit_count() { sed -n "s/^[[:space:]]*$2=\"\([0-9]*\)\".*/\1/p" "$1" | head -n 1 | grep . || echo 0; }

echo "== headless tests"
ctest -LE gui --output-on-failure -j "$JOBS" --timeout 600 --output-junit "$REPORTS/headless.xml" || rc=1
if [ -f "$REPORTS/headless.xml" ]; then
  skipped=$(junit_count "$REPORTS/headless.xml" skipped)
  if [ "$skipped" -gt 0 ]; then echo "note: $skipped headless test(s) skipped" >&2; fi
fi

# The fuzz run needs one core for a fixed time and no display: it runs
# beside the GUI tests, which mostly wait on the display server.
FUZZ_PID=""
FUZZ_LOG="$BUILD/fuzz-run.log"
if [ -x "$ROOT/scripts/fuzz.sh" ]; then
  if bash "$ROOT/scripts/fuzz.sh" --build-only; then
    bash "$ROOT/scripts/fuzz.sh" --run-only >"$FUZZ_LOG" 2>&1 &
    FUZZ_PID=$!
  else
    echo "error: the storage fuzzer did not build" >&2
    rc=1
  fi
fi

# GUI tests share one display, so they run one at a time. Listing them runs
# the GUI test program once, which needs no display.
gui_listed=$(ctest -N -L gui | sed -n 's/^Total Tests: //p')
gui_listed=${gui_listed:-0}
gui_sources=0
if compgen -G "$ROOT/tests/gui/*.cpp" >/dev/null; then gui_sources=1; fi
if [ "$gui_listed" -gt 0 ]; then
  echo "== GUI tests on display $DISPLAY"
  ctest -L gui --output-on-failure -j 1 --timeout 600 --output-junit "$REPORTS/gui.xml" || rc=1
  gui_total=0; gui_skipped=0; gui_failed=0
  if [ -f "$REPORTS/gui.xml" ]; then
    gui_total=$(junit_count "$REPORTS/gui.xml" tests)
    gui_skipped=$(junit_count "$REPORTS/gui.xml" skipped)
    gui_failed=$(junit_count "$REPORTS/gui.xml" failures)
  fi
  gui_ran=$((gui_total - gui_skipped))
  echo "GUI tests: $gui_listed listed, $gui_ran ran, $gui_skipped skipped, $gui_failed failed"
  if [ "$gui_total" -ne "$gui_listed" ] || [ "$gui_skipped" -ne 0 ]; then
    echo "error: not every GUI test ran" >&2
    rc=1
  fi
elif [ "$gui_sources" -eq 1 ]; then
  echo "error: tests/gui has tests but none were built or listed" >&2
  rc=1
fi

if [ -x "$ROOT/scripts/tsan.sh" ]; then
  REELKEEPER_TSAN_DIR="$BUILD/tsan" REELKEEPER_JOBS="$JOBS" bash "$ROOT/scripts/tsan.sh" || rc=1
fi

if [ -n "$FUZZ_PID" ]; then
  fuzz_rc=0
  wait "$FUZZ_PID" || fuzz_rc=$?
  cat "$FUZZ_LOG"
  if [ "$fuzz_rc" -ne 0 ]; then rc=1; fi
fi

if [ "$rc" -ne 0 ]; then
  echo "TESTS FAILED" >&2
else
  echo "All tests passed."
fi
exit "$rc"
