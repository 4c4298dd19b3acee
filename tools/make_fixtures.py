#!/usr/bin/env python3
"""Writes the small images, atlases and fonts the engine-layer tests read.

Run from the repository root: python3 tools/make_fixtures.py
Standard library only; the PNGs are written by hand with zlib.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "engine", "graphics")


def png(path, width, height, pixels, channels):
    """pixels: a flat list of channel values, rows from the top."""
    color_type = {3: 2, 4: 6}[channels]
    raw = bytearray()
    stride = width * channels
    for y in range(height):
        raw.append(0)  # filter: none
        raw.extend(pixels[y * stride:(y + 1) * stride])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def write(name, text):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        f.write(text)


def plist(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
            '<plist version="1.0">\n' + body + '</plist>\n')


def main():
    os.makedirs(OUT, exist_ok=True)
    # 64x32 RGBA; the top-left pixel is half transparent so premultiplication shows.
    w, h = 64, 32
    px = []
    for y in range(h):
        for x in range(w):
            px += [x * 4 % 256, y * 8 % 256, 128, 255]
    px[0:4] = [200, 100, 50, 128]
    png(os.path.join(OUT, "atlas.png"), w, h, px, 4)
    png(os.path.join(OUT, "atlas1.png"), 4, 4, [255] * 4 * 4 * 4, 4)
    png(os.path.join(OUT, "opaque.png"), 8, 4, [10, 20, 30] * 8 * 4, 3)
    png(os.path.join(OUT, "bar.png"), 200, 20, [255] * 200 * 20 * 4, 4)
    png(os.path.join(OUT, "ball.png"), 10, 10, [255] * 10 * 10 * 4, 4)
    with open(os.path.join(OUT, "corrupt.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + b"not really a picture" * 4)

    # One atlas per format, each with a trimmed and rotated "hero" and a plain "coin".
    write("atlas0.plist", plist(
        "<dict><key>frames</key><dict>\n"
        "<key>hero</key><dict><key>x</key><integer>2</integer><key>y</key><integer>4</integer>"
        "<key>width</key><integer>10</integer><key>height</key><integer>20</integer>"
        "<key>offsetX</key><real>1</real><key>offsetY</key><real>-2</real>"
        "<key>originalWidth</key><integer>-14</integer><key>originalHeight</key><integer>26</integer></dict>\n"
        "<key>coin</key><dict><key>x</key><integer>20</integer><key>y</key><integer>0</integer>"
        "<key>width</key><integer>8</integer><key>height</key><integer>8</integer>"
        "<key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>"
        "<key>originalWidth</key><integer>8</integer><key>originalHeight</key><integer>8</integer></dict>\n"
        "</dict><key>metadata</key><dict><key>format</key><integer>0</integer>"
        "<key>textureFileName</key><string>atlas.png</string></dict></dict>\n"))
    # Format 1 names no texture: the plist's own name with .png is used.
    write("atlas1.plist", plist(
        "<dict><key>frames</key><dict>\n"
        "<key>hero</key><dict><key>frame</key><string>{{2,4},{10,20}}</string>"
        "<key>offset</key><string>{1,-2}</string><key>sourceSize</key><string>{14,26}</string></dict>\n"
        "<key>coin</key><dict><key>frame</key><string>{{20,0},{8,8}}</string>"
        "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{8,8}</string></dict>\n"
        "</dict><key>metadata</key><dict><key>format</key><integer>1</integer></dict></dict>\n"))
    write("atlas2.plist", plist(
        "<dict><key>frames</key><dict>\n"
        "<key>hero</key><dict><key>frame</key><string>{{2,4},{10,20}}</string>"
        "<key>offset</key><string>{1,-2}</string><key>rotated</key><true/>"
        "<key>sourceColorRect</key><string>{{3,1},{10,20}}</string>"
        "<key>sourceSize</key><string>{14,26}</string></dict>\n"
        "<key>coin</key><dict><key>frame</key><string>{{20,0},{8,8}}</string>"
        "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
        "<key>sourceColorRect</key><string>{{0,0},{8,8}}</string>"
        "<key>sourceSize</key><string>{8,8}</string></dict>\n"
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>realTextureFileName</key><string>atlas.png</string>"
        "<key>textureFileName</key><string>atlas.png</string></dict></dict>\n"))
    # Both texture names, differing: textureFileName is the one used.
    write("atlas_names.plist", plist(
        "<dict><key>frames</key><dict>\n"
        "<key>gem</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
        "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
        "<key>sourceColorRect</key><string>{{0,0},{4,4}}</string>"
        "<key>sourceSize</key><string>{4,4}</string></dict>\n"
        "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>realTextureFileName</key><string>atlas1.png</string>"
        "<key>textureFileName</key><string>atlas.png</string></dict></dict>\n"))
    write("atlas3.plist", plist(
        "<dict><key>frames</key><dict>\n"
        "<key>hero</key><dict><key>aliases</key><array><string>hero_alias</string></array>"
        "<key>spriteOffset</key><string>{1,-2}</string><key>spriteSize</key><string>{10,20}</string>"
        "<key>spriteSourceSize</key><string>{14,26}</string>"
        "<key>textureRect</key><string>{{2,4},{10,20}}</string><key>textureRotated</key><true/></dict>\n"
        "<key>coin</key><dict><key>aliases</key><array/>"
        "<key>spriteOffset</key><string>{0,0}</string><key>spriteSize</key><string>{8,8}</string>"
        "<key>spriteSourceSize</key><string>{8,8}</string>"
        "<key>textureRect</key><string>{{20,0},{8,8}}</string><key>textureRotated</key><false/></dict>\n"
        "</dict><key>metadata</key><dict><key>format</key><integer>3</integer>"
        "<key>textureFileName</key><string>atlas.png</string></dict></dict>\n"))

    # A bitmap font: line height 20, 'A' advances 10, 'B' 12, space 5.
    write("font.fnt",
          'info face="Test" size=16 bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
          'padding=0,0,0,0 spacing=1,1\n'
          "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1 packed=0\n"
          'page id=0 file="atlas.png"\n'
          "chars count=3\n"
          "char id=65 x=0 y=0 width=9 height=14 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\n"
          "char id=66 x=10 y=0 width=11 height=14 xoffset=0 yoffset=2 xadvance=12 page=0 chnl=15\n"
          "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
          "kernings count=0\n")

    os.makedirs(os.path.join(OUT, "shaders"), exist_ok=True)
    write("shaders/tint.vsh", "attribute vec4 a_position;\nvoid main() { gl_Position = CC_PMatrix * a_position; }\n")
    write("shaders/tint.fsh", "void main() { gl_FragColor = vec4(1.0); }\n")
    write("shaders/blank.vsh", "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n")
    write("shaders/blank.fsh", "")


if __name__ == "__main__":
    main()
