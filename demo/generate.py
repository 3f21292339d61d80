#!/usr/bin/env python3
"""Builds the binary demo assets (pictures, sounds, models, movie) under OUT/data/.

Usage: generate.py --out DIR [--only GROUP ...]

Everything is derived from fixed seeds and drawn with ImageMagick (convert), sox,
espeak-ng and ffmpeg, so two runs give the same files. The hand-written text content
lives in demo/data/ and is copied beside these files by the build.
"""
import argparse
import concurrent.futures
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

OUT = None  # root of the generated tree (OUT/data/...)
TMP = None  # scratch folder, removed at the end

FONT_JA = "/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf"


def _font(preferred):
    path = "/usr/share/fonts/truetype/dejavu/" + preferred
    return path if os.path.exists(path) else FONT_JA


FONT_SANS = _font("DejaVuSans-Bold.ttf")
FONT_SERIF = _font("DejaVuSerif-Bold.ttf")
FONT_COND = _font("DejaVuSansCondensed-Bold.ttf")

LANGS = ["Japanese", "English", "French"]

# ---------------------------------------------------------------- helpers


def out_path(rel):
    """rel uses backslashes like the game ("tex\\a.png"); returns OUT/data/tex/a.png."""
    p = os.path.join(OUT, "data", *rel.split("\\"))
    os.makedirs(os.path.dirname(p), exist_ok=True)
    return p


def run(cmd, **kw):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw)
    if r.returncode != 0:
        sys.stderr.write("command failed: %s\n%s\n" % (" ".join(cmd), r.stderr.decode(errors="replace")))
        raise SystemExit(1)
    return r.stdout


PNG_OPTS = ["-define", "png:exclude-chunks=date,time,tIME,zTXt,tEXt,iTXt", "+set", "date:create",
            "+set", "date:modify", "-strip"]


def im(args, rel):
    """One ImageMagick call whose result is written to the data path rel."""
    dst = out_path(rel)
    run(["convert"] + args + PNG_OPTS + ["PNG32:" + dst])
    return dst


def draw(lines):
    """-draw arguments for a list of MVG primitives, split to stay below the argument size limit."""
    args, chunk, size = [], [], 0
    for ln in lines:
        if size + len(ln) > 100000:
            args += ["-draw", "\n".join(chunk)]
            chunk, size = [], 0
        chunk.append(ln)
        size += len(ln) + 1
    if chunk:
        args += ["-draw", "\n".join(chunk)]
    return args


def text(x, y, s, size, fill="white", font=FONT_SANS, stroke=None, sw=0, gravity="NorthWest", kern=0):
    """ImageMagick arguments that draw one text at (x, y) relative to the gravity corner."""
    a = ["-font", font, "-pointsize", str(size), "-gravity", gravity, "-kerning", str(kern)]
    if stroke:
        a += ["-stroke", stroke, "-strokewidth", str(sw), "-fill", fill, "-annotate", "+%d+%d" % (x, y), s]
        a += ["-stroke", "none"]
    a += ["-fill", fill, "-annotate", "+%d+%d" % (x, y), s]
    return a


def label_cell(x, y, w, h, s, size, fill, font=FONT_SANS, stroke=None, sw=0, gravity="center"):
    """Text centred (or placed by gravity) in the cell (x, y, w, h) of an atlas, with an optional outline."""
    def one(colour, width):
        a = ["(", "-size", "%dx%d" % (w, h), "-background", "none", "-font", font, "-pointsize", str(size),
             "-gravity", gravity, "-fill", colour]
        a += ["-stroke", colour, "-strokewidth", str(width)] if width else ["-stroke", "none"]
        return a + ["label:" + s, ")", "-gravity", "NorthWest", "-geometry", "+%d+%d" % (x, y), "-composite"]
    a = one(stroke, sw) if stroke else []
    return a + one(fill, 0) + ["-stroke", "none"]


def write_bytes(rel, data):
    with open(out_path(rel), "wb") as f:
        f.write(data)


def parallel(jobs):
    """Runs callables two at a time (the build machines have two cores)."""
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as ex:
        for f in [ex.submit(j) for j in jobs]:
            f.result()


# ---------------------------------------------------------------- team logo


def team_logo():
    # Emblem: a hexagonal shield with a stylised "Q" ring and a spark, beside the team name.
    cx, cy = 180, 230
    hexagon = []
    for k in range(6):
        a = math.radians(60 * k - 90)
        hexagon.append("%.1f,%.1f" % (cx + 110 * math.cos(a), cy + 110 * math.sin(a)))
    inner = []
    for k in range(6):
        a = math.radians(60 * k - 90)
        inner.append("%.1f,%.1f" % (cx + 92 * math.cos(a), cy + 92 * math.sin(a)))
    rays = []
    for k in range(24):
        a = math.radians(15 * k)
        r1, r2 = 140, 150 + (12 if k % 2 == 0 else 0)
        rays.append("line %.1f,%.1f %.1f,%.1f" % (cx + r1 * math.cos(a), cy + r1 * math.sin(a),
                                                   cx + r2 * math.cos(a), cy + r2 * math.sin(a)))
    mvg = [
        "stroke-antialias 1",
        "fill none", "stroke #3b5b8f", "stroke-width 2",
    ] + rays + [
        "stroke #e8b04a", "stroke-width 6", "fill #13203a",
        "polygon " + " ".join(hexagon),
        "stroke #5f86c4", "stroke-width 2", "fill none",
        "polygon " + " ".join(inner),
        # the Q ring
        "stroke #f2f4f8", "stroke-width 16", "fill none",
        "circle %d,%d %d,%d" % (cx, cy - 6, cx, cy - 6 - 52),
        "stroke #e8b04a", "stroke-width 14", "stroke-linecap round",
        "line %d,%d %d,%d" % (cx + 22, cy + 22, cx + 58, cy + 62),
        # spark in the ring
        "stroke none", "fill #ffd27a",
        "polygon %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d %d,%d" % (
            cx, cy - 34, cx + 7, cy - 13, cx + 28, cy - 6, cx + 7, cy + 1,
            cx, cy + 22, cx - 7, cy + 1, cx - 28, cy - 6, cx - 7, cy - 13),
        # underline of the name
        "fill #e8b04a", "rectangle 336,262 760,266",
        "fill #3b5b8f", "rectangle 336,270 700,272",
    ]
    args = ["-size", "800x480", "radial-gradient:#1d2c4d-#04060b", ] + draw(mvg)
    args += text(335, 172, "QUELLVAR", 60, fill="#f2f4f8", font=FONT_SERIF, kern=3)
    args += text(338, 282, "W O R K S", 34, fill="#e8b04a", font=FONT_SANS, kern=4)
    args += text(340, 334, "クェルヴァー・ワークス", 22, fill="#9fb4d8", font=FONT_JA)
    args += text(0, 24, "an independent game team  ·  2026", 14, fill="#6f82a6", font=FONT_SANS,
                 gravity="South")
    im(args, "system\\teamlogo.png")


# ---------------------------------------------------------------- front end

GOLD, INK, PALE, BLUE, DIM = "#e8b04a", "#13203a", "#f2f4f8", "#5f86c4", "#8a97b0"

TITLE_SUB = {
    "Japanese": ("ヴェルモーラ II", "月影の巡礼", FONT_JA),
    "English": ("VELLMORA II", "Pilgrim of the Moonshadow", FONT_SERIF),
    "French": ("VELLMORA II", "Le Pèlerin de l'Ombre-Lune", FONT_SERIF),
}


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


def title_pictures():
    for lang in LANGS:
        name, sub, font = TITLE_SUB[lang]
        m = night_scene(7, moon=(715, 62))
        # plate behind the menu (items are drawn at x 320..448, y 340..468)
        m += ["fill rgba(5,8,16,0.55)", "roundrectangle 290,330 478,474 10,10",
              "stroke %s" % GOLD, "stroke-width 1", "fill none", "roundrectangle 290,330 478,474 10,10",
              "stroke none"]
        args = ["-size", "800x480", "gradient:#24365e-#070b16"] + draw(m)
        args += text(0, 70, name, 72 if lang != "Japanese" else 64, fill=PALE, font=font, stroke=INK, sw=6,
                     gravity="North", kern=4)
        args += text(0, 160, sub, 26, fill=GOLD, font=font if lang != "Japanese" else FONT_JA, gravity="North")
        args += text(12, 8, "DEMO", 14, fill=DIM, font=FONT_SANS, gravity="SouthEast")
        im(args, "language\\%s\\system\\title.png" % lang)


def atlas_rows(width, rows, size=18, font=FONT_SANS, cell_w=128, cell_h=32):
    """Atlas of (y, label) rows: the selected form at x 0, the normal form at x cell_w."""
    h = max(y for y, _ in rows) + cell_h
    m = []
    for y, _ in rows:
        m += ["fill rgba(232,176,74,0.28)", "roundrectangle 2,%d %d,%d 6,6" % (y + 3, cell_w - 3, y + cell_h - 4),
              "fill %s" % GOLD, "polygon 6,%d 13,%d 6,%d" % (y + 10, y + 16, y + 22)]
    args = ["-size", "%dx%d" % (width, h), "xc:none"] + draw(m)
    for y, label in rows:
        f = FONT_JA if any(ord(c) > 0x2000 for c in label) else font
        args += label_cell(10, y, cell_w - 10, cell_h, label, size, "#fff6dc", f, stroke="#5a3a00", sw=3)
        args += label_cell(cell_w + 4, y, cell_w - 4, cell_h, label, size, "#9aa7c2", f, stroke="#101828", sw=3)
    return args


def menu_atlas():
    rows = [(0, "NEW GAME"), (32, "PAUSED"), (64, "CONTINUE"), (96, "RETRY"), (128, "TITLE"),
            (160, "QUIT"), (192, "OPTIONS"), (224, "EXTRAS"),
            (256, "EPISODE 1"), (288, "EPISODE 2"), (320, "EPISODE 3"), (352, "EPISODE 4"),
            (384, "YES"), (416, "NO")]
    im(atlas_rows(256, rows), "system\\menu.png")


def arrow_mvg(x, y, w, h, left, colour):
    if left:
        return ["fill " + colour, "polygon %d,%d %d,%d %d,%d" % (x + w - 8, y + 5, x + 7, y + h // 2, x + w - 8, y + h - 5)]
    return ["fill " + colour, "polygon %d,%d %d,%d %d,%d" % (x + 8, y + 5, x + w - 7, y + h // 2, x + 8, y + h - 5)]


def select_atlases():
    # stage select: 8 labels, two arrows, the caption
    rows = [(32 * k, "STAGE %d" % (k + 1)) for k in range(8)]
    m = arrow_mvg(128, 0, 32, 32, True, GOLD) + arrow_mvg(160, 0, 32, 32, False, GOLD)
    args = ["-size", "256x256", "xc:none"] + draw(m)
    for y, label in rows:
        args += label_cell(0, y, 128, 32, label, 20, "#fff6dc", FONT_SANS, stroke="#5a3a00", sw=3)
    args += label_cell(128, 224, 128, 32, "SELECT STAGE", 14, "#9fb4d8", FONT_SANS, stroke="#101828", sw=3)
    im(args, "system\\select02.png")

    # weapon select atlas (1024 x 288)
    m = []
    # band (0,225) 64x32: a dark strip with a gold edge
    m += ["fill #0b1222", "rectangle 0,225 63,256", "fill %s" % GOLD, "rectangle 0,225 63,226",
          "rectangle 0,255 63,256"]
    # portrait (0,0) 160x160
    m += portrait_mvg(0, 0, 160)
    # panel (320,128) 704x128
    m += ["fill rgba(12,18,34,0.88)", "roundrectangle 321,129 1022,254 14,14",
          "stroke %s" % GOLD, "stroke-width 2", "fill none", "roundrectangle 323,131 1020,252 12,12",
          "stroke none"]
    # OK button (896,64) 128x64
    m += ["fill #2f5d2a", "roundrectangle 900,68 1019,123 12,12",
          "fill #4f8f44", "roundrectangle 904,70 1015,96 10,10",
          "stroke %s" % GOLD, "stroke-width 2", "fill none", "roundrectangle 900,68 1019,123 12,12", "stroke none"]
    # frame (192,128) 128x128: a selection ring with corner marks
    c = (256, 192)
    m += ["stroke %s" % GOLD, "stroke-width 4", "fill none", "circle %d,%d %d,%d" % (c[0], c[1], c[0] + 44, c[1]),
          "stroke rgba(255,230,160,0.5)", "stroke-width 2", "circle %d,%d %d,%d" % (c[0], c[1], c[0] + 52, c[1]),
          "stroke none", "fill " + GOLD]
    for dx, dy in [(-1, -1), (1, -1), (1, 1), (-1, 1)]:
        x0, y0 = c[0] + dx * 60, c[1] + dy * 60
        m.append("polygon %d,%d %d,%d %d,%d" % (x0, y0, x0 - dx * 18, y0, x0, y0 - dy * 18))
    # arrow (128,192) 64x64 pointing down
    m += ["fill #fff6dc", "stroke #5a3a00", "stroke-width 3",
          "polygon 142,200 178,200 178,222 188,222 160,252 132,222 142,222", "stroke none"]
    args = ["-size", "1024x288", "xc:none"] + draw(m)
    args += label_cell(904, 68, 116, 56, "OK", 30, PALE, FONT_SANS, stroke="#173015", sw=4)
    args += label_cell(192, 0, 272, 32, "Choose up to three weapons", 17, PALE, FONT_SANS, INK, 3)
    args += label_cell(192, 32, 192, 32, "Ready? Press OK", 17, GOLD, FONT_SANS, INK, 3)
    im(args, "system\\select01.png")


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


OPTION_ROWS = ["STOCK", "DIFFICULTY", "BGM", "SE", "VOICE", "DEFAULT", "", "BUTTONS", "EXIT"]


def option_pictures():
    m = ["fill rgba(8,12,24,0.78)", "roundrectangle 232,84 600,408 16,16",
         "stroke %s" % GOLD, "stroke-width 2", "fill none", "roundrectangle 236,88 596,404 13,13", "stroke none"]
    # guides under each value row
    for y in (112, 144, 176, 208, 240):
        m += ["fill rgba(95,134,196,0.25)", "rectangle 392,%d 590,%d" % (y + 29, y + 30)]
    args = ["-size", "800x480", "gradient:#1b2a48-#05080f"] + draw(night_scene(3, hills=False) + m)
    args += text(0, 30, "OPTIONS", 34, fill=PALE, font=FONT_SERIF, stroke=INK, sw=4, gravity="North", kern=6)
    im(args, "system\\option.png")

    labels = ["STOCK", "LEVEL", "MUSIC", "EFFECTS", "VOICE", "DEFAULTS", "BUTTONS", "EXIT"]
    m = []
    for r in range(8):
        y = 32 * r
        m += ["fill rgba(232,176,74,0.30)", "roundrectangle 2,%d 128,%d 6,6" % (y + 3, y + 28),
              "fill %s" % GOLD, "polygon 6,%d 13,%d 6,%d" % (y + 10, y + 16, y + 22)]
    args = ["-size", "512x256", "xc:none"] + draw(m)
    for r, lab in enumerate(labels):
        args += label_cell(18, 32 * r, 110, 32, lab, 17, "#fff6dc", FONT_SANS, "#5a3a00", 3, "west")
        args += label_cell(274, 32 * r, 110, 32, lab, 17, "#9aa7c2", FONT_SANS, "#101828", 3, "west")
    im(args, "system\\option_m.png")

    # result and option digits, 10 cells of 32 x 32
    args = ["-size", "320x32", "xc:none"]
    for d in range(10):
        args += label_cell(32 * d, 0, 32, 32, str(d), 26, "#fff6dc", FONT_SANS, stroke="#5a3a00", sw=4)
    im(args, "system\\result_n.png")

    # HUD digits: rows A (8x16), B (8x16), C (8x12)
    args = ["-size", "80x44", "xc:none"]
    for d in range(10):
        args += label_cell(8 * d, 0, 8, 16, str(d), 13, "#ffffff", FONT_COND, stroke="#000000", sw=2)
        args += label_cell(8 * d, 16, 8, 16, str(d), 13, "#ffe08a", FONT_COND, stroke="#3a2500", sw=2)
        args += label_cell(8 * d, 32, 8, 12, str(d), 10, "#d8e4ff", FONT_COND, stroke="#000000", sw=2)
    im(args, "system\\number.png")


K_MENU = {
    "Japanese": (["決定ボタンに割り当てるボタンを押してください", "キャンセルボタンに割り当てるボタンを押してください",
                  "サブウェポンボタンに割り当てるボタンを押してください", "武器切替ボタンに割り当てるボタンを押してください",
                  "ポーズボタンに割り当てるボタンを押してください"], ["かんたん", "ふつう", "むずかしい"], FONT_JA),
    "English": (["Press the button for DECIDE / ATTACK", "Press the button for CANCEL / JUMP",
                 "Press the button for SUB-WEAPON", "Press the button for WEAPON CHANGE",
                 "Press the button for PAUSE"], ["EASY", "NORMAL", "HARD"], FONT_SANS),
    "French": (["Bouton pour VALIDER / ATTAQUE", "Bouton pour ANNULER / SAUT", "Bouton pour ARME SECONDAIRE",
                "Bouton pour CHANGER D'ARME", "Bouton pour PAUSE"], ["FACILE", "NORMAL", "DIFFICILE"], FONT_SANS),
}

MES001 = {
    "Japanese": ["クリアおめでとうございます！", "おまけエピソードが解放されました。", "今すぐ見ますか？"],
    "English": ["Congratulations on clearing the game!", "Four extra episodes are now unlocked.", "Watch them now?"],
    "French": ["Bravo, vous avez terminé le jeu !", "Quatre épisodes bonus sont débloqués.", "Les regarder maintenant ?"],
}


def language_sheets():
    for lang in LANGS:
        helps, diffs, font = K_MENU[lang]
        m = []
        for k in range(5):
            m += ["fill rgba(8,12,24,0.85)", "roundrectangle 0,%d 415,%d 8,8" % (32 * k + 1, 32 * k + 30)]
        for d in range(3):
            m += ["fill rgba(232,176,74,0.30)", "roundrectangle %d,195 %d,220 6,6" % (128 * d + 1, 128 * d + 66)]
        args = ["-size", "416x256", "xc:none"] + draw(m)
        for k, h in enumerate(helps):
            args += label_cell(0, 32 * k, 416, 32, h, 15 if lang == "Japanese" else 16, PALE, font)
        for d, lab in enumerate(diffs):
            # the three labels stand 67 pixels apart on the options screen: keep each within 62
            size = 12 if lang == "Japanese" else min(14, int(60 / (0.62 * len(lab))))
            lf = font if lang == "Japanese" else FONT_COND
            args += label_cell(128 * d + 2, 192, 64, 32, lab, size, "#fff6dc", lf, stroke="#5a3a00", sw=3)
            args += label_cell(128 * d + 2, 224, 64, 32, lab, size, "#9aa7c2", lf, stroke="#101828", sw=3)
        im(args, "language\\%s\\system\\k_menu.png" % lang)

        lines = MES001[lang]
        m = ["fill rgba(8,12,24,0.85)", "roundrectangle 80,10 720,250 18,18",
             "stroke %s" % GOLD, "stroke-width 2", "fill none", "roundrectangle 86,16 714,244 14,14", "stroke none",
             "fill %s" % GOLD]
        for k in range(5):
            a = math.radians(72 * k - 90)
            m.append("circle %.1f,%.1f %.1f,%.1f" % (400 + 90 * math.cos(a), 52, 400 + 90 * math.cos(a) + 3, 52))
        args = ["-size", "800x260", "xc:none"] + draw(m)
        f = FONT_JA if lang == "Japanese" else FONT_SANS
        args += text(0, 80, lines[0], 28, fill=GOLD, font=f, gravity="North")
        args += text(0, 135, lines[1], 22, fill=PALE, font=f, gravity="North")
        args += text(0, 185, lines[2], 22, fill=PALE, font=f, gravity="North")
        im(args, "language\\%s\\system\\mes001.png" % lang)


def gameover_picture():
    m = ["fill rgba(120,10,20,0.25)", "circle 400,230 400,40"]
    rnd = random.Random(22)
    for _ in range(60):  # falling petals
        x, y = rnd.randrange(800), rnd.randrange(480)
        m += ["fill rgba(190,40,60,%.2f)" % rnd.uniform(0.3, 0.8),
              "ellipse %d,%d %d,%d 0,360" % (x, y, rnd.randint(3, 7), rnd.randint(2, 4))]
    # a sword planted in the ground
    m += ["fill #0a0a10", "polygon 0,400 800,380 800,480 0,480",
          "fill #9aa3b5", "polygon 396,190 404,190 406,372 400,392 394,372",
          "fill %s" % GOLD, "rectangle 376,180 424,190", "rectangle 396,150 404,180",
          "circle 400,146 400,139"]
    args = ["-size", "800x480", "gradient:#2a0b12-#040205"] + draw(m)
    args += text(0, 90, "GAME OVER", 72, fill="#e8d6d6", font=FONT_SERIF, stroke="#3a0008", sw=6,
                 gravity="North", kern=8)
    args += text(0, 40, "The moon waits for another night.", 18, fill="#b08890", font=FONT_SANS, gravity="South")
    im(args, "system\\gameover.png")


# ---------------------------------------------------------------- HUD gauge

# Weapon icons by weapon type; free numbers hold boss portraits (boss_map k shows icon k - 1).
BOSS_ICONS = {1: ("#7a4a2a", "golem"), 2: ("#4a2a6a", "bat"), 3: ("#2a6a4a", "serpent"),
              5: ("#6a2a2a", "knight"), 6: ("#2a4a7a", "wisp"), 7: ("#6a6a2a", "beetle"),
              12: ("#5a1a3a", "witch")}


def icon_mvg(n, ox, oy):
    """One 64 x 64 icon at (ox, oy)."""
    def P(x, y):
        return "%d,%d" % (ox + x, oy + y)
    bg = ["fill rgba(10,16,30,0.85)", "roundrectangle %s %s 10,10" % (P(2, 2), P(61, 61)),
          "stroke %s" % GOLD, "stroke-width 2", "fill none", "roundrectangle %s %s 10,10" % (P(3, 3), P(60, 60)),
          "stroke none"]
    m = []
    if n == 0:  # axe
        m = ["fill #8b5a2b", "polygon %s %s %s %s" % (P(18, 52), P(22, 56), P(46, 16), P(42, 12)),
             "fill #c9d2e0", "polygon %s %s %s %s %s" % (P(38, 10), P(54, 14), P(56, 30), P(46, 28), P(40, 18))]
    elif n == 4:  # boomerang
        m = ["fill #d08a2e", "stroke #5a3500", "stroke-width 2",
             "polygon %s %s %s %s %s %s" % (P(12, 20), P(32, 14), P(52, 20), P(50, 28), P(32, 22), P(14, 28)),
             "stroke none"]
    elif n == 8:  # shield
        m = ["fill #5f86c4", "polygon %s %s %s %s %s" % (P(16, 12), P(48, 12), P(48, 34), P(32, 54), P(16, 34)),
             "fill %s" % GOLD, "rectangle %s %s" % (P(30, 16), P(34, 46)), "rectangle %s %s" % (P(20, 26), P(44, 30))]
    elif n == 9:  # bomb
        m = ["fill #2a2a34", "circle %s %s" % (P(30, 36), P(30, 18)), "fill #6a6a80", "circle %s %s" % (P(24, 30), P(24, 26)),
             "stroke #c9a060", "stroke-width 3", "line %s %s" % (P(40, 22), P(48, 12)), "stroke none",
             "fill #ffd040", "circle %s %s" % (P(49, 11), P(49, 7))]
    elif n == 10:  # ice crystal
        m = ["fill #9fe3ff", "polygon %s %s %s %s" % (P(32, 8), P(44, 32), P(32, 56), P(20, 32)),
             "fill #e8fbff", "polygon %s %s %s" % (P(32, 8), P(38, 32), P(26, 32))]
    elif n == 11:  # flame flask
        m = ["fill #c9d2e0", "rectangle %s %s" % (P(28, 10), P(36, 22)),
             "fill #d04020", "circle %s %s" % (P(32, 38), P(32, 20)),
             "fill #ffb040", "polygon %s %s %s" % (P(24, 44), P(32, 26), P(40, 44))]
    elif n == 13:  # empty slot
        m = ["stroke #56627a", "stroke-width 3", "fill none", "circle %s %s" % (P(32, 32), P(32, 16)),
             "line %s %s" % (P(21, 43), P(43, 21)), "stroke none"]
    elif n == 14:  # throwing daggers
        for dx in (-8, 8):
            m += ["fill #dfe6f2", "polygon %s %s %s" % (P(32 + dx, 8), P(37 + dx, 36), P(27 + dx, 36)),
                  "fill %s" % GOLD, "rectangle %s %s" % (P(25 + dx, 36), P(39 + dx, 40)),
                  "fill #6b3d1f", "rectangle %s %s" % (P(30 + dx, 40), P(34 + dx, 54))]
    elif n == 15:  # summon: a familiar spirit
        m = ["fill #b58cff", "ellipse %s 16,14 0,360" % P(32, 30),
             "polygon %s %s %s" % (P(18, 34), P(8, 22), P(20, 24)), "polygon %s %s %s" % (P(46, 34), P(56, 22), P(44, 24)),
             "polygon %s %s %s" % (P(24, 40), P(32, 56), P(40, 40)),
             "fill white", "circle %s %s" % (P(26, 28), P(26, 24)), "circle %s %s" % (P(38, 28), P(38, 24)),
             "fill #301050", "circle %s %s" % (P(27, 29), P(27, 27)), "circle %s %s" % (P(39, 29), P(39, 27))]
    elif n in BOSS_ICONS:
        col, kind = BOSS_ICONS[n]
        m = ["fill " + col, "ellipse %s 22,20 0,360" % P(32, 34),
             "fill #ffdd55", "polygon %s %s %s" % (P(18, 30), P(28, 34), P(18, 36)),
             "polygon %s %s %s" % (P(46, 30), P(36, 34), P(46, 36)),
             "fill #1a0a0a", "rectangle %s %s" % (P(22, 44), P(42, 48))]
        if kind in ("golem", "knight", "beetle"):
            m += ["fill #d8d8d8", "polygon %s %s %s" % (P(14, 20), P(20, 6), P(24, 18)),
                  "polygon %s %s %s" % (P(50, 20), P(44, 6), P(40, 18))]
        else:
            m += ["fill " + col, "polygon %s %s %s" % (P(12, 30), P(2, 10), P(22, 18)),
                  "polygon %s %s %s" % (P(52, 30), P(62, 10), P(42, 18))]
    else:
        m = ["fill #3a4660", "circle %s %s" % (P(32, 32), P(32, 20))]
    return bg + m


def gauge_picture():
    m = []
    # frame (0,0,512,95): a dark plate with slots for the bars and the counters
    m += ["fill rgba(6,10,20,0.78)", "polygon 0,0 440,0 470,22 470,62 430,70 200,70 180,95 0,95",
          "stroke %s" % GOLD, "stroke-width 2", "fill none", "polyline 440,1 469,22 469,62 430,69 200,69 180,94",
          "stroke none",
          # health slot at screen (155,26) 240 wide, magic slot at (158,37) 182 wide
          "fill #1a0f14", "rectangle 153,24 397,36", "fill #0d1426", "rectangle 156,39 342,49",
          "stroke #8a6a30", "stroke-width 1", "fill none", "rectangle 153,24 397,36", "rectangle 156,39 342,49",
          "stroke none"]
    # health bar (0,97,240,15): drawn in the top 11 rows
    m += ["fill #c02838", "rectangle 0,98 239,107", "fill #ff6a70", "rectangle 0,98 239,100"]
    # magic bar (0,112,182,15): rows 3..11 show under the health bar
    m += ["fill #2a60d0", "rectangle 0,115 181,123", "fill #8ab8ff", "rectangle 0,115 181,116"]
    # wheel disc (0,128,128,122), drawn at (-55,-55): its lower right quarter shows
    m += ["fill rgba(10,16,30,0.9)", "circle 64,189 64,131",
          "stroke %s" % GOLD, "stroke-width 3", "fill none", "circle 64,189 64,134",
          "stroke rgba(232,176,74,0.5)", "stroke-width 1", "circle 64,189 64,150", "stroke none"]
    # icon background (128,128,63,63)
    m += ["fill rgba(20,30,54,0.95)", "circle 159,159 159,131", "stroke %s" % GOLD, "stroke-width 2", "fill none",
          "circle 159,159 159,133", "stroke none"]
    # delayed health bar (0,289,240,15)
    m += ["fill #f0d070", "rectangle 0,290 239,299"]
    # boss frame (0,305,512,80) drawn at (288,405); its bar at (483,440) = (195,35) inside, icon at (442,5)
    m += ["fill rgba(20,6,10,0.82)", "polygon 20,305 511,305 511,384 0,384",
          "stroke #c02838", "stroke-width 2", "fill none", "polygon 21,306 510,306 510,383 2,383", "stroke none",
          "fill #1a0f14", "rectangle 193,338 437,352", "stroke #8a6a30", "stroke-width 1", "fill none",
          "rectangle 193,338 437,352", "stroke none"]
    for k in range(16):
        m += icon_mvg(k, 64 * (k % 8), 384 + 64 * (k // 8))
    args = ["-size", "512x512", "xc:none"] + draw(m)
    args += label_cell(200, 0, 24, 12, "HI", 9, DIM, FONT_COND, gravity="west")
    args += label_cell(200, 12, 24, 12, "SC", 9, PALE, FONT_COND, gravity="west")
    args += label_cell(118, 23, 34, 14, "LIFE", 10, "#ff8a90", FONT_COND, gravity="west")
    args += label_cell(124, 37, 30, 14, "MP", 10, "#8ab8ff", FONT_COND, gravity="west")
    args += label_cell(128, 50, 26, 16, "x", 12, GOLD, FONT_COND, gravity="center")
    args += label_cell(40, 320, 150, 24, "GUARDIAN", 16, "#ffb0b8", FONT_SERIF, gravity="west")
    im(args, "system\\gauge.png")


# ---------------------------------------------------------------- sound effects

SOX_OUT = ["-r", "22050", "-c", "1", "-b", "16"]

# name -> sox effect chain run on a null input (the file name decides the format)
SE_SYS = {
    "atk_sw": "synth 0.18 brownnoise synth 0.18 sine amod 30 bandpass 1800 1.2 fade q 0.01 0.18 0.12 gain -3",
    "damage": "synth 0.3 square 110-55 synth 0.3 brownnoise mix overdrive 8 fade q 0 0.3 0.25 gain -6",
    "pl_down": "synth 0.9 sawtooth 440-110 tremolo 9 60 fade q 0.01 0.9 0.6 gain -8",
    "kick": "synth 0.12 pinknoise highpass 900 fade q 0 0.12 0.1 gain -4",
    "kick_land": "synth 0.25 sine 90-40 fade q 0 0.25 0.2 gain -2",
    "select": "synth 0.08 square 880 fade q 0 0.08 0.06 gain -12",
    "cursor": "synth 0.06 sine 1320 fade q 0 0.06 0.05 gain -6",
    "decide": "synth 0.09 sine 880 : synth 0.16 sine 1320 fade q 0 0.16 0.12 gain -6",
    "cancel": "synth 0.09 sine 660 : synth 0.14 sine 440 fade q 0 0.14 0.1 gain -6",
}

# Object and scenario sound effects in data\se\ (the order is the SE list's order).
SE_LIST = [
    ("hit.wav", "synth 0.12 square 220-80 synth 0.12 whitenoise mix fade q 0 0.12 0.1 gain -6"),
    ("explode.wav", "synth 0.8 brownnoise lowpass 600 fade q 0 0.8 0.7 gain -2"),
    ("shot.wav", "synth 0.2 sine 1500-400 fade q 0 0.2 0.15 gain -6"),
    ("pickup.wav", "synth 0.07 sine 1046 : synth 0.07 sine 1318 : synth 0.12 sine 1568 gain -8"),
    ("heal.wav", "synth 0.5 sine 523-1046 tremolo 12 40 fade q 0.02 0.5 0.3 gain -8"),
    ("oneup.wav", "synth 0.1 square 784 : synth 0.1 square 988 : synth 0.1 square 1175 : synth 0.25 square 1568 gain -14"),
    ("boss_roar.wav", "synth 1.2 sawtooth 80-50 synth 1.2 brownnoise mix tremolo 14 50 overdrive 10 fade q 0.05 1.2 0.6 gain -8"),
    ("splash.wav", "synth 0.45 whitenoise lowpass 2500 fade q 0 0.45 0.4 gain -8"),
    ("lift_hum.wav", "synth 1.0 sine 60 synth 1.0 sine mix 120 tremolo 3 30 gain -10"),
    ("warp.wav", "synth 0.6 sine 300-1800 tremolo 20 60 fade q 0.01 0.6 0.3 gain -8"),
    ("quake.wav", "synth 1.0 brownnoise lowpass 200 tremolo 8 70 fade q 0.1 1.0 0.5 gain 2"),
    ("goal.wav", "synth 0.12 sine 523 : synth 0.12 sine 659 : synth 0.12 sine 784 : synth 0.5 sine 1046 fade q 0 0.5 0.4 gain -6"),
    ("swing_enemy.wav", "synth 0.2 pinknoise bandpass 900 1 fade q 0.01 0.2 0.15 gain -6"),
    ("chime.wav", "synth 1.5 pluck E5 synth 1.5 pluck mix B5 fade q 0 1.5 1.2 gain -6"),
    ("door.wav", "synth 0.6 square 70 lowpass 300 tremolo 25 80 fade q 0 0.6 0.3 gain -4"),
    ("freeze.wav", "synth 0.5 sine 2000-3000 synth 0.5 whitenoise mix highpass 1500 fade q 0 0.5 0.4 gain -10"),
]


def sox_effect(dst, chain):
    run(["sox", "-R", "-D", "-r", "44100", "-n"] + SOX_OUT + [dst] + chain.split())


def se_sys_sounds():
    for name, chain in SE_SYS.items():
        sox_effect(out_path("se_sys\\%s.wav" % name), chain)


def se_sounds():
    for name, chain in SE_LIST:
        sox_effect(out_path("se\\" + name), chain)


# ---------------------------------------------------------------- opening movie


def opening_movie():
    # three stills drawn here, faded and slowly zoomed by ffmpeg, over a short theme
    a = os.path.join(TMP, "op_a.png")
    b = os.path.join(TMP, "op_b.png")
    c = os.path.join(TMP, "op_c.png")
    run(["convert", "-size", "800x480", "gradient:#101a30-#02040a"] + draw(night_scene(11, moon=(400, 150)))
        + text(0, 60, "Beneath the pale moon, the old roads wake.", 24, fill=PALE, font=FONT_SERIF,
               gravity="South") + PNG_OPTS + [a])
    run(["convert", "-size", "800x480", "gradient:#2a1020-#05020a"] + draw(
        night_scene(12, moon=(650, 90)) + portrait_mvg(300, 70, 200)[2:]
        + ["stroke %s" % GOLD, "stroke-width 4", "fill none", "circle 400,170 400,71", "stroke none"])
        + text(0, 60, "Ryn, the pilgrim, takes up her sword.", 24, fill=GOLD, font=FONT_SERIF,
               gravity="South") + PNG_OPTS + [b])
    run(["convert", "-size", "800x480", "gradient:#24365e-#070b16"] + draw(night_scene(7))
        + text(0, 150, "VELLMORA II", 80, fill=PALE, font=FONT_SERIF, stroke=INK, sw=6, gravity="North", kern=4)
        + text(0, 250, "Pilgrim of the Moonshadow", 28, fill=GOLD, font=FONT_SERIF, gravity="North")
        + PNG_OPTS + [c])
    music = os.path.join(TMP, "op.wav")
    melody = " : ".join("synth %.3f pluck %s" % (d, n) for n, d in
                        [("A3", 0.5), ("E4", 0.5), ("A4", 0.5), ("C5", 0.5), ("B4", 1.0), ("E4", 0.5),
                         ("G4", 0.5), ("A4", 1.0), ("F4", 0.5), ("E4", 0.5), ("D4", 0.5), ("E4", 1.5)])
    run(["sox", "-R", "-D", "-r", "44100", "-n", "-r", "22050", "-c", "2", music] + melody.split() + ["reverb", "60", "fade", "q", "0.1", "9", "1.5"])
    dst = out_path("movie\\Vellmora2_op_j.wmv")
    vf = ("[0:v]zoompan=z='1+0.0008*on':d=90:s=800x480:fps=30,fade=in:0:15,fade=out:75:15[v0];"
          "[1:v]zoompan=z='1.05-0.0005*on':d=90:s=800x480:fps=30,fade=in:0:15,fade=out:75:15[v1];"
          "[2:v]zoompan=z='1':d=90:s=800x480:fps=30,fade=in:0:20[v2];"
          "[v0][v1][v2]concat=n=3:v=1:a=0,format=yuv420p[v]")
    run(["ffmpeg", "-y", "-v", "error", "-loop", "1", "-framerate", "1", "-t", "1", "-i", a, "-loop", "1", "-framerate", "1", "-t", "1", "-i", b,
         "-loop", "1", "-framerate", "1", "-t", "1", "-i", c, "-i", music, "-filter_complex", vf, "-map", "[v]", "-map", "3:a",
         "-c:v", "wmv2", "-b:v", "1500k", "-c:a", "wmav2", "-b:a", "96k", "-ar", "22050", "-t", "9",
         "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact",
         "-threads", "1", dst])


# ---------------------------------------------------------------- music

RATE = 44100
EIGHTH = 11200  # samples per eighth note (about 118 beats per minute); music is 44100 Hz

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]
RHYTHMS = [[2, 2, 2, 2], [3, 1, 2, 2], [1, 1, 2, 1, 1, 2], [4, 2, 2], [2, 1, 1, 4], [1, 1, 1, 1, 2, 2], [6, 2], [8]]

# file, seed, root (MIDI), minor?, bars, intro bars, lead timbre, tempo factor (eighths are EIGHTH * factor)
MUSIC = [
    ("prologue.ogg", 1, 57, True, 12, 2, "pluck", 1.3),
    ("stage1.ogg", 2, 60, False, 16, 2, "square", 1.0),
    ("stage2.ogg", 3, 62, True, 16, 2, "pluck", 1.0),
    ("stage3.ogg", 4, 55, False, 16, 2, "triangle", 0.9),
    ("stage4.ogg", 5, 64, True, 16, 2, "square", 0.9),
    ("stage5.ogg", 6, 59, True, 16, 2, "sawtooth", 1.0),
    ("stage6.ogg", 7, 53, False, 16, 2, "pluck", 0.95),
    ("stage7.ogg", 8, 58, True, 16, 2, "square", 0.85),
    ("stage8.ogg", 9, 56, True, 16, 2, "sawtooth", 0.85),
    ("boss.ogg", 10, 52, True, 12, 1, "sawtooth", 0.75),
    ("lastboss.ogg", 11, 50, True, 12, 1, "square", 0.7),
    ("ending.ogg", 12, 60, False, 16, 0, "pluck", 1.4),
    ("calm.ogg", 13, 65, False, 8, 0, "triangle", 1.3),
    ("dialogue.ogg", 14, 57, True, 8, 0, "pluck", 1.5),
    ("result.ogg", 15, 60, False, 4, 0, "square", 0.9),
    ("gameover.ogg", 16, 57, True, 4, 0, "pluck", 1.6),
]


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def compose(entry):
    """Writes one piece; returns (file, intro samples, total samples)."""
    fname, seed, root, minor, bars, intro, timbre, tempo = entry
    rnd = random.Random(seed * 7919)
    e = int(EIGHTH * tempo)
    scale = MINOR if minor else MAJOR
    prog = rnd.choice([[0, 5, 2, 6], [0, 3, 4, 0], [0, 5, 3, 4], [0, 4, 5, 3]] if not minor else
                      [[0, 5, 2, 6], [0, 3, 6, 4], [0, 6, 5, 4], [0, 3, 4, 4]])
    lead, bass, arp, drum = [], [], [], []
    degree = 7
    ending = fname in ("result.ogg", "gameover.ogg")
    for b in range(bars):
        chord = prog[b % 4] if not (ending and b == bars - 1) else 0
        croot = root + scale[chord % 7] + (12 if chord >= 7 else 0)
        is_intro = b < intro
        # lead melody: a walk on the scale that leans on chord tones
        rhythm = rnd.choice(RHYTHMS) if not (ending and b == bars - 1) else [8]
        for n in rhythm:
            if is_intro:
                lead.append("synth %ds sine 100 vol 0" % (n * e))
                continue
            degree += rnd.choice([-2, -1, -1, 0, 1, 1, 2, 3, -3])
            degree = max(3, min(13, degree))
            if rnd.random() < 0.4:
                degree = chord + 7 + rnd.choice([0, 2, 4])
            if ending and b == bars - 1:
                degree = 7
            midi = root + 12 + scale[degree % 7] + 12 * (degree // 7 - 1)
            amp = "-9" if timbre != "pluck" else "-3"
            lead.append("synth %ds %s %.2f fade q 0.005 %ds %ds gain %s" % (n * e, timbre, hz(midi), n * e,
                                                                            max(1, n * e // 4), amp))
        # bass: chord root, one note per half bar
        for h in range(2):
            bass.append("synth %ds triangle %.2f fade q 0.01 %ds %ds gain -4" % (4 * e, hz(croot - 12), 4 * e, e))
        # arpeggio over the chord in eighths
        for k in range(8):
            deg = chord + [0, 2, 4, 7, 4, 2, 0, 2][k]
            midi = root + 12 + scale[deg % 7] + 12 * (deg // 7)
            arp.append("synth %ds sine %.2f fade q 0.002 %ds %ds gain -16" % (e, hz(midi), e, e // 2))
        # drums: kick on beats 1 and 3, a hat on the off-beats (not in quiet pieces)
        for k in range(8):
            if tempo >= 1.3 or ending:
                drum.append("synth %ds sine 100 vol 0" % e)
            elif k in (0, 4):
                drum.append("synth %ds sine 70-35 fade q 0 %ds %ds gain -2" % (e, e, e // 2))
            elif k % 2 == 1:
                drum.append("synth %ds whitenoise highpass 6000 fade q 0 %ds %ds gain -16" % (e, e, e - 600))
            else:
                drum.append("synth %ds sine 100 vol 0" % e)
    total = bars * 8 * e
    parts = []
    for name, chain in (("lead", lead), ("bass", bass), ("arp", arp), ("drum", drum)):
        f = os.path.join(TMP, "%s_%s.wav" % (fname, name))
        run(["sox", "-R", "-D", "-r", str(RATE), "-n", "-c", "1", "-b", "16", f] + " : ".join(chain).split())
        parts.append(f)
    mix = os.path.join(TMP, fname + ".wav")
    run(["sox", "-R", "-D", "-m"] + parts + ["-c", "2", mix, "reverb", "25", "50", "60", "trim", "0", "%ds" % total,
                                             "gain", "-n", "-2"])
    run(["sox", "-R", "-D", mix, "-C", "2", out_path("bgm\\" + fname)])
    return fname, intro * 8 * e, total


def music():
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as ex:
        list(ex.map(compose, MUSIC))


# ---------------------------------------------------------------- player sprite sheet

SKIN, HAIR, TUNIC, CAPE, BOOT, STEEL = "#f1d2b8", "#c8d4ef", "#7a2a44", "#2b416e", "#3a2a20", "#e6ecf6"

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


# ---------------------------------------------------------------- voices

# The player character's voice files, "data\voice\ryn_" + name + ".ogg", with what she says.
RYN_LINES = {
    "A001": "Hah!", "A001_B": "Hah!", "A003": "Yah!", "A003_B": "Hyah!", "A003_C": "Tah!", "A003_D": "Sei!",
    "A005": "There!", "A005_B": "Take that!", "A007": "Hup!", "A007_B": "Ha!", "A007_C": "Yeah!", "A007_D": "Now!",
    "A009": "Moonlight, answer me!", "A011": "Shine!", "A013": "Pale moon, strike!",
    "A080": "Hop!", "A081": "Whoa!", "A082": "Back!", "A083_C": "Too slow!",
    "A093_B": "Down you go!", "A093_C": "Kick!", "A093_D": "Hyah!",
    "A084_B": "Ugh!", "A085_B": "Agh!", "A086": "Ouch!", "A086_B": "Nn!", "A087": "Aaah!", "A087_B": "Gah!",
    "A088_B": "Not yet!",
    "A089_B": "No... the moon...", "A090_B": "I can't... fall here...", "A091_B": "Forgive me...",
    "A021": "Catch!", "A021_B": "Daggers!", "A023": "Go!", "A023_B": "There!", "A025": "Here!", "A025_D": "Fly!",
    "A027": "Come, little spirit!", "A029": "Lend me your wings!", "A031": "Time, slow down!", "A031_B": "Spirit!",
    "A033": "Burst!", "A035": "Blow away!", "A037": "Boom!",
    "A039": "Freeze!", "A041": "Ice!", "A043": "Be still!",
    "A045": "Burn!", "A047_B": "Flames!", "A049_B": "Purify!",
    "A051": "Return to me!", "A053": "Around!", "A055": "Spin!",
    "A063_B": "Split!", "A065": "Cleave!", "A067": "Axe!",
}

# Voices of the voice list (data\voice\) and of scenario scripts (data\voice_scn\): file -> (line, voice, pitch)
LIST_VOICES = {
    "voice\\en_grunt.ogg": ("Grr!", "en+m3", 20),
    "voice\\en_shriek.ogg": ("Kyeee!", "en+f4", 90),
    "voice\\item_get.ogg": ("Got it!", "en+f3", 70),
    "voice\\boss_laugh.ogg": ("Ha ha ha ha!", "en+m7", 10),
    "voice\\boss_roar.ogg": ("Graaah!", "en+m1", 5),
    "voice\\boss_fall.ogg": ("Impossible!", "en+m7", 15),
    "voice\\witch_laugh.ogg": ("Hee hee hee!", "en+f5", 85),
}
SCN_VOICES = {
    "voice_scn\\pro_01.ogg": ("The moon has turned red again. I have to go.", "en+f3", 70),
    "voice_scn\\pro_02.ogg": ("Elder, I will bring the light back to Vellmora.", "en+f3", 70),
    "voice_scn\\eld_01.ogg": ("Take the old road east, child. And be careful.", "en+m3", 30),
    "voice_scn\\st_in.ogg": ("This place feels wrong. Stay sharp.", "en+f3", 70),
    "voice_scn\\boss_in.ogg": ("So you are the pilgrim. Come, then!", "en+m7", 15),
    "voice_scn\\clear.ogg": ("One more step along the road.", "en+f3", 70),
    "voice_scn\\ready.ogg": ("Which weapons should I take?", "en+f3", 70),
    "voice_scn\\end_01.ogg": ("The moon is white again. It is over.", "en+f3", 70),
    "voice_scn\\end_02.ogg": ("Thank you, pilgrim. Rest now.", "en+m3", 30),
    "voice_scn\\ex_01.ogg": ("A quiet day in the village, for once.", "en+f3", 70),
    "voice_scn\\ex_02.ogg": ("The spirit wants to play again.", "en+f3", 70),
    "voice_scn\\ex_03.ogg": ("Even witches need a holiday.", "en+f5", 85),
    "voice_scn\\ex_04.ogg": ("Good night, Vellmora.", "en+f3", 70),
}


def speak(rel, line, voice="en+f3", pitch=70, speed=165):
    wav = os.path.join(TMP, rel.replace("\\", "_") + ".wav")
    run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", wav, line])
    run(["sox", "-R", "-D", wav, "-r", "22050", "-c", "1", out_path(rel), "gain", "-n", "-3"])


def voices():
    jobs = []
    for name, line in RYN_LINES.items():
        jobs.append(lambda n=name, l=line: speak("voice\\ryn_%s.ogg" % n, l, "en+f3", 72, 175))
    for rel, (line, v, pitch) in list(LIST_VOICES.items()) + list(SCN_VOICES.items()):
        jobs.append(lambda r=rel, l=line, v=v, p=pitch: speak(r, l, v, p, 150))
    parallel(jobs)


# ---------------------------------------------------------------- object textures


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


def star(P, cx, cy, r1, r2, n, rot=0.0):
    pts = []
    for i in range(2 * n):
        a = math.pi * i / n + rot
        r = r1 if i % 2 == 0 else r2
        pts.append(P(cx + r * math.cos(a), cy + r * math.sin(a)))
    return "polygon " + " ".join(pts)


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


# ---------------------------------------------------------------- scenery

# Texture-animation presets name a model texture by number. The scrolling surface (water, or clouds on
# maps without water) is always the first node written, so it is texture 0 of its model.
BLENDED = {"tx_water": "BLEND", "tx_cloud": "BLEND", "tx_lamp": "MASK", "tx_leaves": "MASK"}

THEMES = {
    #          ground      platforms  backdrop    background         deco
    "village": ("tx_dirt", "tx_wood", "tx_brick", "bg_village.png", "trees"),
    "forest": ("tx_dirt", "tx_wood", "tx_bark", "bg_forest.png", "trees"),
    "cave": ("tx_moss", "tx_stone", "tx_stone", "bg_cave.png", "lamps"),
    "ruins": ("tx_stone", "tx_brick", "tx_brick", "bg_ruins.png", "clouds"),
    "castle": ("tx_brick", "tx_stone", "tx_stone", "bg_castle.png", "lamps"),
    "arena": ("tx_stone", "tx_brick", "tx_brick", "bg_castle.png", "lamps"),
    "sky": ("tx_stone", "tx_wood", "tx_cloud", "bg_sky.png", "clouds"),
}


def stage_terrain(seed, length=2800):
    """Ground steps and floating platforms of a generated level: (ground, platforms)."""
    rnd = random.Random(seed)
    ground, x, y = [], -300, 0
    while x < length:
        w = rnd.choice([320, 400, 480, 560])
        if x < 500:
            w, y = 800, 0
        ground.append((x, min(x + w, length + 200), y))
        x += w
        y = max(-64, min(96, y + rnd.choice([-32, 0, 32, 48, -48])))
    plats = []
    for k in range(3):
        px = 700 + k * 700 + rnd.randint(0, 200)
        plats.append((px, px + 160, ground_height(ground, px + 80) + 80))
    return ground, plats


def ground_height(ground, x):
    for x0, x1, y in ground:
        if x0 <= x < x1:
            return y
    return 0


# name: theme, ground segments (x0, x1, top y), platforms (x0, x1, top y), water (x0, x1, surface y) or None.
# A plain jump rises about 100 units (140 in water), so platforms stand 80 to 88 above the ground.
MAPS = {
    "mp00001": ("village", [(-300, 1000, 0), (1000, 1500, 48), (1500, 2700, 0)], [(560, 720, 80)], None),
    "mp00002": ("village", [(-300, 1200, 0), (1200, 1700, 32), (1700, 2900, 0)], [(900, 1060, 80), (1900, 2060, 88)],
                None),
    "mp01001": ("forest",) + stage_terrain(101) + (None,),
    "mp01002": ("cave", [(-300, 700, 0), (700, 1500, -120), (1500, 2700, 0)], [(1050, 1150, -40)], (700, 1500, -24)),
    "mp01003": ("arena", [(-400, 1400, 0)], [(250, 400, 80), (900, 1050, 80)], None),
}
for _n, _theme in zip(range(2, 9), ["ruins", "cave", "forest", "castle", "ruins", "sky", "castle"]):
    MAPS["mp0%d001" % _n] = (_theme,) + stage_terrain(100 + _n) + (None,)
    MAPS["mp0%d002" % _n] = ("arena", [(-400, 1400, 0)], [(250, 400, 80), (900, 1050, 80)], None)
MAP_END = {name: max(g[1] for g in v[1]) for name, v in MAPS.items()}


class Gltf:
    """Minimal glTF 2.0 writer: one buffer, one primitive per mesh, named nodes."""

    def __init__(self):
        self.bin = bytearray()
        self.mats = {}
        self.j = {"asset": {"version": "2.0", "generator": "vq demo generator"}, "scene": 0,
                  "scenes": [{"nodes": []}], "nodes": [], "meshes": [], "accessors": [], "bufferViews": [],
                  "materials": [], "textures": [], "images": [], "samplers": [{"wrapS": 10497, "wrapT": 10497}]}

    def material(self, name):
        """Index of the material showing texture name.png; materials are numbered in order of first use,
        which is also the order the model loader reports them in."""
        if name in self.mats:
            return self.mats[name]
        i = len(self.j["materials"])
        self.j["images"].append({"uri": name + ".png"})
        self.j["textures"].append({"sampler": 0, "source": i})
        m = {"name": name, "doubleSided": True,
             "pbrMetallicRoughness": {"baseColorTexture": {"index": i}, "metallicFactor": 0.0,
                                      "roughnessFactor": 1.0}}
        mode = BLENDED.get(name)
        if mode:
            m["alphaMode"] = mode
            if mode == "MASK":
                m["alphaCutoff"] = 0.5
        self.j["materials"].append(m)
        self.mats[name] = i
        return i

    def _view(self, data, target):
        while len(self.bin) % 4:
            self.bin.append(0)
        off = len(self.bin)
        self.bin += data
        self.j["bufferViews"].append({"buffer": 0, "byteOffset": off, "byteLength": len(data), "target": target})
        return len(self.j["bufferViews"]) - 1

    def _acc(self, values, comps, target, ctype=5126):
        fmt = "<%d%s" % (len(values), "f" if ctype == 5126 else "I")
        view = self._view(struct.pack(fmt, *values), target)
        a = {"bufferView": view, "componentType": ctype, "count": len(values) // comps,
             "type": {1: "SCALAR", 2: "VEC2", 3: "VEC3"}[comps]}
        if comps == 3 and target == 34962:
            a["min"] = [min(values[i::3]) for i in range(3)]
            a["max"] = [max(values[i::3]) for i in range(3)]
        self.j["accessors"].append(a)
        return len(self.j["accessors"]) - 1

    def node(self, name, geom, texture, translation=None):
        material = self.material(texture)
        pos, nor, uv, idx = geom
        # Geometry is built in world units (x right, y up, z into the screen). glTF is
        # right-handed with z towards the viewer, and the model loader turns z around when it
        # reads it, so depth is written negated.
        pos = [-v if i % 3 == 2 else v for i, v in enumerate(pos)]
        nor = [-v if i % 3 == 2 else v for i, v in enumerate(nor)]
        prim = {"attributes": {"POSITION": self._acc(pos, 3, 34962), "NORMAL": self._acc(nor, 3, 34962),
                               "TEXCOORD_0": self._acc(uv, 2, 34962)},
                "indices": self._acc(idx, 1, 34963, 5125), "material": material}
        self.j["meshes"].append({"name": name, "primitives": [prim]})
        n = {"name": name, "mesh": len(self.j["meshes"]) - 1}
        if translation:
            n["translation"] = translation
        self.j["nodes"].append(n)
        self.j["scenes"][0]["nodes"].append(len(self.j["nodes"]) - 1)
        return len(self.j["nodes"]) - 1

    def rotation_animation(self, node, seconds, steps=8):
        times, rots = [], []
        for k in range(steps + 1):
            t = seconds * k / steps
            a = math.pi * k / steps  # half angle: a full turn over the animation
            times.append(t)
            rots += [0.0, math.sin(a), 0.0, math.cos(a)]
        ti = self._acc(times, 1, None)
        self.j["accessors"][ti]["min"] = [times[0]]
        self.j["accessors"][ti]["max"] = [times[-1]]
        ro = self._acc(rots, 4, None) if False else None
        view = self._view(struct.pack("<%df" % len(rots), *rots), None)
        self.j["accessors"].append({"bufferView": view, "componentType": 5126, "count": steps + 1, "type": "VEC4"})
        ro = len(self.j["accessors"]) - 1
        self.j.setdefault("animations", []).append({
            "name": "spin", "samplers": [{"input": ti, "output": ro, "interpolation": "LINEAR"}],
            "channels": [{"sampler": 0, "target": {"node": node, "path": "rotation"}}]})

    def save(self, rel_gltf):
        for v in self.j["bufferViews"]:
            if v.get("target") is None:
                v.pop("target", None)
        base = rel_gltf.rsplit("\\", 1)[-1][:-5]
        self.j["buffers"] = [{"uri": base + ".bin", "byteLength": len(self.bin)}]
        with open(out_path(rel_gltf), "w") as f:
            json.dump(self.j, f, indent=1, sort_keys=True)
        with open(out_path(rel_gltf[:-5] + ".bin"), "wb") as f:
            f.write(bytes(self.bin))


def geom_boxes(boxes, tile=128.0):
    """Positions, normals, uvs and indices of axis-aligned boxes (x0, y0, z0, x1, y1, z1)."""
    pos, nor, uv, idx = [], [], [], []
    for x0, y0, z0, x1, y1, z1 in boxes:
        faces = [
            ((0, 0, -1), [(x0, y0, z0), (x1, y0, z0), (x1, y1, z0), (x0, y1, z0)], lambda x, y, z: (x, y1 - y)),
            ((0, 0, 1), [(x1, y0, z1), (x0, y0, z1), (x0, y1, z1), (x1, y1, z1)], lambda x, y, z: (-x, y1 - y)),
            ((0, 1, 0), [(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)], lambda x, y, z: (x, z)),
            ((0, -1, 0), [(x0, y0, z1), (x1, y0, z1), (x1, y0, z0), (x0, y0, z0)], lambda x, y, z: (x, z)),
            ((-1, 0, 0), [(x0, y0, z1), (x0, y0, z0), (x0, y1, z0), (x0, y1, z1)], lambda x, y, z: (z, y1 - y)),
            ((1, 0, 0), [(x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0)], lambda x, y, z: (-z, y1 - y)),
        ]
        for n, quad, f in faces:
            base = len(pos) // 3
            for x, y, z in quad:
                pos += [x, y, z]
                nor += list(n)
                u, v = f(x, y, z)
                uv += [u / tile, v / tile]
            idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nor, uv, idx


def geom_quads(quads):
    """Upright quads facing the camera (-z): (x0, y0, x1, y1, z, u repeat, v repeat)."""
    pos, nor, uv, idx = [], [], [], []
    for x0, y0, x1, y1, z, ur, vr in quads:
        base = len(pos) // 3
        for x, y, u, v in ((x0, y0, 0, vr), (x1, y0, ur, vr), (x1, y1, ur, 0), (x0, y1, 0, 0)):
            pos += [x, y, z]
            nor += [0, 0, -1]
            uv += [u, v]
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nor, uv, idx


def map_model(name):
    theme, ground, plats, water = MAPS[name]
    tground, tplat, tback, _bg, deco = THEMES[theme]
    rnd = random.Random(name)
    x_min = min(g[0] for g in ground)
    x_max = max(g[1] for g in ground)
    g = Gltf()
    mat = lambda t: t
    if (deco == "clouds" or theme == "sky") and not water:
        g.node("clouds_l", geom_quads([(x_min - 600, 420, x_max + 600, 700, 300, (x_max - x_min + 1200) / 512.0, 1)]),
               mat("tx_cloud"))
    if water:
        x0, x1, y = water
        g.node("water_d_l", geom_boxes([(x0, y - 140, -140, x1, y, 140)]), mat("tx_water"))
    walls = [(x_min - 100, -400, -100, x_min, 1400, 100), (x_max, -400, -100, x_max + 100, 1400, 100)]
    coll = [(x0, -400, -100, x1, y, 100) for x0, x1, y in ground]
    coll += [(x0, y - 16, -100, x1, y, 100) for x0, x1, y in plats]
    g.node("CA", geom_boxes(coll + walls), mat("tx_stone"))
    g.node("ground", geom_boxes([(x0, -400, -140, x1, y, 140) for x0, x1, y in ground]), mat(tground))
    if tground == "tx_dirt":  # a turf cap on earth
        g.node("turf", geom_boxes([(x0, y - 18, -142, x1, y + 1, 142) for x0, x1, y in ground]), mat("tx_grass"))
    g.node("platforms", geom_boxes([(x0, y - 16, -60, x1, y, 60) for x0, x1, y in plats]), mat(tplat))
    g.node("end_walls", geom_boxes(walls), mat(tback))
    # a low wall far behind the play line; the background picture shows above it (caves and
    # the sky road are closed all the way up)
    top = 900 if theme in ("cave", "sky") else max(g_[2] for g_ in ground) + 230
    g.node("backdrop", geom_quads([(x_min - 600, -300, x_max + 600, top, 320, (x_max - x_min + 1200) / 256.0,
                                    (top + 300) / 256.0)]), mat(tback))
    # middle layer: trees or pillars standing behind the play line
    quads = []
    for x in range(x_min + 150, x_max - 100, 260):
        x += rnd.randint(-60, 60)
        h = ground_height(ground, x)
        quads.append((x - 70, h, x + 70, h + 220 + rnd.randint(0, 60), 90 + rnd.randint(0, 60), 1, 1))
    if deco == "trees":
        g.node("trees_d2", geom_quads(quads), mat("tx_leaves"))
    else:
        g.node("pillars_d2", geom_boxes([(q[0] + 50, q[1], q[4], q[2] - 50, q[3], q[4] + 40) for q in quads]),
               mat(tplat))
    lamps = []
    for x in range(x_min + 300, x_max - 100, 520):
        h = ground_height(ground, x)
        lamps.append((x - 14, h + 130, x + 14, h + 158, 60, 1, 1))
    g.node("lamps_d2_l", geom_quads(lamps), mat("tx_lamp"))
    # front layer: posts close to the camera
    posts = []
    for x in range(x_min + 400, x_max, 640):
        h = ground_height(ground, x)
        posts.append((x - 10, -400, -230, x + 10, h + 60, -210))
    g.node("posts_d", geom_boxes(posts), mat("tx_bark" if theme in ("forest", "village") else "tx_stone"))
    g.save("model\\%s.gltf" % name)


def model_textures():
    T = 128
    jobs = {
        "tx_water": ["-size", "128x128", "gradient:rgba(90,170,230,0.55)-rgba(20,60,140,0.75)"] + draw(
            ["stroke rgba(220,240,255,0.7)", "stroke-width 2", "fill none"] + [
                "polyline " + " ".join("%d,%d" % (x, y + 6 * math.sin(x / 128 * 2 * math.pi * 2 + y))
                                        for x in range(0, 129, 8)) for y in (20, 60, 100)]),
        "tx_grass": ["-size", "128x128", "gradient:#5a9a3a-#2f6a22"] + draw(
            ["fill #6fb84a"] + ["polygon %d,127 %d,%d %d,127" % (x, x + 4, 70 + (x * 7) % 30, x + 8)
                                for x in range(0, 128, 8)] + [
                "fill #8ad060"] + ["rectangle %d,0 %d,3" % (x, x + 5) for x in range(0, 128, 16)]),
        "tx_dirt": ["-size", "128x128", "gradient:#6b4a2e-#4a3220"] + draw(
            ["fill #7a5a3a"] + ["circle %d,%d %d,%d" % (x, y, x + r, y) for x, y, r in
                                ((20, 30, 3), (80, 50, 4), (50, 100, 3), (110, 20, 2), (100, 96, 5), (12, 80, 2))] + [
                "fill #3a2818"] + ["circle %d,%d %d,%d" % (x, y, x + 2, y) for x, y in ((40, 60), (90, 12), (70, 120))]),
        "tx_stone": ["-size", "128x128", "xc:#6a6e78"] + draw(
            ["stroke #4a4e58", "stroke-width 2", "fill none"] + [
                "roundrectangle %d,%d %d,%d 6,6" % (x + (16 if (y // 32) % 2 else 0), y + 2, x + 62 + (16 if (y // 32) % 2 else 0), y + 30)
                for y in range(0, 128, 32) for x in range(-64, 128, 64)]),
        "tx_bark": ["-size", "128x128", "xc:#4a3220"] + draw(
            ["stroke #2e1e12", "stroke-width 3"] + ["line %d,0 %d,127" % (x, x + 6) for x in range(6, 128, 18)]),
        "tx_brick": ["-size", "128x128", "xc:#7a4a3a"] + draw(
            ["stroke #4a2a22", "stroke-width 3"] + ["line 0,%d 127,%d" % (y, y) for y in range(0, 128, 21)] + [
                "line %d,%d %d,%d" % (x + (21 if (y // 21) % 2 else 0), y, x + (21 if (y // 21) % 2 else 0), y + 21)
                for y in range(0, 128, 21) for x in range(0, 128, 42)]),
        "tx_lamp": ["-size", "128x128", "xc:none"] + draw(
            ["fill rgba(255,200,90,0.6)", "circle 64,64 64,4", "fill #ffe9a8", "circle 64,64 64,30", "fill white",
             "circle 64,64 64,46"]),
        "tx_cloud": ["-size", "128x128", "xc:none"] + draw(
            ["fill rgba(255,255,255,0.35)"] + ["ellipse %d,%d %d,%d 0,360" % (x, y, rx, ry) for x, y, rx, ry in
                                              ((30, 70, 30, 16), (60, 60, 34, 20), (100, 72, 26, 14), (128, 66, 20, 12), (0, 66, 20, 12))]),
        "tx_wood": ["-size", "128x128", "xc:#8a5a30"] + draw(
            ["stroke #5a3a1a", "stroke-width 2"] + ["line 0,%d 127,%d" % (y, y) for y in range(0, 128, 32)] + [
                "fill #5a3a1a", "circle 10,16 12,16", "circle 118,48 120,48", "circle 10,80 12,80", "circle 118,112 120,112"]),
        "tx_leaves": ["-size", "128x128", "xc:none"] + draw(
            ["fill #4a2e1a", "rectangle 58,70 70,127", "fill #1f4a2a", "circle 64,50 64,8", "fill #2a5f34",
             "circle 44,62 44,34", "circle 86,60 86,30", "fill #3a7a44", "circle 56,40 56,22"]),
        "tx_moss": ["-size", "128x128", "xc:#4a5a50"] + draw(
            ["fill #4f7a48"] + [
                "ellipse %d,%d 12,7 0,360" % (x, 10 + (x * 37) % 110) for x in range(0, 128, 18)] + [
                "stroke #3a4440", "stroke-width 2", "fill none", "line 0,64 127,70", "line 30,20 40,127", "line 90,20 80,127"]),
    }
    for name, args in jobs.items():
        im(args, "model\\%s.png" % name)
    # object models keep their own texture copies beside them
    shutil.copyfile(out_path("model\\tx_wood.png"), out_path("model\\object\\tx_wood.png"))
    shutil.copyfile(out_path("model\\tx_lamp.png"), out_path("model\\object\\tx_lamp.png"))


def backgrounds():
    specs = {
        "bg_village.png": ("gradient:#24365e-#070b16", night_scene(31)),
        "bg_forest.png": ("gradient:#16301e-#040a06", night_scene(32, moon=(150, 90))),
        "bg_cave.png": ("gradient:#10141e-#020306", [
            "fill rgba(120,200,255,0.35)"] + [star(lambda x, y: "%.1f,%.1f" % (x, y), 60 + 97 * k % 800, 60 + 53 * k % 360,
                                                  6 + k % 5, 2, 4) for k in range(30)]),
        "bg_ruins.png": ("gradient:#e08a50-#3a1a40", night_scene(34, moon=(600, 300))[:0] + [
            "fill #ffcf80", "circle 600,300 600,250"]),
        "bg_castle.png": ("gradient:#4a0e18-#0a0206", night_scene(35, moon=(650, 100))),
        "bg_sky.png": ("gradient:#3a6ab0-#a0c8f0", ["fill rgba(255,255,255,0.8)"] + [
            "ellipse %d,%d %d,%d 0,360" % (x, y, rx, ry) for x, y, rx, ry in
            ((120, 300, 90, 30), (200, 290, 70, 35), (560, 340, 110, 34), (660, 330, 80, 40), (400, 400, 120, 30))]),
    }
    for name, (base, m) in specs.items():
        im(["-size", "800x480", base] + draw(m), "model\\" + name)


def object_models():
    # moving platform (3D) and its collision model: top face at y 0, 96 wide
    g = Gltf()
    g.node("lift", geom_boxes([(-48, -16, -40, 48, 0, 40), (-40, -36, -30, 40, -16, 30)], tile=64.0), "tx_wood")
    g.save("model\\object\\lift.gltf")
    g = Gltf()
    g.node("lift_col", geom_boxes([(-48, -16, -40, 48, 0, 40)]), "tx_wood")
    g.save("model\\object\\lift_col.gltf")
    # a spinning moon crystal with one animation (a full turn about y)
    g = Gltf()
    pos, nor, uv, idx = [], [], [], []
    top, bottom, r = (0, 56, 0), (0, 0, 0), 16
    ring = [(r * math.cos(k * math.pi / 2), 28, r * math.sin(k * math.pi / 2)) for k in range(4)]
    for k in range(4):
        a, b = ring[k], ring[(k + 1) % 4]
        for apex in (top, bottom):
            base = len(pos) // 3
            for p_, u_, v_ in ((apex, 0.5, 0.0), (a, 0.0, 1.0), (b, 1.0, 1.0)):
                pos += list(p_)
                uv += [u_, v_]
            ux, uy, uz = a[0] - apex[0], a[1] - apex[1], a[2] - apex[2]
            vx, vy, vz = b[0] - apex[0], b[1] - apex[1], b[2] - apex[2]
            n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
            ln = math.sqrt(sum(c * c for c in n)) or 1.0
            nor += [n[0] / ln, n[1] / ln, n[2] / ln] * 3
            idx += [base, base + 1, base + 2]
    node = g.node("crystal", (pos, nor, uv, idx), "tx_lamp")
    g.rotation_animation(node, 2.0)
    g.save("model\\object\\crystal.gltf")


def scenery():
    model_textures()
    backgrounds()
    object_models()
    for name in MAPS:
        map_model(name)


# ---------------------------------------------------------------- scenario pictures

STAGE_NAMES = {
    "Japanese": ["旅立ちの森", "沈んだ洞窟", "風の遺跡", "迷いの森", "赤い城壁", "崩れた回廊", "雲の上の道", "月影の城", "月の間"],
    "English": ["The Old Forest", "The Sunken Cave", "Ruins of the Wind", "The Lost Wood", "The Red Rampart",
                "The Broken Hall", "Road Above the Clouds", "Castle of the Moonshadow", "The Moon Chamber"],
    "French": ["La Vieille Forêt", "La Grotte Engloutie", "Ruines du Vent", "Le Bois Perdu", "Le Rempart Rouge",
               "Le Couloir Brisé", "La Route des Nuages", "Château de l'Ombre-Lune", "La Chambre de la Lune"],
}
CLEAR_TEXT = {"Japanese": "ステージクリア", "English": "STAGE CLEAR", "French": "ÉTAPE TERMINÉE"}
THANKS_TEXT = {"Japanese": "遊んでくれてありがとう", "English": "Thank you for playing", "French": "Merci d'avoir joué"}


def scn_pictures():
    base = "language\\English\\scn_pict\\"
    # language-free pictures are drawn once and copied to the other folders
    im(["-size", "760x130", "xc:none"] + draw([
        "fill rgba(6,10,22,0.82)", "roundrectangle 0,0 759,129 14,14", "stroke %s" % GOLD, "stroke-width 2",
        "fill none", "roundrectangle 5,5 754,124 10,10", "stroke none", "fill " + GOLD,
        star(lambda x, y: "%.1f,%.1f" % (x, y), 740, 110, 7, 2.5, 4)]), base + "window.png")
    im(["-size", "240x300", "xc:none"] + draw(portrait_mvg(0, 60, 240)[2:]), base + "ryn.png")
    im(["-size", "240x300", "xc:none"] + draw(portrait_mvg(0, 60, 240, hair="#e8e8e8", eyes="#5a4a3a")[2:] + [
        "fill #e8e8e8", "polygon 90,200 120,270 150,200"]), base + "elder.png")
    im(["-size", "240x300", "xc:none"] + draw(portrait_mvg(0, 60, 240, hair="#2a0a3a", eyes="#c02060")[2:] + [
        "fill #2a0a3a", "polygon 40,120 130,0 200,120", "fill #c04080", "ellipse 120,118 100,10 0,360"]),
       base + "witch.png")
    im(["-size", "128x128", "xc:none"] + draw(
        ["fill rgba(181,140,255,0.35)", "circle 64,64 64,4", "fill #b58cff", "ellipse 64,64 28,24 0,360",
         "polygon 40,64 8,40 36,48", "polygon 88,64 120,40 92,48", "fill white", "circle 54,60 54,52",
         "circle 74,60 74,52", "fill #301050", "circle 56,62 56,58", "circle 76,62 76,58"]), base + "spirit.png")
    im(["-size", "800x480", "gradient:#3a0a10-#05020a"] + draw([
        "fill rgba(255,60,60,0.15)", "circle 400,170 400,20", "fill #d02030", "circle 400,170 400,90",
        "fill #a01020", "circle 380,150 380,135", "circle 430,200 430,190", "fill #0a0206",
        "polygon 0,480 0,380 200,340 420,372 640,330 800,360 800,480"]),
       base + "moon_red.png")
    im(["-size", "800x480", "gradient:#24365e-#070b16"] + draw(night_scene(42, moon=(400, 160))), base + "moon_white.png")
    im(["-size", "800x480", "gradient:#e8a070-#3a2a50"] + draw([
        "fill #2a2030", "polygon 0,360 800,330 800,480 0,480", "fill #3a2a3a", "polygon 0,400 400,370 800,420 800,480 0,480",
        "fill #fff0c0", "circle 620,200 620,150"] + portrait_mvg(340, 250, 80)[2:]), base + "ending_road.png")
    im(["-size", "24x24", "xc:none"] + draw(["fill #ff9ab8", "ellipse 12,12 10,5 20,340"]), base + "petal.png")
    im(["-size", "32x32", "xc:none"] + draw(["fill #fff6dc", star(lambda x, y: "%.1f,%.1f" % (x, y), 16, 16, 15, 4, 4)]),
       base + "sparkle.png")
    im(["-size", "800x480", "gradient:#2a3a5e-#0a0e1a"] + draw(night_scene(43, moon=(120, 100))), base + "ex_bg.png")
    shared = ["window.png", "ryn.png", "elder.png", "witch.png", "spirit.png", "moon_red.png", "moon_white.png",
              "ending_road.png", "petal.png", "sparkle.png", "ex_bg.png"]
    for lang in LANGS:
        if lang != "English":
            for f in shared:
                shutil.copyfile(out_path(base + f), out_path("language\\%s\\scn_pict\\%s" % (lang, f)))
        font = FONT_JA if lang == "Japanese" else FONT_SERIF
        d = "language\\%s\\scn_pict\\" % lang
        im(["-size", "420x90", "xc:none"] + draw(["fill rgba(6,10,22,0.8)", "roundrectangle 0,10 419,79 14,14",
                                                 "fill " + GOLD, "rectangle 20,70 400,72"])
           + label_cell(0, 0, 420, 90, CLEAR_TEXT[lang], 40, "#fff6dc", font, "#5a3a00", 4), d + "clear.png")
        im(["-size", "800x480", "gradient:#24365e-#070b16"] + draw(night_scene(44, moon=(400, 120)))
           + label_cell(0, 220, 800, 80, THANKS_TEXT[lang], 44, PALE, font, INK, 5)
           + label_cell(0, 300, 800, 40, "VELLMORA II  demo  —  Quellvar Works", 18, GOLD, FONT_SANS), d + "credits.png")
        for k, name in enumerate(STAGE_NAMES[lang]):
            im(["-size", "520x64", "xc:none"] + draw(["fill rgba(6,10,22,0.75)", "roundrectangle 0,4 519,59 12,12"])
               + label_cell(12, 0, 90, 64, "%d" % (k + 1), 34, GOLD, FONT_SERIF, INK, 3)
               + label_cell(90, 0, 420, 64, name, 26 if lang != "Japanese" else 24, PALE, font, INK, 3, "west"),
               d + "stage%d.png" % (k + 1))


# ---------------------------------------------------------------- main

GROUPS = [
    ("logo", [team_logo]),
    ("front", [title_pictures, menu_atlas, select_atlases, option_pictures, language_sheets, gameover_picture, gauge_picture]),
    ("sound", [se_sys_sounds, se_sounds]),
    ("movie", [opening_movie]),
    ("music", [music]),
    ("player", [player_sheet]),
    ("voice", [voices]),
    ("objects", [weapons_sheet, effects_sheet, items_sheet, enemies_sheet, bosses_sheet]),
    ("scenery", [scenery]),
    ("scenario", [scn_pictures]),
]


def main():
    global OUT, TMP
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--only", nargs="*")
    args = ap.parse_args()
    OUT = os.path.abspath(args.out)
    os.makedirs(os.path.join(OUT, "data"), exist_ok=True)
    TMP = tempfile.mkdtemp(prefix="vqdemo")
    try:
        jobs = []
        for name, fns in GROUPS:
            if args.only and name not in args.only:
                continue
            jobs += fns
        parallel(jobs)
    finally:
        shutil.rmtree(TMP, ignore_errors=True)


if __name__ == "__main__":
    main()
