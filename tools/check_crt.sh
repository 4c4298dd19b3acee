#!/usr/bin/env bash
# Game code draws random numbers and reads the clock only through the platform's compat
# functions (15-bit rand, wall-clock milliseconds); the C library's versions behave differently
# here than on the original platform. It reads numbers from text through strTo (atoi's reading,
# cut at the type's ends): atoi and atof are undefined past them, and files and the network
# carry any digits.
set -euo pipefail
cd "$(dirname "$0")/.."
dirs=(proj.win32 app profile cards cardscreens battle battlescreen frontend online framework)
existing=()
for d in "${dirs[@]}"; do [ -d "$d" ] && existing+=("$d"); done
((${#existing[@]})) || exit 0
rules=(
  '(^|[^A-Za-z0-9_:.>])(rand|srand|clock|time|gettimeofday)[[:space:]]*\(|\bRAND_MAX\b|\bCLOCKS_PER_SEC\b'
  "Game code must use compat::rand/srand/clock/time64 instead of the C library's:"
  '(^|[^A-Za-z0-9_.>])(std::)?(atoi|atol|atoll|atof)[[:space:]]*\('
  'Game code reads numbers through strTo<int>/strTo<float> (framework/loader/ValueText.h), not atoi/atof:'
)
failed=0
for ((r = 0; r < ${#rules[@]}; r += 2)); do
  pattern=${rules[r]}
  hits=""
  while IFS= read -r -d '' file; do
    # line comments are not code
    found=$(sed 's://.*$::' "$file" | grep -nE "$pattern" || true)
    [ -n "$found" ] && hits+=$(printf '%s\n' "$found" | sed "s|^|$file:|")$'\n'
  done < <(find "${existing[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) -print0)
  if [ -n "$hits" ]; then
    echo "${rules[r + 1]}" >&2
    printf '%s' "$hits" >&2
    failed=1
  fi
done
exit $failed
