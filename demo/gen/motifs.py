"""Drawings used by several kinds of asset: the night landscape, the heroine's portrait, stars."""
import math
import random

from .common import GOLD


def night_scene(seed, w=800, h=480, moon=(610, 110), hills=True):
    """MVG of a night landscape: stars, moon, two hill ranges and a castle silhouette."""
    rnd = random.Random(seed)
    m = ["stroke none"]
    for _ in range(140):
        x, y = rnd.randrange(w), rnd.randrange(int(h * 0.65))
        r = rnd.choice([0.6, 0.8, 1.0, 1.4])
        m.append("fill rgba(255,255,240,%.2f)" % rnd.uniform(0.35, 1.0))
        m.append("circle %d,%d %.1f,%d" % (x, y, x + r, y))
    mx, my = moon
    m += ["fill rgba(255,240,200,0.10)", "circle %d,%d %d,%d" % (mx, my, mx + 70, my),
          "fill rgba(255,240,200,0.18)", "circle %d,%d %d,%d" % (mx, my, mx + 52, my),
          "fill #fff3d6", "circle %d,%d %d,%d" % (mx, my, mx + 40, my),
          "fill #e9dcb8", "circle %d,%d %d,%d" % (mx - 12, my - 8, mx - 4, my - 8),
          "circle %d,%d %d,%d" % (mx + 14, my + 12, mx + 19, my + 12)]
    if hills:
        pts = ["0,%d" % h]
        for x in range(0, w + 41, 40):
            pts.append("%d,%d" % (x, int(h * 0.62 + 28 * math.sin(x * 0.011 + seed) + rnd.uniform(-6, 6))))
        pts.append("%d,%d" % (w, h))
        m += ["fill #18233d", "polygon " + " ".join(pts)]
        # castle on the far ridge
        bx, by = 150, int(h * 0.62) - 10
        m += ["fill #0f1729",
              "rectangle %d,%d %d,%d" % (bx, by - 60, bx + 120, by + 20),
              "rectangle %d,%d %d,%d" % (bx - 20, by - 110, bx + 10, by + 20),
              "rectangle %d,%d %d,%d" % (bx + 110, by - 95, bx + 140, by + 20),
              "rectangle %d,%d %d,%d" % (bx + 45, by - 140, bx + 75, by - 40),
              "polygon %d,%d %d,%d %d,%d" % (bx - 24, by - 110, bx - 5, by - 150, bx + 14, by - 110),
              "polygon %d,%d %d,%d %d,%d" % (bx + 106, by - 95, bx + 125, by - 130, bx + 144, by - 95),
              "polygon %d,%d %d,%d %d,%d" % (bx + 41, by - 140, bx + 60, by - 190, bx + 79, by - 140),
              "fill #ffd27a", "rectangle %d,%d %d,%d" % (bx + 57, by - 120, bx + 63, by - 110),
              "rectangle %d,%d %d,%d" % (bx - 8, by - 90, bx - 3, by - 82)]
        pts = ["0,%d" % h]
        for x in range(0, w + 41, 40):
            pts.append("%d,%d" % (x, int(h * 0.78 + 18 * math.sin(x * 0.02 + seed * 2) + rnd.uniform(-4, 4))))
        pts.append("%d,%d" % (w, h))
        m += ["fill #0a1020", "polygon " + " ".join(pts)]
    return m


def portrait_mvg(x, y, size, hair="#c8d4ef", eyes="#3a7bd5", scale=None):
    """The heroine's head and shoulders in a size x size box."""
    s = size / 160.0

    def P(px, py):
        return "%.1f,%.1f" % (x + px * s, y + py * s)

    return [
        "fill #1d2c4d", "rectangle %s %s" % (P(0, 0), P(159, 159)),
        "fill #2b416e", "circle %s %s" % (P(80, 80), P(80, 6)),
        # cloak and shoulders
        "fill #5b2437", "polygon %s %s %s %s" % (P(20, 160), P(46, 118), P(114, 118), P(140, 160)),
        "fill %s" % GOLD, "polygon %s %s %s" % (P(72, 120), P(80, 136), P(88, 120)),
        # neck and face
        "fill #f1d2b8", "rectangle %s %s" % (P(72, 100), P(88, 120)),
        "ellipse %s %.1f,%.1f 0,360" % (P(80, 78), 27 * s, 33 * s),
        # hair
        "fill " + hair,
        "polygon %s %s %s %s %s %s %s" % (P(50, 84), P(52, 46), P(80, 34), P(110, 46), P(112, 90),
                                         P(104, 60), P(58, 60)),
        "polygon %s %s %s %s" % (P(50, 70), P(40, 120), P(56, 112), P(58, 70)),
        "polygon %s %s %s %s" % (P(110, 70), P(120, 120), P(104, 112), P(102, 70)),
        # eyes and mouth
        "fill " + eyes, "ellipse %s %.1f,%.1f 0,360" % (P(70, 80), 4 * s, 5 * s),
        "ellipse %s %.1f,%.1f 0,360" % (P(90, 80), 4 * s, 5 * s),
        "fill #b5535a", "rectangle %s %s" % (P(76, 98), P(84, 100)),
    ]


def star(P, cx, cy, r1, r2, n, rot=0.0):
    pts = []
    for i in range(2 * n):
        a = math.pi * i / n + rot
        r = r1 if i % 2 == 0 else r2
        pts.append(P(cx + r * math.cos(a), cy + r * math.sin(a)))
    return "polygon " + " ".join(pts)
