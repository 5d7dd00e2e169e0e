#!/usr/bin/env bash
# Installs the Debian packages the build, the program, the tests and every
# script they run need, when any is missing. Run by run.sh and test.sh
# before anything else; needs root, or sudo that runs without a password,
# only when something is missing. REELKEEPER_COMMAND names the command that
# ran it, for the message that asks for root.
set -euo pipefail

REELKEEPER_PACKAGES=(
  g++ cmake ninja-build pkg-config ccache
  libwxgtk3.2-dev libpango1.0-dev libcurl4-openssl-dev libsodium-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils x11-xkb-utils xkb-data openbox libx11-dev xdg-utils xdg-user-dirs imagemagick librsvg2-bin
  locales libgtk-3-common sway x11-xserver-utils
  fonts-liberation2 fonts-wine fonts-dejavu-core
  desktop-file-utils appstream
  python3
)

missing=()
for p in "${REELKEEPER_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# What to run once the packages are in: the command that ran this script, or
# the two commands when it was run alone.
if [ -n "${REELKEEPER_COMMAND:-}" ]; then
  again="then run '$REELKEEPER_COMMAND' again"
else
  again="then run 'bash scripts/run.sh' or 'bash scripts/test.sh' as yourself"
fi
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    # sudo is used only when it may run without a password prompt: a user
    # not allowed to use it would otherwise see only sudo's own refusal.
    if command -v sudo >/dev/null 2>&1 && sudo -n true >/dev/null 2>&1; then
      SUDO="sudo -n"
    else
      if command -v sudo >/dev/null 2>&1; then
        why="sudo cannot be used here without a password"
        example="su -c 'bash scripts/setup.sh', or 'sudo bash scripts/setup.sh' if you may use sudo"
        example="$example with your password"
      else
        why="sudo is not installed"
        example="su -c 'bash scripts/setup.sh'"
      fi
      echo "error: these Debian packages are missing: ${missing[*]}" >&2
      echo "Installing them needs root, and $why. As root, run from the top of this tree:" >&2
      echo "    bash scripts/setup.sh" >&2
      echo "(for example: $example), $again." >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  if ! $SUDO apt-get update -q || \
     ! $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    echo "error: installing these Debian packages failed: ${missing[*]}" >&2
    echo "See apt-get's messages above; once what they name is mended, run" >&2
    echo "'${REELKEEPER_COMMAND:-bash scripts/setup.sh}' again (or, as root: bash scripts/setup.sh)." >&2
    exit 1
  fi
fi
