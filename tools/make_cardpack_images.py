#!/usr/bin/env python3
"""Writes the placeholder atlases of the card-pack opening and the daily reward panel:
"images/reward/shop.plist" (the closed and open packs of each colour, alias "shop") and
"images/reward/cards.plist" (card backs, frames, backgrounds and type icons by rarity and type,
and one face per card of "ini/cards/cards.xml", alias "cards"), plus the panel's background.

Run from the repository root: python3 tools/make_cardpack_images.py
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import plist, png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
RESOURCES = os.path.join(ROOT, "Resources")
OUT = os.path.join(RESOURCES, "images", "reward")

PACK_COLOURS = {"blue": (60, 110, 220), "green": (60, 170, 80), "gold": (230, 180, 40)}
RARITY_COLOURS = [(200, 200, 200), (80, 170, 255), (190, 90, 255), (255, 170, 30)]
TYPE_COLOURS = {"tower": (70, 110, 200), "hero": (200, 150, 40), "ability": (190, 60, 60), "hangar": (90, 160, 90)}
CELL_W, CELL_H = 104, 136


def atlas(name, frames):
    """frames: list of (frame name, (w, h), colour, hollow); packed in rows of eight cells."""
    columns = 8
    rows = (len(frames) + columns - 1) // columns
    width, height = CELL_W * columns, CELL_H * rows
    px = bytearray(width * height * 4)
    entries = []
    for index, (frame, size, colour, hollow) in enumerate(frames):
        x0, y0 = (index % columns) * CELL_W, (index // columns) * CELL_H
        w, h = size
        for y in range(h):
            for x in range(w):
                edge = x < 5 or y < 5 or x >= w - 5 or y >= h - 5
                if hollow and not edge:
                    continue
                shade = 0.7 if edge else 1.0
                at = ((y0 + y) * width + x0 + x) * 4
                px[at:at + 4] = bytes([int(c * shade) for c in colour] + [255])
        entries.append(
            "<key>%s</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
            "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            "<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>"
            "<key>sourceSize</key><string>{%d,%d}</string></dict>\n" % (frame, x0, y0, w, h, w, h, w, h))
    png(os.path.join(OUT, name + ".png"), width, height, list(px), 4)
    with open(os.path.join(OUT, name + ".plist"), "w", encoding="utf-8") as f:
        f.write(plist("<dict><key>frames</key><dict>\n" + "".join(entries) +
                      "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                      "<key>textureFileName</key><string>%s.png</string></dict></dict>\n" % name))


def main():
    os.makedirs(OUT, exist_ok=True)
    shop = []
    for colour, rgb in PACK_COLOURS.items():
        shop.append(("cardpack/cardpack_%s.png" % colour, (96, 128), rgb, False))
        shop.append(("cardpack/open_cardpack_%s.png" % colour, (104, 136), rgb, True))
    atlas("shop", shop)

    cards = []
    for rarity, rgb in enumerate(RARITY_COLOURS):
        cards.append(("back_%d.png" % rarity, (96, 128), rgb, False))
        cards.append(("frame_%d.png" % rarity, (104, 136), rgb, True))
        cards.append(("bg_%d.png" % rarity, (88, 88), tuple(c // 2 for c in rgb), False))
    for kind, rgb in TYPE_COLOURS.items():
        cards.append(("icon_%s.png" % kind, (24, 24), rgb, False))
    catalogue = ET.parse(os.path.join(RESOURCES, "ini", "cards", "cards.xml")).getroot()
    for card in catalogue.find("cards"):
        kind = card.tag if card.tag in TYPE_COLOURS else "tower"
        cards.append(("%s/%s.png" % (kind, card.get("name")), (80, 80), TYPE_COLOURS[kind], False))
    atlas("cards", cards)

    # The daily reward panel's background.
    w, h = 220, 90
    px = []
    for y in range(h):
        for x in range(w):
            edge = x < 4 or y < 4 or x >= w - 4 or y >= h - 4
            px += [40, 50, 70, 255] if edge else [70, 90, 130, 230]
    png(os.path.join(OUT, "daily_panel.png"), w, h, px, 4)


if __name__ == "__main__":
    main()
