#!/usr/bin/env bash
# Measures from outside the program, on the builder's scale database (500,000
# movies), the main window maximized under openbox as a user's desktop shows
# it: a click on the movie page's "ADD" (a real one, through XTest) to the
# last paint of the video editor it opens, seen through the server's damage
# reports (bench/editor_paints), with the GUI thread's CPU time to then; and
# the program's memory (resident, anonymous, file-mapped, from smaps) after
# each step of a use: the start, a title searched, End then Home on the
# title list, a genre chosen in the movie filter, a cast member's page, and
# the editor. REELKEEPER_SHOTS names a folder for a picture of the screen
# after each step.
#
#   bash bench/editor_open.sh <build folder> <rounds> [<other build folder>]
#
# With another build folder the two programs run in turn (the order swaps
# every round) on the same database and the same pinned cores
# (REELKEEPER_CORES, default 4-5), and both are reported. The scale database
# is REELKEEPER_SCALE_DATABASE, or is built in a scratch folder and removed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath "${1:?build folder}")
ROUNDS=${2:-5}
OTHER=${3:+$(realpath "$3")}
CORES=${REELKEEPER_CORES:-4-5}
# Passes over the steps before the editor (REELKEEPER_USE_PASSES): a second
# pass tells memory kept for speed, which stays as it was, from memory
# never freed, which grows again.
REPEAT=${REELKEEPER_USE_PASSES:-1}
SCRATCH=$(mktemp -d /tmp/editor-open-XXXXXX)
PAINTS=$SCRATCH/editor_paints
XVFB_PID="" WM_PID="" APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
# the build's watch, or one made here when the build has none
if [ -x "$BUILD/bench/editor_paints" ]; then
  PAINTS=$BUILD/bench/editor_paints
else
  g++ -O2 -o "$PAINTS" bench/editor_paints.cpp -lX11 \
    /usr/lib/x86_64-linux-gnu/libXdamage.so.1 /usr/lib/x86_64-linux-gnu/libXtst.so.6
fi

DB=${REELKEEPER_SCALE_DATABASE:-}
if [ -z "$DB" ]; then
  DB=$SCRATCH/scale
  mkdir -p "$DB"
  "$BUILD/tools/reelkeeper_build_db" --scale --out "$DB" >/dev/null
fi

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$SCRATCH/display" 2>/dev/null &
XVFB_PID=$!
until [ -s "$SCRATCH/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$SCRATCH/display")"
mkdir -p "$SCRATCH/wm"
env -u SESSION_MANAGER HOME="$SCRATCH/wm" XDG_CONFIG_HOME="$SCRATCH/wm/.config" openbox --sm-disable \
  >"$SCRATCH/wm/log" 2>&1 &
WM_PID=$!
sleep 1

install_copy() {   # <name> <program>
  local dir=$SCRATCH/$1
  mkdir -p "$dir/Databases" "$dir/home"
  cp "$2" "$dir/reelkeeper"
  ln -s "$DB/english.movies.dat" "$dir/Databases/english.movies.dat"
  [ -f "$DB/english.movies.prices.dat" ] && ln -s "$DB/english.movies.prices.dat" "$dir/Databases/"
  printf 'auto = N\n' >"$dir/Portable.txt"
}

# memory <label>: one line of MiB: resident, anonymous, file-mapped, and of
# the file-mapped the pages of the databases (which the kernel takes back
# when memory is short: they are clean pages of a read-only mapping)
memory() {
  awk -v l="$1" '
    /^[0-9a-f]+-[0-9a-f]+ / { db = ($6 ~ /\.dat$/) }
    /^Rss:/ { r += $2; if (db) d += $2 }
    /^Anonymous:/ { a += $2 }
    END { printf "  %-10s rss %6.1f  anon %6.1f  file %6.1f (databases %6.1f)\n", l, r/1024, a/1024, (r-a)/1024, d/1024 }' \
    "/proc/$APP_PID/smaps"
  if [ -n "${REELKEEPER_SHOTS:-}" ]; then import -window root "$REELKEEPER_SHOTS/$RUN-${1//\//-}.png"; fi
}

click() {   # <x> <y> of the main window's client area
  xdotool mousemove $((WX + $1)) $((WY + $2)) sleep 0.1 click 1
  sleep 1
}

run() {   # <name>
  local dir=$SCRATCH/$1 id
  rm -rf "$dir/Tmp"
  ( cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" exec taskset -c "$CORES" ./reelkeeper \
      >/dev/null 2>"$dir/err.txt" ) &
  APP_PID=$!
  id=$(xdotool search --sync --onlyvisible --name '^Portable Reelkeeper Movie Database' | head -1)
  sleep 5   # the warm-up after the first paint
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  # the client area's place on the screen (xdotool's geometry counts the
  # frame's title bar twice)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  WX=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
  WY=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
  local slot=$(( (WIDTH - 30) / 2 ))
  echo "$1:"
  RUN=$1
  memory start
  local pass
  for pass in $(seq "$REPEAT"); do
    [ "$pass" -gt 1 ] && echo "  again ($pass):"
    # titles: a click on the movie grid, a title typed, Enter
    click $((10 + slot / 2)) 600
    xdotool type --delay 60 casablanca; xdotool key Return; sleep 2
    memory titles
    xdotool key Escape; sleep 1
    xdotool key End; sleep 3; xdotool key Home; sleep 3
    memory End/Home
    # filters: the "Movie Encyclopedia" tab brings the filter panel back; the
    # genre box's list, its second entry
    click 70 11; click 60 100; click 60 134; sleep 2
    memory filters
    # names: the first movie of the grid, then its first cast member's page
    click 90 260; click $((WIDTH - slot - 10 + 100)) 358; sleep 2
    memory names
  done
  # the editor of a new video: a click on the movie page's "ADD"
  xdotool mousemove $((WX + WIDTH - 348)) $((WY + 263)); sleep 0.5
  echo "  editor    $("$PAINTS" "$APP_PID" click 1000 || echo none)   (ms to map, ms to last paint, paints, GUI CPU ms)"
  sleep 1
  memory editor
  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}

install_copy this "$BUILD/reelkeeper"
[ -n "$OTHER" ] && install_copy other "$OTHER/reelkeeper"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), cores $CORES"
for r in $(seq "$ROUNDS"); do
  if [ -n "$OTHER" ] && [ $((r % 2)) -eq 0 ]; then run other; run this
  else run this; [ -n "$OTHER" ] && run other; fi
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
