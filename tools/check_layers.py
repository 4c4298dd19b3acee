#!/usr/bin/env python3
"""Every #include runs down the layers: a folder includes from its own floor or from a floor below.

The floors, lowest first, are written once below. Folders on one floor may include each other (the
screens meet where the game design makes them meet). An include that must run up is listed by name
in ALLOWED_UPWARD with its reason. Run from anywhere; exits 1 and names each offending include.
"""
import os
import re
import sys

FLOORS = [
    ["platform"],
    ["framework"],
    ["profile"],
    ["cards"],
    ["battle"],
    ["battlescreen", "cardscreens", "frontend", "online"],
    ["app"],
    ["proj.win32"],
]

# (including file, included file): reason. Keep it short.
ALLOWED_UPWARD = {}

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def floor_of(path):
    top = path.split("/", 1)[0]
    for level, folders in enumerate(FLOORS):
        if top in folders:
            return level
    return None


def resolve(including, name):
    """The repository path an include names, or None for headers outside the checked folders."""
    if floor_of(name) is not None and os.path.exists(os.path.join(ROOT, name)):
        return name
    # platform headers are also found through platform/cocos, platform/spine, ... on the include path
    for prefix in ("platform/cocos/", "platform/spine/", "platform/steam/", "platform/windows/"):
        if os.path.exists(os.path.join(ROOT, prefix + name)):
            return prefix + name
    local = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.exists(os.path.join(ROOT, local)):
        return local
    return None


def main():
    faults = []
    checked = 0
    for folders in FLOORS:
        for folder in folders:
            for base, _, files in os.walk(os.path.join(ROOT, folder)):
                for file in sorted(files):
                    if not file.endswith((".h", ".hpp", ".cpp")):
                        continue
                    path = os.path.relpath(os.path.join(base, file), ROOT)
                    own = floor_of(path)
                    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as text:
                        for number, line in enumerate(text, 1):
                            match = INCLUDE.match(line)
                            if not match:
                                continue
                            target = resolve(path, match.group(1))
                            if target is None:
                                continue
                            checked += 1
                            if floor_of(target) > own and (path, target) not in ALLOWED_UPWARD:
                                faults.append(f"{path}:{number}: includes {target}, a higher floor "
                                              f"({target.split('/', 1)[0]} above {path.split('/', 1)[0]})")
    stale = [pair for pair in ALLOWED_UPWARD if not os.path.exists(os.path.join(ROOT, pair[0]))]
    for including, included in stale:
        faults.append(f"tools/check_layers.py: allowed include of a file that is gone: {including} -> {included}")
    if faults:
        print("Includes must run down the floors listed in tools/check_layers.py:", file=sys.stderr)
        for fault in faults:
            print("  " + fault, file=sys.stderr)
        return 1
    print(f"layers: {checked} includes run down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
