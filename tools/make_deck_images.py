#!/usr/bin/env python3
"""Writes the placeholder pictures of the deck screens: the deck slot, the lock of a slot that
needs stars, the star, and the video badge of the slot a reward video opens.

Run from the repository root: python3 tools/make_deck_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DECKS = os.path.join(ROOT, "Resources", "images", "decks")


def picture(name, w, h, inside):
    """RGBA picture; `inside(x, y)` gives a colour tuple or None for transparent."""
    px = []
    for y in range(h):
        for x in range(w):
            c = inside(x, y)
            px += list(c) + [255] if c else [0, 0, 0, 0]
    png(os.path.join(DECKS, name), w, h, px, 4)


def main():
    os.makedirs(DECKS, exist_ok=True)
    # A slot: a dark frame the size of a card.
    picture("slot.png", 100, 132,
            lambda x, y: (60, 60, 70) if x < 4 or y < 4 or x >= 96 or y >= 128 else None)
    # A padlock: a body with a shackle above it.
    def lock(x, y):
        if 12 <= x < 52 and 28 <= y < 60:
            return (170, 170, 180)
        ring = (x - 32) ** 2 + (y - 28) ** 2
        if y < 28 and 144 <= ring <= 256:
            return (140, 140, 150)
        return None
    picture("lock.png", 64, 64, lock)
    # A star: a diamond is close enough for a placeholder.
    picture("star.png", 32, 32, lambda x, y: (250, 210, 40) if abs(x - 16) + abs(y - 16) <= 15 else None)
    # A play badge: a triangle in a disc.
    def video(x, y):
        if (x - 32) ** 2 + (y - 32) ** 2 > 30 * 30:
            return None
        if 22 <= x < 46 and abs(y - 32) <= (46 - x) * 0.6:
            return (255, 255, 255)
        return (200, 60, 60)
    picture("video.png", 64, 64, video)


if __name__ == "__main__":
    main()
