#!/usr/bin/env python3
"""Writes the placeholder pictures of the battle HUD (Resources/images/gamescene/): wave icons
and their ring and arrow, the command buttons, hero buttons with their health bar, the tower
menu's buttons, the counters' icons and the unit info icon. Flat shapes in their own colours,
until real art exists.

Run from the repository root: python3 tools/make_hud_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402
from icons import icon  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "images", "gamescene")

# name: (width, height, shape, rgba)
IMAGES = {
    "wave_direction0": (56, 56, "disc", (90, 150, 240, 255)),     # sky route
    "wave_direction1": (56, 56, "disc", (230, 140, 40, 255)),     # any other route
    "wave_direction2": (24, 14, "arrow", (250, 230, 120, 255)),
    "wave_direction3": (64, 64, "ring", (255, 255, 255, 150)),
    "button_pause": (56, 56, "square", (90, 90, 110, 255)),
    "button_fast": (56, 56, "square", (220, 170, 40, 255)),
    "button_normal": (56, 56, "square", (120, 170, 90, 255)),
    "hero_button": (72, 72, "disc", (200, 180, 80, 255)),
    "hero_health": (72, 10, "square", (70, 210, 70, 255)),
    "hero_dead": (72, 72, "disc", (90, 60, 60, 200)),
    "upgrade_branch1": (52, 52, "disc", (200, 70, 60, 255)),
    "upgrade_branch2": (52, 52, "disc", (70, 120, 210, 255)),
    "upgrade_confirm": (52, 52, "disc", (80, 200, 90, 255)),
    "upgrade_sell": (44, 44, "disc", (220, 190, 60, 255)),
    "upgrade_sellconfirm": (44, 44, "disc", (240, 120, 40, 255)),
    "upgrade_max": (52, 52, "disc", (150, 150, 150, 255)),
    "panel": (16, 16, "square", (20, 24, 36, 200)),
    # The counters' icons are drawn shapes (tools/icons.py).
    "health_icon": (28, 28, "icon", "health"),
    "gears_icon": (28, 28, "icon", "gears"),
    "crystals_icon": (28, 28, "icon", "crystals"),
    "waves_icon": (28, 28, "icon", "waves"),
    "info_icon": (48, 48, "disc", (250, 250, 250, 255)),
}


def inside(shape, x, y, w, h):
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0
    if shape == "square":
        return True
    if shape == "disc":
        return ((x - cx) / (w / 2.0)) ** 2 + ((y - cy) / (h / 2.0)) ** 2 <= 1.0
    if shape == "ring":
        d = ((x - cx) / (w / 2.0)) ** 2 + ((y - cy) / (h / 2.0)) ** 2
        return 0.6 <= d <= 1.0
    if shape == "arrow":
        # Points to the right (angle 0): the arrow node turns it toward the entrance.
        return abs(y - cy) <= (w - x) * (h / 2.0) / w
    raise ValueError(shape)


def picture(w, h, shape, rgba):
    if shape == "icon":
        return icon(rgba, w)
    pixels = []
    for y in range(h):
        for x in range(w):
            pixels.extend(rgba if inside(shape, x, y, w, h) else (0, 0, 0, 0))
    return pixels


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (w, h, shape, rgba) in sorted(IMAGES.items()):
        png(os.path.join(OUT, name + ".png"), w, h, picture(w, h, shape, rgba), 4)


if __name__ == "__main__":
    main()
