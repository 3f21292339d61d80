"""Object textures: weapon, effect, item, enemy and boss sheets."""
import math

from .common import GOLD, STEEL, im
from .motifs import star


def sheet(rel, w, h, cell, cells):
    """Draws a sheet of cells; cells maps a cell number to a function (ox, oy, size) -> MVG lines.
    Each cell is drawn inside a padded tile and cut back to its own square, so no cell bleeds
    into its neighbours."""
    cols, rows = w // cell, h // cell
    pad = cell // 2
    tile = cell + 2 * pad
    groups = []
    for n, fn in sorted(cells.items()):
        ox, oy = tile * (n % cols) + pad, tile * (n // cols) + pad
        groups.append(["push graphic-context", "stroke-linecap round", "stroke-linejoin round"]
                      + fn(ox, oy, cell) + ["pop graphic-context"])
    args = ["-size", "%dx%d" % (cols * tile, rows * tile), "xc:none"]
    chunk, size = [], 0
    for g in groups:
        t = "\n".join(g)
        if size + len(t) > 100000:
            args += ["-draw", "\n".join(chunk)]
            chunk, size = [], 0
        chunk.append(t)
        size += len(t) + 1
    if chunk:
        args += ["-draw", "\n".join(chunk)]
    args += ["-crop", "%dx%d" % (tile, tile), "+repage", "-shave", "%dx%d" % (pad, pad), "+repage"]
    for r in range(rows):
        args += ["(", "-clone", "%d-%d" % (cols * r, cols * r + cols - 1), "+append", ")"]
    args += ["-delete", "0-%d" % (cols * rows - 1), "-append"]
    im(args, rel)


def Q(ox, oy, s):
    """Point formatter for a cell: coordinates are given on a 64 grid and scaled to the cell."""
    k = s / 64.0
    return lambda x, y: "%.1f,%.1f" % (ox + x * k, oy + y * k)


def rotated(P, cx, cy, pts, ang):
    c, s_ = math.cos(ang), math.sin(ang)
    return "polygon " + " ".join(P(cx + x * c - y * s_, cy + x * s_ + y * c) for x, y in pts)


def weapons_sheet():
    cells = {}
    for i in range(4):  # moon orb
        cells[i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill rgba(120,170,255,0.35)", "circle %s %s" % (P(32, 32), P(32 + 16 + 2 * i, 32)),
            "fill rgba(200,225,255,0.8)", "circle %s %s" % (P(32, 32), P(32 + 10, 32)),
            "fill white", "circle %s %s" % (P(30, 30), P(35, 30))])(Q(ox, oy, s))
    dagger = [(-14, -2), (8, -2), (18, 0), (8, 2), (-14, 2)]
    for i in range(4):
        cells[4 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill " + STEEL, "stroke #5a6478", "stroke-width 1", rotated(P, 32, 32, dagger, i * math.pi / 2),
            "stroke none", "fill " + GOLD, rotated(P, 32, 32, [(-16, -5), (-13, -5), (-13, 5), (-16, 5)], i * math.pi / 2)])(Q(ox, oy, s))
    for i in range(4):  # axe spinning
        cells[8 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill #8b5a2b", rotated(P, 32, 32, [(-20, -2), (20, -2), (20, 2), (-20, 2)], i * math.pi / 4),
            "fill #c9d2e0", "stroke #5a6478", "stroke-width 1",
            rotated(P, 32, 32, [(10, -4), (22, -14), (26, 0), (22, 14), (10, 4)], i * math.pi / 4), "stroke none"])(Q(ox, oy, s))
    for i in range(4):  # boomerang
        cells[12 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill #d08a2e", "stroke #5a3500", "stroke-width 2",
            rotated(P, 32, 32, [(-18, -10), (0, -2), (18, -10), (16, -2), (0, 6), (-16, -2)], i * math.pi / 2), "stroke none"])(Q(ox, oy, s))
    cells[16] = lambda ox, oy, s: (lambda P: ["fill #2a2a34", "circle %s %s" % (P(32, 36), P(32, 22)),
                                              "fill #ffd040", "circle %s %s" % (P(40, 22), P(40, 18))])(Q(ox, oy, s))
    for i in range(3):
        cells[17 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill rgba(255,140,40,%.2f)" % (0.9 - 0.2 * i), star(P, 32, 32, 14 + 8 * i, 7 + 5 * i, 9, i),
            "fill rgba(255,240,160,%.2f)" % (0.9 - 0.25 * i), "circle %s %s" % (P(32, 32), P(32 + 6 + 4 * i, 32))])(Q(ox, oy, s))
    for i in range(2):
        cells[20 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill #9fe3ff", rotated(P, 32, 32, [(-14, 0), (0, -6), (16, 0), (0, 6)], i * 0.3),
            "fill #e8fbff", rotated(P, 32, 32, [(-8, 0), (0, -2), (10, 0), (0, 2)], i * 0.3)])(Q(ox, oy, s))
        cells[22 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill rgba(160,230,255,0.7)", star(P, 32, 32, 22 + 6 * i, 8, 6, 0.2 * i),
            "fill rgba(240,255,255,0.9)", star(P, 32, 32, 12 + 4 * i, 4, 6, 0.5)])(Q(ox, oy, s))
    cells[24] = lambda ox, oy, s: (lambda P: ["fill #c9d2e0", "rectangle %s %s" % (P(28, 14), P(36, 26)),
                                              "fill #d04020", "circle %s %s" % (P(32, 38), P(32, 24))])(Q(ox, oy, s))
    for i in range(3):
        cells[25 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill rgba(255,90,30,0.85)", "polygon %s %s %s %s %s" % (P(14, 63), P(20 - 2 * i, 30 + 4 * i), P(32, 8 + 6 * i),
                                                                     P(44 + 2 * i, 28 + 3 * i), P(50, 63)),
            "fill rgba(255,210,90,0.9)", "polygon %s %s %s" % (P(24, 63), P(32, 28 + 4 * i), P(40, 63))])(Q(ox, oy, s))
    for i in range(4):  # the spirit companion
        cells[28 + i] = lambda ox, oy, s, i=i: (lambda P, f=math.sin(i * math.pi / 2) * 8: [
            "fill rgba(181,140,255,0.35)", "circle %s %s" % (P(32, 32), P(56, 32)),
            "fill #b58cff", "ellipse %s 14,12 0,360" % P(32, 32),
            "polygon %s %s %s" % (P(20, 32), P(4, 20 + f), P(18, 24)),
            "polygon %s %s %s" % (P(44, 32), P(60, 20 + f), P(46, 24)),
            "fill white", "circle %s %s" % (P(27, 30), P(27, 26)), "circle %s %s" % (P(37, 30), P(37, 26)),
            "fill #301050", "circle %s %s" % (P(28, 31), P(28, 29)), "circle %s %s" % (P(38, 31), P(38, 29))])(Q(ox, oy, s))
    sheet("tex\\weapons.png", 512, 256, 64, cells)


def effects_sheet():
    cells = {}
    for i in range(4):
        a = 1.0 - 0.22 * i
        cells[i] = lambda ox, oy, s, i=i, a=a: (lambda P: [
            "fill rgba(255,250,200,%.2f)" % a, star(P, 32, 32, 12 + 7 * i, 4 + i, 8, 0.3 * i),
            "fill rgba(255,255,255,%.2f)" % a, "circle %s %s" % (P(32, 32), P(32 + 6 - i, 32))])(Q(ox, oy, s))
        cells[4 + i] = lambda ox, oy, s, i=i, a=a: (lambda P: [
            "stroke rgba(255,200,120,%.2f)" % a, "stroke-width %d" % (6 - i), "fill none",
            "circle %s %s" % (P(32, 32), P(32 + 8 + 7 * i, 32)), "stroke none"])(Q(ox, oy, s))
        cells[8 + i] = lambda ox, oy, s, i=i, a=a: (lambda P: [
            "stroke rgba(180,210,255,%.2f)" % a, "stroke-width 2"] + [
            "line %s %s" % (P(32 + 4 * math.cos(k), 32 + 4 * math.sin(k)),
                            P(32 + (10 + 6 * i) * math.cos(k), 32 + (10 + 6 * i) * math.sin(k)))
            for k in [0.2, 1.3, 2.4, 3.3, 4.4, 5.5]] + ["stroke none"])(Q(ox, oy, s))
        cells[12 + i] = lambda ox, oy, s, i=i, a=a: (lambda P: [
            "fill rgba(150,210,255,%.2f)" % a] + [
            "ellipse %s 3,5 0,360" % P(32 + dx * (1 + i), 56 - 10 * i + abs(dx) * i * 0.8)
            for dx in (-12, -6, 0, 6, 12)] + [
            "fill rgba(200,240,255,%.2f)" % a, "ellipse %s %d,3 0,360" % (P(32, 60), 10 + 5 * i)])(Q(ox, oy, s))
    sheet("tex\\effects.png", 512, 128, 64, cells)


def items_sheet():
    def glow(P, col):
        return ["fill " + col, "circle %s %s" % (P(32, 36), P(54, 36))]

    def twinkle(P, on):
        return ["fill rgba(255,255,255,0.9)", star(P, 48, 16, 6, 1.5, 4)] if on else []

    cells = {}
    for i in range(2):
        cells[0 + i] = lambda ox, oy, s, i=i: (lambda P: glow(P, "rgba(232,176,74,0.2)") + [
            "fill #8b5a2b", "ellipse %s 12,12 0,360" % P(32, 40), "fill #6b3d1f", "rectangle %s %s" % (P(26, 24), P(38, 30)),
            "fill " + GOLD, "rectangle %s %s" % (P(24, 30), P(40, 33))] + twinkle(P, i))(Q(ox, oy, s))
        cells[2 + i] = lambda ox, oy, s, i=i: (lambda P: glow(P, "rgba(232,176,74,0.25)") + [
            "fill #7a4a22", "rectangle %s %s" % (P(14, 30), P(50, 54)), "fill #9a6a32", "rectangle %s %s" % (P(12, 22), P(52, 32)),
            "fill " + GOLD, "rectangle %s %s" % (P(29, 28), P(35, 38))] + twinkle(P, i))(Q(ox, oy, s))
        cells[4 + i] = lambda ox, oy, s, i=i: (lambda P: glow(P, "rgba(255,120,120,0.2)") + [
            "fill #d0303a", "circle %s %s" % (P(32, 38), P(32, 24)), "fill #ff8a8a", "circle %s %s" % (P(27, 33), P(27, 30)),
            "fill #3a7a2a", "ellipse %s 6,3 0,360" % P(37, 22)] + twinkle(P, i))(Q(ox, oy, s))
        cells[6 + i] = lambda ox, oy, s, i=i: (lambda P: glow(P, "rgba(255,100,140,0.25)") + [
            "fill #d8e0f0", "rectangle %s %s" % (P(28, 12), P(36, 24)),
            "fill #e0306a", "circle %s %s" % (P(32, 40), P(32, 22)), "fill #ff9ab8", "circle %s %s" % (P(27, 35), P(27, 31))] + twinkle(P, i))(Q(ox, oy, s))
        cells[8 + i] = lambda ox, oy, s, i=i: (lambda P: glow(P, "rgba(100,150,255,0.3)") + [
            "fill #3a70e0", "polygon %s %s %s %s" % (P(32, 10), P(46, 34), P(32, 58), P(18, 34)),
            "fill #a8c8ff", "polygon %s %s %s" % (P(32, 10), P(38, 34), P(26, 34))] + twinkle(P, i))(Q(ox, oy, s))
        cells[10 + i] = lambda ox, oy, s, i=i: (lambda P: glow(P, "rgba(255,220,120,0.3)") + [
            "fill #e8304a", "circle %s %s" % (P(25, 30), P(25, 19)), "circle %s %s" % (P(39, 30), P(39, 19)),
            "polygon %s %s %s" % (P(14, 34), P(32, 54), P(50, 34)),
            "fill white", "circle %s %s" % (P(22, 26), P(22, 23))] + twinkle(P, i))(Q(ox, oy, s))
        cells[12 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill rgba(255,240,200,%.2f)" % (0.25 + 0.15 * i), "circle %s %s" % (P(32, 30), P(62, 30)),
            "fill #fff3d6", "polygon %s %s %s %s" % (P(32, 2), P(48, 30), P(32, 62), P(16, 30)),
            "fill #e8c870", "polygon %s %s %s" % (P(32, 2), P(40, 30), P(32, 62))] + twinkle(P, 1 - i))(Q(ox, oy, s))
        cells[14 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "stroke rgba(180,120,255,0.9)", "stroke-width 4", "fill none",
            "ellipse %s 16,26 %d,%d" % (P(32, 34), 30 + 90 * i, 300 + 90 * i),
            "stroke rgba(230,200,255,0.9)", "stroke-width 2", "ellipse %s 9,16 %d,%d" % (P(32, 34), 200 - 90 * i, 470 - 90 * i),
            "stroke none", "fill rgba(200,160,255,0.35)", "ellipse %s 16,26 0,360" % P(32, 34)])(Q(ox, oy, s))
    sheet("tex\\items.png", 512, 128, 64, cells)


def creature(P, body, x, y, w, h, eye="#ffdd55", horns=False, wings=0.0, hurt=False, alpha=1.0):
    col = body if not hurt else "#ffffff"
    m = []
    if wings:
        m += ["fill " + col, "polygon %s %s %s" % (P(x - w * 0.6, y), P(x - w * 1.6, y - h * 0.6 + wings), P(x - w * 0.5, y - h * 0.4)),
              "polygon %s %s %s" % (P(x + w * 0.6, y), P(x + w * 1.6, y - h * 0.6 + wings), P(x + w * 0.5, y - h * 0.4))]
    m += ["fill " + col, "ellipse %s %.1f,%.1f 0,360" % (P(x, y), w, h)]
    if horns:
        m += ["fill #e8e0d0", "polygon %s %s %s" % (P(x - w * 0.6, y - h * 0.7), P(x - w * 0.8, y - h * 1.4), P(x - w * 0.2, y - h * 0.85)),
              "polygon %s %s %s" % (P(x + w * 0.6, y - h * 0.7), P(x + w * 0.8, y - h * 1.4), P(x + w * 0.2, y - h * 0.85))]
    m += ["fill " + eye, "ellipse %s %.1f,%.1f 0,360" % (P(x + w * 0.35, y - h * 0.2), w * 0.16, h * 0.18),
          "fill #201010", "ellipse %s %.1f,%.1f 0,360" % (P(x + w * 0.42, y - h * 0.2), w * 0.07, h * 0.1)]
    return m


def puff(P, k):
    return ["fill rgba(220,220,230,%.2f)" % (0.8 - 0.25 * k)] + [
        "circle %s %s" % (P(32 + dx * (1 + k), 40 - 6 * k + dy), P(32 + dx * (1 + k) + 6 + 3 * k, 40 - 6 * k + dy))
        for dx, dy in ((-8, 0), (8, 2), (0, -8), (0, 6))]


def enemies_sheet():
    c = {}
    for i in range(4):  # goblin walker, feet at the bottom of the cell
        c[i] = lambda ox, oy, s, i=i: (lambda P, st=math.sin(i * math.pi / 2) * 6: [
            "stroke #3a4a20", "stroke-width 5", "line %s %s" % (P(28, 48), P(26 + st, 63)),
            "line %s %s" % (P(36, 48), P(38 - st, 63)), "stroke none"] + creature(P, "#6a8a3a", 32, 38, 14, 14, horns=True) + [
            "fill #8b5a2b", "rectangle %s %s" % (P(44, 30), P(47, 50))])(Q(ox, oy, s))
    c[4] = lambda ox, oy, s: creature(Q(ox, oy, s), "#6a8a3a", 30, 40, 14, 14, horns=True, hurt=True)
    for k in range(3):
        c[5 + k] = lambda ox, oy, s, k=k: puff(Q(ox, oy, s), k)
    for i in range(4):  # bat
        c[8 + i] = lambda ox, oy, s, i=i: creature(Q(ox, oy, s), "#5a3a7a", 32, 32, 10, 9, eye="#ff5050",
                                                  wings=[-10, 0, 10, 0][i])
    c[12] = lambda ox, oy, s: creature(Q(ox, oy, s), "#5a3a7a", 32, 32, 10, 9, wings=4, hurt=True)
    for k in range(3):
        c[13 + k] = lambda ox, oy, s, k=k: puff(Q(ox, oy, s), k)
    for i in range(4):  # mage: idle 16-17, casting 18-19
        c[16 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill #2a3a6a", "polygon %s %s %s" % (P(18, 63), P(32, 22), P(46, 63)),
            "fill #f1d2b8", "circle %s %s" % (P(32, 22), P(32, 15)),
            "fill #2a3a6a", "polygon %s %s %s" % (P(20, 20), P(32, -2 + (i % 2) * 2), P(44, 20)),
            "fill #ffdd55", "circle %s %s" % (P(35, 22), P(35, 20))] + (
            ["fill rgba(255,120,60,0.8)", "circle %s %s" % (P(50, 34), P(50, 28 - 2 * (i - 2)))] if i >= 2 else []))(Q(ox, oy, s))
    c[20] = lambda ox, oy, s: (lambda P: ["fill white", "polygon %s %s %s" % (P(18, 63), P(32, 22), P(46, 63)),
                                          "circle %s %s" % (P(32, 22), P(32, 15))])(Q(ox, oy, s))
    for i in range(2):
        c[21 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill rgba(255,120,60,0.5)", "circle %s %s" % (P(32, 32), P(32, 20 + 2 * i)),
            "fill #ffd080", "circle %s %s" % (P(32, 32), P(32, 26))])(Q(ox, oy, s))
    c[23] = lambda ox, oy, s: puff(Q(ox, oy, s), 1)
    for i in range(2):  # serpent head and body segment
        c[24 + i] = lambda ox, oy, s, i=i: creature(Q(ox, oy, s), "#2a7a5a", 32, 32, 18, 13, eye="#ffee55", horns=True) + (
            lambda P: ["fill #ff6060", "polygon %s %s %s" % (P(48, 36), P(60, 34 + 4 * i), P(48, 40))])(Q(ox, oy, s))
        c[26 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill #2a7a5a", "circle %s %s" % (P(32, 32), P(32, 18)),
            "fill #4aa07a", "circle %s %s" % (P(32, 28), P(32, 22 + 2 * i))])(Q(ox, oy, s))
    for i in range(4):  # armoured knight
        c[28 + i] = lambda ox, oy, s, i=i: (lambda P, st=math.sin(i * math.pi / 2) * 5: [
            "stroke #505868", "stroke-width 6", "line %s %s" % (P(28, 44), P(27 + st, 63)),
            "line %s %s" % (P(36, 44), P(37 - st, 63)), "stroke none",
            "fill #8890a8", "roundrectangle %s %s 4,4" % (P(20, 18), P(44, 48)),
            "fill #a8b0c8", "circle %s %s" % (P(32, 14), P(32, 4)),
            "fill #202030", "rectangle %s %s" % (P(30, 12), P(42, 15)),
            "fill #5f86c4", "roundrectangle %s %s 3,3" % (P(38, 22), P(52, 46)),
            "fill " + GOLD, "rectangle %s %s" % (P(44, 26), P(46, 42))])(Q(ox, oy, s))
    c[32] = c[28]
    c[33] = lambda ox, oy, s: (lambda P: ["fill #c0c8e0", "roundrectangle %s %s 4,4" % (P(20, 18), P(44, 48)),
                                          "fill white", "circle %s %s" % (P(32, 14), P(32, 4))])(Q(ox, oy, s))
    for i in range(2):  # village elder
        c[34 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill #6a5a3a", "polygon %s %s %s %s" % (P(20, 63), P(24, 24), P(40, 24), P(44, 63)),
            "fill #f1d2b8", "circle %s %s" % (P(32, 18), P(32, 9)),
            "fill #e8e8e8", "polygon %s %s %s" % (P(26, 20), P(32, 34 + i), P(38, 20)),
            "stroke #8b5a2b", "stroke-width 3", "line %s %s" % (P(46, 20), P(48, 63)), "stroke none"])(Q(ox, oy, s))
    c[36] = lambda ox, oy, s: (lambda P: ["stroke rgba(255,230,150,0.6)", "stroke-width 2", "fill none",
                                          "circle %s %s" % (P(32, 40), P(32, 20)), "stroke none",
                                          "fill rgba(255,230,150,0.6)", star(P, 32, 40, 10, 3, 4)])(Q(ox, oy, s))
    for i in range(3):  # wisp
        c[37 + i] = lambda ox, oy, s, i=i: (lambda P: [
            "fill rgba(120,220,255,0.35)", "circle %s %s" % (P(32, 32), P(32, 14 + 2 * i)),
            "fill rgba(220,250,255,0.9)", "circle %s %s" % (P(32, 32), P(32, 24)),
            "fill rgba(120,220,255,0.6)", "polygon %s %s %s" % (P(24, 36), P(32, 58 - 4 * i), P(40, 36))])(Q(ox, oy, s))
    sheet("tex\\enemies.png", 512, 512, 64, c)


def bosses_sheet():
    c = {}
    for i in range(4):  # golem, 128 cells, feet at the bottom
        c[i] = lambda ox, oy, s, i=i: (lambda P, d=(i % 2) * 2: [
            "fill #6a5a4a", "roundrectangle %s %s 6,6" % (P(14, 40 + d), P(50, 63)),
            "fill #7a6a5a", "roundrectangle %s %s 6,6" % (P(10, 16 + d), P(54, 46 + d)),
            "fill #8a7a6a", "roundrectangle %s %s 4,4" % (P(22, 4 + d), P(42, 20 + d)),
            "fill #ffaa30", "rectangle %s %s" % (P(26, 10 + d), P(30, 13 + d)), "rectangle %s %s" % (P(34, 10 + d), P(38, 13 + d)),
            "fill #5a4a3a", "roundrectangle %s %s 4,4" % (P(2, 20 + d - 4 * (i // 2)), P(12, 44 + d)),
            "roundrectangle %s %s 4,4" % (P(52, 20 + d - 4 * (i // 2)), P(62, 44 + d)),
            "stroke #3a2a1a", "stroke-width 1", "line %s %s" % (P(20, 26), P(30, 36)), "line %s %s" % (P(40, 22), P(46, 34)),
            "stroke none"])(Q(ox, oy, s))
    c[4] = lambda ox, oy, s: (lambda P: ["fill white", "roundrectangle %s %s 6,6" % (P(10, 16), P(54, 63)),
                                         "roundrectangle %s %s 4,4" % (P(22, 4), P(42, 20))])(Q(ox, oy, s))
    for k in range(3):
        c[5 + k] = lambda ox, oy, s, k=k: puff(Q(ox, oy, s), k) + (lambda P: [
            "fill #6a5a4a"] + ["rectangle %s %s" % (P(14 + 12 * j + 3 * k, 50 + 4 * k), P(20 + 12 * j + 3 * k, 56 + 4 * k))
                              for j in range(4)])(Q(ox, oy, s))
    for i in range(4):  # bat lord
        c[8 + i] = lambda ox, oy, s, i=i: creature(Q(ox, oy, s), "#4a2a6a", 32, 30, 12, 11, eye="#ff4040", horns=True,
                                                  wings=[-12, -2, 10, -2][i])
    c[12] = lambda ox, oy, s: creature(Q(ox, oy, s), "#4a2a6a", 32, 30, 12, 11, horns=True, wings=0.1, hurt=True)
    for k in range(3):
        c[13 + k] = lambda ox, oy, s, k=k: puff(Q(ox, oy, s), k)
    for i in range(4):  # witch
        c[16 + i] = lambda ox, oy, s, i=i: (lambda P, b=(i % 2) * 2: [
            "fill #3a1a4a", "polygon %s %s %s %s" % (P(20, 60 - b), P(26, 26 - b), P(38, 26 - b), P(46, 60 - b)),
            "fill #f1d2b8", "circle %s %s" % (P(32, 22 - b), P(32, 15 - b)),
            "fill #2a0a3a", "polygon %s %s %s" % (P(18, 18 - b), P(34, -6 - b), P(46, 18 - b)),
            "fill #c04080", "ellipse %s 16,3 0,360" % P(32, 18 - b),
            "fill #ffdd55", "circle %s %s" % (P(35, 22 - b), P(35, 20.5 - b))] + (
            ["fill rgba(200,80,255,0.7)", star(P, 52, 34, 10, 4, 5, i)] if i >= 2 else []))(Q(ox, oy, s))
    c[20] = lambda ox, oy, s: (lambda P: ["fill white", "polygon %s %s %s %s" % (P(20, 60), P(26, 26), P(38, 26), P(46, 60)),
                                          "circle %s %s" % (P(32, 22), P(32, 15))])(Q(ox, oy, s))
    for k in range(3):
        c[21 + k] = lambda ox, oy, s, k=k: (lambda P: ["fill rgba(200,80,255,%.2f)" % (0.7 - 0.2 * k),
                                                       star(P, 32, 34, 14 + 8 * k, 5, 7, k)])(Q(ox, oy, s))
    for i in range(2):
        c[24 + i] = lambda ox, oy, s, i=i: (lambda P: ["fill #6a5a4a", star(P, 32, 32, 20, 16, 7, i * 0.4),
                                                       "fill #8a7a6a", "circle %s %s" % (P(28, 28), P(28, 20))])(Q(ox, oy, s))
        c[26 + i] = lambda ox, oy, s, i=i: (lambda P: ["fill rgba(255,100,30,0.6)", "circle %s %s" % (P(32, 32), P(32, 12 + 2 * i)),
                                                       "fill #ffe080", "circle %s %s" % (P(34, 32), P(34, 22))])(Q(ox, oy, s))
        c[28 + i] = lambda ox, oy, s, i=i: (lambda P: ["fill rgba(160,60,220,0.5)", "circle %s %s" % (P(32, 32), P(32, 12 - 2 * i)),
                                                       "fill #201030", "circle %s %s" % (P(32, 32), P(32, 22))])(Q(ox, oy, s))
        c[30 + i] = lambda ox, oy, s, i=i: (lambda P: ["fill rgba(255,220,160,%.2f)" % (0.8 - 0.3 * i),
                                                       "ellipse %s %d,8 180,360" % (P(32, 60), 20 + 10 * i)])(Q(ox, oy, s))
    sheet("tex\\bosses.png", 1024, 512, 128, c)
