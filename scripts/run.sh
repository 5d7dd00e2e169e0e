#!/usr/bin/env bash
# Builds the program and starts it in portable mode on the sample movie
# database: the build folder holds the program, "Portable.txt" (made here
# when missing) and Databases/english.movies.dat, so that everything the run
# reads and writes stays in build/. Arguments are passed to the program (the
# first names a collection file).
set -euo pipefail
source "$(dirname "$0")/build.sh"

# Portable mode: the file is enough, the program fills in the defaults. The
# sample does not ask the update centre at every start ("auto = N").
if [ ! -e "$BUILD/Portable.txt" ]; then
  printf 'auto = N\n' > "$BUILD/Portable.txt"
  echo "Made $BUILD/Portable.txt (portable mode, no update check at start)."
fi

if [ ! -x "$BUILD/reelkeeper" ]; then
  echo "error: the build did not make $BUILD/reelkeeper." >&2
  exit 1
fi
if [ ! -f "$BUILD/Databases/english.movies.dat" ]; then
  echo "warning: $BUILD/Databases/english.movies.dat is missing; the program will say so." >&2
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "error: no display to show the program on (DISPLAY is not set)." >&2
  exit 1
fi
exec "$BUILD/reelkeeper" "$@"
