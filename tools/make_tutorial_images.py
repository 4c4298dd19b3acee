#!/usr/bin/env python3
"""Writes the placeholder art of the bundled tutorial windows: a panel, a button and an arrow.

Run from the repository root: python3 tools/make_tutorial_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
IMAGES = os.path.join(ROOT, "Resources", "images", "tutorial")


def framed(path, width, height, fill, edge):
    px = []
    for y in range(height):
        for x in range(width):
            border = x < 3 or y < 3 or x >= width - 3 or y >= height - 3
            px += list(edge if border else fill)
    png(path, width, height, px, 4)


def arrow(path, size):
    # Points down: a triangle over a stem, transparent around it.
    px = []
    for y in range(size):
        for x in range(size):
            half = size // 2
            if y < size // 2:
                inside = abs(x - half) <= y
            else:
                inside = abs(x - half) <= size // 8
            px += [255, 210, 40, 255] if inside else [0, 0, 0, 0]
    # Rows run from the top of the image: flip so the tip is at the bottom.
    rows = [px[i * size * 4:(i + 1) * size * 4] for i in range(size)]
    png(path, size, size, [v for row in reversed(rows) for v in row], 4)


def main():
    os.makedirs(IMAGES, exist_ok=True)
    framed(os.path.join(IMAGES, "panel.png"), 420, 180, (20, 30, 50, 220), (200, 200, 220, 255))
    framed(os.path.join(IMAGES, "button.png"), 140, 44, (60, 120, 60, 255), (230, 230, 230, 255))
    arrow(os.path.join(IMAGES, "arrow.png"), 48)


if __name__ == "__main__":
    main()
