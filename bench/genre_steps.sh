#!/usr/bin/env bash
# Measures from outside the program a genre chosen in the movie filter, to
# the grid's last paint, on scale databases of several sizes: the main window
# maximized under openbox as a user's desktop shows it, the genre box opened
# by a click and its entry clicked (a real click, through XTest), the paints
# of the main window seen through the server's damage reports
# (bench/editor_paints), with the GUI thread's CPU time to then. Each start
# of the program chooses "action" and "adventure" in turn, four times; the
# medians of each start are printed.
#
#   bash bench/genre_steps.sh <build folder> <rounds> [<other build folder>]
#
# REELKEEPER_SCALE_DATABASES names the folders of the databases, smallest
# first (each made by reelkeeper_build_db --scale --movies N ... --out DIR).
# With another build folder the two programs run in turn (the order swaps
# every round) on the same pinned cores (REELKEEPER_CORES, default 4-5).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/support/loopback_servers.sh
BUILD=$(realpath "${1:?build folder}")
ROUNDS=${2:-5}
OTHER=${3:+$(realpath "$3")}
CORES=${REELKEEPER_CORES:-4-5}
read -r -a DBS <<<"${REELKEEPER_SCALE_DATABASES:?folders of scale databases}"
SCRATCH=$(mktemp -d /tmp/genre-steps-XXXXXX)
XVFB_PID="" WM_PID="" APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
PAINTS=$BUILD/bench/editor_paints
[ -x "$PAINTS" ] || { echo "genre_steps: build bench/editor_paints first" >&2; exit 2; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$SCRATCH/display" 2>/dev/null &
XVFB_PID=$!
until [ -s "$SCRATCH/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$SCRATCH/display")" GDK_BACKEND=x11
mkdir -p "$SCRATCH/wm"
env -u SESSION_MANAGER HOME="$SCRATCH/wm" XDG_CONFIG_HOME="$SCRATCH/wm/.config" openbox --sm-disable \
  >"$SCRATCH/wm/log" 2>&1 &
WM_PID=$!
until xdotool get_num_desktops >/dev/null 2>&1; do sleep 0.1; done

install_copy() {   # <name> <program> <database folder>
  local dir=$SCRATCH/$1
  mkdir -p "$dir/Databases" "$dir/home"
  cp "$2" "$dir/reelkeeper"
  ln -s "$3/english.movies.dat" "$dir/Databases/english.movies.dat"
  [ -f "$3/english.movies.prices.dat" ] && ln -s "$3/english.movies.prices.dat" "$dir/Databases/"
  { printf 'auto = N\n'; loopback_server_settings; } >"$dir/Portable.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run() {   # <name> <size index>
  local dir=$SCRATCH/$1-$2 id k ms=() cpu=() out entry
  ( cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" exec taskset -c "$CORES" ./reelkeeper \
      >/dev/null 2>"$dir/err.txt" ) &
  APP_PID=$!
  id=$(xdotool search --sync --onlyvisible --name '^Portable Reelkeeper Movie Database' | head -1)
  sleep 5   # the warm-up after the first paint
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  local WX WY
  WX=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
  WY=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
  # the "Movie Encyclopedia" tab brings the filter panel
  xdotool mousemove $((WX + 70)) $((WY + 11)) sleep 0.1 click 1; sleep 1
  for k in 1 2 3 4 5 6 7 8; do
    # the genre box's list, then its second or third entry
    xdotool mousemove $((WX + 60)) $((WY + 100)) sleep 0.1 click 1; sleep 0.7
    entry=$(( k % 2 ? 134 : 150 ))
    xdotool mousemove $((WX + 60)) $((WY + entry)); sleep 0.3
    out=$("$PAINTS" --window "$id" "$APP_PID" click 500 10000 || echo "- - - -")
    read -r _ last _ gui <<<"$out"
    [ "$last" = - ] || { ms+=("$last"); cpu+=("$gui"); }
    sleep 0.3
  done
  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
  printf '%-6s %-28s ms %6.1f  GUI CPU %6.1f  (%d clicks)\n' "$1" "$(basename "${DBS[$2]}")" \
    "$(printf '%s\n' "${ms[@]}" | median)" "$(printf '%s\n' "${cpu[@]}" | median)" "${#ms[@]}"
}

for i in "${!DBS[@]}"; do
  install_copy this-"$i" "$BUILD/reelkeeper" "${DBS[$i]}"
  [ -n "$OTHER" ] && install_copy other-"$i" "$OTHER/reelkeeper" "${DBS[$i]}"
done
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), cores $CORES"
for r in $(seq "$ROUNDS"); do
  echo "round $r:"
  for i in "${!DBS[@]}"; do
    if [ -n "$OTHER" ] && [ $((r % 2)) -eq 0 ]; then run other "$i"; run this "$i"
    else run this "$i"; [ -n "$OTHER" ] && run other "$i"; fi
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
