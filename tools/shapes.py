#!/usr/bin/env python3
"""A small vector canvas for the placeholder art: shapes given by an inside test, filled with
4x4 supersampling (soft edges), composited over what is there. Coordinates are pixels, x to the
right and y down, the canvas's top-left corner at (0, 0). No dependencies beyond Python."""
import math

SAMPLES = 4


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [list(background) for _ in range(width * height)]

    def fill(self, inside, rgba, box=None):
        """Paints where inside(x, y) holds, with the coverage of each pixel as extra alpha."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        step = 1.0 / SAMPLES
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(x + (sx + 0.5) * step, y + (sy + 0.5) * step):
                            hits += 1
                if hits:
                    self._over(x, y, rgba, hits / float(SAMPLES * SAMPLES))

    def _over(self, x, y, rgba, coverage):
        dst = self.px[y * self.w + x]
        a = rgba[3] / 255.0 * coverage
        da = dst[3] / 255.0
        out_a = a + da * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            dst[i] = int(round((rgba[i] * a + dst[i] * da * (1 - a)) / out_a))
        dst[3] = int(round(out_a * 255))

    # --- shapes, each with an optional outline drawn first (it shows around the shape) ---

    def circle(self, cx, cy, r, rgba, outline=None, width=2.0):
        if outline:
            self.circle(cx, cy, r + width, outline)
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, rgba, (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))

    def ring(self, cx, cy, r0, r1, rgba):
        self.fill(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1, rgba,
                  (cx - r1 - 1, cy - r1 - 1, cx + r1 + 1, cy + r1 + 1))

    def rect(self, x0, y0, x1, y1, rgba, radius=0.0, outline=None, width=2.0):
        if outline:
            self.rect(x0 - width, y0 - width, x1 + width, y1 + width, outline, radius + width if radius else 0)

        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            if radius <= 0:
                return True
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

        self.fill(inside, rgba, (x0 - 1, y0 - 1, x1 + 1, y1 + 1))

    def polygon(self, points, rgba, outline=None, width=2.0):
        if outline:
            self.polygon(grow(points, width), outline)
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]

        def inside(x, y):
            crossings = False
            n = len(points)
            for i in range(n):
                ax, ay = points[i]
                bx, by = points[(i + 1) % n]
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    crossings = not crossings
            return crossings

        self.fill(inside, rgba, (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1))

    def line(self, ax, ay, bx, by, rgba, width=2.0):
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)], rgba)

    def flat(self):
        out = []
        for p in self.px:
            out.extend(p)
        return out


def button_panel(width, height, fill, rim):
    """A button's picture: a dark fill that light text reads on, a one-pixel light rim and a
    lighter top half, as a flat RGBA list."""
    c = Canvas(width, height)
    c.rect(0, 0, width, height, tuple(rim) + (255,))
    c.rect(1, 1, width - 1, height - 1, tuple(fill) + (255,))
    c.rect(1, 1, width - 1, height / 2.0, shade(fill, 1.25) + (255,))
    return c.flat()


def grow(points, width):
    """The polygon pushed out from its centre by about `width` (for outlines of convex-ish shapes)."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        d = math.hypot(x - cx, y - cy) or 1.0
        out.append((x + (x - cx) / d * width, y + (y - cy) / d * width))
    return out


def star_points(cx, cy, r_out, r_in, spikes=5, turn=-math.pi / 2):
    pts = []
    for i in range(spikes * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + i * math.pi / spikes
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def shade(rgb, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in rgb)
