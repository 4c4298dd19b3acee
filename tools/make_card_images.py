#!/usr/bin/env python3
"""Writes the placeholder card and reward pictures the game bundles: one picture per card of
"ini/cards/cards.xml" (coloured by card type), the rarity frames and the currency icons.

Run from the repository root: python3 tools/make_card_images.py
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402
from icons import icon  # noqa: E402
from shapes import Canvas, shade  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
RESOURCES = os.path.join(ROOT, "Resources")
CARDS = os.path.join(RESOURCES, "images", "cards")
REWARDS = os.path.join(RESOURCES, "images", "rewards")

TYPE_COLOURS = {
    "tower": (70, 110, 200),
    "hero": (200, 150, 40),
    "ability": (190, 60, 60),
    "hangar": (90, 160, 90),
    "other": (120, 120, 120),
}
RARITY_COLOURS = [(200, 200, 200), (80, 170, 255), (190, 90, 255), (255, 170, 30)]


def silhouette(c, kind, w, h):
    """A dark silhouette of the card's kind in the middle of its face."""
    ink = (25, 28, 40, 255)
    cx = w / 2.0
    if kind == "tower":
        c.rect(cx - 18, 48, cx + 18, 104, ink)
        for i in range(3):
            c.rect(cx - 22 + i * 16, 36, cx - 10 + i * 16, 50, ink)
        c.rect(cx - 6, 84, cx + 6, 104, (255, 255, 255, 90))
    elif kind == "hero":
        c.circle(cx, 46, 13, ink)
        c.polygon([(cx - 24, 104), (cx - 16, 64), (cx + 16, 64), (cx + 24, 104)], ink)
        c.line(cx + 20, 60, cx + 34, 30, ink, 5)
    elif kind == "ability":
        c.polygon([(cx + 6, 28), (cx - 20, 72), (cx - 2, 72), (cx - 10, 108), (cx + 20, 58), (cx + 2, 58),
                   (cx + 14, 28)], ink)
    elif kind == "hangar":
        c.rect(cx - 22, 40, cx + 22, 76, ink, radius=6)
        c.circle(cx - 9, 56, 5, (255, 80, 80, 255))
        c.circle(cx + 9, 56, 5, (255, 80, 80, 255))
        c.rect(cx - 14, 80, cx + 14, 104, ink)
        c.line(cx, 40, cx, 26, ink, 3)
        c.circle(cx, 25, 4, ink)
    else:
        c.circle(cx, 60, 22, ink)
        c.circle(cx, 60, 11, (255, 255, 255, 60))


def card_picture(path, kind, colour, seed):
    """A 96x128 card face: a dark border, the kind's colour lit from above, and the kind's
    silhouette; the card's name and cost are labels of the card's own layout."""
    w, h = 96, 128
    c = Canvas(w, h, (30, 30, 30, 255))
    for y in range(4, h - 4):
        light = 1.25 - 0.5 * y / h
        row = shade(colour, light) + (255,)
        for x in range(4, w - 4):
            c.px[y * w + x] = list(row)
    # A faint pattern of its own per card, so two cards of a kind still differ at a glance.
    for i in range(3):
        c.circle(12 + ((seed * 29 + i * 37) % 72), 18 + ((seed * 17 + i * 23) % 92), 7,
                 shade(colour, 1.45) + (90,))
    silhouette(c, kind, w, h)
    png(path, w, h, c.flat(), 4)


def frame_picture(path, colour):
    """A 104x136 frame: coloured edge, transparent middle."""
    w, h = 104, 136
    px = []
    for y in range(h):
        for x in range(w):
            edge = x < 6 or y < 6 or x >= w - 6 or y >= h - 6
            px += list(colour) + [255] if edge else [0, 0, 0, 0]
    png(path, w, h, px, 4)


def main():
    os.makedirs(CARDS, exist_ok=True)
    os.makedirs(REWARDS, exist_ok=True)
    catalogue = ET.parse(os.path.join(RESOURCES, "ini", "cards", "cards.xml")).getroot()
    for index, card in enumerate(catalogue.find("cards")):
        colour = TYPE_COLOURS.get(card.tag, TYPE_COLOURS["tower"])
        card_picture(os.path.join(CARDS, card.get("name") + ".png"), card.tag, colour, index)
    for rarity, colour in enumerate(RARITY_COLOURS):
        frame_picture(os.path.join(CARDS, "rarity_%d.png" % rarity), colour)
    for name, kind, size in (("crystall", "crystals", 48), ("ticket", "ticket", 48), ("fuel", "fuel", 48),
                             ("random", "random", 32)):
        png(os.path.join(REWARDS, name + ".png"), size, size, icon(kind, size), 4)


if __name__ == "__main__":
    main()
