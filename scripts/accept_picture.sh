#!/usr/bin/env bash
# Makes the new pictures that failing picture tests left in the build folder
# the reference pictures of their tests, once a person has looked at them:
#   scripts/accept_picture.sh NAME...   accepts these pictures
#   scripts/accept_picture.sh           lists the new pictures waiting
# The build folder is REELKEEPER_BUILD_DIR (default build/).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
NEW=${REELKEEPER_BUILD_DIR:-$PWD/build}/tests/output/pictures
REFERENCES=tests/data/screens
if [ "$#" -eq 0 ]; then
  found=0
  for f in "$NEW"/*.png; do
    [ -e "$f" ] || continue
    case "$f" in *.diff.png) continue ;; esac
    echo "$(basename "$f" .png)"
    found=1
  done
  [ "$found" = 1 ] || echo "no new pictures in $NEW" >&2
  exit 0
fi
mkdir -p "$REFERENCES"
for name in "$@"; do
  name=${name%.png}
  if [ ! -f "$NEW/$name.png" ]; then
    echo "error: no new picture $NEW/$name.png" >&2
    exit 1
  fi
  cp "$NEW/$name.png" "$REFERENCES/$name.png"
  rm -f "$NEW/$name.png" "$NEW/$name.diff.png"
  echo "accepted $REFERENCES/$name.png"
done
