#!/usr/bin/env bash
# Measures from outside the program, on the builder's scale database (500,000
# movies, 2,000,000 persons), the main window maximized under openbox as a
# user's desktop shows it, a day's use: every step is real keys and clicks
# through XTest, and the steps timed are timed to their last paint, seen
# through the server's damage reports (bench/editor_paints), with the GUI
# thread's CPU time to then. After each step the program's memory is given
# (resident, proportional, anonymous, file-mapped and of that the
# databases' pages, from smaps). The steps:
#
#   titles     a click on the movie grid (timed: "movie", its page), then
#              "casablanca" typed (timed: "first letter", the title search
#              panel that it opens), Enter
#   End/Home   Escape, End on the grid, then Home
#   filters    the "Movie Encyclopedia" tab, a genre chosen
#   names      the first movie, then its first cast member's page
#   space      space, the cast list current: the movie filter's grid again
#              (timed: "space")
#   person     the cast member's page again, a click on it (its filmography
#              current), space: the person filter (timed: "person space",
#              the first time a search of every person); a profession
#              chosen, then a profession detail (timed: "profession",
#              "detail")
#   editor     the first movie of the grid, a click on its page's "ADD"
#              (timed: "editor"), the new video's editor closed by Cancel
#   scans      Tools, "Scan my video files", the folder dialog, a real scan
#              of a tree of 2,000 files named as videos are (half of them
#              movies of the database, bench/scan_tree), "Finished"
#
#   bash bench/use_steps.sh <build folder> <rounds> [<other build folder>]
#
# With another build folder the two programs run in turn (the order swaps
# every round) on the same database and the same pinned cores
# (REELKEEPER_CORES, default 4-5), and both are reported. The scale database
# is REELKEEPER_SCALE_DATABASE (its file or its folder), or
# <build>/bench-scale, built there once. REELKEEPER_USE_PASSES runs the steps
# from titles on that many times in one process: memory kept for speed
# stays as it was in a second pass, memory never freed grows again.
# REELKEEPER_USE_LAST=<step> ends each pass after that step (e.g. space).
# REELKEEPER_MALLOC_STATS=1 adds, after each step, the size of the memory
# allocator's arenas and what of it is in use (malloc_stats through gdb;
# pages of an arena given back to the system still count in its size). REELKEEPER_SHOTS
# names a folder for a picture of the screen after each step.
# REELKEEPER_HEAPTRACK=<file> runs the program under heaptrack, which writes
# <file>-<this|other>-<round>.zst (heaptrack_print tells where the memory
# went; the figures of such a run are heaptrack's too).
#
# It runs on an X server of its own with openbox; REELKEEPER_USE_DISPLAY=1
# runs it on DISPLAY instead, whose window manager must be at work (the
# test command's short run, bench/short_run.sh). REELKEEPER_BENCH_SHORT=1
# makes it short: fewer files to scan, shorter waits, no pinned cores. It fails when a
# step finds no window or no paint, or the program ends before its time.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/support/loopback_servers.sh
BUILD=$(realpath "${1:?build folder}")
ROUNDS=${2:-5}
OTHER=${3:+$(realpath "$3")}
CORES=${REELKEEPER_CORES:-4-5}
SHORT=${REELKEEPER_BENCH_SHORT:-0}
# The short run takes the cores it is given: a machine of two has no core 4.
PIN=(taskset -c "$CORES")
if [ "$SHORT" = 1 ] && [ -z "${REELKEEPER_CORES:-}" ]; then PIN=(); fi
REPEAT=${REELKEEPER_USE_PASSES:-1}
LAST=${REELKEEPER_USE_LAST:-}
# Waits after a step: what the step started (pictures, timers) is done.
if [ "$SHORT" = 1 ]; then WARM=2 SETTLE=0.5 TYPED=1 ENDS=1 FILES=100; else WARM=5 SETTLE=1 TYPED=2 ENDS=3 FILES=2000; fi
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/use-steps-XXXXXX")
PAINTS=$SCRATCH/editor_paints
XVFB_PID="" WM_PID="" APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  [ -n "${REELKEEPER_KEEP_SCRATCH:-}" ] || rm -rf "$SCRATCH"
}
trap cleanup EXIT
fail() { echo "error: $*" >&2; exit 1; }
# the build's watch, or one made here when the build has none
if [ -x "$BUILD/bench/editor_paints" ]; then
  PAINTS=$BUILD/bench/editor_paints
else
  g++ -O2 -o "$PAINTS" bench/editor_paints.cpp -lX11 \
    /usr/lib/x86_64-linux-gnu/libXdamage.so.1 /usr/lib/x86_64-linux-gnu/libXtst.so.6
fi
[ -x "$BUILD/bench/scan_tree" ] || fail "$BUILD/bench/scan_tree is not built"

DB=${REELKEEPER_SCALE_DATABASE:-}
[ -f "$DB" ] && DB=$(dirname "$DB")
if [ -z "$DB" ]; then
  DB=$BUILD/bench-scale
  if [ ! -f "$DB/english.movies.dat" ]; then
    mkdir -p "$DB"
    "$BUILD/tools/reelkeeper_build_db" --scale --seed data --out "$DB" >/dev/null
  fi
fi
[ -f "$DB/english.movies.dat" ] || fail "no movie database in $DB"
DB=$(realpath "$DB")
TREE="$SCRATCH/My Videos"
"$BUILD/bench/scan_tree" "$DB/english.movies.dat" "$TREE" "$FILES"

if [ "${REELKEEPER_USE_DISPLAY:-0}" = 1 ]; then
  [ -n "${DISPLAY:-}" ] || fail "REELKEEPER_USE_DISPLAY=1 without a DISPLAY"
  xdotool get_num_desktops >/dev/null 2>&1 || fail "no window manager at work on $DISPLAY"
else
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$SCRATCH/display" 2>/dev/null &
  XVFB_PID=$!
  until [ -s "$SCRATCH/display" ]; do sleep 0.05; done
  export DISPLAY=":$(cat "$SCRATCH/display")"
  mkdir -p "$SCRATCH/wm"
  env -u SESSION_MANAGER HOME="$SCRATCH/wm" XDG_CONFIG_HOME="$SCRATCH/wm/.config" openbox --sm-disable \
    >"$SCRATCH/wm/log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    xdotool get_num_desktops >/dev/null 2>&1 && break
    sleep 0.1
  done
fi
export GDK_BACKEND=x11
unset WAYLAND_DISPLAY

install_copy() {   # <name> <program>
  local dir=$SCRATCH/$1
  mkdir -p "$dir/Databases" "$dir/home" "$dir/bin"
  cp "$2" "$dir/reelkeeper"
  ln -s "$DB/english.movies.dat" "$dir/Databases/english.movies.dat"
  [ -f "$DB/english.movies.prices.dat" ] && ln -s "$DB/english.movies.prices.dat" "$dir/Databases/"
  # The scan's report is opened through xdg-open: this one opens nothing.
  printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s/opened.txt"\n' "$dir" >"$dir/bin/xdg-open"
  chmod +x "$dir/bin/xdg-open"
}

# memory <label>: one line of MiB: resident, proportional, anonymous,
# file-mapped, and of the file-mapped the pages of the databases (which the
# kernel takes back when memory is short: they are clean pages of a
# read-only mapping)
memory() {
  kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before the step $1 (see its stderr: $(tail -n 5 "$SCRATCH/$RUN/err.txt"))"
  awk -v l="$1" '
    /^[0-9a-f]+-[0-9a-f]+ / { db = ($6 ~ /\.dat$/) }
    /^Rss:/ { r += $2; if (db) d += $2 }
    /^Pss:/ { p += $2 }
    /^Anonymous:/ { a += $2 }
    END { printf "  %-10s rss %6.1f  pss %6.1f  anon %6.1f  file %6.1f (databases %6.1f)\n", l, r/1024, p/1024, a/1024, (r-a)/1024, d/1024 }' \
    "/proc/$APP_PID/smaps"
  if [ "${REELKEEPER_MALLOC_STATS:-0}" = 1 ]; then
    # malloc_stats writes to the program's stderr: its last lines are the
    # totals of every arena.
    local before
    before=$(wc -l <"$SCRATCH/$RUN/err.txt")
    gdb -q -batch -p "$APP_PID" -iex 'set auto-load off' -iex 'set debuginfod enabled off' \
      -ex 'call (void) malloc_stats()' >/dev/null 2>&1 || true
    tail -n +"$((before + 1))" "$SCRATCH/$RUN/err.txt" | awk '
      /^Total \(incl. mmap\):/ { total = 1; next }
      total && /system bytes/ { s = $NF } total && /in use bytes/ { u = $NF }
      /^max mmap regions/ { m = $NF } /^max mmap bytes/ { mb = $NF }
      END { printf "  %-10s malloc: arenas %6.1f  in use %6.1f  free %6.1f MiB\n", "", s/1048576, u/1048576, (s-u)/1048576 }'
  fi
  if [ -n "${REELKEEPER_SHOTS:-}" ]; then import -window root "$REELKEEPER_SHOTS/$RUN-$PASS-${1//\//-}.png"; fi
}

# find_window <title pattern> <seconds>: the first such window shown, or
# nothing after the time. xdotool ends with an X error when a window goes
# while it looks (the toolkit's short-lived windows at a start): it asks
# again.
find_window() {
  local found="" _
  for _ in $(seq $(($2 * 10 + 1))); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || found=""
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}

click() {   # <x> <y> of the main window's client area
  xdotool mousemove $((WX + $1)) $((WY + $2)) sleep 0.1 click 1
  sleep "$SETTLE"
}

# timed <label> <editor_paints arguments>: one line: ms to the last paint,
# paints, GUI CPU ms
timed() {
  local label=$1 out
  shift
  out=$("$PAINTS" "$@") || fail "$label: no paint came (${RUN})"
  printf '  %-13s %s\n' "$label" "$out"
  sleep "$SETTLE"
}

# the steps need: dir, id, WX, WY, WIDTH, slot, right (set by run)
steps() {   # one pass of the steps from titles on, in the window of run
  xdotool mousemove $((WX + 10 + slot / 2)) $((WY + 600)); sleep 0.2
  timed movie --window "$id" "$APP_PID" click
  # (its caret blinks by repainting: a quiet time below the blink's)
  timed "first letter" --window "$id" "$APP_PID" c 300
  xdotool type --delay 60 asablanca; xdotool key Return; sleep "$TYPED"
  memory titles
  [ "$LAST" = titles ] && return
  xdotool key Escape; sleep "$SETTLE"
  xdotool key End; sleep "$ENDS"; xdotool key Home; sleep "$ENDS"
  memory End/Home
  [ "$LAST" = End/Home ] && return
  # the "Movie Encyclopedia" tab brings the filter panel back; the genre
  # box's list, its second entry
  click 70 11; click 60 100; click 60 134; sleep "$SETTLE"
  memory filters
  [ "$LAST" = filters ] && return
  # the first movie of the grid, then its first cast member's page
  click 90 260; click $((WIDTH - slot - 10 + 100)) 358; sleep "$SETTLE"
  memory names
  [ "$LAST" = names ] && return
  timed space --window "$id" "$APP_PID" space
  memory space
  [ "$LAST" = space ] && return
  # the cast member's page again; a click on its header makes its
  # filmography the current list, and space then opens the person filter
  click $((WIDTH - slot - 10 + 100)) 358; click 520 211
  timed "person space" --window "$id" "$APP_PID" space
  # the profession box's list, its third entry ("actor"); the detail
  # box's, its second ("uncredited")
  click $((right + 105)) 100
  xdotool mousemove $((WX + right + 35)) $((WY + 149)); sleep 0.2
  timed profession --window "$id" "$APP_PID" click
  click $((right + 415)) 100
  xdotool mousemove $((WX + right + 355)) $((WY + 134)); sleep 0.2
  timed detail --window "$id" "$APP_PID" click
  memory person
  [ "$LAST" = person ] && return
  # the filter panel again, its first movie, and its page's "ADD"
  click 70 11; click 90 260
  xdotool mousemove $((WX + WIDTH - 348)) $((WY + 263)); sleep 0.5
  timed editor "$APP_PID" click 1000
  memory editor
  [ "$LAST" = editor ] && return
  # Cancel: Tab moves the highlight from "Add as Owned" to it
  xdotool key Tab; sleep 0.2; xdotool key Return; sleep "$SETTLE"
  # Tools, its second row ("Scan my video files")
  xdotool mousemove $((WX + 667)) $((WY + 10)) sleep 0.4 mousedown 1 sleep 0.3 mouseup 1 sleep 0.3 \
    mousemove $((WX + 682)) $((WY + 55)) sleep 0.4 click 1
  [ -n "$(find_window '^Please locate' 20)" ] || fail "no folder dialog ($RUN)"
  sleep 0.8
  xdotool key ctrl+l; sleep 0.3
  xdotool type --delay 20 "$TREE"; sleep 0.5
  xdotool key Delete; sleep 0.3   # the completion the entry may offer
  xdotool key Return; sleep 0.8
  if [ -n "$(find_window '^Please locate' 0)" ]; then xdotool key Return; fi
  [ -n "$(find_window '^Scan preview \? or real scan \?$' 20)" ] || fail "no scan window ($RUN)"
  sleep 0.8
  # The scan's worker is a thread of its own, joined when the scan has
  # ended; "Finished" is then highlighted, and Enter closes the window
  # and opens the report.
  local threads
  threads=$(ls "/proc/$APP_PID/task" | wc -l)
  xdotool key Tab; sleep 0.2; xdotool key Return   # a real scan
  sleep 0.5
  for _ in $(seq 120); do
    [ "$(ls "/proc/$APP_PID/task" | wc -l)" -le "$threads" ] && break
    sleep 0.5
  done
  sleep 0.3
  xdotool key Return
  for _ in $(seq 100); do
    [ "$(cat "$dir/opened.txt" 2>/dev/null | wc -l)" -ge "$PASS" ] && break
    sleep 0.1
  done
  [ "$(cat "$dir/opened.txt" 2>/dev/null | wc -l)" -ge "$PASS" ] || fail "the scan's report was not opened ($RUN)"
  sleep "$SETTLE"
  memory scans
}

run() {   # <name>
  dir=$SCRATCH/$1
  RUN=$1 PASS=0
  rm -rf "$dir/Tmp" "$dir/opened.txt" "$dir"/*.reel "$dir/Backup"
  { printf 'auto = N\nscan = %s\n' "$TREE"; loopback_server_settings; } >"$dir/Portable.txt"
  local under=()
  [ -n "${REELKEEPER_HEAPTRACK:-}" ] && under=(heaptrack -o "$REELKEEPER_HEAPTRACK-$1-$ROUND")
  ( cd "$dir" && HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" PATH="$dir/bin:$PATH" \
      exec "${PIN[@]}" "${under[@]}" ./reelkeeper >/dev/null 2>"$dir/err.txt" ) &
  APP_PID=$!
  id=$(find_window '^Portable Reelkeeper Movie Database' 60)
  [ -n "$id" ] || fail "no main window ($1)"
  if [ -n "${REELKEEPER_HEAPTRACK:-}" ]; then
    # heaptrack runs the program as a child of its own
    local p
    for p in $(pgrep -f '^\./reelkeeper$'); do
      [ "$(readlink "/proc/$p/exe")" = "$dir/reelkeeper" ] && APP_PID=$p
    done
  fi
  sleep "$WARM"   # the warm-up after the first paint
  xdotool windowactivate --sync "$id" 2>/dev/null || true
  # the client area's place on the screen (xdotool's geometry counts the
  # frame's title bar twice)
  eval "$(xdotool getwindowgeometry --shell "$id")"
  WX=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $NF}')
  WY=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ {print $NF}')
  slot=$(( (WIDTH - 30) / 2 ))
  # the right slot's panels stand at client width - half width - 10
  right=$(( WIDTH - WIDTH / 2 - 10 ))
  echo "$1:   (timed steps: ms to the last paint, paints, GUI CPU ms)"
  memory start
  for PASS in $(seq "$REPEAT"); do
    [ "$PASS" -gt 1 ] && echo "  again ($PASS):"
    steps
  done
  kill "$APP_PID"; wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}

install_copy this "$BUILD/reelkeeper"
[ -n "$OTHER" ] && install_copy other "$OTHER/reelkeeper"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg), cores ${PIN[*]:-any}"
# What the rounds print goes to the log too (the loop stays in this shell,
# whose exit ends the program).
exec 3>&1 > >(tee "$SCRATCH/log")
TEE_PID=$!
for ROUND in $(seq "$ROUNDS"); do
  r=$ROUND
  if [ -n "$OTHER" ] && [ $((r % 2)) -eq 0 ]; then run other; run this
  else run this; [ -n "$OTHER" ] && run other; fi
done
exec >&3 3>&-
wait "$TEE_PID" 2>/dev/null || true
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
# The medians of the rounds, per build: the timed steps' ms to the last
# paint and GUI CPU ms, and the memory after each step.
python3 - "$SCRATCH/log" "$ROUNDS" <<'PY'
import re, statistics, sys
values, order = {}, []
build, step_pass = None, 1
for line in open(sys.argv[1]):
    m = re.match(r"^(this|other):", line)
    if m:
        build, step_pass = m.group(1), 1
        continue
    m = re.match(r"^  again \(([0-9]+)\):", line)
    if m:
        step_pass = int(m.group(1))
        continue
    if not build:
        continue
    m = re.match(r"^  (\S.*?)\s+(\S+) ([0-9.]+) ([0-9]+) ([0-9.]+)$", line)
    if m:
        key, figures = m.group(1), (float(m.group(3)), float(m.group(5)))
    else:
        m = re.match(r"^  (\S+)\s+rss\s+([0-9.]+)\s+pss\s+([0-9.]+)\s+anon\s+([0-9.]+)", line)
        if not m:
            continue
        key, figures = "memory " + m.group(1), tuple(float(x) for x in m.group(2, 3, 4))
    if step_pass > 1 and key != "memory start":
        key += " (pass %d)" % step_pass
    if key not in order:
        order.append(key)
    values.setdefault((build, key), []).append(figures)
print("medians of %s rounds:" % sys.argv[2])
for key in order:
    cells = []
    for b in ("this", "other"):
        v = values.get((b, key))
        if not v:
            continue
        med = [statistics.median(x[i] for x in v) for i in range(len(v[0]))]
        if key.startswith("memory "):
            cells.append("%s rss %.1f pss %.1f anon %.1f" % (b, *med))
        else:
            cells.append("%s %.1f ms (GUI CPU %.1f)" % (b, *med))
    print("  %-29s %s" % (key, "   ".join(cells)))
PY
