#!/usr/bin/env bash
# Builds everything and runs every test: the headless tests in parallel, then
# the GUI tests side by side on several X displays (Xvfb servers started
# here; the user's own DISPLAY only when REELKEEPER_GUI_USE_DISPLAY=1), one
# test on each at a time. Beside them, each as soon as its own build (at the
# lowest priority) ends: a short fuzz run when scripts/fuzz.sh exists, and
# the worker tests under ThreadSanitizer when scripts/tsan.sh exists.
# The GUI tests also run once all in one process, in a shuffled order (its
# seed printed), beside the others on a display of its own: a test that
# leaves the program's state changed for the tests after it fails there.
# That run is the longest: the GUI test program is built first, and the run
# starts beside the rest of the build.
# Exits non-zero when anything fails, when GUI tests exist but did not all
# run, and when a program of the tests asked for a name or an address beyond
# loopback.
#
#     bash scripts/test.sh -R <regex>
#
# runs only the tests whose names match, as the whole command runs them (in
# the network of their own, with the guard, the displays and the checks
# after them), without the fuzzers, the sanitizer and the one-process run.
set -euo pipefail
ONLY=""
case "${1:-}" in
  "") ;;
  -R)
    if [ -z "${2:-}" ]; then echo "usage: bash scripts/test.sh [-R <regex>]" >&2; exit 2; fi
    ONLY=$2 ;;
  *) echo "usage: bash scripts/test.sh [-R <regex>]" >&2; exit 2 ;;
esac
SELECT=()
if [ -n "$ONLY" ]; then SELECT=(-R "$ONLY"); fi
# The packages come first: every tool below, python3 included, is one of them.
REELKEEPER_COMMAND="bash scripts/test.sh" bash "$(dirname "$0")/setup.sh"
SETUP_DONE=1
# Includes run one way down the ladder of rooms (README, Source layout): a
# climbing include fails the run before anything builds.
python3 "$(dirname "$0")/check_includes.py"
# The whole command builds in three steps: here only the launchers the runs
# go through; then, in the tests' own network, the GUI test program and what
# it runs, so that its one-process run (the longest of the runs, mostly
# waiting on the display server) starts beside the rest of the build. A run
# of some tests (-R) builds everything here.
if [ -z "$ONLY" ]; then BUILD_TARGETS="reelkeeper_isolate reelkeeper_reaper reelkeeper_loopback_guard"; fi
source "$(dirname "$0")/build.sh"
BUILD_TARGETS=""

# The tests run in a network of their own with nothing but loopback
# (tests/support/isolate_main.cpp): this script again, inside it, where the
# setup and the build find nothing left to do. Where the system allows no
# such network, the guard below still refuses and records every reach
# beyond loopback.
ISOLATE="$BUILD/tests/reelkeeper_isolate"
if [ "${REELKEEPER_TESTS_ISOLATED:-}" != 1 ]; then
  if why=$("$ISOLATE" true 2>&1); then
    export REELKEEPER_TESTS_ISOLATED=1
    exec "$ISOLATE" bash "$ROOT/scripts/test.sh" "$@"
  fi
  echo "note: the tests run in this machine's network (${why:-no isolation}); only the guard keeps them on loopback" >&2
fi

# The GUI test program and what its tests run: the program, its sample
# database (none of them when the build has no windows).
if [ -z "$ONLY" ] && ninja -C "$BUILD" -t query tests_gui >/dev/null 2>&1; then
  cmake --build "$BUILD" -j "$JOBS" --target reelkeeper sample_database tests_gui
fi

# The GUI tests run on several X displays at once, one test on each at a
# time: Xvfb servers started here (each takes a free display number itself),
# REELKEEPER_GUI_DISPLAYS of them, by default as many as the build's jobs, at
# least 3 (a GUI test keeps about a third of a core busy: the rest of its
# time it waits on the display server and its own bounds) and at most 4.
# The user's own display (DISPLAY) takes one of the slots only when
# REELKEEPER_GUI_USE_DISPLAY=1: the tests move the pointer and type there
# for minutes.
GUI_DISPLAYS=${REELKEEPER_GUI_DISPLAYS:-$JOBS}
if [ "$GUI_DISPLAYS" -lt 3 ] && [ -z "${REELKEEPER_GUI_DISPLAYS:-}" ]; then GUI_DISPLAYS=3; fi
if [ "$GUI_DISPLAYS" -gt 4 ] && [ -z "${REELKEEPER_GUI_DISPLAYS:-}" ]; then GUI_DISPLAYS=4; fi
XVFB_PIDS=()
ONE_PROCESS_PID=""
FUZZ_PID=""
TSAN_PID=""
OPEN_TMPDIR=""
cleanup() {
  # The background jobs run in process groups of their own (set -m below):
  # the group takes the compilers and test programs they started with them.
  for pid in "$FUZZ_PID" "$TSAN_PID" "$ONE_PROCESS_PID"; do
    if [ -n "$pid" ]; then kill -- "-$pid" 2>/dev/null || true; fi
  done
  for pid in "${XVFB_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Waited for, so that none is left a zombie under a process 1 that reaps
  # nothing (a container's).
  for pid in "$FUZZ_PID" "$TSAN_PID" "$ONE_PROCESS_PID" "${XVFB_PIDS[@]}"; do
    if [ -n "$pid" ]; then wait "$pid" 2>/dev/null || true; fi
  done
  # Nothing of a run stays in the machine's /tmp, not even what a killed
  # test left there.
  if [ -n "$OPEN_TMPDIR" ]; then rm -rf "$OPEN_TMPDIR"; fi
}
trap cleanup EXIT
DISPLAY_IDS=()
if [ "${REELKEEPER_GUI_USE_DISPLAY:-}" = 1 ]; then
  # Only a display of this machine (":N") can be shared this way.
  case "${DISPLAY:-}" in
    :[0-9]*) n=${DISPLAY#:}; DISPLAY_IDS+=("${n%%.*}") ;;
    *) echo "note: REELKEEPER_GUI_USE_DISPLAY=1 but DISPLAY names no display of this machine" >&2 ;;
  esac
fi
# Nothing of the tests may open on a Wayland desktop either.
unset WAYLAND_DISPLAY
export GDK_BACKEND=x11
# The one-process run of the GUI tests has a display of its own besides.
ONE_PROCESS=0
if [ -z "$ONLY" ] && [ -x "$BUILD/tests/tests_gui" ]; then ONE_PROCESS=1; fi
while [ "${#DISPLAY_IDS[@]}" -lt $((GUI_DISPLAYS + ONE_PROCESS)) ]; do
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
ONE_PROCESS_DISPLAY=""
if [ "$ONE_PROCESS" -eq 1 ]; then
  ONE_PROCESS_DISPLAY=${DISPLAY_IDS[-1]}
  unset 'DISPLAY_IDS[-1]'
fi
export DISPLAY=":${DISPLAY_IDS[0]}"

cd "$BUILD"
# The tests run through the reaper (tests/support/reaper_main.cpp): the
# helpers that the programs under test start detached, and whatever a test
# leaves running, are waited for there rather than left to process 1.
REAP="$BUILD/tests/reelkeeper_reaper"
REPORTS="$BUILD/test-reports"
mkdir -p "$REPORTS"
rc=0
# What the tests write to the temporary folder stays in the build folder,
# emptied at every run, never in the machine's shared /tmp (but for the one
# folder below, removed at the end). The build that goes on beside the
# one-process run keeps the caller's.
BUILD_TMPDIR=${TMPDIR-}
BUILD_TMPDIR_SET=${TMPDIR+1}
export TMPDIR="$BUILD/test-tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
# The machine's shared memory folder too: what the programs of this run
# leave there (the fuzzers' files) is a leftover as well. Its entries of
# this program's names at the start are not this run's.
SHM_NAMES='^(reelkeeper|Reelkeeper|text-fuzz-|storage-fuzz-)'
shm_entries() { find /dev/shm -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | grep -E "$SHM_NAMES" | sort || true; }
SHM_BEFORE=$(shm_entries)
# Run as root, some tests act as an ordinary user, who must be able to pass
# every folder above their scratch folder. When a folder above this one is
# closed to others (a clone under /root), those tests make theirs in a
# folder of this run in /tmp instead (tests/support/scratch_folder.h), which
# others may pass but not list, and which goes at the end.
if [ "$(id -u)" -eq 0 ]; then
  up=$TMPDIR
  while [ "$up" != / ]; do
    up=$(dirname "$up")
    if [ "$(( 0$(stat -c %a "$up") & 1 ))" -eq 0 ]; then
      OPEN_TMPDIR=$(mktemp -d /tmp/reelkeeper-tests-XXXXXX)
      chmod 0711 "$OPEN_TMPDIR"
      export REELKEEPER_OPEN_TMPDIR="$OPEN_TMPDIR"
      break
    fi
  done
fi

# Every program of the tests runs with the loopback guard preloaded
# (tests/support/loopback_guard.cpp): a name look-up or a connection beyond
# loopback is refused and recorded in the network log, which fails the run.
# Both lie where the tests' other users may read the one and append to the
# other.
NETWORK_DIR=$REPORTS
rm -f "$REPORTS/network.log"
if [ -n "$OPEN_TMPDIR" ]; then
  NETWORK_DIR="$OPEN_TMPDIR/.network"
  mkdir -m 0711 "$NETWORK_DIR"
fi
GUARD="$NETWORK_DIR/reelkeeper_loopback_guard.so"
install -m 0644 "$BUILD/tests/reelkeeper_loopback_guard.so" "$GUARD"
NETWORK_LOG="$NETWORK_DIR/network.log"
: >"$NETWORK_LOG"
chmod 0666 "$NETWORK_LOG"
GUARDED=(env "LD_PRELOAD=$GUARD${LD_PRELOAD:+ $LD_PRELOAD}" "REELKEEPER_NETWORK_LOG=$NETWORK_LOG")

# The count of a testsuite attribute in a ctest JUnit report (0 when absent).
junit_count() { sed -n "s/^[[:space:]]*$2=\"\([0-9]*\)\".*/\1/p" "$1" | head -n 1 | grep . || echo 0; }

# The GUI tests in one process, shuffled, beside ctest's one test in each
# process: it is the longest of the runs, so it starts first, beside the
# rest of the build. The order is that of one seed, so that a run's result does not
# hang on a draw (in it the tests that change the most of the program's
# state, the actions', come before those of the editor's looks);
# REELKEEPER_GUI_SEED=<seed> runs another order, =random a drawn one.
ONE_PROCESS_LOG="$REPORTS/gui-one-process.log"
ONE_PROCESS_STATUS="$REPORTS/gui-one-process.status"
rm -f "$ONE_PROCESS_STATUS"
if [ -n "$ONE_PROCESS_DISPLAY" ]; then
  GUI_SEED=${REELKEEPER_GUI_SEED:-48669}
  if [ "$GUI_SEED" = random ]; then GUI_SEED=$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 )); fi
  echo "== GUI tests in one process, shuffled with seed $GUI_SEED, on display :$ONE_PROCESS_DISPLAY"
  set -m
  (
    cd "$BUILD/tests"
    status=0
    DISPLAY=":$ONE_PROCESS_DISPLAY" "$REAP" "${GUARDED[@]}" timeout -k 10 3000 ./tests_gui --gtest_shuffle \
      --gtest_random_seed="$GUI_SEED" >"$ONE_PROCESS_LOG" 2>&1 || status=$?
    echo "$status" >"$ONE_PROCESS_STATUS"
  ) &
  ONE_PROCESS_PID=$!
  set +m
fi
# The rest of the build: the headless test programs, the benchmarks, the
# tools. A failed build ends the run (and the one-process run with it).
if [ -z "$ONLY" ]; then
  (
    if [ -n "$BUILD_TMPDIR_SET" ]; then export TMPDIR="$BUILD_TMPDIR"; else unset TMPDIR; fi
    cmake --build "$BUILD" -j "$JOBS"
  )
fi

# The fuzzer and the ThreadSanitizer build need no display: they build at
# the lowest priority beside the tests, on what processor time the tests
# leave, and each runs as soon as its build ends, in the background. The
# fuzz run needs one core for a fixed time, the sanitizer's tests a few
# cores: they run beside the GUI tests, which mostly wait on the display
# server. Each job runs in a process group of its own, so that the cleanup
# ends it whole; its status lands in a file, since its output is shown only
# at the end.
# build_and_run NAME DIR-VARIABLE [COMMAND...]: builds scripts/NAME.sh's
# job with its folder in $BUILD/NAME (the build run through COMMAND, e.g.
# nice, where given), its output added to NAME-build.log, then runs it into
# NAME-run.log; NAME.status gets 0 (passed), 1 (failed) or 2 (did not
# build). NAME.building goes once the build has ended.
build_and_run() {
  local name=$1 dir=$2 status=0
  shift 2
  env "$dir=$BUILD/$name" REELKEEPER_JOBS="$JOBS" "$@" bash "$ROOT/scripts/$name.sh" --build-only \
    >>"$BUILD/$name-build.log" 2>&1 || status=2
  rm -f "$BUILD/$name.building"
  if [ "$status" = 0 ] && ! "$REAP" env "$dir=$BUILD/$name" bash "$ROOT/scripts/$name.sh" --run-only \
    >"$BUILD/$name-run.log" 2>&1; then
    status=1
  fi
  echo "$status" >"$BUILD/$name.status"
}
# background_check NAME DIR-VARIABLE: build_and_run at the lowest priority
# in the background, BACKGROUND_PID the job's process group.
# While it builds, NAME.building stands: a build still niced when the GUI
# tests are done is taken over at normal priority (below).
background_check() {
  rm -f "$BUILD/$1.status"
  : >"$BUILD/$1-build.log"
  touch "$BUILD/$1.building"
  build_and_run "$1" "$2" nice -n 19 &
  BACKGROUND_PID=$!
}
set -m
if [ -z "$ONLY" ] && [ -x "$ROOT/scripts/fuzz.sh" ]; then
  background_check fuzz REELKEEPER_FUZZ_DIR
  FUZZ_PID=$BACKGROUND_PID
fi
if [ -z "$ONLY" ] && [ -x "$ROOT/scripts/tsan.sh" ]; then
  background_check tsan REELKEEPER_TSAN_DIR
  TSAN_PID=$BACKGROUND_PID
fi
set +m

echo "== headless tests"
"$REAP" "${GUARDED[@]}" ctest -LE gui "${SELECT[@]}" --output-on-failure -j "$JOBS" --timeout 600 --output-junit "$REPORTS/headless.xml" || rc=1
if [ -f "$REPORTS/headless.xml" ]; then
  skipped=$(junit_count "$REPORTS/headless.xml" skipped)
  if [ "$skipped" -gt 0 ]; then echo "note: $skipped headless test(s) skipped" >&2; fi
fi

# Listing the GUI tests runs the GUI test program once, which needs no
# display; it also leaves the list ctest reads, before the tests run side by side.
gui_listed=$(ctest -N -L gui "${SELECT[@]}" | sed -n 's/^Total Tests: //p')
gui_listed=${gui_listed:-0}
gui_sources=0
if compgen -G "$ROOT/tests/gui/*.cpp" >/dev/null; then gui_sources=1; fi
if [ -n "$ONLY" ]; then
  headless_listed=$(ctest -N -LE gui "${SELECT[@]}" | sed -n 's/^Total Tests: //p')
  if [ "${headless_listed:-0}" -eq 0 ] && [ "$gui_listed" -eq 0 ]; then
    echo "error: no test matches '$ONLY' (ctest --test-dir build -N lists them)" >&2
    rc=1
  fi
fi
if [ "$gui_listed" -gt 0 ]; then
  echo "== GUI tests on displays ${DISPLAY_IDS[*]/#/:}"
  display_resources="$REPORTS/displays.json"
  {
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": ['
    sep=""
    for n in "${DISPLAY_IDS[@]}"; do printf '%s{"id": "%s", "slots": 1}' "$sep" "$n"; sep=", "; done
    printf ']}]}\n'
  } >"$display_resources"
  "$REAP" "${GUARDED[@]}" ctest -L gui "${SELECT[@]}" --output-on-failure -j "${#DISPLAY_IDS[@]}" --resource-spec-file "$display_resources" --timeout 600 \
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
elif [ "$gui_sources" -eq 1 ] && [ -z "$ONLY" ]; then
  echo "error: tests/gui has tests but none were built or listed" >&2
  rc=1
fi

if [ -n "$ONE_PROCESS_PID" ]; then
  wait "$ONE_PROCESS_PID" || true
  ONE_PROCESS_PID=""
  status=$(cat "$ONE_PROCESS_STATUS" 2>/dev/null || echo "no result")
  echo "GUI tests in one process (seed $GUI_SEED): $(grep -E '^\[  (PASSED|FAILED)  \] [0-9]+ test' "$ONE_PROCESS_LOG" | tr '\n' ' ')"
  if [ "$status" != 0 ]; then
    echo "error: the GUI tests failed in one process, shuffled with seed $GUI_SEED (exit $status); again:" >&2
    echo "    REELKEEPER_GUI_SEED=$GUI_SEED bash scripts/test.sh   (all in $ONE_PROCESS_LOG)" >&2
    failed=$(sed -n 's|^\[  FAILED  \] \([A-Za-z0-9_/]*\.[A-Za-z0-9_/]*\)$|\1|p' "$ONE_PROCESS_LOG" | sort -u)
    if [ -n "$failed" ]; then
      for t in $failed; do
        awk -v t="$t" '$0 == "[ RUN      ] " t { p = 1 } p { print } p && index($0, "[  FAILED  ] " t " (") == 1 { p = 0 }' \
          "$ONE_PROCESS_LOG" | head -n 60 >&2
      done
    else
      # It ended without its summary: a crash or the time limit.
      tail -n 40 "$ONE_PROCESS_LOG" >&2
    fi
    rc=1
  fi
fi

# The background jobs' results, once they end: the build's last lines when
# it failed, else the run's output.
# A job still building at lowest priority could wait for hours behind other
# work of the machine at normal priority: its build is ended and made again
# here at normal priority, going on from what it had built, then run.
background_result() { # name pid what dir-variable
  local status=""
  if [ -e "$BUILD/$1.building" ]; then
    kill -- "-$2" 2>/dev/null || true
    wait "$2" 2>/dev/null || true
    rm -f "$BUILD/$1.building"
    echo "== $3: its build goes on at normal priority"
    build_and_run "$1" "$4"
  else
    wait "$2" || true
  fi
  status=$(cat "$BUILD/$1.status" 2>/dev/null || true)
  case "$status" in
    0) cat "$BUILD/$1-run.log" ;;
    1) cat "$BUILD/$1-run.log"; rc=1 ;;
    2) tail -n 40 "$BUILD/$1-build.log" >&2; echo "error: $3 did not build" >&2; rc=1 ;;
    *) echo "error: $1 ended without a result" >&2; rc=1 ;;
  esac
}
if [ -n "$TSAN_PID" ]; then
  background_result tsan "$TSAN_PID" "the worker tests with ThreadSanitizer" REELKEEPER_TSAN_DIR
  TSAN_PID=""
fi
if [ -n "$FUZZ_PID" ]; then
  background_result fuzz "$FUZZ_PID" "the storage fuzzer" REELKEEPER_FUZZ_DIR
  FUZZ_PID=""
fi

# The tests remove what they make, whoever owns it: anything left is a fault
# of the test that made it.
for folder in "$TMPDIR" $OPEN_TMPDIR; do
  leftovers=$(find "$folder" -mindepth 1 -maxdepth 1 ! -path "$folder/.network" 2>/dev/null | head -n 10)
  if [ -n "$leftovers" ]; then
    echo "error: the tests left these in $folder:" >&2
    echo "$leftovers" >&2
    rc=1
  fi
done

# Compared through files: a process substitution is a child the shell never
# waits for, left a zombie under a process 1 that reaps nothing.
echo "$SHM_BEFORE" >"$REPORTS/shm-before.txt"
shm_entries >"$REPORTS/shm-after.txt"
shm_left=$(comm -13 "$REPORTS/shm-before.txt" "$REPORTS/shm-after.txt" | grep . | head -n 10 || true)
if [ -n "$shm_left" ]; then
  echo "error: the tests left these in /dev/shm:" >&2
  echo "$shm_left" | sed 's|^|/dev/shm/|' >&2
  rc=1
fi

if [ -s "$NETWORK_LOG" ]; then
  [ "$NETWORK_DIR" = "$REPORTS" ] || cp "$NETWORK_LOG" "$REPORTS/network.log"
  echo "error: programs of the tests asked for names or addresses beyond loopback (refused; all in $REPORTS/network.log):" >&2
  sed 's/ (pid [0-9]*)//' "$NETWORK_LOG" | sort | uniq -c | sort -rn | head -n 20 >&2
  rc=1
fi

if [ "$rc" -ne 0 ]; then
  echo "TESTS FAILED" >&2
else
  echo "All tests passed."
fi
exit "$rc"
