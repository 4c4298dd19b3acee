#!/usr/bin/env python3
"""Writes the bundled campaign: the level files of Resources/ini/maps/ (twelve campaign levels with
their normal and hard modes, the survival levels and the online level), the prices and rewards of
Resources/ini/maps/levels.xml, and the placeholder pictures of the battle maps
(Resources/images/maps/): grass, the earth roads in brown, the sky lanes as dotted blue lines and
a pale square under each tower place, so a level can be read and played before real art exists.

The numbers here are the balance of the campaign; tests/content/ plays every level headless with a
plain building plan and fails when one can no longer be won.

Run from the repository root: python3 tools/make_campaign.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fixtures import png  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
MAPS = os.path.join(ROOT, "ini", "maps")
PICTURES = os.path.join(ROOT, "images", "maps")

# The battle map: the picture's size is the map's size.
WIDTH, HEIGHT = 1400, 800
LANE_OFFSET = 18
# The configuration's "isometricValue": vertical distances count this much more.
ISOMETRIC = 1.5
GRID = '<grid rows="19" cols="22" cellsize="73x36" offset="0x0" grid="' + "1" * (19 * 22) + '"/>'

# Gears a kill pays.
SCORE = {
    "creep_soldier": 10,
    "creep_runner": 8,
    "creep_tank": 30,
    "creep_flyer": 12,
    "creep_medic": 15,
    "creep_rager": 20,
}


def wave(name, count, delay, rate=1.0, route=0, extra=(), sky=False, lane="random"):
    return dict(name=name, count=count, delay=delay, rate=rate, route=route, extra=list(extra), sky=sky, lane=lane)


# --- the routes, each a list of main-lane points walked in order ---------------------------------

def zigzag(y0, y1, y2):
    return [(-40, y0), (320, y0), (520, y1), (880, y1), (1080, y2), (1440, y2)]


# Sky lanes fly over the towers beside an earth road: the road's points, raised or lowered.
SKY_LOW = "follow:0:-110"
SKY_HIGH = "follow:0:110"


def sky_points(routes, text):
    _, index, dy = text.split(":")
    points = routes[int(index)][1]
    return [(x, max(40, min(HEIGHT - 40, y + int(dy)))) for x, y in points]


def resolve_sky(level):
    level["routes"] = [(kind, sky_points(level["routes"], points) if isinstance(points, str) else points)
                       for kind, points in level["routes"]]

LEVELS = [
    # 1: one road, soldiers and runners; the first battle, with its cutscene and the hero's test drive.
    dict(
        routes=[("earth", zigzag(420, 300, 460)), ("sky", SKY_LOW)],
        places=[(300, 340), (520, 380), (660, 230, "45,135,225,315"), (900, 380), (1100, 380, None, False)],
        start=(300, 300), health=(20, 10),
        waves=[
            wave("creep_soldier", 5, 1.5),
            wave("creep_runner", 6, 1.0, extra=[("creep_soldier", 1.5)]),
            wave("creep_soldier", 6, 1.2, extra=[("creep_runner", 1.0), ("creep_runner", 1.0)]),
            wave("creep_soldier", 4, 1.0, 1.2, extra=[("creep_tank", 3.0)]),
        ],
        keep_places=True,
        extra_before=['<cutscene scene="cocoscenes/cutscenes/level1.csb" data="ini/cutscenes/level1.xml"/>'],
        events=[("startwave1", '<herotestsrive hero="hero_knight"/>'),
                ("startwave2", '<heromove hero="hero_knight" to="520x360"/>'),
                ("startwave3hard", '<eventgrid grid_rect="8x9,2x2" passed="no"/>')],
        decorations=['<tree x="180" y="620"/>', '<tree x="1040" y="660" z="5"/>',
                     '<windmill x="1220" y="180" action="RepeatForever[RotateBy[4,360]]"/>'],
    ),
    # 2: runners in numbers, the first tank; the robot stands in for the base.
    dict(
        routes=[("earth", [(-40, 200), (400, 200), (700, 520), (1000, 520), (1440, 300)])],
        units=['<unit name="robot" pos="860x580"/>'],
        places=[(380, 280), (560, 420), (820, 440), (700, 380), (1000, 600, "225,315"), (1180, 360, None, False)],
        start=(320, 320), health=(20, 10),
        waves=[
            wave("creep_soldier", 6, 1.5),
            wave("creep_runner", 8, 0.9),
            wave("creep_soldier", 5, 1.2, extra=[("creep_tank", 3.0)]),
            wave("creep_runner", 8, 0.8, 1.2, extra=[("creep_tank", 2.5)]),
            wave("creep_soldier", 8, 1.0, 1.3, extra=[("creep_tank", 2.0), ("creep_tank", 2.0)]),
        ],
    ),
    # 3: the flyers come over the hills.
    dict(
        routes=[("earth", zigzag(400, 560, 380)), ("sky", SKY_HIGH)],
        places=[(300, 320), (520, 480), (700, 300), (880, 480), (1080, 300), (700, 640)],
        start=(340, 340), health=(20, 10),
        waves=[
            wave("creep_soldier", 6, 1.4),
            wave("creep_flyer", 5, 1.4, route=1, sky=True),
            wave("creep_runner", 8, 0.9, extra=[("creep_soldier", 1.0)]),
            wave("creep_flyer", 6, 1.2, 1.1, route=1, sky=True),
            wave("creep_soldier", 7, 1.0, 1.2, extra=[("creep_tank", 2.5)]),
            wave("creep_flyer", 8, 1.0, 1.2, route=1, sky=True),
        ],
    ),
    # 4: two roads that meet; the medic heals the column.
    dict(
        routes=[("earth", [(-40, 620), (360, 620), (620, 420), (1000, 420), (1440, 420)]),
                ("earth", [(-40, 180), (360, 180), (620, 420), (1000, 420), (1440, 420)])],
        places=[(320, 540), (320, 260), (560, 520), (560, 320), (800, 500), (800, 340), (1060, 500), (1060, 340)],
        start=(360, 360), health=(20, 10),
        waves=[
            wave("creep_soldier", 6, 1.4, route=0),
            wave("creep_soldier", 6, 1.4, route=1),
            wave("creep_medic", 3, 2.0, route=0, extra=[("creep_soldier", 1.0), ("creep_soldier", 1.0)]),
            wave("creep_runner", 10, 0.8, 1.1, route=1),
            wave("creep_medic", 4, 1.5, 1.1, route=1, extra=[("creep_tank", 2.5), ("creep_soldier", 1.0)]),
            wave("creep_soldier", 10, 0.9, 1.2, route=0, extra=[("creep_medic", 1.5), ("creep_tank", 2.5)]),
        ],
    ),
    # 5: the rager drives the others on.
    dict(
        routes=[("earth", [(-40, 400), (260, 400), (260, 640), (700, 640), (700, 160), (1140, 160), (1140, 400),
                           (1440, 400)])],
        places=[(360, 520), (560, 560), (600, 300), (800, 400), (960, 260), (1040, 320), (1240, 300), (160, 300)],
        start=(380, 380), health=(20, 10),
        waves=[
            wave("creep_soldier", 8, 1.2),
            wave("creep_runner", 10, 0.8),
            wave("creep_rager", 2, 3.0, extra=[("creep_soldier", 1.0), ("creep_soldier", 1.0), ("creep_soldier", 1.0)]),
            wave("creep_medic", 4, 1.5, 1.1, extra=[("creep_tank", 2.5), ("creep_tank", 2.5)]),
            wave("creep_rager", 3, 2.5, 1.1, extra=[("creep_runner", 0.8), ("creep_runner", 0.8), ("creep_runner", 0.8)]),
            wave("creep_soldier", 10, 0.9, 1.3, extra=[("creep_rager", 2.0), ("creep_tank", 2.5)]),
        ],
    ),
    # 6: the long road; tanks in column.
    dict(
        routes=[("earth", [(-40, 680), (1200, 680), (1200, 440), (200, 440), (200, 200), (1440, 200)]),
                ("sky", [(-40, 560), (1440, 320)])],
        places=[(400, 560), (700, 560), (1000, 560), (400, 320), (700, 320), (1000, 320), (1300, 560), (100, 320)],
        start=(400, 400), health=(20, 10),
        waves=[
            wave("creep_soldier", 8, 1.2),
            wave("creep_tank", 3, 3.0),
            wave("creep_flyer", 6, 1.2, route=1, sky=True),
            wave("creep_runner", 12, 0.7, 1.1, extra=[("creep_tank", 2.5)]),
            wave("creep_tank", 5, 2.5, 1.1, extra=[("creep_medic", 1.5)]),
            wave("creep_flyer", 8, 1.0, 1.2, route=1, sky=True),
            wave("creep_soldier", 10, 0.9, 1.3, extra=[("creep_tank", 2.0), ("creep_tank", 2.0), ("creep_rager", 2.0)]),
        ],
        units=['<unit name="tower_sniper" pos="560x560"/>'],
    ),
    # 7: two gates and the sky.
    dict(
        routes=[("earth", [(-40, 640), (500, 640), (700, 420), (1440, 420)]),
                ("earth", [(-40, 180), (500, 180), (700, 420), (1440, 420)]),
                ("sky", SKY_HIGH)],
        places=[(420, 560), (420, 260), (640, 540), (640, 300), (880, 500), (880, 340), (1120, 500), (1120, 340),
                (1300, 500)],
        start=(420, 420), health=(20, 10),
        waves=[
            wave("creep_soldier", 8, 1.2, route=0),
            wave("creep_runner", 10, 0.8, route=1),
            wave("creep_flyer", 6, 1.2, route=2, sky=True),
            wave("creep_medic", 4, 1.5, 1.1, route=0, extra=[("creep_soldier", 1.0)] * 4),
            wave("creep_rager", 3, 2.0, 1.1, route=1, extra=[("creep_runner", 0.8)] * 4),
            wave("creep_tank", 4, 2.5, 1.2, route=0, extra=[("creep_medic", 1.5)]),
            wave("creep_flyer", 10, 0.9, 1.3, route=2, sky=True),
        ],
    ),
    # 8: the serpent.
    dict(
        routes=[("earth", [(-40, 140), (1200, 140), (1200, 340), (200, 340), (200, 540), (1200, 540), (1200, 720),
                           (1440, 720)])],
        places=[(400, 240), (700, 240), (1000, 240), (400, 440), (700, 440), (1000, 440), (400, 640), (700, 640),
                (1000, 640)],
        start=(440, 440), health=(20, 10),
        waves=[
            wave("creep_soldier", 10, 1.0),
            wave("creep_runner", 14, 0.6),
            wave("creep_tank", 5, 2.5, extra=[("creep_medic", 1.5)]),
            wave("creep_rager", 4, 2.0, 1.1, extra=[("creep_soldier", 0.8)] * 6),
            wave("creep_medic", 6, 1.2, 1.2, extra=[("creep_tank", 2.0)] * 3),
            wave("creep_runner", 16, 0.5, 1.3, extra=[("creep_rager", 1.5)] * 2),
            wave("creep_tank", 8, 1.8, 1.3, extra=[("creep_medic", 1.2)] * 2),
        ],
    ),
    # 9: the crossing, earth and sky at once.
    dict(
        routes=[("earth", [(-40, 400), (1440, 400)]),
                ("earth", [(700, 840), (700, 600), (1000, 400), (1440, 400)]),
                ("sky", SKY_LOW), ("sky", SKY_HIGH)],
        places=[(200, 480), (400, 320), (400, 480), (600, 320), (600, 500), (820, 560), (880, 320), (1100, 320),
                (1150, 480), (1300, 320)],
        start=(460, 460), health=(20, 10),
        waves=[
            wave("creep_soldier", 10, 1.0, route=0),
            wave("creep_runner", 10, 0.7, route=1),
            wave("creep_flyer", 8, 1.0, route=2, sky=True),
            wave("creep_tank", 4, 2.5, 1.1, route=0, extra=[("creep_medic", 1.5)] * 2),
            wave("creep_flyer", 8, 1.0, 1.2, route=3, sky=True),
            wave("creep_rager", 4, 2.0, 1.2, route=1, extra=[("creep_runner", 0.6)] * 6),
            wave("creep_soldier", 12, 0.8, 1.3, route=0, extra=[("creep_tank", 2.0)] * 3),
            wave("creep_flyer", 12, 0.8, 1.4, route=2, sky=True),
        ],
    ),
    # 10: the fortress: a grid wall opens on the fifth wave.
    dict(
        routes=[("earth", [(-40, 600), (400, 600), (400, 200), (1000, 200), (1000, 600), (1440, 600)])],
        places=[(300, 480), (500, 480), (500, 320), (700, 300), (700, 100), (900, 320), (900, 480), (1100, 480),
                (1100, 320), (200, 700)],
        start=(480, 480), health=(20, 10),
        waves=[
            wave("creep_soldier", 12, 0.9),
            wave("creep_tank", 5, 2.2),
            wave("creep_medic", 6, 1.2, 1.1, extra=[("creep_soldier", 0.8)] * 6),
            wave("creep_runner", 18, 0.5, 1.2),
            wave("creep_rager", 5, 1.8, 1.2, extra=[("creep_tank", 2.0)] * 3),
            wave("creep_tank", 8, 1.6, 1.3, extra=[("creep_medic", 1.2)] * 3),
            wave("creep_soldier", 16, 0.6, 1.5, extra=[("creep_rager", 1.5)] * 3),
        ],
        events=[("startwave5", '<eventgrid grid_rect="8x9,2x2" passed="yes"/>')],
    ),
    # 11: three roads.
    dict(
        routes=[("earth", [(-40, 160), (600, 160), (900, 420), (1440, 420)]),
                ("earth", [(-40, 420), (1440, 420)]),
                ("earth", [(-40, 680), (600, 680), (900, 420), (1440, 420)]),
                ("sky", SKY_HIGH)],
        places=[(300, 260), (300, 540), (550, 300), (550, 540), (500, 760), (760, 280), (760, 560), (1000, 320),
                (1000, 520), (1250, 320), (1250, 520)],
        start=(500, 500), health=(20, 10),
        waves=[
            wave("creep_soldier", 10, 1.0, route=0),
            wave("creep_runner", 12, 0.7, route=1),
            wave("creep_soldier", 10, 1.0, 1.1, route=2, extra=[("creep_medic", 1.5)] * 2),
            wave("creep_flyer", 10, 0.9, 1.2, route=3, sky=True),
            wave("creep_tank", 6, 2.0, 1.2, route=1, extra=[("creep_rager", 1.5)] * 2),
            wave("creep_runner", 16, 0.5, 1.3, route=0, extra=[("creep_tank", 2.0)] * 2),
            wave("creep_medic", 6, 1.2, 1.3, route=2, extra=[("creep_tank", 2.0)] * 4),
            wave("creep_rager", 6, 1.5, 1.4, route=1, extra=[("creep_soldier", 0.6)] * 8),
        ],
    ),
    # 12: the last stand: everything at once.
    dict(
        routes=[("earth", [(-40, 400), (300, 400), (300, 160), (1100, 160), (1100, 400), (1440, 400)]),
                ("earth", [(-40, 400), (300, 400), (300, 640), (1100, 640), (1100, 400), (1440, 400)]),
                ("sky", SKY_LOW), ("sky", SKY_HIGH)],
        places=[(200, 300), (200, 500), (420, 260), (420, 540), (700, 260), (700, 540), (700, 400), (980, 260),
                (980, 540), (1220, 300), (1220, 500)],
        start=(520, 520), health=(20, 10),
        waves=[
            wave("creep_soldier", 12, 0.9, route=0),
            wave("creep_runner", 14, 0.6, route=1),
            wave("creep_flyer", 10, 0.9, route=2, sky=True),
            wave("creep_tank", 6, 2.0, 1.1, route=0, extra=[("creep_medic", 1.5)] * 2),
            wave("creep_rager", 5, 1.8, 1.2, route=1, extra=[("creep_runner", 0.6)] * 6),
            wave("creep_flyer", 12, 0.8, 1.3, route=3, sky=True),
            wave("creep_medic", 8, 1.0, 1.3, route=0, extra=[("creep_tank", 1.8)] * 4),
            wave("creep_soldier", 16, 0.6, 1.4, route=1, extra=[("creep_rager", 1.5)] * 3),
            wave("creep_tank", 10, 1.5, 1.5, route=0, extra=[("creep_rager", 1.2)] * 3 + [("creep_medic", 1.2)] * 2),
        ],
        units=['<unit name="tower_sniper" pos="700x400"/>'],
    ),
]

SURVIVAL = [
    dict(
        routes=[("earth", zigzag(420, 300, 460)), ("sky", SKY_LOW)],
        places=[(300, 340), (520, 380), (660, 230, "45,135,225,315"), (900, 380), (1100, 380), (700, 420)],
        start=300, health=20,
        waves=[
            wave("creep_soldier", 5, 1.5),
            wave("creep_runner", 6, 1.0, extra=[("creep_tank", 3.0)]),
            wave("creep_flyer", 4, 1.2, route=1, sky=True),
            wave("creep_medic", 3, 1.5, extra=[("creep_soldier", 1.0)] * 3),
            wave("creep_rager", 2, 2.0, extra=[("creep_tank", 2.5)]),
        ],
    ),
    dict(
        routes=[("earth", [(-40, 620), (360, 620), (620, 420), (1440, 420)]),
                ("earth", [(-40, 180), (360, 180), (620, 420), (1440, 420)])],
        places=[(320, 540), (320, 260), (560, 520), (560, 320), (800, 500), (800, 340), (1060, 500), (1060, 340)],
        start=320, health=20,
        waves=[
            wave("creep_soldier", 6, 1.2, route=0),
            wave("creep_runner", 8, 0.8, route=1),
            wave("creep_tank", 3, 2.5, route=0, extra=[("creep_medic", 1.5)]),
            wave("creep_rager", 3, 2.0, route=1, extra=[("creep_runner", 0.8)] * 3),
        ],
    ),
    dict(
        routes=[("earth", [(-40, 140), (1200, 140), (1200, 340), (200, 340), (200, 540), (1200, 540), (1200, 720),
                           (1440, 720)]),
                ("sky", [(-40, 440), (1440, 440)])],
        places=[(400, 240), (700, 240), (1000, 240), (400, 440), (700, 440), (1000, 440), (400, 640), (700, 640),
                (1000, 640)],
        start=340, health=20,
        waves=[
            wave("creep_soldier", 8, 1.0),
            wave("creep_flyer", 6, 1.0, route=1, sky=True),
            wave("creep_tank", 4, 2.2, extra=[("creep_medic", 1.5)]),
            wave("creep_runner", 12, 0.6, extra=[("creep_rager", 1.5)]),
        ],
    ),
]

ONLINE = dict(
    routes=[("earth", zigzag(420, 300, 460))],
    places=[(300, 340), (520, 380), (660, 230, "45,135,225,315"), (900, 380), (1100, 380)],
    start=250, health=20,
    waves=[
        wave("creep_soldier", 7, 1.5),
        wave("creep_runner", 8, 1.0, extra=[("creep_tank", 3.0)]),
        wave("creep_medic", 3, 1.5, extra=[("creep_soldier", 1.0)] * 3),
    ],
)

# Price (fuel) and rewards per campaign level: gold ("crystall") for the first and second star,
# and a card for the third on some levels.
CARD_REWARDS = {2: "tower_ice", 4: "ability_bomb", 5: "tower_sniper", 7: "hero_ranger", 9: "ability_freeze"}


# --- writing ---------------------------------------------------------------------------------------

def lanes(points):
    """The left and right lanes beside a main lane, LANE_OFFSET away along each corner's normal."""
    def normal(a, b):
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy) or 1.0
        return (-dy / length, dx / length)

    left, right = [], []
    for i, p in enumerate(points):
        normals = []
        if i > 0:
            normals.append(normal(points[i - 1], p))
        if i + 1 < len(points):
            normals.append(normal(p, points[i + 1]))
        nx = sum(n[0] for n in normals)
        ny = sum(n[1] for n in normals)
        length = math.hypot(nx, ny) or 1.0
        # At a corner the offset grows so the lanes stay parallel to both legs.
        cos_half = max(0.5, abs(nx * normals[0][0] + ny * normals[0][1]) / length)
        nx, ny = nx / length / cos_half, ny / length / cos_half
        left.append((round(p[0] + nx * LANE_OFFSET), round(p[1] + ny * LANE_OFFSET)))
        right.append((round(p[0] - nx * LANE_OFFSET), round(p[1] - ny * LANE_OFFSET)))
    return left, right


def lane_xml(tag, points):
    return "<%s>%s</%s>" % (tag, "".join('<point x="%d" y="%d"/>' % p for p in points), tag)


def routes_xml(routes):
    out = ["  <routes>"]
    for index, (kind, points) in enumerate(routes):
        left, right = lanes(points)
        out.append('    <route name="%d" type="%s">' % (index, kind))
        out.append("      " + lane_xml("main", points))
        out.append("      " + lane_xml("left", left))
        out.append("      " + lane_xml("right", right))
        out.append("    </route>")
    out.append("  </routes>")
    return out


def places_xml(places):
    out = ["  <towerplaces>"]
    for place in places:
        x, y = place[0], place[1]
        angles = place[2] if len(place) > 2 else None
        active = place[3] if len(place) > 3 else True
        text = '    <place x="%d" y="%d" active="%s"' % (x, y, "yes" if active else "no")
        if angles:
            text += ' towerangles="%s"' % angles
        out.append(text + "/>")
    out.append("  </towerplaces>")
    return out


def fmt(value):
    return ("%.2f" % value).rstrip("0").rstrip(".")


def waves_xml(tag, waves, rate_scale, attributes="", crowd=1.0):
    out = ['  <%s defaultdelayonewave="20"%s>' % (tag, attributes)]
    for w in waves:
        text = "    <wave"
        if w["sky"]:
            text += ' routetype="sky"'
        text += ' defaultname="%s" count="%d" defaultdelay="%s" defaulthealthrate="%s" defaultscore="%d"' % (
            w["name"], max(1, round(w["count"] * crowd)), fmt(w["delay"]), fmt(w["rate"] * rate_scale), SCORE[w["name"]])
        if w["route"]:
            text += ' defaultrouteindex="%d"' % w["route"]
        text += ' defaultroutesubtype="%s"' % w["lane"]
        if not w["extra"]:
            out.append(text + "/>")
            continue
        out.append(text + ">")
        extra = w["extra"][:max(1, round(len(w["extra"]) * crowd))] if w["extra"] else []
        for name, delay in extra:
            out.append('      <creep name="%s" delay="%s" score="%d"/>' % (name, fmt(delay), SCORE[name]))
        out.append("    </wave>")
    out.append("  </%s>" % tag)
    return out


def stars(health):
    # One star for surviving, two with more than half the health left, three nearly untouched.
    return ' star1="1" star2="%d" star3="%d"' % (health // 2 + 1, health - health // 5)


def events_xml(events):
    if not events:
        return []
    out = ["  <events>"]
    for name, body in events:
        out.append('    <list name="%s">%s</list>' % (name, body))
    out.append("  </events>")
    return out


# The balance knobs per campaign level: creep health as a factor over the waves' own rates, and
# the share of each wave's creeps that comes.
EASE = {0: 1.0, 1: 0.4, 2: 0.6, 3: 0.5, 4: 0.85, 5: 0.7, 6: 0.2, 7: 0.3, 8: 0.5, 9: 0.5, 10: 0.3, 11: 0.3}
CROWD = {0: 1, 1: 0.75, 2: 0.75, 3: 0.75, 4: 1, 5: 1, 6: 0.35, 7: 0.4, 8: 0.75, 9: 0.75, 10: 0.4, 11: 0.5}
HARD_RATE = 1.3
# Tower places a campaign level offers at most (the first level fewer).
PLACES = 14


def distance_to_polyline(x, y, points):
    best = 1e9
    for a, b in zip(points, points[1:]):
        dx, dy = b[0] - a[0], b[1] - a[1]
        length2 = dx * dx + dy * dy or 1.0
        t = max(0.0, min(1.0, ((x - a[0]) * dx + (y - a[1]) * dy) / length2))
        px, py = a[0] + dx * t, a[1] + dy * t
        best = min(best, math.hypot(x - px, y - py))
    return best


def more_places(level, limit):
    """Places beside the earth roads, every so often along each, after the level's own ones."""
    places = list(level["places"]) if level.get("keep_places") else []
    earth = [points for kind, points in level["routes"] if kind != "sky"]
    candidates = []
    for points in earth:
        for i, (x, y) in enumerate(along(points, 150)):
            if i == 0:
                continue
            # The road's direction here, for the sides.
            for side in (1, -1):
                for a, b in zip(points, points[1:]):
                    if distance_to_polyline(x, y, [a, b]) < 1:
                        dx, dy = b[0] - a[0], b[1] - a[1]
                        length = math.hypot(dx, dy) or 1.0
                        candidates.append((i, round(x - dy / length * 85 * side), round(y + dx / length * 85 * side)))
                        break
    # Places that reach more roads come first: where the roads meet a tower does most.
    def reach(x, y):
        count = 0
        for kind, points in level["routes"]:
            squashed = [(px, py * ISOMETRIC) for px, py in points]
            if distance_to_polyline(x, y * ISOMETRIC, squashed) < 150:
                count += 1
        return count

    candidates.sort(key=lambda c: (-reach(c[1], c[2]), c[0]))
    for _, x, y in candidates:
        if len(places) >= limit:
            break
        if not (60 <= x <= WIDTH - 60 and 60 <= y <= HEIGHT - 60):
            continue
        if any(math.hypot(x - p[0], (y - p[1]) * ISOMETRIC) < 100 for p in places):
            continue
        if any(distance_to_polyline(x, y, points) < 60 for points in earth):
            continue
        places.append((x, y))
    return places


def write_level(path, level, picture, modes):
    out = ['<map bg="%s">' % picture]
    for line in level.get("extra_before", []):
        out.append("  " + line)
    out += events_xml(level.get("events"))
    if level.get("decorations"):
        out.append("  <decorations>")
        out += ["    " + d for d in level["decorations"]]
        out.append("  </decorations>")
    out += routes_xml(level["routes"])
    out += places_xml(level["places"])
    if level.get("units"):
        out.append("  <units>")
        out += ["    " + u for u in level["units"]]
        out.append("  </units>")
    if "normal" in modes:
        start, health = level["start"][0], level["health"][0]
        out.append('  <normal startscore="%d" healths="%d"%s/>' % (start, health, stars(health)))
        start, health = level["start"][1], level["health"][1]
        out.append('  <hard startscore="%d" healths="%d"%s/>' % (start, health, stars(health)))
        ease, crowd = level.get("ease", 1.0), level.get("crowd", 1.0)
        out += waves_xml("waves", level["waves"], ease, crowd=crowd)
        out += waves_xml("waves_hard", level["waves"], ease * HARD_RATE, crowd=crowd)
    elif "survival" in modes:
        health = level["health"]
        out.append('  <survival startscore="%d" healths="%d"%s/>' % (level["start"], health, stars(health)))
        out += waves_xml("waves_survival", level["waves"], 1.0, ' rateinc="0.15" infinitymodewavestrech="1.5"')
    else:
        out.append('  <normal startscore="%d" healths="%d"/>' % (level["start"], level["health"]))
        out += waves_xml("waves", level["waves"], 1.0, ' rateinc="0.1"')
    out.append("  " + GRID)
    out.append("</map>")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


# --- pictures --------------------------------------------------------------------------------------

GRASS = (96, 140, 72)
ROAD = (150, 118, 80)
ROAD_EDGE = (120, 92, 60)
SKY = (90, 150, 230)
PLACE = (200, 200, 170)


def stamp(pixels, cx, cy, radius, colour):
    y0, y1 = max(0, int(cy - radius)), min(HEIGHT - 1, int(cy + radius))
    x0, x1 = max(0, int(cx - radius)), min(WIDTH - 1, int(cx + radius))
    r2 = radius * radius
    for y in range(y0, y1 + 1):
        row = (HEIGHT - 1 - y) * WIDTH   # the map's y points up
        dy2 = (y - cy) * (y - cy)
        for x in range(x0, x1 + 1):
            if (x - cx) * (x - cx) + dy2 <= r2:
                pixels[row + x] = colour


def along(points, step):
    for a, b in zip(points, points[1:]):
        length = math.hypot(b[0] - a[0], b[1] - a[1])
        n = max(1, int(length / step))
        for i in range(n + 1):
            t = i / n
            yield a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t


def picture(path, level):
    pixels = [GRASS] * (WIDTH * HEIGHT)
    earth = [points for kind, points in level["routes"] if kind != "sky"]
    for points in earth:
        for x, y in along(points, 6):
            stamp(pixels, x, y, 34, ROAD_EDGE)
    for points in earth:
        for x, y in along(points, 6):
            stamp(pixels, x, y, 28, ROAD)
    for kind, points in level["routes"]:
        if kind == "sky":
            for i, (x, y) in enumerate(along(points, 12)):
                if i % 3 == 0:
                    stamp(pixels, x, y, 5, SKY)
    for place in level["places"]:
        x, y = place[0], place[1]
        for dy in range(-22, 23):
            for dx in range(-30, 31):
                px, py = x + dx, y + dy
                if 0 <= px < WIDTH and 0 <= py < HEIGHT:
                    edge = abs(dx) > 27 or abs(dy) > 19
                    pixels[(HEIGHT - 1 - py) * WIDTH + px] = ROAD_EDGE if edge else PLACE
    flat = bytearray()
    for p in pixels:
        flat.extend(p)
    png(path, WIDTH, HEIGHT, flat, 3)


def levels_xml():
    out = ["<levels>"]
    for i in range(len(LEVELS)):
        n = i + 1
        fuel = 1 if i == 0 else 2 if i < 6 else 3
        out.append("  <level_%d>" % n)
        out.append('    <pay score="fuel" value="%d"/>' % fuel)
        out.append("    <reward>")
        out.append('      <item type="rewardscore" score="crystall" count="%d"/>' % (10 + 5 * i))
        out.append('      <item type="rewardscore" score="fuel" count="%d"/>' % (1 + i // 4))
        if i in CARD_REWARDS:
            out.append('      <item type="rewardcard" cardname="%s" count="1"/>' % CARD_REWARDS[i])
        else:
            out.append('      <item type="rewardscore" score="crystall" count="%d"/>' % (20 + 5 * i))
        out.append("    </reward>")
        out.append("  </level_%d>" % n)
    out.append('  <survival rewardeverywaves="5">')
    for i in range(len(SURVIVAL)):
        out.append("    <level_%d>" % (i + 1))
        out.append('      <pay score="fuel" value="2"/>')
        out.append("      <reward>")
        out.append('        <item type="rewardscore" score="crystall" count="%d"/>' % (10 + 5 * i))
        out.append('        <item type="rewardscore" score="crystall" count="%d"/>' % (15 + 5 * i))
        out.append('        <item type="rewardscore" score="fuel" count="1"/>')
        out.append("      </reward>")
        out.append("    </level_%d>" % (i + 1))
    out.append("  </survival>")
    out.append("  <multiplayer_bets>")
    out.append('    <bet type="gold" cost="10" reward="18"/>')
    out.append('    <bet type="ticket" cost="1" reward="20"/>')
    out.append("  </multiplayer_bets>")
    out.append("</levels>")
    with open(os.path.join(MAPS, "levels.xml"), "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


def main():
    os.makedirs(MAPS, exist_ok=True)
    os.makedirs(PICTURES, exist_ok=True)
    only_xml = "--xml" in sys.argv
    for variable, table in (("CAMPAIGN_EASE", EASE), ("CAMPAIGN_CROWD", CROWD)):
        for entry in os.environ.get(variable, "").split(","):
            if entry:
                index, value = entry.split(":")
                table[int(index)] = float(value)
    for level in LEVELS + SURVIVAL + [ONLINE]:
        resolve_sky(level)
    for i, level in enumerate(LEVELS):
        if i in EASE:
            level["ease"] = EASE[i]
        if i in CROWD:
            level["crowd"] = CROWD[i]
        level["places"] = more_places(level, 7 if i == 0 else PLACES)
        name = "images/maps/map%d.png" % (i + 1)
        write_level(os.path.join(MAPS, "map%d.xml" % i), level, name, ("normal",))
        if not only_xml:
            picture(os.path.join(ROOT, name), level)
    for i, level in enumerate(SURVIVAL):
        name = "images/maps/survival%d.png" % (i + 1)
        write_level(os.path.join(MAPS, "survival_%d.xml" % i), level, name, ("survival",))
        if not only_xml:
            picture(os.path.join(ROOT, name), level)
    name = "images/maps/online1.png"
    write_level(os.path.join(MAPS, "online_0.xml"), ONLINE, name, ("online",))
    if not only_xml:
        picture(os.path.join(ROOT, name), ONLINE)
    levels_xml()


if __name__ == "__main__":
    main()
