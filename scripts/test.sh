#!/usr/bin/env bash
# Builds everything and runs every test: the headless tests in parallel, then
# the GUI tests side by side on several X displays (Xvfb servers started
# here, beside the given DISPLAY), one test on each at a time, with a short
# fuzz run beside them when scripts/fuzz.sh exists, and the worker tests under
# ThreadSanitizer when scripts/tsan.sh exists; the fuzzer and the sanitizer
# build are built beside the tests. Exits non-zero when anything fails, and
# also when GUI tests exist but did not all run.
set -euo pipefail
source "$(dirname "$0")/build.sh"

# The GUI tests run on several X displays at once, one test on each at a
# time: the given DISPLAY when there is one, and Xvfb servers started here
# (each takes a free display number itself) up to REELKEEPER_GUI_DISPLAYS,
# by default as many as the build's jobs, at least 2 and at most 4.
GUI_DISPLAYS=${REELKEEPER_GUI_DISPLAYS:-$JOBS}
if [ "$GUI_DISPLAYS" -lt 2 ] && [ -z "${REELKEEPER_GUI_DISPLAYS:-}" ]; then GUI_DISPLAYS=2; fi
if [ "$GUI_DISPLAYS" -gt 4 ] && [ -z "${REELKEEPER_GUI_DISPLAYS:-}" ]; then GUI_DISPLAYS=4; fi
XVFB_PIDS=()
FUZZ_PID=""
FUZZ_BUILD_PID=""
TSAN_BUILD_PID=""
cleanup() {
  for pid in "$FUZZ_PID" "$FUZZ_BUILD_PID" "$TSAN_BUILD_PID"; do
    if [ -n "$pid" ]; then pkill -P "$pid" 2>/dev/null || true; kill "$pid" 2>/dev/null || true; fi
  done
  for pid in "${XVFB_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
# Only a display of this machine (":N") is used; for any other the tests
# run on Xvfb servers of their own.
DISPLAY_IDS=()
case "${DISPLAY:-}" in
  :[0-9]*) n=${DISPLAY#:}; DISPLAY_IDS+=("${n%%.*}") ;;
esac
while [ "${#DISPLAY_IDS[@]}" -lt "$GUI_DISPLAYS" ]; do
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  XVFB_PIDS+=("$!")
  # Xvfb writes its display number once it accepts connections.
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    kill -0 "$!" 2>/dev/null || break
    sleep 0.1
  done
  n=$(tr -dc 0-9 <"$number_file")
  rm -f "$number_file"
  if [ -z "$n" ]; then
    echo "error: Xvfb did not start" >&2
    exit 1
  fi
  DISPLAY_IDS+=("$n")
done
export DISPLAY=":${DISPLAY_IDS[0]}"

cd "$BUILD"
REPORTS="$BUILD/test-reports"
mkdir -p "$REPORTS"
rc=0

# The count of a testsuite attribute in a ctest JUnit report (0 when absent).
junit_count() { sed -n "s/^[[:space:]]*$2=\"\([0-9]*\)\".*/\1/p" "$1" | head -n 1 | grep . || echo 0; }

# The fuzzer and the ThreadSanitizer build need no display: they build at
# the lowest priority beside the tests, on what processor time the tests
# leave, and run once the tests that need them are through.
FUZZ_LOG="$BUILD/fuzz-run.log"
if [ -x "$ROOT/scripts/fuzz.sh" ]; then
  nice -n 19 bash "$ROOT/scripts/fuzz.sh" --build-only >"$BUILD/fuzz-build.log" 2>&1 &
  FUZZ_BUILD_PID=$!
fi
if [ -x "$ROOT/scripts/tsan.sh" ]; then
  REELKEEPER_TSAN_DIR="$BUILD/tsan" REELKEEPER_JOBS="$JOBS" \
    nice -n 19 bash "$ROOT/scripts/tsan.sh" --build-only >"$BUILD/tsan-build.log" 2>&1 &
  TSAN_BUILD_PID=$!
fi

echo "== headless tests"
ctest -LE gui --output-on-failure -j "$JOBS" --timeout 600 --output-junit "$REPORTS/headless.xml" || rc=1
if [ -f "$REPORTS/headless.xml" ]; then
  skipped=$(junit_count "$REPORTS/headless.xml" skipped)
  if [ "$skipped" -gt 0 ]; then echo "note: $skipped headless test(s) skipped" >&2; fi
fi

# The fuzz run needs one core for a fixed time and no display: it runs
# beside the GUI tests, which mostly wait on the display server.
if [ -n "$FUZZ_BUILD_PID" ]; then
  if wait "$FUZZ_BUILD_PID"; then
    bash "$ROOT/scripts/fuzz.sh" --run-only >"$FUZZ_LOG" 2>&1 &
    FUZZ_PID=$!
  else
    tail -n 40 "$BUILD/fuzz-build.log" >&2
    echo "error: the storage fuzzer did not build" >&2
    rc=1
  fi
  FUZZ_BUILD_PID=""
fi

# Listing the GUI tests runs the GUI test program once, which needs no
# display; it also leaves the list ctest reads, before the tests run side by side.
gui_listed=$(ctest -N -L gui | sed -n 's/^Total Tests: //p')
gui_listed=${gui_listed:-0}
gui_sources=0
if compgen -G "$ROOT/tests/gui/*.cpp" >/dev/null; then gui_sources=1; fi
if [ "$gui_listed" -gt 0 ]; then
  echo "== GUI tests on displays ${DISPLAY_IDS[*]/#/:}"
  display_resources="$REPORTS/displays.json"
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
    sep=""
    for n in "${DISPLAY_IDS[@]}"; do printf '%s{"id": "%s", "slots": 1}' "$sep" "$n"; sep=", "; done
    printf ']}]}\n'
  } >"$display_resources"
  ctest -L gui --output-on-failure -j "${#DISPLAY_IDS[@]}" --resource-spec-file "$display_resources" --timeout 600 \
    --output-junit "$REPORTS/gui.xml" || rc=1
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

if [ -n "$TSAN_BUILD_PID" ]; then
  if wait "$TSAN_BUILD_PID"; then
    REELKEEPER_TSAN_DIR="$BUILD/tsan" bash "$ROOT/scripts/tsan.sh" --run-only || rc=1
  else
    tail -n 40 "$BUILD/tsan-build.log" >&2
    echo "error: the worker tests did not build with ThreadSanitizer" >&2
    rc=1
  fi
  TSAN_BUILD_PID=""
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
