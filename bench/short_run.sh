#!/usr/bin/env bash
# The short run of one benchmark, as the test command runs every one of them
# (ctest's tests "bench_short.<name>", bench/CMakeLists.txt): one iteration
# each (REELKEEPER_BENCH_SHORT=1) on the small database the build makes in
# <build>/bench-short, within a time limit. It fails when the benchmark
# crashes, hangs, reports an error (a missed paint among them) or runs none.
# The figures are not judged: they are measured on a quiet machine.
#
#   bash bench/short_run.sh [--gui] <seconds> <benchmark program> [arguments...]
#   bash bench/short_run.sh --gui <seconds> --startup <build folder>
#   bash bench/short_run.sh --gui <seconds> --use-steps <build folder>
#
# With --gui the benchmark runs under openbox on the display ctest gave the
# test (the resource "displays", see scripts/test.sh), else on DISPLAY; the
# window manager is started here and ended with the run. --startup runs
# bench/startup.sh once on the sample and the small database instead, and
# --use-steps bench/use_steps.sh's day of use once on the small database.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
GUI=0
if [ "${1:-}" = --gui ]; then GUI=1; shift; fi
LIMIT=${1:?usage: short_run.sh [--gui] <seconds> <program> [arguments...]}
shift
[ "$#" -gt 0 ] || { echo "usage: short_run.sh [--gui] <seconds> <program> [arguments...]" >&2; exit 2; }
NAME=$(basename "${2:-$1}")
if [ "$1" = --startup ]; then NAME=startup; fi
if [ "$1" = --use-steps ]; then NAME=use_steps; fi

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/bench-short-XXXXXX")
WM_PID=""
cleanup() {
  if [ -n "$WM_PID" ]; then
    kill "$WM_PID" 2>/dev/null || true
    wait "$WM_PID" 2>/dev/null || true
  fi
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
# The benchmark, its window manager and the programs it starts have a home,
# folders, settings and a temporary folder of their own, in the scratch
# folder: nothing of the user's is read or written. No proxy stands between
# them and the servers of 127.0.0.1 they ask.
export HOME="$SCRATCH" XDG_CONFIG_HOME="$SCRATCH/.config" XDG_CACHE_HOME="$SCRATCH/.cache" \
  XDG_DATA_HOME="$SCRATCH/.local/share" XDG_STATE_HOME="$SCRATCH/.local/state" TMPDIR="$SCRATCH"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

if [ "$GUI" = 1 ]; then
  # ctest's allotment "id:93,slots:1" names display :93.
  given=${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}
  if [ -n "$given" ]; then
    given=${given#id:}
    export DISPLAY=":${given%%,*}"
  fi
  [ -n "${DISPLAY:-}" ] || { echo "error: the $NAME benchmark needs a display" >&2; exit 1; }
  export GDK_BACKEND=x11
  unset WAYLAND_DISPLAY
  # Its settings are the installed defaults, nothing of the user's.
  env -u SESSION_MANAGER HOME="$SCRATCH" XDG_CONFIG_HOME="$SCRATCH/.config" XDG_CACHE_HOME="$SCRATCH/.cache" \
    XDG_DATA_HOME="$SCRATCH/.local/share" openbox --sm-disable >"$SCRATCH/openbox.log" 2>&1 &
  WM_PID=$!
  # The manager is at work once it announces its desktops on the root window.
  for _ in $(seq 100); do
    xdotool get_num_desktops >/dev/null 2>&1 && break
    kill -0 "$WM_PID" 2>/dev/null || { cat "$SCRATCH/openbox.log" >&2; echo "error: openbox did not start" >&2; exit 1; }
    sleep 0.1
  done
fi

export REELKEEPER_BENCH_SHORT=1
if [ "$1" = --startup ]; then
  BUILD=$2
  status=0
  REELKEEPER_SCALE_DATABASE=${REELKEEPER_SCALE_DATABASE:-$BUILD/bench-short/english.movies.dat} \
    timeout -k 10 "$LIMIT" bash "$ROOT/bench/startup.sh" "$BUILD" 1 || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "error: the start-up benchmark did not end within $LIMIT s" >&2
  elif [ "$status" -ne 0 ]; then
    echo "error: the start-up benchmark failed (status $status)" >&2
  fi
  exit "$status"
fi

if [ "$1" = --use-steps ]; then
  status=0
  REELKEEPER_USE_DISPLAY=1 REELKEEPER_SCALE_DATABASE=${REELKEEPER_SCALE_DATABASE:-$2/bench-short/english.movies.dat} \
    timeout -k 10 "$LIMIT" bash "$ROOT/bench/use_steps.sh" "$2" 1 || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "error: the day of use did not end within $LIMIT s" >&2
  elif [ "$status" -ne 0 ]; then
    echo "error: the day of use failed (status $status)" >&2
  fi
  exit "$status"
fi

OUT="$SCRATCH/result.json"
status=0
# One iteration of each benchmark that does not fix its own count.
timeout -k 10 "$LIMIT" "$@" --benchmark_min_time=0.000001 --benchmark_out="$OUT" --benchmark_out_format=json \
  || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "error: $NAME did not end within $LIMIT s (a hang?)" >&2
  exit 1
fi
if [ "$status" -gt 128 ]; then
  echo "error: $NAME crashed (signal $((status - 128)))" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "error: $NAME failed (status $status)" >&2
  exit 1
fi
# Every benchmark ran, and none reported an error.
python3 - "$OUT" "$NAME" <<'EOF'
import json, sys
try:
    with open(sys.argv[1], encoding="utf-8") as f:
        runs = json.load(f).get("benchmarks", [])
except (OSError, ValueError) as e:
    sys.exit("error: %s wrote no result (%s)" % (sys.argv[2], e))
failed = [r for r in runs if r.get("error_occurred")]
for r in failed:
    print("error: %s: %s" % (r.get("name"), r.get("error_message")), file=sys.stderr)
if not runs:
    sys.exit("error: %s ran no benchmark" % sys.argv[2])
sys.exit(1 if failed else 0)
EOF
