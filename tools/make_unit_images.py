#!/usr/bin/env python3
"""Writes the placeholder pictures of the bundled units (Resources/images/units/): a filled disc
or square per unit in its own colour with a dark outline and a light spot, so that units stand
out from the road and the ground until real art exists.
Creeps also get a second frame, "<name>_step.png", the same shape pressed down a little,
for their walk cycle.

Run from the repository root: python3 tools/make_unit_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402
from shapes import Canvas, shade  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "images", "units")

# name: (size, shape, rgb)
UNITS = {
    "creep_soldier": (32, "disc", (215, 75, 60)),
    "creep_runner": (26, "disc", (200, 170, 40)),
    "creep_tank": (44, "square", (150, 160, 175)),
    "creep_flyer": (30, "disc", (170, 60, 170)),
    "tower_gun": (48, "square", (60, 100, 160)),
    "tower_ice": (48, "square", (120, 200, 240)),
    "hero_knight": (40, "disc", (220, 200, 80)),
    "bullet_gun": (6, "disc", (250, 240, 200)),
    "bullet_ice": (8, "disc", (180, 230, 255)),
    "creep_medic": (30, "disc", (240, 240, 240)),
    "creep_rager": (34, "disc", (220, 60, 40)),
    "tower_sniper": (44, "square", (70, 120, 70)),
    "desant_party": (28, "disc", (80, 160, 220)),
    "hero_ranger": (36, "disc", (90, 200, 120)),
    "sniper_aim": (20, "disc", (255, 40, 40)),
    "ability_bomb": (24, "disc", (60, 40, 30)),
    "ability_freeze": (24, "disc", (200, 240, 255)),
}


# The units with a walk cycle.
WALKERS = ("creep_soldier", "creep_runner", "creep_tank", "creep_flyer", "creep_medic", "creep_rager")


def picture(size, shape, rgb, squash=1.0):
    """The unit's shape filling its square, squashed from the top when `squash` < 1 (the bottom
    edge stays), a 2-pixel near-black outline around it and a light spot up left."""
    c = Canvas(size, size)
    top = size * (1 - squash)
    outline = (15, 15, 20, 255)
    body = tuple(rgb) + (255,)
    if size <= 10:
        # Bullets and marks: too small for an outline to leave any colour.
        c.circle(size / 2.0, size / 2.0, size / 2.0, body)
        return c.flat()
    if shape == "square":
        c.rect(0, top, size, size, outline)
        c.rect(2, top + 2, size - 2, size - 2, body)
        c.rect(5, top + 5, size * 0.45, top + (size - top) * 0.4, shade(rgb, 1.35) + (255,))
    else:
        r = size / 2.0
        ry = r * squash
        cy = size - ry
        c.fill(lambda x, y: ((x - r) / r) ** 2 + ((y - cy) / ry) ** 2 <= 1, outline)
        c.fill(lambda x, y: ((x - r) / (r - 2)) ** 2 + ((y - cy) / (ry - 2)) ** 2 <= 1, body)
        c.circle(r * 0.7, cy - ry * 0.35, r * 0.22, shade(rgb, 1.5) + (200,))
    return c.flat()


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (size, shape, rgb) in sorted(UNITS.items()):
        png(os.path.join(OUT, name + ".png"), size, size, picture(size, shape, rgb), 4)
        if name in WALKERS:
            png(os.path.join(OUT, name + "_step.png"), size, size, picture(size, shape, rgb, 0.85), 4)


if __name__ == "__main__":
    main()
