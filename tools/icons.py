#!/usr/bin/env python3
"""The counter and currency icons of the placeholder art, one recognisable shape each, drawn at
any size with a dark outline so that they read on light and dark panels alike: health (a heart),
gears (a cog), waves (a flag), crystals (a gem), gold (a coin), fuel (a can), stars (a star),
tickets (a ticket). Used by the image scripts; writes nothing itself."""
import math

from shapes import Canvas, shade, star_points

OUTLINE = (20, 20, 28, 255)


def heart(c, s):
    red = (225, 45, 60, 255)
    r = s * 0.22
    pts = [(s * 0.5, s * 0.9), (s * 0.1, s * 0.45), (s * 0.9, s * 0.45)]
    for rgba, grow in ((OUTLINE, s * 0.05), (red, 0)):
        c.circle(s * 0.3, s * 0.36, r + grow, rgba)
        c.circle(s * 0.7, s * 0.36, r + grow, rgba)
        c.polygon([(x, y + (grow if y > s * 0.5 else 0)) for x, y in pts] if not grow else
                  [(s * 0.5, s * 0.9 + grow * 1.6), (s * 0.1 - grow, s * 0.45), (s * 0.9 + grow, s * 0.45)], rgba)
    c.circle(s * 0.3, s * 0.3, s * 0.07, (255, 170, 180, 255))


def cog(c, s):
    grey = (190, 195, 205, 255)
    cx = cy = s / 2.0
    teeth = 8

    def radius(a, base, tooth):
        phase = (a / (2 * math.pi) * teeth) % 1.0
        return base + (tooth if 0.25 < phase < 0.75 else 0)

    for rgba, grow in ((OUTLINE, s * 0.05), (grey, 0)):
        c.fill(lambda x, y, g=grow: math.hypot(x - cx, y - cy) <=
               radius(math.atan2(y - cy, x - cx) % (2 * math.pi), s * 0.32, s * 0.13) + g, rgba)
    c.circle(cx, cy, s * 0.13, OUTLINE)


def flag(c, s):
    c.rect(s * 0.18, s * 0.08, s * 0.27, s * 0.94, (120, 80, 40, 255), outline=OUTLINE, width=s * 0.04)
    wave = [(s * 0.27, s * 0.1), (s * 0.55, s * 0.16), (s * 0.9, s * 0.1), (s * 0.82, s * 0.33),
            (s * 0.9, s * 0.56), (s * 0.55, s * 0.62), (s * 0.27, s * 0.56)]
    c.polygon(wave, (245, 200, 60, 255), outline=OUTLINE, width=s * 0.05)


def gem(c, s):
    top, mid, bottom = s * 0.15, s * 0.38, s * 0.92
    outline = [(s * 0.25, top), (s * 0.75, top), (s * 0.95, mid), (s * 0.5, bottom), (s * 0.05, mid)]
    c.polygon(outline, (90, 210, 255, 255), outline=OUTLINE, width=s * 0.05)
    c.polygon([(s * 0.25, top), (s * 0.75, top), (s * 0.62, mid), (s * 0.38, mid)], (200, 245, 255, 255))
    c.polygon([(s * 0.38, mid), (s * 0.62, mid), (s * 0.5, bottom)], (60, 160, 230, 255))


def coin(c, s):
    c.circle(s / 2.0, s / 2.0, s * 0.42, (240, 190, 40, 255), outline=OUTLINE, width=s * 0.05)
    c.ring(s / 2.0, s / 2.0, s * 0.28, s * 0.33, (200, 140, 20, 255))
    c.rect(s * 0.45, s * 0.3, s * 0.55, s * 0.7, (200, 140, 20, 255))


def can(c, s):
    green = (90, 200, 80, 255)
    c.rect(s * 0.2, s * 0.22, s * 0.8, s * 0.92, green, radius=s * 0.08, outline=OUTLINE, width=s * 0.05)
    c.rect(s * 0.55, s * 0.06, s * 0.75, s * 0.22, green, outline=OUTLINE, width=s * 0.04)
    c.line(s * 0.3, s * 0.35, s * 0.7, s * 0.8, shade(green[:3], 0.6) + (255,), s * 0.08)
    c.line(s * 0.7, s * 0.35, s * 0.3, s * 0.8, shade(green[:3], 0.6) + (255,), s * 0.08)


def star(c, s):
    c.polygon(star_points(s / 2.0, s * 0.53, s * 0.46, s * 0.2), (255, 215, 50, 255), outline=OUTLINE, width=s * 0.05)


def ticket(c, s):
    pink = (240, 110, 150, 255)
    c.rect(s * 0.06, s * 0.25, s * 0.94, s * 0.75, pink, radius=s * 0.05, outline=OUTLINE, width=s * 0.05)
    c.circle(s * 0.06, s * 0.5, s * 0.1, (0, 0, 0, 0))
    for i in range(4):
        c.rect(s * 0.64, s * (0.3 + i * 0.12), s * 0.68, s * (0.36 + i * 0.12), (130, 40, 80, 255))
    c.polygon(star_points(s * 0.36, s * 0.5, s * 0.16, s * 0.07), (255, 240, 200, 255))


def question(c, s):
    c.circle(s / 2.0, s / 2.0, s * 0.42, (235, 235, 245, 255), outline=OUTLINE, width=s * 0.05)
    c.ring(s / 2.0, s * 0.38, s * 0.1, s * 0.2, (60, 60, 90, 255))
    c.rect(s * 0.2, s * 0.4, s * 0.5, s * 0.6, (235, 235, 245, 255))
    c.rect(s * 0.45, s * 0.5, s * 0.56, s * 0.66, (60, 60, 90, 255))
    c.circle(s / 2.0, s * 0.78, s * 0.06, (60, 60, 90, 255))


def bomb(c, s):
    c.circle(s * 0.45, s * 0.58, s * 0.32, (45, 45, 55, 255), outline=OUTLINE, width=s * 0.04)
    c.circle(s * 0.35, s * 0.48, s * 0.08, (140, 140, 160, 255))
    c.line(s * 0.62, s * 0.32, s * 0.78, s * 0.14, (150, 110, 60, 255), s * 0.06)
    c.polygon(star_points(s * 0.8, s * 0.12, s * 0.12, s * 0.05, 6), (255, 170, 40, 255))


def snowflake(c, s):
    ice = (150, 220, 255, 255)
    c.circle(s / 2.0, s / 2.0, s * 0.46, (30, 60, 100, 255))
    for i in range(3):
        a = math.pi / 3 * i
        dx, dy = math.cos(a) * s * 0.38, math.sin(a) * s * 0.38
        c.line(s / 2.0 - dx, s / 2.0 - dy, s / 2.0 + dx, s / 2.0 + dy, ice, s * 0.08)
    c.circle(s / 2.0, s / 2.0, s * 0.1, (230, 250, 255, 255))


def cross(c, s):
    c.circle(s / 2.0, s / 2.0, s * 0.46, (240, 240, 240, 255), outline=OUTLINE, width=s * 0.04)
    c.rect(s * 0.4, s * 0.18, s * 0.6, s * 0.82, (215, 40, 50, 255))
    c.rect(s * 0.18, s * 0.4, s * 0.82, s * 0.6, (215, 40, 50, 255))


DRAW = {"health": heart, "gears": cog, "waves": flag, "crystals": gem, "gold": coin, "fuel": can, "stars": star,
        "ticket": ticket, "random": question, "bomb": bomb, "freeze": snowflake, "heal": cross}


def icon(kind, size):
    """The icon as a flat RGBA list, rows from the top."""
    canvas = Canvas(size, size)
    DRAW[kind](canvas, float(size))
    return canvas.flat()


def main():
    """Writes the currency bar's icons at 32 pixels to Resources/images/icons/."""
    import os
    import sys
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    from make_fixtures import png
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources", "images", "icons")
    os.makedirs(out, exist_ok=True)
    for kind in ("gold", "fuel", "stars", "ticket"):
        png(os.path.join(out, kind + ".png"), 32, 32, icon(kind, 32), 4)


if __name__ == "__main__":
    main()
