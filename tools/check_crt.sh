#!/usr/bin/env bash
# Game code draws random numbers and reads the clock only through the platform's compat
# functions (15-bit rand, wall-clock milliseconds); the C library's versions behave differently
# here than on the original platform.
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=(proj.win32 app profile cards cardscreens battle battlescreen frontend online framework)
existing=()
for d in "${dirs[@]}"; do [ -d "$d" ] && existing+=("$d"); done
((${#existing[@]})) || exit 0
pattern='(^|[^A-Za-z0-9_:.>])(rand|srand|clock|time|gettimeofday)[[:space:]]*\(|\bRAND_MAX\b|\bCLOCKS_PER_SEC\b'
hits=""
while IFS= read -r -d '' file; do
  # line comments are not code
  found=$(sed 's://.*$::' "$file" | grep -nE "$pattern" || true)
  [ -n "$found" ] && hits+=$(printf '%s\n' "$found" | sed "s|^|$file:|")$'\n'
done < <(find "${existing[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0)
if [ -n "$hits" ]; then
  echo "Game code must use compat::rand/srand/clock/time64 instead of the C library's:" >&2
  printf '%s' "$hits" >&2
  exit 1
fi
