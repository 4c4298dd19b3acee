#!/usr/bin/env python3
"""Writes the placeholder art of the shop and the map's ribbons under "images/shop/": tiles,
buttons, panels, rarity backgrounds and borders, the crystal icon, the items' pictures and one
ribbon per kind.

Run from the repository root: python3 tools/make_shop_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402
from icons import icon  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "Resources", "images", "shop")

RARITY_COLOURS = [(200, 200, 200), (80, 170, 255), (190, 90, 255), (255, 170, 30)]
RIBBONS = ["upgrade_available", "upgrade_complete", "new_cards", "new_hangar_cards",
           "card_pack_purchase_available", "special_offer"]


def box(name, width, height, colour, hollow=False):
    px = bytearray(width * height * 4)
    for y in range(height):
        for x in range(width):
            edge = x < 4 or y < 4 or x >= width - 4 or y >= height - 4
            if hollow and not edge:
                continue
            shade = 0.7 if edge else 1.0
            i = (y * width + x) * 4
            px[i:i + 4] = bytes([int(colour[0] * shade), int(colour[1] * shade), int(colour[2] * shade), 255])
    png(os.path.join(OUT, name), width, height, bytes(px), 4)


def main():
    os.makedirs(OUT, exist_ok=True)
    box("back.png", 1280, 600, (40, 44, 60))
    box("panel.png", 420, 260, (60, 66, 90))
    box("tile.png", 180, 200, (90, 100, 130))
    box("offer.png", 300, 220, (150, 90, 60))
    box("button.png", 160, 48, (70, 130, 90))
    box("icon.png", 64, 64, (220, 220, 220))
    png(os.path.join(OUT, "crystal.png"), 28, 28, icon("crystals", 28), 4)
    for item, kind in (("bomb", "bomb"), ("freeze", "freeze"), ("heal", "heal"), ("gems", "crystals")):
        png(os.path.join(OUT, "item_%s.png" % item), 80, 80, icon(kind, 80), 4)
    box("countborder.png", 30, 24, (30, 30, 30))
    box("ribbon_description.png", 300, 80, (50, 50, 70))
    for rarity, colour in enumerate(RARITY_COLOURS, start=1):
        box("rarity%d.png" % rarity, 80, 80, colour)
        box("border%d.png" % rarity, 84, 84, colour, hollow=True)
    for index, name in enumerate(RIBBONS):
        box("ribbon_%s.png" % name, 220, 48, (180 - index * 20, 80 + index * 25, 60 + index * 20))


if __name__ == "__main__":
    main()
