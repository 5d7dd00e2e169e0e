#!/usr/bin/env bash
# Installs what the build needs and builds everything into the build folder
# (REELKEEPER_BUILD_DIR, default build/) with REELKEEPER_JOBS jobs (default:
# every core), or only the targets BUILD_TARGETS names when the caller sets
# it. run.sh and test.sh source it, and go on in the project folder with
# ROOT, BUILD and JOBS set; SETUP_DONE=1 says the caller has run setup.sh
# already. Under CI (CI=true) every warning is an error.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT=$PWD
if [ "${SETUP_DONE:-}" != 1 ]; then
  # The command the user typed, named in setup.sh's message when it needs root.
  REELKEEPER_COMMAND="bash scripts/$(basename "$0")" bash scripts/setup.sh
fi

# The test programs' precompiled headers (tests/CMakeLists.txt) are taken
# into ccache's keys only with these.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime
BUILD=${REELKEEPER_BUILD_DIR:-$ROOT/build}
JOBS=${REELKEEPER_JOBS:-$(nproc)}
WERROR=OFF
if [ "${CI:-}" = true ]; then WERROR=ON; fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREELKEEPER_WERROR=$WERROR >/dev/null
if [ -n "${BUILD_TARGETS:-}" ]; then
  # shellcheck disable=SC2086 # a list of target names
  cmake --build "$BUILD" -j "$JOBS" --target $BUILD_TARGETS
else
  cmake --build "$BUILD" -j "$JOBS"
fi
