#!/usr/bin/env python3
"""Writes the placeholder pictures of the robot, its parts and rocket, the road movers and the
creeps' effect icons and effect animations (Resources/images/units/) and the hangar's
parameter icons (Resources/images/cards/effect/), so that ./run.sh shows
something until real art exists. Each is a filled shape in its own colour.

Run from the repository root: python3 tools/make_robot_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402

IMAGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "images")

# path under images: (width, height, shape, rgb)
PICTURES = {
    # the hangar's parameter icons, "resourceCards" + "effect/" + key
    "cards/effect/radius": (24, 24, "ring", (200, 200, 200)),
    "cards/effect/armor": (24, 24, "square", (150, 150, 170)),
    "cards/effect/damage": (24, 24, "disc", (220, 70, 60)),
    "cards/effect/electroRate": (24, 24, "disc", (255, 240, 60)),
    "cards/effect/dexterity": (24, 24, "disc", (90, 200, 120)),
    "cards/effect/fireResist": (24, 24, "square", (255, 120, 40)),
    "cards/effect/firedelay": (24, 24, "ring", (255, 240, 60)),
    # the robot skill card of the HUD
    "cards/rocket": (96, 128, "disc", (230, 120, 40)),
    "units/robot/hangar_foot_0": (44, 20, "square", (110, 110, 120)),
    "units/robot/hangar_foot_1": (48, 22, "square", (70, 120, 170)),
    "units/robot/hangar_gun_0": (16, 30, "square", (150, 150, 150)),
    "units/robot/hangar_gun_1": (20, 34, "square", (200, 90, 60)),
    "units/robot/hangar_axe_0": (14, 30, "square", (190, 190, 200)),
    "units/robot/body": (40, 40, "disc", (90, 100, 110)),
    "units/robot_rocket": (10, 18, "disc", (230, 120, 40)),
    "units/charger": (36, 28, "square", (160, 80, 40)),
    "units/airship": (60, 26, "disc", (120, 130, 170)),
    "units/effects/icon_ice": (10, 10, "disc", (120, 220, 255)),
    "units/effects/icon_fire": (10, 10, "disc", (255, 90, 30)),
    "units/effects/icon_poison": (10, 10, "disc", (80, 200, 60)),
    "units/effects/icon_electro": (10, 10, "disc", (255, 240, 60)),
    "units/effects/icon_velocity": (10, 10, "disc", (160, 160, 255)),
    "units/effects/anim_ice": (30, 30, "ring", (170, 230, 255)),
    "units/effects/anim_fire": (30, 30, "ring", (255, 120, 40)),
    "units/effects/anim_poison": (30, 30, "ring", (90, 210, 70)),
    "units/effects/anim_electro": (30, 30, "ring", (255, 250, 120)),
    "units/effects/anim_velocity": (30, 30, "ring", (180, 180, 255)),
}


def picture(width, height, shape, rgb):
    pixels = []
    rx, ry = width / 2.0, height / 2.0
    for y in range(height):
        for x in range(width):
            d = ((x + 0.5 - rx) / rx) ** 2 + ((y + 0.5 - ry) / ry) ** 2
            if shape == "square":
                inside = True
            elif shape == "ring":
                inside = 0.6 <= d <= 1
            else:
                inside = d <= 1
            edge = shape == "square" and (x in (0, width - 1) or y in (0, height - 1))
            colour = tuple(c // 2 for c in rgb) if edge else rgb
            alpha = 160 if shape == "ring" else 255
            pixels.extend(colour + (alpha,) if inside else (0, 0, 0, 0))
    return pixels


def main():
    for name, (width, height, shape, rgb) in sorted(PICTURES.items()):
        path = os.path.join(IMAGES, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        png(path, width, height, picture(width, height, shape, rgb), 4)


if __name__ == "__main__":
    main()
