#!/usr/bin/env python3
"""Draws the game's menu icon, the logo's hexagonal shield with its "Q" ring, at the sizes
desktops look for, and as SVG for the scalable folder.

Usage: make-icons.py OUT_DIR  ->  OUT_DIR/<N>x<N>.png for each size, OUT_DIR/scalable.svg

One geometry, given on a 32-unit grid, serves every size; ImageMagick draws the PNGs.
"""
import math
import os
import subprocess
import sys

SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
GOLD, INK, WHITE = "#e8b04a", "#13203a", "#f2f4f8"


def hexagon(scale):
    return [(16 * scale + 15 * scale * math.cos(math.radians(60 * k - 90)),
             16 * scale + 15 * scale * math.sin(math.radians(60 * k - 90))) for k in range(6)]


def png(size, path):
    s = size / 32.0
    points = " ".join("%.2f,%.2f" % p for p in hexagon(s))
    mvg = [
        "stroke-antialias 1",
        "stroke %s" % GOLD, "stroke-width %.2f" % (2 * s), "fill %s" % INK,
        "polygon " + points,
        "stroke %s" % WHITE, "stroke-width %.2f" % (3 * s), "fill none",
        "circle %.2f,%.2f %.2f,%.2f" % (16 * s, 15 * s, 16 * s, 8 * s),
        "stroke %s" % GOLD, "stroke-width %.2f" % (3 * s), "stroke-linecap round",
        "line %.2f,%.2f %.2f,%.2f" % (19 * s, 19 * s, 24 * s, 25 * s),
    ]
    subprocess.run(["convert", "-size", "%dx%d" % (size, size), "xc:none", "-draw", " ".join(mvg),
                    "-strip", "-define", "png:exclude-chunks=date,time", path], check=True)


def svg(path):
    points = " ".join("%.2f,%.2f" % p for p in hexagon(1))
    with open(path, "w") as out:
        out.write(
            '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">\n'
            '  <polygon points="%s" fill="%s" stroke="%s" stroke-width="2"/>\n'
            '  <circle cx="16" cy="15" r="7" fill="none" stroke="%s" stroke-width="3"/>\n'
            '  <line x1="19" y1="19" x2="24" y2="25" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n'
            '</svg>\n' % (points, INK, GOLD, WHITE, GOLD))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        png(size, os.path.join(out, "%dx%d.png" % (size, size)))
    svg(os.path.join(out, "scalable.svg"))


if __name__ == "__main__":
    main()
