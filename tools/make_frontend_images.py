#!/usr/bin/env python3
"""Writes the placeholder art of the front end: title background, world map, flags, path dot,
fog, panels and the loading spinner atlas.

Run from the repository root: python3 tools/make_frontend_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402
from shapes import button_panel  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
IMAGES = os.path.join(ROOT, "Resources", "images")


def solid(path, width, height, rgba):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    png(path, width, height, list(rgba) * (width * height), 4)


def disc(path, size, rgba):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    px = []
    r = size / 2.0
    for y in range(size):
        for x in range(size):
            inside = (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r
            px += list(rgba) if inside else [0, 0, 0, 0]
    png(path, size, size, px, 4)


def main():
    solid(os.path.join(IMAGES, "title", "bg.png"), 64, 36, (40, 60, 90, 255))
    png(os.path.join(IMAGES, "title", "button.png"), 48, 16, button_panel(48, 16, (35, 75, 120), (220, 180, 80)), 4)
    solid(os.path.join(IMAGES, "map", "map.png"), 128, 48, (70, 120, 60, 255))
    solid(os.path.join(IMAGES, "map", "fog.png"), 8, 8, (200, 200, 220, 160))
    solid(os.path.join(IMAGES, "map", "panel.png"), 32, 24, (30, 30, 40, 230))
    png(os.path.join(IMAGES, "map", "button.png"), 24, 12, button_panel(24, 12, (35, 75, 120), (220, 180, 80)), 4)
    # The currency bar's progress bars.
    solid(os.path.join(IMAGES, "map", "bar.png"), 24, 12, (200, 160, 60, 255))
    disc(os.path.join(IMAGES, "map", "point.png"), 8, (250, 240, 200, 255))
    for name, colour in (("flag_0", (200, 60, 60, 255)), ("flag_1", (220, 160, 60, 255)),
                         ("flag_2", (220, 220, 60, 255)), ("flag_3", (60, 200, 60, 255)),
                         ("flag_hard", (160, 60, 200, 255)), ("flag_new", (60, 160, 220, 255)),
                         ("flag_locked", (90, 90, 90, 255)), ("flag_survival", (220, 90, 20, 255))):
        disc(os.path.join(IMAGES, "map", name + ".png"), 24, colour)
    disc(os.path.join(IMAGES, "other", "loading.png"), 32, (230, 230, 230, 255))
    # The atlas "other": the loading spinner and the two progress-bar images of the loader.
    frames = ["loading.png", "title/progbar1.png", "title/progbar2.png"]
    px = []
    for y in range(32):
        for x in range(96):
            r = 16.0
            if x < 32:
                inside = (x % 32 + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r
                px += [230, 230, 230, 255] if inside else [0, 0, 0, 0]
            elif x < 64:
                px += [60, 60, 60, 255]
            else:
                px += [90, 200, 90, 255]
    png(os.path.join(IMAGES, "other.png"), 96, 32, px, 4)
    entries = "".join(
        "<key>%s</key><dict><key>frame</key><string>{{%d,0},{32,32}}</string><key>offset</key><string>{0,0}</string>"
        "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{32,32}}</string>"
        "<key>sourceSize</key><string>{32,32}</string></dict>\n" % (name, i * 32) for i, name in enumerate(frames))
    with open(os.path.join(IMAGES, "other.plist"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict><key>frames</key><dict>\n'
                + entries + '</dict><key>metadata</key><dict><key>format</key><integer>2</integer>'
                '<key>textureFileName</key><string>other.png</string></dict></dict>\n</plist>\n')

if __name__ == "__main__":
    main()
