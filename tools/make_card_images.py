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


def card_picture(path, colour, seed):
    """A 96x128 card: a border, a coloured face and a light diagonal band that differs per card."""
    w, h = 96, 128
    px = []
    for y in range(h):
        for x in range(w):
            if x < 4 or y < 4 or x >= w - 4 or y >= h - 4:
                px += [30, 30, 30, 255]
            elif (x + y + seed * 7) % 40 < 6:
                px += [min(255, c + 60) for c in colour] + [255]
            else:
                px += list(colour) + [255]
    png(path, w, h, px, 4)


def frame_picture(path, colour):
    """A 104x136 frame: coloured edge, transparent middle."""
    w, h = 104, 136
    px = []
    for y in range(h):
        for x in range(w):
            edge = x < 6 or y < 6 or x >= w - 6 or y >= h - 6
            px += list(colour) + [255] if edge else [0, 0, 0, 0]
    png(path, w, h, px, 4)


def disc(path, size, colour):
    px = []
    r = size / 2.0
    for y in range(size):
        for x in range(size):
            inside = (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r
            px += list(colour) + [255] if inside else [0, 0, 0, 0]
    png(path, size, size, px, 4)


def main():
    os.makedirs(CARDS, exist_ok=True)
    os.makedirs(REWARDS, exist_ok=True)
    catalogue = ET.parse(os.path.join(RESOURCES, "ini", "cards", "cards.xml")).getroot()
    for index, card in enumerate(catalogue.find("cards")):
        colour = TYPE_COLOURS.get(card.tag, TYPE_COLOURS["tower"])
        card_picture(os.path.join(CARDS, card.get("name") + ".png"), colour, index)
    for rarity, colour in enumerate(RARITY_COLOURS):
        frame_picture(os.path.join(CARDS, "rarity_%d.png" % rarity), colour)
    disc(os.path.join(REWARDS, "crystall.png"), 48, (90, 200, 255))
    disc(os.path.join(REWARDS, "ticket.png"), 48, (255, 210, 80))
    disc(os.path.join(REWARDS, "fuel.png"), 48, (120, 220, 90))
    disc(os.path.join(REWARDS, "random.png"), 32, (255, 255, 255))


if __name__ == "__main__":
    main()
