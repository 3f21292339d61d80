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


def label_cell(x, y, w, h, s, size, fill, font=FONT_SANS, stroke=None, sw=0):
    """Text centred in a cell of an atlas (draws through a region)."""
    a = ["-region", "%dx%d+%d+%d" % (w, h, x, y), "-font", font, "-pointsize", str(size), "-gravity", "Center"]
    if stroke:
        a += ["-stroke", stroke, "-strokewidth", str(sw), "-fill", fill, "-annotate", "+0+0", s, "-stroke", "none"]
    a += ["-fill", fill, "-annotate", "+0+0", s, "+region", "-gravity", "NorthWest"]
    return a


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


# ---------------------------------------------------------------- main

GROUPS = [
    ("logo", [team_logo]),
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
