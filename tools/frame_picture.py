#!/usr/bin/env python3
"""Draws a frame dumped by the screen check (SCREENCHECK_FRAMES) as a PNG of outlines, for looking
at a screen's layout without a window: pictures as their tinted quads' outlines, texts as filled
boxes. Usage: tools/frame_picture.py frame.txt out.png [width height]"""
import struct
import sys
import zlib


def main():
    src, dst = sys.argv[1], sys.argv[2]
    w = int(sys.argv[3]) if len(sys.argv) > 3 else 1136
    h = int(sys.argv[4]) if len(sys.argv) > 4 else 710
    px = bytearray(b"\x20" * (w * h * 3))

    def put(x, y, c):
        if 0 <= x < w and 0 <= y < h:
            i = ((h - 1 - y) * w + x) * 3
            px[i:i + 3] = bytes(c)

    def line(a, b, c):
        steps = int(max(abs(b[0] - a[0]), abs(b[1] - a[1]), 1))
        for s in range(steps + 1):
            t = s / steps
            put(int(a[0] + (b[0] - a[0]) * t), int(a[1] + (b[1] - a[1]) * t), c)

    for row in open(src, encoding="utf-8", errors="replace"):
        head, _, text = row.rstrip("\n").partition("|")
        f = head.split(" ")
        if len(f) < 13:
            continue
        pts = [(float(f[1 + 2 * k]), float(f[2 + 2 * k])) for k in range(4)]
        col = [int(v) for v in f[9:12]]
        if text:
            xs = [p[0] for p in pts]
            ys = [p[1] for p in pts]
            for y in range(int(min(ys)), int(max(ys)) + 1):
                for x in range(int(min(xs)), int(max(xs)) + 1):
                    put(x, y, (255, 255, 0))
            continue
        for k in range(4):
            line(pts[k], pts[(k + 1) % 4], col)
    raw = b"".join(b"\x00" + bytes(px[y * w * 3:(y + 1) * w * 3]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    with open(dst, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
