#!/usr/bin/env bash
# Saves screenshots of the game's screens, for looking at by eye (not part of the test run): the
# program runs in a window under Xvfb on a fresh profile, the way to each screen is clicked with
# xdotool, and PLATFORM_SCREENSHOT saves the frame named for it (see README). The screens are those
# of the screen check (tests/content/ScreenCheckTest.cpp), reached the same way.
#
#   tools/screenshots.sh [output folder, default "shots"]
#   SCREENSHOTS_ONLY=hangar tools/screenshots.sh    (only the rows whose name holds that text)
#
# Each row below is one screen: its name, and the steps that lead there from the title, each a
# wall-clock pause in seconds and then either a click at a point of the design (1136x710, y up,
# as the screen check reports places) or "key" and an xdotool key name. The picture is taken two
# seconds after the last step.
set -euo pipefail
cd "$(dirname "$0")/.."
# The window the play-test used; the game fills it, its design is 1136x710 points.
screen_w=1280
screen_h=800
design_w=1136
design_h=710
# The work runs inside one Xvfb display, started here (-a picks a free one).
if [ -z "${SCREENSHOTS_IN_XVFB:-}" ]; then
  tools/deps.sh xdotool
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-release -j 4 --target towerdefence >/dev/null
  out=$(realpath -m "${1:-shots}")
  SCREENSHOTS_IN_XVFB=1 exec xvfb-run -a -s "-noreset -screen 0 ${screen_w}x${screen_h}x24" "$0" "$out"
fi
out=$1
mkdir -p "$out" run

# The ways to the screens, as the screen check takes them.
title_settings="1.5 1060 660"
difficulty="1.5 568 284"
start_normal="$difficulty;2.0 488 156"
map="$start_normal;1.5 658 315"
guide="1.5 568 344;1.5 478 315"
level_card="$map;2.0 280 222"
# The card's play, the cutscene's lines clicked through, then the deck selector.
deck_selector="$level_card;1.0 568 265;4.0 568 355;0.7 568 355;0.7 568 355;0.7 568 355;0.7 568 355;2.0 568 355"
battle="$deck_selector;1.5 808 653;3.0 568 355"
pause="$battle;1.0 1096 670"

screens=(
  "title|"
  "title-settings|$title_settings"
  "title-settings-options|$title_settings;1.0 568 405"
  "title-settings-controls|$title_settings;1.0 568 355"
  "title-difficulty|$difficulty"
  "guide-question|$start_normal"
  "map|$map"
  "tutorial-first-flag|$guide"
  "shop|$map;1.5 1076 30"
  "shop-items|$map;1.5 1076 30;1.0 568 639"
  "shop-cards|$map;1.5 1076 30;1.0 795 639"
  "cards-collection|$map;1.5 180 30"
  "card-upgrader|$map;1.5 300 30"
  "hangar|$map;1.5 420 30"
  "online-lobby|$map;1.5 956 30"
  "level-card|$level_card"
  "cutscene|$level_card;1.0 568 265;4.0 568 355"
  "deck-selector|$deck_selector"
  "battle|$battle"
  "battle-shop|$battle;1.0 956 670"
  "pause|$pause"
  "pause-options|$pause;1.0 568 329"
  "pause-controls|$pause;1.0 568 281"
  "restart-dialog|$pause;1.0 568 377"
  # The result: the first wave called with its hot key, the creeps let through until it ends.
  "result|$battle;1.0 key n;240 key n"
)

# Design points (y up) to screen pixels (y down) of the window that fills the screen.
to_screen() {
  awk -v x="$1" -v y="$2" -v sw="$screen_w" -v sh="$screen_h" -v dw="$design_w" -v dh="$design_h" 'BEGIN {
    s = sw / dw; if (sh / dh < s) s = sh / dh
    ox = (sw - dw * s) / 2; oy = (sh - dh * s) / 2
    printf "%d %d", ox + x * s, sh - (oy + y * s)
  }'
}

shoot() {
  local name=$1 steps_text=$2
  local profile total=2
  profile=$(mktemp -d)
  rm -f "$out/$name.png"
  IFS=';' read -ra steps <<<"$steps_text"
  for step in "${steps[@]}"; do
    [ -z "$step" ] && continue
    read -r pause _ <<<"$step"
    total=$(awk -v a="$total" -v b="$pause" 'BEGIN{print a + b}')
  done
  # Frames come at 60 a second at best, so the frame of the last step plus two seconds is never
  # reached before the steps are done.
  local frame
  frame=$(awk -v t="$total" 'BEGIN{printf "%d", t * 60 + 60}')
  (
    cd run
    PLATFORM_WRITABLE_PATH="$profile/" PLATFORM_MESSAGEBOX=log PLATFORM_SCREENSHOT="$out/$name.png" \
      PLATFORM_SCREENSHOT_FRAME="$frame" ../build-release/towerdefence >"$profile/log.txt" 2>&1 &
    local game=$!
    for step in "${steps[@]}"; do
      [ -z "$step" ] && continue
      read -r pause a b <<<"$step"
      sleep "$pause"
      if [ "$a" = key ]; then
        xdotool key "$b" || true
      else
        # shellcheck disable=SC2046
        xdotool mousemove $(to_screen "$a" "$b") click 1 || true
      fi
    done
    wait "$game" || true
  )
  if [ -f "$out/$name.png" ]; then echo "saved $out/$name.png"; else echo "no picture of $name; log: $profile/log.txt"; fi
}

for row in "${screens[@]}"; do
  [[ $row == \#* ]] && continue
  IFS='|' read -r name steps <<<"$row"
  [[ $name == *"${SCREENSHOTS_ONLY:-}"* ]] || continue
  shoot "$name" "$steps"
done
