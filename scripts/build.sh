#!/usr/bin/env bash
# Installs what the build needs and builds everything into the build folder
# (REELKEEPER_BUILD_DIR, default build/) with REELKEEPER_JOBS jobs (default:
# every core). run.sh and test.sh source it, and go on in the project folder
# with ROOT, BUILD and JOBS set. Under CI (CI=true) every warning is an error.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT=$PWD
bash scripts/setup.sh

BUILD=${REELKEEPER_BUILD_DIR:-$ROOT/build}
JOBS=${REELKEEPER_JOBS:-$(nproc)}
WERROR=OFF
if [ "${CI:-}" = true ]; then WERROR=ON; fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREELKEEPER_WERROR=$WERROR >/dev/null
cmake --build "$BUILD" -j "$JOBS"
