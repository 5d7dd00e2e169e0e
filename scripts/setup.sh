#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# when any is missing. Run by run.sh and test.sh; needs root or sudo only when
# something is missing.
set -euo pipefail

REELKEEPER_PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  libwxgtk3.2-dev libcurl4-openssl-dev libsodium-dev libfontconfig-dev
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
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "error: these Debian packages are missing: ${missing[*]}" >&2
      echo "Installing them needs root, and sudo is not installed. As root, run from the top of this tree:" >&2
      echo "    bash scripts/setup.sh" >&2
      echo "(for example: su -c 'bash scripts/setup.sh'), then run this command again." >&2
      exit 1
    fi
    SUDO="sudo"
  fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
