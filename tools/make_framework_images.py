#!/usr/bin/env python3
"""Writes the small images and atlases of the framework tests and the placeholder cursor and
shadow images the game bundles.

Run from the repository root: python3 tools/make_framework_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png, plist  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FIXTURES = os.path.join(ROOT, "tests", "fixtures", "framework", "images", "images")
RESOURCES = os.path.join(ROOT, "Resources", "images")


def solid(path, width, height, rgba):
    png(path, width, height, list(rgba) * width * height, 4)


def frame(name, x, y, w, h):
    return ("<key>%s</key><dict><key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
            "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{%d,%d}</string></dict>\n"
            % (name, x, y, w, h, w, h))


def atlas(path, texture, frames):
    body = ("<dict><key>frames</key><dict>\n" + "".join(frame(*f) for f in frames) +
            "</dict><key>metadata</key><dict><key>format</key><integer>1</integer>"
            "<key>textureFileName</key><string>%s</string></dict></dict>\n" % texture)
    with open(path, "w", encoding="utf-8") as f:
        f.write(plist(body))


def main():
    os.makedirs(FIXTURES, exist_ok=True)
    solid(os.path.join(FIXTURES, "a.png"), 32, 32, (255, 0, 0, 255))
    atlas(os.path.join(FIXTURES, "a.plist"), "a.png", [("hero", 0, 0, 10, 20), ("coin", 12, 0, 8, 8)])
    solid(os.path.join(FIXTURES, "b.png"), 16, 16, (0, 255, 0, 255))
    atlas(os.path.join(FIXTURES, "b.plist"), "b.png", [("coin", 0, 0, 6, 6), ("gem", 8, 0, 4, 4)])
    solid(os.path.join(FIXTURES, "cursor.png"), 12, 16, (255, 255, 255, 255))
    solid(os.path.join(FIXTURES, "square.png"), 1, 1, (255, 255, 255, 255))
    solid(os.path.join(FIXTURES, "icon40.png"), 40, 10, (0, 0, 255, 255))
    solid(os.path.join(FIXTURES, "bar.png"), 100, 10, (128, 128, 128, 255))
    solid(os.path.join(FIXTURES, "ball.png"), 10, 10, (255, 255, 0, 255))

    os.makedirs(RESOURCES, exist_ok=True)
    # Arrow-ish placeholder: the top-left pixel is the hot spot.
    w, h = 16, 24
    px = []
    for y in range(h):
        for x in range(w):
            px += [255, 255, 255, 255] if x <= y * 2 // 3 else [0, 0, 0, 0]
    png(os.path.join(RESOURCES, "cursor.png"), w, h, px, 4)
    # The smart scene's shadow: one white square, tinted and scaled by the scene.
    solid(os.path.join(RESOURCES, "square.png"), 1, 1, (255, 255, 255, 255))


if __name__ == "__main__":
    main()
