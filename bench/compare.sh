#!/usr/bin/env bash
# Same-run comparison of one benchmark of bench/ between this tree and a base
# revision: the base's tree is exported (git archive) into
# <build>/compare/<commit>/src and built in <build>/compare/<commit>/build
# with this build folder's CMake options, only the named benchmark target;
# this tree's target is built in the build folder itself (uncommitted changes
# included). Then the two programs run alternately, n rounds (the order swaps
# every round), each pinned to one core, and the CPU time of every benchmark
# is reported for each build with the median of the per-round ratios.
#
#   bash bench/compare.sh [options] <benchmark> [-- <arguments for both programs>]
#
#   -b, --base <rev>      the base revision (default: main), any name git knows
#   -n, --rounds <n>      rounds (default: 5); each runs both programs once
#   -c, --core <cpu>      the core both programs are pinned to (default: 0)
#   -f, --filter <regex>  passed on as --benchmark_filter=<regex>
#   -B, --build <dir>     this tree's build folder (default: build)
#   --bench-here          build the base with this tree's bench/ folder, so
#                         the same benchmark code measures both libraries
#                         (for a base whose benchmark lacks the cases wanted)
#   --no-build            use the programs as they were last built
#   -k, --keep <file>     also write every round's figures as JSON lines there
#                         (with every number each benchmark gave, counters
#                         included, under base_all and here_all)
#   --counter <name>      compare the median of that counter of each benchmark
#                         (e.g. gui_cpu_ms, ms_to_last_paint) instead of its time
#   --gui                 run both programs on an X server of their own with
#                         openbox on it, as a user's desktop shows the windows
#                         (a window benchmark refuses a display without a
#                         window manager)
#
# The ratio is base CPU time / this tree's CPU time: above 1.00x this tree is
# faster. A benchmark that times itself (UseManualTime, its name ends in
# /manual_time) is compared on the time it gives instead. The load average
# is read before the first and after the last round.
# Example, the first passes of the storage against the last landed main:
#
#   bash bench/compare.sh -n 9 -c 3 -f 'FirstPass|OpenCached' storage_bench
#
# Only benchmarks both programs report are compared. Arguments after "--" go
# to both programs (e.g. --benchmark_min_time=0.5s, --benchmark_repetitions=3;
# with repetitions, a round's figure is the median of its repetitions).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  sed -n '/^#   bash bench/,/^#$/p;/^#   -/,/^#$/p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

BASE=main ROUNDS=5 CORE=0 FILTER="" BUILD="$ROOT/build" BENCH_HERE=0 DO_BUILD=1 KEEP="" COUNTER="" GUI=0
TARGET=""
EXTRA=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    -b | --base) BASE=${2:?}; shift 2 ;;
    -n | --rounds) ROUNDS=${2:?}; shift 2 ;;
    -c | --core) CORE=${2:?}; shift 2 ;;
    -f | --filter) FILTER=${2:?}; shift 2 ;;
    -B | --build) BUILD=$(cd "${2:?}" && pwd); shift 2 ;;
    -k | --keep) KEEP=${2:?}; shift 2 ;;
    --bench-here) BENCH_HERE=1; shift ;;
    --no-build) DO_BUILD=0; shift ;;
    --counter) COUNTER=${2:?}; shift 2 ;;
    --gui) GUI=1; shift ;;
    -h | --help) usage ;;
    --) shift; EXTRA=("$@"); break ;;
    -*) echo "compare.sh: unknown option $1" >&2; usage ;;
    *) [ -z "$TARGET" ] || usage; TARGET=$1; shift ;;
  esac
done
[ -n "$TARGET" ] || usage
[[ "$ROUNDS" =~ ^[1-9][0-9]*$ ]] || { echo "compare.sh: rounds must be a positive number" >&2; exit 2; }
[ -f "$BUILD/CMakeCache.txt" ] || { echo "compare.sh: $BUILD is no configured build folder" >&2; exit 2; }
JOBS=${REELKEEPER_JOBS:-4}

COMMIT=$(git -C "$ROOT" rev-parse --verify --quiet "$BASE^{commit}") ||
  { echo "compare.sh: git knows no revision $BASE" >&2; exit 2; }
SHORT=${COMMIT:0:10}
SCRATCH="$BUILD/compare/$SHORT"
[ "$BENCH_HERE" = 0 ] || SCRATCH="$SCRATCH-bench-here"
SRC="$SCRATCH/src"
BASE_BUILD="$SCRATCH/build"

# The options this build folder was configured with, given to the base's.
cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt" | head -n 1; }
CMAKE_ARGS=(-G Ninja)
for v in CMAKE_BUILD_TYPE CMAKE_CXX_COMPILER CMAKE_C_COMPILER CMAKE_CXX_FLAGS; do
  val=$(cache "$v")
  [ -z "$val" ] || CMAKE_ARGS+=("-D$v=$val")
done
while IFS= read -r line; do
  CMAKE_ARGS+=("-D${line%%:*}=${line#*=}")
done < <(grep -E '^REELKEEPER_[A-Z_]+:BOOL=' "$BUILD/CMakeCache.txt" | grep -v '^REELKEEPER_WERROR:')
CMAKE_ARGS+=(-DREELKEEPER_WERROR=OFF)

# Many benchmarks open the sample database (some only when no other is
# named), so both builds make it too.
TARGETS=("$TARGET" sample_database)
if [ "$DO_BUILD" = 1 ]; then
  if [ ! -f "$SRC/CMakeLists.txt" ]; then
    rm -rf "$SRC"
    mkdir -p "$SRC"
    git -C "$ROOT" archive "$COMMIT" | tar -x -C "$SRC"
  fi
  if [ "$BENCH_HERE" = 1 ]; then
    rm -rf "$SRC/bench"
    cp -r "$ROOT/bench" "$SRC/bench"
  fi
  echo "== building $TARGET of $BASE ($SHORT) in $BASE_BUILD" >&2
  cmake -S "$SRC" -B "$BASE_BUILD" "${CMAKE_ARGS[@]}" >"$SCRATCH/configure.log" 2>&1 ||
    { tail -n 30 "$SCRATCH/configure.log" >&2; exit 1; }
  cmake --build "$BASE_BUILD" -j "$JOBS" --target "${TARGETS[@]}" >"$SCRATCH/build.log" 2>&1 ||
    { tail -n 30 "$SCRATCH/build.log" >&2; exit 1; }
  echo "== building $TARGET of this tree in $BUILD" >&2
  cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}" >"$SCRATCH/build-here.log" 2>&1 ||
    { tail -n 30 "$SCRATCH/build-here.log" >&2; exit 1; }
fi
find_program() { find "$1" -type f -name "$TARGET" -perm -u+x -print -quit; }
HERE_BIN=$(find_program "$BUILD/bench")
BASE_BIN=$(find_program "$BASE_BUILD/bench" 2>/dev/null || true)
[ -n "$HERE_BIN" ] || { echo "compare.sh: no program $TARGET in $BUILD/bench" >&2; exit 1; }
[ -n "$BASE_BIN" ] || { echo "compare.sh: no program $TARGET in $BASE_BUILD/bench" >&2; exit 1; }

OUT=$(mktemp -d "${TMPDIR:-/tmp}/bench-compare-XXXXXX")
XVFB_PID="" WM_PID=""
finish() {
  if [ -n "$WM_PID" ]; then kill "$WM_PID" 2>/dev/null || true; wait "$WM_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  rm -rf "$OUT"
}
trap finish EXIT
if [ "$GUI" = 1 ]; then
  # An X server of the run's own (it picks a free display and names it),
  # and openbox on it with settings of its own.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$OUT/display" >"$OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do [ -s "$OUT/display" ] && break; sleep 0.1; done
  [ -s "$OUT/display" ] || { echo "compare.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$OUT/display")"
  export GDK_BACKEND=x11
  unset WAYLAND_DISPLAY
  mkdir -p "$OUT/wm"
  env -u SESSION_MANAGER HOME="$OUT/wm" XDG_CONFIG_HOME="$OUT/wm/.config" XDG_CACHE_HOME="$OUT/wm/.cache" \
    XDG_DATA_HOME="$OUT/wm/.local/share" openbox --sm-disable >"$OUT/wm/openbox.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    xdotool get_num_desktops >/dev/null 2>&1 && break
    kill -0 "$WM_PID" 2>/dev/null || { cat "$OUT/wm/openbox.log" >&2; echo "compare.sh: openbox did not start" >&2; exit 1; }
    sleep 0.1
  done
fi
ARGS=(--benchmark_format=json)
[ -z "$FILTER" ] || ARGS+=("--benchmark_filter=$FILTER")
ARGS+=("${EXTRA[@]}")

run() { # <label> <program> <round>
  echo "   round $3: $1" >&2
  taskset -c "$CORE" "$2" "${ARGS[@]}" >"$OUT/$1.$3.json" 2>"$OUT/$1.$3.err" ||
    { echo "compare.sh: $1's program failed in round $3:" >&2; tail -n 20 "$OUT/$1.$3.err" >&2; exit 1; }
}
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
for ((r = 1; r <= ROUNDS; r++)); do
  if ((r % 2)); then
    run base "$BASE_BIN" "$r"; run here "$HERE_BIN" "$r"
  else
    run here "$HERE_BIN" "$r"; run base "$BASE_BIN" "$r"
  fi
done
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$OUT" "$ROUNDS" "$BASE ($SHORT)" "$CORE" "$LOAD_BEFORE" "$LOAD_AFTER" "$KEEP" "$COUNTER" <<'EOF'
import json, statistics, sys
out, rounds, base, core, load0, load1, keep, counter = sys.argv[1:9]
rounds = int(rounds)
scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
order, unit = [], {}

every = {}  # (label, round) -> {benchmark: its numbers}, for the keep file

def figures(label, r):
    with open(f"{out}/{label}.{r}.json") as f:
        data = json.load(f)
    per = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        every.setdefault((label, r), {}).setdefault(name, []).append(
            {k: v for k, v in b.items() if isinstance(v, (int, float)) and not isinstance(v, bool)})
        if counter:
            if counter not in b:
                continue
            if name not in unit:
                order.append(name)
                unit[name] = ""
            per.setdefault(name, []).append(float(b[counter]))
            continue
        if name not in unit:
            order.append(name)
            unit[name] = b.get("time_unit", "ns")
        field = "real_time" if name.endswith("/manual_time") else "cpu_time"
        per.setdefault(name, []).append(b[field] * scale.get(b.get("time_unit", "ns"), 1.0))
    return {k: statistics.median(v) for k, v in per.items()}

runs = [(figures("base", r), figures("here", r)) for r in range(1, rounds + 1)]
if keep:
    with open(keep, "a") as f:
        for r, (b, h) in enumerate(runs, 1):
            f.write(json.dumps({"round": r, "base": base, "base_cpu_ns": b, "here_cpu_ns": h,
                                "base_all": every.get(("base", r), {}),
                                "here_all": every.get(("here", r), {})}) + "\n")
what = counter or "cpu"
print(f"{'benchmark':<52} {'base ' + what:>12} {'this ' + what:>12} {'ratio':>8} {'min-max':>13}")
for name in order:
    pairs = [(b[name], h[name]) for b, h in runs if name in b and name in h]
    if not pairs:
        print(f"{name:<52} (in one build only)")
        continue
    u = unit[name]
    bm = statistics.median(p[0] for p in pairs) / scale.get(u, 1.0)
    hm = statistics.median(p[1] for p in pairs) / scale.get(u, 1.0)
    ratios = [p[0] / p[1] for p in pairs if p[1] > 0]
    ratio = statistics.median(ratios) if ratios else float("nan")
    spread = f"{min(ratios):.2f}-{max(ratios):.2f}" if ratios else ""
    print(f"{name:<52} {bm:>9.3f} {u:<2} {hm:>9.3f} {u:<2} {ratio:>7.2f}x {spread:>13}")
figure = (f"medians of the counter {counter}" if counter else
          "CPU time medians (manual_time: the time the benchmark gives)")
print(f"base {base}; n={rounds} rounds, alternated, pinned to core {core}; "
      f"{figure}; ratio = base / this (above 1 this tree is faster); "
      f"load average {load0} before, {load1} after")
EOF
