#!/usr/bin/env bash
# Builds everything and runs every test: the headless tests, the GUI tests
# under Xvfb when there is no display, and a short fuzz run of the storage
# reader. Fails when the GUI tests did not run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
bash scripts/setup.sh

BUILD=${REELKEEPER_BUILD_DIR:-$ROOT/build}
JOBS=${REELKEEPER_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$JOBS"

XVFB_PID=""
cleanup() { if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 91 120); do
    if [ ! -e /tmp/.X11-unix/X$n ] && [ ! -e /tmp/.X$n-lock ]; then break; fi
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do
    [ -e /tmp/.X11-unix/X$n ] && break
    sleep 0.1
  done
fi

cd "$BUILD"
ctest --output-on-failure -j "$JOBS" --timeout 600

# A GUI test program that could not reach a display fails above; here we also
# make sure the GUI tests exist and ran at all.
gui_count=$(ctest -N -L gui | sed -n 's/^Total Tests: //p')
if [ -d "$ROOT/tests/gui" ] && ls "$ROOT"/tests/gui/*.cpp >/dev/null 2>&1; then
  if [ "${gui_count:-0}" -eq 0 ]; then
    echo "error: no GUI tests ran" >&2
    exit 1
  fi
fi

if [ -x "$ROOT/scripts/fuzz.sh" ]; then
  bash "$ROOT/scripts/fuzz.sh"
fi
