#!/usr/bin/env bash
# Measures the program's start: from starting the process to its main window
# being shown (its mapping seen on the X server), on the sample
# movie database and on the builder's scale database (500,000 movies).
#
#   bash bench/startup.sh [build folder] [runs]
#
# Each database gets a portable installation of its own in a scratch folder
# (the program hard-linked, "Portable.txt" with the update check off, the
# database in Databases/), so that nothing of a user's setup is touched. The
# scale database (its titles and names made of the sample's words) is built
# once and kept in <build>/bench-scale. Without a
# display the script starts its own Xvfb. The program is measured as a
# user's desktop shows it: under a window manager, which maximizes the main
# window as the installed settings ask; when none runs on the display,
# openbox is started on it for the run.
#
#   bash bench/startup.sh <build folder> <runs> <other build folder>
#
# runs the two builds' programs in turn on the same databases, so that both
# see the same load, and gives the medians of both. Beside each wall time
# the GUI thread's own CPU time up to the window is given (from its
# schedstat), which the machine's load disturbs far less. After the timed
# runs three more starts of each program (REELKEEPER_STARTUP_MEMORY_RUNS)
# give its memory 3 s after the start (resident and proportional set sizes,
# from /proc, the medians; target for the sample: under 70 MiB resident). REELKEEPER_STARTUP_SCALE=0 leaves the scale
# database out; REELKEEPER_SCALE_DATABASE names another database in its place.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/support/loopback_servers.sh
BUILD=$(realpath "${1:-build}")
RUNS=${2:-7}
# Starts measured for the memory (REELKEEPER_STARTUP_MEMORY_RUNS).
MEMORY_RUNS=${REELKEEPER_STARTUP_MEMORY_RUNS:-3}
PROGRAM=$BUILD/reelkeeper
[ -x "$PROGRAM" ] || { echo "error: $PROGRAM is not built" >&2; exit 1; }
OTHER=""
if [ -n "${3:-}" ]; then
  OTHER=$(realpath "$3")/reelkeeper
  [ -x "$OTHER" ] || { echo "error: $OTHER is not built" >&2; exit 1; }
fi
WATCH=${REELKEEPER_WINDOW_SHOWN:-$BUILD/bench/window_shown}
[ -x "$WATCH" ] || command -v xdotool >/dev/null || { echo "error: xdotool is missing (bash scripts/setup.sh)" >&2; exit 1; }

XVFB_PID=""
WM_PID=""
SCRATCH=$(mktemp -d "$BUILD/bench-startup-XXXXXX")
APP_PID=""
cleanup() {
  if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; fi
  if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null || true; wait "$WM_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 121 150); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then break; fi
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  # the socket comes before the server takes connections
  if [ -x "$WATCH" ]; then
    for _ in $(seq 100); do
      rc=0; "$WATCH" "" 0 >/dev/null 2>&1 || rc=$?
      [ "$rc" -ne 2 ] && break
      sleep 0.05
    done
  fi
fi

# A window manager on the display: a running one (it names its check window
# on the root window, and that window names itself: a manager that ended
# leaves the name on the root window), or openbox with settings of its own
# in $SCRATCH.
wm_runs() {
  local id
  id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$id" ] && xprop -id "$id" _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id # $id"
}
if ! wm_runs; then
  command -v openbox >/dev/null || { echo "error: openbox is missing (bash scripts/setup.sh)" >&2; exit 1; }
  mkdir -p "$SCRATCH/wm"
  env -u SESSION_MANAGER HOME="$SCRATCH/wm" XDG_CONFIG_HOME="$SCRATCH/wm/.config" XDG_CACHE_HOME="$SCRATCH/wm/.cache" \
    XDG_DATA_HOME="$SCRATCH/wm/.local/share" openbox --sm-disable >"$SCRATCH/wm/openbox.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    wm_runs && break
    kill -0 "$WM_PID" 2>/dev/null || { cat "$SCRATCH/wm/openbox.log" >&2; echo "error: openbox did not start" >&2; exit 1; }
    sleep 0.1
  done
fi

# write_settings <installation>: no update check, and every server on
# 127.0.0.1 where nothing listens, so that a start that is measured asks
# nothing of the network (not even a name server).
write_settings() {
  { printf 'auto = N\n'; loopback_server_settings; } >"$1/Portable.txt"
}

# install <name> <database folder> [program]: a portable installation in $SCRATCH/<name>
install_copy() {
  local dir=$SCRATCH/$1 program=${3:-$PROGRAM}
  mkdir -p "$dir/Databases" "$dir/home"
  ln "$program" "$dir/reelkeeper" 2>/dev/null || cp "$program" "$dir/reelkeeper"
  ln -s "$2/english.movies.dat" "$dir/Databases/english.movies.dat"
  if [ -f "$2/english.movies.prices.dat" ]; then
    ln -s "$2/english.movies.prices.dat" "$dir/Databases/english.movies.prices.dat"
  fi
  write_settings "$dir"
  echo "$dir"
}

# measure <installation>: prints one start time in milliseconds, then the
# GUI thread's CPU time up to then. The window is seen by window_shown,
# which the build makes beside the benchmarks: it watches the display for
# the window's mapping and stamps the moment itself. Without it the display
# is asked again and again with xdotool, which finds the window up to a
# tenth of a second late (each search takes that long on Xvfb).
measure() {
  local dir=$1 start now cpu=0
  rm -rf "$dir/Tmp"
  write_settings "$dir"
  if [ -x "$WATCH" ]; then
    "$WATCH" 'Portable Reelkeeper Movie Database' 30000 > "$dir/watch.txt" &
    local watch=$!
    until grep -q ready "$dir/watch.txt" 2>/dev/null; do
      kill -0 "$watch" 2>/dev/null || { echo "error: window_shown could not watch the display" >&2; exit 1; }
      sleep 0.005
    done
    start=$(date +%s%N)
    ( cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" REELKEEPER_MESSAGES=stderr \
        exec ./reelkeeper >/dev/null 2>"$dir/err.txt" ) &
    APP_PID=$!
    wait -n "$watch" "$APP_PID" || true
    if kill -0 "$watch" 2>/dev/null; then
      kill "$watch" 2>/dev/null || true
      echo "error: the program ended without a window:" >&2
      cat "$dir/err.txt" >&2
      exit 1
    fi
    cpu=$(cut -d' ' -f1 "/proc/$APP_PID/task/$APP_PID/schedstat" 2>/dev/null || echo 0)
    now=$(sed -n 2p "$dir/watch.txt")
    [ -n "$now" ] || { echo "error: no main window after 30 s" >&2; exit 1; }
  else
    start=$(date +%s%N)
    ( cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" REELKEEPER_MESSAGES=stderr \
        exec ./reelkeeper >/dev/null 2>"$dir/err.txt" ) &
    APP_PID=$!
    while :; do
      if xdotool search --onlyvisible --name '^Portable Reelkeeper Movie Database' >/dev/null 2>&1; then
        now=$(date +%s%N)
        cpu=$(cut -d' ' -f1 "/proc/$APP_PID/task/$APP_PID/schedstat" 2>/dev/null || echo 0)
        break
      fi
      if ! kill -0 "$APP_PID" 2>/dev/null; then
        echo "error: the program ended without a window:" >&2
        cat "$dir/err.txt" >&2
        exit 1
      fi
      if (( ($(date +%s%N) - start) > 30000000000 )); then
        echo "error: no main window after 30 s" >&2
        exit 1
      fi
    done
  fi
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  echo "$(( (now - start) / 1000000 )) $(( cpu / 1000000 ))"
}

# memory <installation>: one start, and 3 s after it the program's resident
# and proportional set sizes in KiB.
memory() {
  local dir=$1 rss pss
  rm -rf "$dir/Tmp"
  write_settings "$dir"
  ( cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" REELKEEPER_MESSAGES=stderr \
      exec ./reelkeeper >/dev/null 2>"$dir/err.txt" ) &
  APP_PID=$!
  sleep 3
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status" 2>/dev/null || echo 0)
  pss=$(awk '/^Pss:/ {print $2}' "/proc/$APP_PID/smaps_rollup" 2>/dev/null || echo 0)
  # The main window's size then, which the memory follows (its buffers).
  size=$(xwininfo -root -tree 2>/dev/null | awk '/"Portable Reelkeeper Movie Database/ { for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+x[0-9]+[+-]/) { sub(/[+-].*/, "", $i); print $i; exit } }' || true)
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  echo "${rss:-0} ${pss:-0} ${size:-unknown}"
}

# mib <KiB>: the size in MiB, one decimal
mib() {
  awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'
}

# median <numbers...>
median() {
  printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"
}

# report <label> <installation> [other installation]: one warm-up run each,
# then $RUNS runs (in turn with the other installation when given) and
# the medians
report() {
  local label=$1 dir=$2 other=${3:-} walls=() cpus=() owalls=() ocpus=() w c
  measure "$dir" >/dev/null
  [ -z "$other" ] || measure "$other" >/dev/null
  for _ in $(seq "$RUNS"); do
    read -r w c < <(measure "$dir"); walls+=("$w"); cpus+=("$c")
    if [ -n "$other" ]; then
      read -r w c < <(measure "$other"); owalls+=("$w"); ocpus+=("$c")
    fi
  done
  # The machine's load beside each figure: start-up times grow with it.
  printf '%-28s median %5d ms, GUI thread CPU %4d ms   (runs: %s)   load %s\n' "$label" "$(median "${walls[@]}")" \
    "$(median "${cpus[@]}")" "$(printf '%s\n' "${walls[@]}" | sort -n | tr '\n' ' ')" "$(cut -d' ' -f1-3 /proc/loadavg)"
  if [ -n "$other" ]; then
    printf '%-28s median %5d ms, GUI thread CPU %4d ms   (runs: %s)\n' "  against $OTHER" "$(median "${owalls[@]}")" \
      "$(median "${ocpus[@]}")" "$(printf '%s\n' "${owalls[@]}" | sort -n | tr '\n' ' ')"
  fi
  # The memory of $MEMORY_RUNS starts (in turn with the other build), the
  # medians.
  local rss pss size rsss=() psss=() orsss=() opsss=() osize=""
  for _ in $(seq "$MEMORY_RUNS"); do
    read -r rss pss size < <(memory "$dir"); rsss+=("$rss"); psss+=("$pss")
    if [ -n "$other" ]; then
      read -r rss pss osize < <(memory "$other"); orsss+=("$rss"); opsss+=("$pss")
    fi
  done
  printf '%-28s 3 s after the start: RSS %s MiB, PSS %s MiB (medians of %d starts, window %s)\n' "  memory" \
    "$(mib "$(median "${rsss[@]}")")" "$(mib "$(median "${psss[@]}")")" "$MEMORY_RUNS" "$size"
  if [ -n "$other" ]; then
    printf '%-28s 3 s after the start: RSS %s MiB, PSS %s MiB (window %s)\n' "  memory against $OTHER" \
      "$(mib "$(median "${orsss[@]}")")" "$(mib "$(median "${opsss[@]}")")" "$osize"
  fi
}

if [ ! -f "$BUILD/Databases/english.movies.dat" ]; then
  echo "error: the sample database is not built ($BUILD/Databases)" >&2
  exit 1
fi
if [ -n "$OTHER" ]; then
  report "sample database" "$(install_copy sample "$BUILD/Databases")" \
    "$(install_copy sample-other "$BUILD/Databases" "$OTHER")"
else
  report "sample database" "$(install_copy sample "$BUILD/Databases")"
fi
[ "${REELKEEPER_STARTUP_SCALE:-1}" != 0 ] || exit 0

SCALE=$BUILD/bench-scale
SCALE_LABEL="scale database (500,000)"
if [ -n "${REELKEEPER_SCALE_DATABASE:-}" ]; then
  # Another database of that shape (the test command's short run takes a small one).
  SCALE=$(dirname "$REELKEEPER_SCALE_DATABASE")
  SCALE_LABEL="database in $SCALE"
  [ -f "$SCALE/english.movies.dat" ] || { echo "error: no $SCALE/english.movies.dat" >&2; exit 1; }
fi
if [ ! -f "$SCALE/english.movies.dat" ]; then
  echo "Building the scale database (500,000 movies) in $SCALE ..." >&2
  mkdir -p "$SCALE"
  "$BUILD/tools/reelkeeper_build_db" --scale --seed data --out "$SCALE" >&2
fi
if [ -n "$OTHER" ]; then
  report "$SCALE_LABEL" "$(install_copy scale "$SCALE")" "$(install_copy scale-other "$SCALE" "$OTHER")"
else
  report "$SCALE_LABEL" "$(install_copy scale "$SCALE")"
fi
