#!/usr/bin/env bash
# Saves screenshots of the game's screens, for looking at by eye (not part of the test run): the
# program runs in a window under Xvfb on a fresh profile, the way to each screen is clicked with
# xdotool, and PLATFORM_SCREENSHOT saves the frame named for it (see README).
#
#   tools/screenshots.sh [output folder, default "shots"]
#
# Each row below is one screen: its name, the frame saved, and the clicks that lead there, each a
# wall-clock pause in seconds and a point as fractions of the screen (0x0 top left).
set -euo pipefail
cd "$(dirname "$0")/.."
screen_w=1600
screen_h=900
# The work runs inside one Xvfb display, started here.
if [ -z "${SCREENSHOTS_IN_XVFB:-}" ]; then
  tools/deps.sh xdotool
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-release -j 4 >/dev/null
  out=$(realpath -m "${1:-shots}")
  SCREENSHOTS_IN_XVFB=1 exec xvfb-run -a -s "-noreset -screen 0 ${screen_w}x${screen_h}x24" "$0" "$out"
fi
out=$1
mkdir -p "$out" run

# The title's play button: the menu stands at 0.4 of the 640-high design from the bottom, the
# button 60 above it.
play="0.5 0.506"
# The first run's question about the guide: its "No".
no_guide="0.579 0.562"
to_level="1.5 $play;1.5 $no_guide;1.0 0.316 0.25;1.0 0.5 0.64;4.0 0.5 0.5;0.7 0.5 0.5;0.7 0.5 0.5;0.7 0.5 0.5;0.7 0.5 0.5;1.5 0.711 0.08"

screens=(
  "title|60|"
  "map|300|1.5 $play"
  # The first level: "No" to the guide, the first flag, the card's play, the cutscene's lines
  # clicked through, then the deck selector's start.
  "level|1800|$to_level"
  "shop|900|1.5 $play;1.5 $no_guide;1.5 0.947 0.952"
  # The result screen: the same level, its first wave called from its icon, and the creeps let
  # through until it ends.
  "result|14400|$to_level;3.0 0.132 0.369"
)

shoot() {
  local name=$1 frame=$2 clicks=$3
  local profile
  profile=$(mktemp -d)
  rm -f "$out/$name.png"
  (
    cd run
    PLATFORM_WRITABLE_PATH="$profile/" PLATFORM_MESSAGEBOX=log PLATFORM_SCREENSHOT="$out/$name.png" \
      PLATFORM_SCREENSHOT_FRAME="$frame" ../build-release/towerdefence >"$profile/log.txt" 2>&1 &
    local game=$!
    IFS=';' read -ra steps <<<"$clicks"
    for step in "${steps[@]}"; do
      [ -z "$step" ] && continue
      read -r pause fx fy <<<"$step"
      sleep "$pause"
      xdotool mousemove "$(awk -v f="$fx" -v w="$screen_w" 'BEGIN{printf "%d", f*w}')" \
        "$(awk -v f="$fy" -v h="$screen_h" 'BEGIN{printf "%d", f*h}')" click 1 || true
    done
    wait "$game" || true
  )
  if [ -f "$out/$name.png" ]; then echo "saved $out/$name.png"; else echo "no picture of $name; log: $profile/log.txt"; fi
}

for row in "${screens[@]}"; do
  IFS='|' read -r name frame clicks <<<"$row"
  shoot "$name" "$frame" "$clicks"
done
