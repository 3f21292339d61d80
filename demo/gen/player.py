"""The player sprite sheet: poses per cell and the stick-figure drawing of the heroine."""
import math

from .common import BOOT, CAPE, GOLD, HAIR, SKIN, STEEL, TUNIC, im


STAND = dict(lean=2, thF=4, knF=6, thB=-4, knB=6, shF=12, elF=20, shB=-10, elB=15, sword=135, tilt=0)


def lerp_pose(a, b, t):
    return {k: a.get(k, 0) + (b.get(k, 0) - a.get(k, 0)) * t for k in set(a) | set(b)}


def walk_pose(t):
    w = math.sin(2 * math.pi * t)
    p = dict(STAND)
    p.update(lean=8, thF=28 * w, thB=-28 * w, knF=10 + 30 * max(0.0, -w), knB=10 + 30 * max(0.0, w),
             shF=-22 * w + 10, shB=22 * w - 5, elF=30, elB=25, bob=2 * abs(math.cos(2 * math.pi * t)))
    return p


CROUCH = dict(lean=22, thF=85, knF=150, thB=40, knB=140, shF=30, elF=40, shB=0, elB=30, sword=120, tilt=-10)
JUMP = dict(lean=5, thF=60, knF=90, thB=-10, knB=40, shF=-40, elF=60, shB=-150, elB=10, sword=60, air=1, tilt=-5)
APEX = dict(lean=10, thF=70, knF=110, thB=30, knB=100, shF=20, elF=60, shB=-60, elB=40, sword=100, air=1)
FALL = dict(lean=-2, thF=10, knF=20, thB=-8, knB=30, shF=-120, elF=20, shB=-140, elB=20, sword=20, air=1, tilt=5)
HOVER = dict(lean=4, thF=8, knF=30, thB=-12, knB=40, shF=40, elF=50, shB=-40, elB=30, sword=150, air=1, glow=1)


def swing_pose(t, base, low=False, up=False):
    """Attack: wind-up, cut, follow-through; t in 0..1. base carries the legs."""
    p = dict(base)
    if up:
        s0, s1 = 150, -10
    elif low:
        s0, s1 = -30, 120
    else:
        s0, s1 = -60, 130
    if t < 0.15:
        k = t / 0.15
        p.update(sword=s0 - 20 * k, shF=-100 * k + (20 if low else 0), elF=40)
    elif t < 0.7:
        k = (t - 0.15) / 0.55
        ease = 1 - (1 - k) ** 2
        p.update(sword=s0 + (s1 - s0) * ease, shF=-100 + 190 * ease if not up else 40 - 200 * ease, elF=20)
        if 0.05 < k < 0.95:
            p["arc"] = (s0, s0 + (s1 - s0) * ease)
    else:
        k = (t - 0.7) / 0.3
        p.update(sword=s1 - 20 * k, shF=(90 if not up else -160) - 40 * k, elF=20 + 20 * k)
    p["lean"] = base.get("lean", 0) + (8 if 0.2 < t < 0.8 else 0)
    return p


def pose_for_cell(c):
    """Returns (pose, flags) for a sheet cell, or None for an unused cell."""
    if 0 <= c <= 5:
        b = math.sin(2 * math.pi * c / 6)
        p = dict(STAND)
        p.update(bob=1.2 * b, shF=12 + 3 * b, shB=-10 - 3 * b, tilt=b)
        return p
    if 8 <= c <= 15:
        return lerp_pose(STAND, walk_pose((c - 8) / 16.0), (c - 7) / 8.0)
    if 16 <= c <= 31:
        return walk_pose((c - 16) / 16.0)
    if 32 <= c <= 39:
        return lerp_pose(walk_pose((c - 32) / 16.0 + 0.5), STAND, (c - 31) / 8.0)
    if 40 <= c <= 47:
        return lerp_pose(STAND, CROUCH, min(1.0, (c - 39) / 5.0))
    if 48 <= c <= 50:
        return lerp_pose(CROUCH, STAND, (c - 47) / 4.0)
    if 51 <= c <= 55:
        p = dict(STAND)
        p["turn"] = math.cos(math.pi * (c - 50) / 5.0)
        return p
    if c == 57:
        return JUMP
    if 58 <= c <= 60:
        return lerp_pose(JUMP, APEX, (c - 57) / 3.0)
    if 61 <= c <= 63:
        return lerp_pose(APEX, FALL, (c - 60) / 4.0)
    if c == 65:
        p = dict(JUMP)
        p.update(lean=18, thF=80, shB=-120)
        return p
    if 66 <= c <= 68:
        p = lerp_pose(JUMP, APEX, (c - 65) / 3.0)
        p["lean"] += 12
        return p
    if 69 <= c <= 71:
        p = lerp_pose(APEX, FALL, (c - 68) / 4.0)
        p["lean"] += 10
        return p
    if 72 <= c <= 76:
        p = dict(FALL)
        p.update(shF=-120 + 8 * (c - 72), shB=-140 + 6 * (c - 72), cape=(c - 72))
        return p
    if 80 <= c <= 108 and c % 2 == 0:
        return swing_pose((c - 80) / 28.0, STAND)
    if 112 <= c <= 140 and c % 2 == 0:
        return swing_pose((c - 112) / 28.0, APEX)
    if 144 <= c <= 172 and c % 2 == 0:
        return swing_pose((c - 144) / 28.0, CROUCH, low=True)
    if c == 174:
        return lerp_pose(CROUCH, STAND, 0.3)
    if c == 176:
        return dict(lean=-25, thF=30, knF=30, thB=-20, knB=20, shF=-60, elF=10, shB=-150, elB=10, sword=-60,
                    air=1, tilt=-20, hurt=1)
    if c == 178:
        return dict(lean=35, thF=50, knF=0, thB=-30, knB=90, shF=-30, elF=30, shB=-150, elB=20, sword=200,
                    air=1, kick=1)
    if 179 <= c <= 183:
        p = dict(STAND)
        k = min(1.0, (c - 178) / 3.0)
        p.update(tilt=-25 * k, lean=-6 * k, shB=-10 - 150 * k, elB=100 * k)
        return p
    if 184 <= c <= 189:
        p = dict(HOVER)
        p.update(lean=-12, thF=-15, thB=-30, cape=c - 184)
        return p
    if 190 <= c <= 193:
        p = dict(HOVER)
        p.update(bob=2 * math.sin(math.pi * (c - 190) / 2), cape=c - 190)
        return p
    if 194 <= c <= 199:
        p = dict(HOVER)
        p.update(lean=25, thF=20, thB=-10, knF=50, cape=c - 194)
        return p
    if 200 <= c <= 206 and c % 2 == 0:
        k = (c - 200) / 6.0
        p = dict(STAND)
        p.update(thF=20, thB=-15, shF=-150 + 60 * k, elF=10, shB=-140 + 50 * k, elB=10, sword=10 + 50 * k,
                 orb=1 + k, glow=1)
        return p
    if 208 <= c <= 215:
        k = (c - 208) / 7.0
        p = dict(JUMP)
        p.update(lean=-20 + 15 * k, thF=50 - 30 * k, knF=60, thB=20, shF=40, shB=30, sword=160, trail=1)
        return p
    if 232 <= c <= 241:
        k = (c - 232) / 9.0
        p = dict(APEX)
        p.update(spin=k, shF=-150 + 300 * k, elF=10, sword=150, dagger=1 if k < 0.4 else 0)
        return p
    if 248 <= c <= 262 and c % 2 == 0:
        return swing_pose((c - 248) / 14.0 * 0.7, APEX, up=True)
    if 264 <= c <= 271:
        k = (c - 264) / 7.0
        p = dict(STAND)
        p.update(thF=20, thB=-15, shB=-120 + 200 * min(1.0, k * 1.6), elB=40 - 30 * k, dagger=1 if k < 0.3 else 0)
        return p
    if 272 <= c <= 279:
        k = (c - 272) / 7.0
        p = dict(CROUCH)
        p.update(shB=-120 + 200 * min(1.0, k * 1.6), elB=40 - 30 * k, dagger=1 if k < 0.3 else 0)
        return p
    return None


def limb(a, length, angle):
    return (a[0] + length * math.sin(math.radians(angle)), a[1] + length * math.cos(math.radians(angle)))


def figure_mvg(p):
    """MVG of one pose in a 64 x 64 cell frame (feet at y 63, centre x 32, facing right)."""
    g = lambda k: p.get(k, 0)
    # legs from an origin hip at (0,0); ground the lowest foot unless airborne
    legs = []
    for th, kn in ((g("thB"), g("knB")), (g("thF"), g("knF"))):
        knee = limb((0, 0), 13, th)
        foot = limb(knee, 13, th - kn)
        legs.append((knee, foot))
    low = max(legs[0][1][1], legs[1][1][1])
    hip_y = (38 if g("air") else 63 - low) - g("bob")
    hip = (32, hip_y)
    lean = math.radians(g("lean"))
    neck = (hip[0] + 17 * math.sin(lean), hip[1] - 17 * math.cos(lean))
    shoulder = (hip[0] + 14 * math.sin(lean), hip[1] - 14 * math.cos(lean))
    tilt = math.radians(g("lean") + g("tilt"))
    head = (neck[0] + 6 * math.sin(tilt), neck[1] - 6 * math.cos(tilt))
    P = lambda q: "%.1f,%.1f" % q
    off = lambda q: (q[0] + hip[0], q[1] + hip[1])
    m = ["stroke-linecap round", "stroke-linejoin round"]
    if g("glow"):
        m += ["stroke none", "fill rgba(150,190,255,0.25)", "ellipse %s 20,26 0,360" % P((32, hip_y - 8)),
              "fill rgba(200,220,255,0.25)", "ellipse %s 13,18 0,360" % P((32, hip_y - 8))]
    if g("trail"):
        m += ["stroke rgba(200,220,255,0.5)", "stroke-width 2"] + [
            "line %s %s" % (P((hip[0] + 6 + 5 * k, hip[1] - 14 + 6 * k)), P((hip[0] + 20 + 5 * k, hip[1] - 14 + 6 * k)))
            for k in range(3)]
    # back arm
    shB = g("shB") + (g("spin") * 360 if g("spin") else 0)
    elbowB = limb(shoulder, 10, shB)
    handB = limb(elbowB, 9, shB + g("elB"))
    m += ["stroke #c9a58c", "stroke-width 4", "fill none", "polyline %s %s %s" % (P(shoulder), P(elbowB), P(handB))]
    # cape: from the shoulders back and down, fluttering
    flap = math.sin(g("cape") * 1.3) * 4
    back = -1 if not g("hurt") else -0.5
    m += ["stroke none", "fill " + CAPE,
          "polygon %s %s %s %s" % (P((shoulder[0] - 2, shoulder[1])), P((shoulder[0] + 3, shoulder[1] + 2)),
                                   P((hip[0] + back * 16 + flap, hip[1] + 10 + (6 if g("air") else 0))),
                                   P((hip[0] + back * 6, hip[1] + 12)))]
    # back leg
    kB, fB = off(legs[0][0]), off(legs[0][1])
    m += ["stroke #4a2030", "stroke-width 5", "fill none", "polyline %s %s %s" % (P(hip), P(kB), P(fB)),
          "stroke " + BOOT, "stroke-width 5", "line %s %s" % (P(limb(kB, 8, g("thB") - g("knB"))), P(fB))]
    # torso
    m += ["stroke " + TUNIC, "stroke-width 9", "line %s %s" % (P(hip), P(shoulder)),
          "stroke " + GOLD, "stroke-width 2", "line %s %s" % (P((hip[0] - 4, hip[1] - 2)), P((hip[0] + 4, hip[1] - 2)))]
    # front leg
    kF, fF = off(legs[1][0]), off(legs[1][1])
    m += ["stroke " + TUNIC, "stroke-width 5", "fill none", "polyline %s %s %s" % (P(hip), P(kF), P(fF)),
          "stroke " + BOOT, "stroke-width 5", "line %s %s" % (P(limb(kF, 8, g("thF") - g("knF"))), P(fF))]
    if g("kick"):
        m += ["stroke rgba(255,220,150,0.6)", "stroke-width 3", "line %s %s" % (P((fF[0] - 12, fF[1] - 12)), P(fF))]
    # head and hair
    m += ["stroke none", "fill " + SKIN, "circle %s %s" % (P(head), P((head[0] + 6, head[1]))),
          "fill " + HAIR,
          "polygon %s %s %s %s %s" % (P((head[0] - 7, head[1] + 1)), P((head[0] - 5, head[1] - 6)),
                                      P((head[0] + 3, head[1] - 8)), P((head[0] + 7, head[1] - 3)),
                                      P((head[0] - 1, head[1] - 3))),
          "polygon %s %s %s" % (P((head[0] - 6, head[1] - 2)), P((head[0] - 11 - flap / 2, head[1] + 9)),
                                P((head[0] - 3, head[1] + 3))),
          "fill #2a3a70", "circle %s %s" % (P((head[0] + 3, head[1])), P((head[0] + 4, head[1])))]
    # front arm, sword
    shF = g("shF")
    elbowF = limb(shoulder, 10, shF)
    handF = limb(elbowF, 9, shF + g("elF"))
    if p.get("arc"):
        a0, a1 = p["arc"]
        a0 = max(a0, 15.0) if a1 > a0 else min(a0, 165.0)  # only the part in front of her
        pts = []
        steps = 10
        for k in range(steps + 1):
            a = math.radians(a0 + (a1 - a0) * k / steps)
            pts.append(P((shoulder[0] + 32 * math.sin(a), shoulder[1] - 32 * math.cos(a))))
        m += ["stroke rgba(170,210,255,0.45)", "stroke-width 9", "fill none", "polyline " + " ".join(pts),
              "stroke rgba(255,255,255,0.85)", "stroke-width 2", "polyline " + " ".join(pts)]
    sw = math.radians(g("sword"))
    tip = (handF[0] + 25 * math.sin(sw), handF[1] - 25 * math.cos(sw))
    guard = math.radians(g("sword") + 90)
    m += ["stroke " + STEEL, "stroke-width 3", "line %s %s" % (P(handF), P(tip)),
          "stroke " + GOLD, "stroke-width 3",
          "line %s %s" % (P((handF[0] + 4 * math.sin(guard), handF[1] - 4 * math.cos(guard))),
                          P((handF[0] - 4 * math.sin(guard), handF[1] + 4 * math.cos(guard))))]
    m += ["stroke " + SKIN, "stroke-width 4", "polyline %s %s %s" % (P(shoulder), P(elbowF), P(handF))]
    if g("orb"):
        r = 5 + 4 * g("orb")
        c = (shoulder[0] + 50, shoulder[1] - 4)
        m += ["stroke none", "fill rgba(140,180,255,0.35)", "circle %s %s" % (P(c), P((c[0] + r + 6, c[1]))),
              "fill #e8f0ff", "circle %s %s" % (P(c), P((c[0] + r, c[1])))]
    if g("dagger"):
        m += ["stroke " + STEEL, "stroke-width 2", "line %s %s" % (P(handB), P((handB[0] + 8, handB[1] - 6)))]
    if g("hurt"):
        m += ["stroke #ffe070", "stroke-width 2"] + [
            "line %s %s" % (P((head[0] + 8 + 4 * k, head[1] - 10 + 6 * k)), P((head[0] + 14 + 4 * k, head[1] - 12 + 6 * k)))
            for k in range(3)]
    return m


def player_sheet():
    # Every cell is drawn in the middle of its own 192 x 192 tile so nothing can bleed into a
    # neighbour; the tiles are then cut back to 64 x 64 and laid out 8 to a row. A two-cell-wide
    # attack picture is drawn twice: in the tile of its left cell, and shifted 64 to the left in
    # the tile of its right cell.
    pad, tile = 64, 192
    groups = []

    def place(c, p, shift):
        ox, oy = tile * (c % 8) + pad - shift, tile * (c // 8) + pad
        g = ["push graphic-context", "translate %d,%d" % (ox, oy)]
        if p.get("turn") is not None:
            sx = p["turn"]
            sx = math.copysign(max(0.25, abs(sx)), sx)
            g += ["translate 32,0", "scale %.3f,1" % sx, "translate -32,0"]
        return g + figure_mvg(p) + ["pop graphic-context"]

    wide = set(range(80, 110, 2)) | set(range(112, 142, 2)) | set(range(144, 174, 2)) | set(range(200, 208, 2)) | \
        set(range(248, 264, 2))
    for c in range(280):
        p = pose_for_cell(c)
        if p is not None:
            groups.append(place(c, p, 0))
        elif c - 1 in wide:
            groups.append(place(c, pose_for_cell(c - 1), 64))
    args = ["-size", "%dx%d" % (8 * tile, 35 * tile), "xc:none"]
    chunk, size = [], 0
    for g in groups:
        txt = "\n".join(g)
        if size + len(txt) > 100000:
            args += ["-draw", "\n".join(chunk)]
            chunk, size = [], 0
        chunk.append(txt)
        size += len(txt) + 1
    args += ["-draw", "\n".join(chunk)]
    args += ["-crop", "%dx%d" % (tile, tile), "+repage", "-shave", "%dx%d" % (pad, pad), "+repage"]
    for r in range(35):
        args += ["(", "-clone", "%d-%d" % (8 * r, 8 * r + 7), "+append", ")"]
    args += ["-delete", "0-279", "-append"]
    im(args, "tex\\pl00000.png")
