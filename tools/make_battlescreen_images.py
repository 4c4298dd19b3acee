#!/usr/bin/env python3
"""Writes the placeholder art of the battle screen (Resources/images/...): the map pictures of
the bundled levels, the tower place and the range ring, the decorations, and the atlases of
the shot effects. Each kind has its own shape and colour so it is told apart at a glance:
  maps: green (level 1), sand (level 2), grey-blue (level 3) ground with a checker of tiles;
  tower place: brown diamond; range ring: thin white ring; tree: green disc on a trunk;
  windmill: grey square with a red cross; splash: orange ring growing; lightning: cyan zigzag;
  spark: yellow star; flames: red-orange tongue; healing: blue or red rising glow;
  ice: pale blue patches; fireworks: magenta star; square: white.

Run from the repository root: python3 tools/make_battlescreen_images.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png, plist  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "images")


def canvas(w, h):
    return [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]


def save(path, rows):
    h = len(rows)
    w = len(rows[0])
    flat = []
    for row in rows:
        for px in row:
            flat.extend(px)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    png(path, w, h, flat, 4)


def disc(rows, cx, cy, r, rgba, inner=-1.0):
    for y in range(len(rows)):
        for x in range(len(rows[0])):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if inner <= d <= r:
                rows[y][x] = rgba


def map_picture(path, w, h, ground, tile):
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            checker = ((x // 100) + (y // 100)) % 2
            row.append(tile if checker else ground)
        rows.append(row)
    save(path, rows)


def tower_place(path):
    w, h = 96, 48
    rows = canvas(w, h)
    for y in range(h):
        for x in range(w):
            if abs(x + 0.5 - w / 2) / (w / 2) + abs(y + 0.5 - h / 2) / (h / 2) <= 1:
                edge = abs(x + 0.5 - w / 2) / (w / 2) + abs(y + 0.5 - h / 2) / (h / 2) > 0.85
                rows[y][x] = (90, 60, 30, 255) if edge else (150, 105, 60, 230)
    save(path, rows)


def ring(path, size, rgba, width):
    rows = canvas(size, size)
    disc(rows, size / 2, size / 2, size / 2, rgba, size / 2 - width)
    save(path, rows)


def tree(path):
    rows = canvas(48, 64)
    for y in range(40, 64):
        for x in range(20, 28):
            rows[y][x] = (100, 70, 40, 255)
    disc(rows, 24, 24, 22, (40, 140, 50, 255))
    save(path, rows)


def windmill(path):
    rows = canvas(64, 64)
    for y in range(64):
        for x in range(64):
            if 8 <= x < 56 and 8 <= y < 56:
                rows[y][x] = (150, 150, 160, 255)
            if 28 <= x < 36 or 28 <= y < 36:
                rows[y][x] = (200, 40, 40, 255)
    save(path, rows)


def atlas(folder, name, frames, fw, fh, frame_name):
    """frames: a list of pixel rows per frame, laid out in one row. Writes name.png and name.plist."""
    w = fw * len(frames)
    rows = canvas(w, fh)
    entries = []
    for i, frame in enumerate(frames):
        for y in range(fh):
            for x in range(fw):
                rows[y][i * fw + x] = frame[y][x]
        entries.append(
            "<key>%s</key><dict><key>frame</key><string>{{%d,0},{%d,%d}}</string>"
            "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            "<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>"
            "<key>sourceSize</key><string>{%d,%d}</string></dict>\n"
            % (frame_name(i + 1), i * fw, fw, fh, fw, fh, fw, fh))
    save(os.path.join(folder, name + ".png"), rows)
    body = ("<dict><key>frames</key><dict>\n" + "".join(entries) +
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>textureFileName</key><string>%s.png</string></dict></dict>\n" % name)
    with open(os.path.join(folder, name + ".plist"), "w", encoding="utf-8") as f:
        f.write(plist(body))


def splash_frames():
    frames = []
    for i in range(11):
        rows = canvas(48, 48)
        r = 6 + i * 1.6
        alpha = max(255 - i * 20, 40)
        disc(rows, 24, 24, r, (255, 150, 30, alpha), r - 4)
        frames.append(rows)
    return frames


def lightning_frames():
    frames = []
    for i in range(6):
        rows = canvas(64, 16)
        for x in range(64):
            y = 8 + int(5 * math.sin((x + i * 7) * 0.6))
            for dy in (-1, 0, 1):
                if 0 <= y + dy < 16:
                    rows[y + dy][x] = (120, 230, 255, 255)
        frames.append(rows)
    return frames


def star(rows, cx, cy, r, rgba, spikes=5, turn=0.0):
    for y in range(len(rows)):
        for x in range(len(rows[0])):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            a = math.atan2(dy, dx) + turn
            reach = r * (0.45 + 0.55 * abs(math.cos(a * spikes / 2)))
            if math.hypot(dx, dy) <= reach:
                rows[y][x] = rgba


def spark_frames():
    frames = []
    for i in range(4):
        rows = canvas(32, 32)
        star(rows, 16, 16, 12 + (i % 2) * 3, (255, 240, 60, 255), 4, i * 0.4)
        frames.append(rows)
    return frames


def flame_frames():
    frames = []
    for i in range(10):
        rows = canvas(32, 48)
        sway = 3 * math.sin(i * 0.7)
        for y in range(48):
            # Wide at the bottom (last row), a tip at the top.
            half = 12 * (y / 47.0) ** 0.7
            cx = 16 + sway * (1 - y / 47.0)
            for x in range(32):
                if abs(x + 0.5 - cx) <= half:
                    hot = y > 30 and abs(x + 0.5 - cx) < half * 0.5
                    rows[y][x] = (255, 220, 60, 255) if hot else (230, 70, 20, 230)
        frames.append(rows)
    return frames


def glow_frames(rgb):
    frames = []
    for i in range(19):
        rows = canvas(40, 40)
        alpha = int(220 * (1 - i / 19.0)) + 30
        disc(rows, 20, 30 - i, 10 + i * 0.3, rgb + (alpha,))
        frames.append(rows)
    return frames


def ice_patch(path, seed):
    rows = canvas(40, 24)
    for k in range(3):
        cx = 10 + ((seed * 7 + k * 11) % 20)
        cy = 8 + ((seed * 5 + k * 3) % 8)
        for y in range(24):
            for x in range(40):
                if ((x + 0.5 - cx) / 10) ** 2 + ((y + 0.5 - cy) / 6) ** 2 <= 1:
                    rows[y][x] = (200, 235, 255, 220)
    save(path, rows)


def main():
    maps = os.path.join(ROOT, "maps")
    map_picture(os.path.join(maps, "map1.png"), 1400, 800, (90, 150, 70, 255), (80, 135, 62, 255))
    map_picture(os.path.join(maps, "map2.png"), 1400, 800, (200, 180, 120, 255), (185, 165, 105, 255))
    map_picture(os.path.join(maps, "map3.png"), 1400, 800, (120, 130, 150, 255), (108, 118, 138, 255))

    scene = os.path.join(ROOT, "gamescene")
    tower_place(os.path.join(scene, "tower_place.png"))
    ring(os.path.join(scene, "radius.png"), 200, (255, 255, 255, 200), 4)

    decorations = os.path.join(ROOT, "decorations")
    tree(os.path.join(decorations, "tree.png"))
    windmill(os.path.join(decorations, "windmill.png"))

    effects = os.path.join(ROOT, "effects")
    os.makedirs(effects, exist_ok=True)
    atlas(effects, "splash", splash_frames(), 48, 48, lambda n: "splash1_%04d.png" % n)
    atlas(effects, "lighting", lightning_frames(), 64, 16, lambda n: "lighting%04d.png" % n)
    atlas(effects, "electro", spark_frames(), 32, 32, lambda n: "electro_man_%04d.png" % n)
    atlas(effects, "fire2", flame_frames(), 32, 48, lambda n: "fire2_%04d.png" % n)
    atlas(effects, "healing_blue", glow_frames((80, 140, 255)), 40, 40, lambda n: "hill_blue_%04d.png" % n)
    atlas(effects, "healing_red", glow_frames((255, 70, 70)), 40, 40, lambda n: "hill_red%04d.png" % n)
    for n in (1, 2, 3):
        ice_patch(os.path.join(effects, "ice%d.png" % n), n)
    fireworks = canvas(48, 48)
    star(fireworks, 24, 24, 22, (230, 60, 220, 255), 6)
    save(os.path.join(effects, "fireworks.png"), fireworks)


if __name__ == "__main__":
    main()
