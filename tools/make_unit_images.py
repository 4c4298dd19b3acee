#!/usr/bin/env python3
"""Writes the placeholder pictures of the bundled units (Resources/images/units/): a filled disc
or square per unit in its own colour, so that ./run.sh shows something until real art exists.

Run from the repository root: python3 tools/make_unit_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "images", "units")

# name: (size, shape, rgb)
UNITS = {
    "creep_soldier": (32, "disc", (150, 110, 60)),
    "creep_runner": (26, "disc", (200, 170, 40)),
    "creep_tank": (44, "square", (90, 90, 90)),
    "creep_flyer": (30, "disc", (170, 60, 170)),
    "tower_gun": (48, "square", (60, 100, 160)),
    "tower_ice": (48, "square", (120, 200, 240)),
    "hero_knight": (40, "disc", (220, 200, 80)),
    "bullet_gun": (6, "disc", (250, 240, 200)),
    "bullet_ice": (8, "disc", (180, 230, 255)),
}


def picture(size, shape, rgb):
    pixels = []
    r = size / 2.0
    for y in range(size):
        for x in range(size):
            inside = shape == "square" or (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r
            edge = shape == "square" and (x in (0, size - 1) or y in (0, size - 1))
            colour = tuple(c // 2 for c in rgb) if edge else rgb
            pixels.extend(colour + (255,) if inside else (0, 0, 0, 0))
    return pixels


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (size, shape, rgb) in sorted(UNITS.items()):
        png(os.path.join(OUT, name + ".png"), size, size, picture(size, shape, rgb), 4)


if __name__ == "__main__":
    main()
