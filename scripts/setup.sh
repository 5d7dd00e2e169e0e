#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing. Run by run.sh and test.sh; needs root or sudo only when
# something is missing.
set -euo pipefail

REELKEEPER_PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  libwxgtk3.2-dev libcurl4-openssl-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool libx11-dev xdg-utils xdg-user-dirs imagemagick librsvg2-bin
  fonts-liberation2 fonts-wine fonts-dejavu-core
)

missing=()
for p in "${REELKEEPER_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "error: run as root (or install sudo) to install: ${missing[*]}" >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
