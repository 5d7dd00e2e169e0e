#!/usr/bin/env bash
# Measures the program's start: from starting the process to its main window
# being shown (found visible on the X server by xdotool), on the sample
# movie database and on the builder's scale database (500,000 movies).
#
#   bash bench/startup.sh [build folder] [runs]
#
# Each database gets a portable installation of its own in a scratch folder
# (the program hard-linked, "Portable.txt" with the update check off, the
# database in Databases/), so that nothing of a user's setup is touched. The
# scale database (its titles and names made of the sample's words) is built
# once and kept in <build>/bench-scale. Without a
# display the script starts its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:-build}")
RUNS=${2:-7}
PROGRAM=$BUILD/reelkeeper
[ -x "$PROGRAM" ] || { echo "error: $PROGRAM is not built" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "error: xdotool is missing (bash scripts/setup.sh)" >&2; exit 1; }

XVFB_PID=""
SCRATCH=$(mktemp -d "$BUILD/bench-startup-XXXXXX")
APP_PID=""
cleanup() {
  if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; fi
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
fi

# install <name> <database folder>: a portable installation in $SCRATCH/<name>
install_copy() {
  local dir=$SCRATCH/$1
  mkdir -p "$dir/Databases" "$dir/home"
  ln "$PROGRAM" "$dir/reelkeeper" 2>/dev/null || cp "$PROGRAM" "$dir/reelkeeper"
  ln -s "$2/english.movies.dat" "$dir/Databases/english.movies.dat"
  if [ -f "$2/english.movies.prices.dat" ]; then
    ln -s "$2/english.movies.prices.dat" "$dir/Databases/english.movies.prices.dat"
  fi
  printf 'auto = N\n' > "$dir/Portable.txt"
  echo "$dir"
}

# measure <installation>: prints one start time in milliseconds
measure() {
  local dir=$1 start now
  rm -rf "$dir/Tmp"
  printf 'auto = N\n' > "$dir/Portable.txt"
  start=$(date +%s%N)
  ( cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" REELKEEPER_MESSAGES=stderr \
      exec ./reelkeeper >/dev/null 2>"$dir/err.txt" ) &
  APP_PID=$!
  while :; do
    if xdotool search --onlyvisible --name '^Portable Reelkeeper Movie Database' >/dev/null 2>&1; then
      now=$(date +%s%N)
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
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  echo $(( (now - start) / 1000000 ))
}

# report <label> <installation>: one warm-up run, then the median of $RUNS
report() {
  local label=$1 dir=$2 times=()
  measure "$dir" >/dev/null
  for _ in $(seq "$RUNS"); do times+=("$(measure "$dir")"); done
  local sorted
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  local median
  median=$(echo "$sorted" | sed -n "$(( (RUNS + 1) / 2 ))p")
  # The machine's load beside each figure: start-up times grow with it.
  printf '%-28s median %5d ms   (runs: %s)   load %s\n' "$label" "$median" "$(echo $sorted)" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
}

if [ ! -f "$BUILD/Databases/english.movies.dat" ]; then
  echo "error: the sample database is not built ($BUILD/Databases)" >&2
  exit 1
fi
report "sample database" "$(install_copy sample "$BUILD/Databases")"

SCALE=$BUILD/bench-scale
if [ ! -f "$SCALE/english.movies.dat" ]; then
  echo "Building the scale database (500,000 movies) in $SCALE ..." >&2
  mkdir -p "$SCALE"
  "$BUILD/tools/reelkeeper_build_db" --scale --seed data --out "$SCALE" >&2
fi
report "scale database (500,000)" "$(install_copy scale "$SCALE")"
