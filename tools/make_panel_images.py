#!/usr/bin/env python3
"""Writes the placeholder art of the battle panels and the settings screens: panel and button
backgrounds, slider parts, on/off marks, the loading screen's background and hero portraits,
the creep tile, and the atlas "gamescene/gamepanels" (stars) that the loading scene preloads.

Run from the repository root: python3 tools/make_panel_images.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402
from shapes import button_panel  # noqa: E402

from make_frontend_images import solid, disc  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
IMAGES = os.path.join(ROOT, "Resources", "images")


def disc_pixels(size, rgba):
    px = []
    r = size / 2.0
    for y in range(size):
        for x in range(size):
            inside = (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 <= r * r
            px.append(list(rgba) if inside else [0, 0, 0, 0])
    return px


def one_frame_atlas(folder, name, frame, rgba):
    """An 8x8 atlas with one frame, for the loading tests."""
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, name + ".png"), 8, 8, list(rgba) * 64, 4)
    with open(os.path.join(folder, name + ".plist"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict><key>frames</key><dict>\n'
                '<key>%s</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key>'
                '<string>{0,0}</string><key>rotated</key><false/><key>sourceColorRect</key>'
                '<string>{{0,0},{8,8}}</string><key>sourceSize</key><string>{8,8}</string></dict>\n'
                '</dict><key>metadata</key><dict><key>format</key><integer>2</integer>'
                '<key>textureFileName</key><string>%s.png</string></dict></dict>\n</plist>\n' % (frame, name))


def star_atlas(folder):
    """Two 32x32 frames side by side: a lit star and a dark one."""
    size = 32
    frames = [("star_on.png", (250, 210, 40, 255)), ("star_off.png", (70, 70, 80, 255))]
    discs = [disc_pixels(size, colour) for _, colour in frames]
    px = []
    for y in range(size):
        for d in discs:
            for x in range(size):
                px += d[y * size + x]
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "gamepanels.png"), size * len(frames), size, px, 4)
    entries = "".join(
        "<key>%s</key><dict><key>frame</key><string>{{%d,0},{32,32}}</string><key>offset</key><string>{0,0}</string>"
        "<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{32,32}}</string>"
        "<key>sourceSize</key><string>{32,32}</string></dict>\n" % (name, i * size)
        for i, (name, _) in enumerate(frames))
    with open(os.path.join(folder, "gamepanels.plist"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict><key>frames</key><dict>\n'
                + entries + '</dict><key>metadata</key><dict><key>format</key><integer>2</integer>'
                '<key>textureFileName</key><string>gamepanels.png</string></dict></dict>\n</plist>\n')


def main():
    panels = os.path.join(IMAGES, "panels")
    solid(os.path.join(panels, "panel.png"), 32, 24, (25, 30, 45, 235))
    png(os.path.join(panels, "button.png"), 24, 12, button_panel(24, 12, (35, 75, 120), (220, 180, 80)), 4)
    png(os.path.join(panels, "button_red.png"), 24, 12, button_panel(24, 12, (140, 40, 35), (240, 170, 150)), 4)
    solid(os.path.join(panels, "slider_bar.png"), 200, 8, (60, 60, 70, 255))
    solid(os.path.join(panels, "slider_progress.png"), 200, 8, (90, 190, 90, 255))
    disc(os.path.join(panels, "slider_ball.png"), 20, (230, 230, 230, 255))
    disc(os.path.join(panels, "on.png"), 24, (80, 200, 80, 255))
    disc(os.path.join(panels, "off.png"), 24, (200, 70, 70, 255))
    solid(os.path.join(panels, "loading_bg.png"), 64, 36, (20, 25, 35, 255))
    solid(os.path.join(panels, "creep_tile.png"), 48, 48, (110, 60, 50, 255))
    disc(os.path.join(panels, "hero_knight.png"), 64, (120, 140, 210, 255))
    disc(os.path.join(panels, "hero_ranger.png"), 64, (90, 170, 90, 255))
    star_atlas(os.path.join(IMAGES, "gamescene"))
    # The battle panels' test fixtures: one small atlas per resource group.
    fixtures = os.path.join(ROOT, "tests", "fixtures", "battlescreen", "panels", "images", "loading")
    for name, colour in (("creep_a", (200, 0, 0, 255)), ("creep_b", (0, 200, 0, 255)),
                         ("creep_b_old", (0, 0, 200, 255)), ("game", (200, 200, 0, 255)),
                         ("late", (0, 200, 200, 255))):
        one_frame_atlas(fixtures, name, name + ".png", colour)


if __name__ == "__main__":
    main()
