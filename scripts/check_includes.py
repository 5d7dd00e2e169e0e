#!/usr/bin/env python3
"""Checks that includes run one way down the ladder of rooms.

Every `#include "room/..."` in the source folders names a room; a file may
include its own room and the rooms below it, never one above. tools/, tests/
and bench/ stand beside the ladder and are not read. Prints each climbing
include as file:line and exits 1 when there is one.
"""
import os
import re
import sys

# The ladder, lowest rung first; rooms on one rung may use each other.
LADDER = [
    ("storage", "platform"),
    ("app",),
    ("ui",),
    ("services",),
    ("search",),
    ("pages",),
    ("shell",),
]
RUNG = {room: rung for rung, rooms in enumerate(LADDER) for room in rooms}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_]+)/')


def climbs(root):
    found = []
    for room in sorted(RUNG):
        folder = os.path.join(root, room)
        if not os.path.isdir(folder):
            continue
        for dirpath, _, names in os.walk(folder):
            for name in sorted(names):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m and m.group(1) in RUNG and RUNG[m.group(1)] > RUNG[room]:
                            found.append((os.path.relpath(path, root), number, m.group(1), room))
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    found = climbs(os.path.normpath(root))
    for path, number, target, room in found:
        print(f"{path}:{number}: {room}/ includes {target}/, a room above it", file=sys.stderr)
    if found:
        print(f"error: {len(found)} include(s) climb the ladder (see README, Source layout)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
