"""Shared state and helpers of the demo generator: output paths, external tools, ImageMagick
arguments, fonts and the palette."""
import concurrent.futures
import os
import subprocess
import sys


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


# palette
GOLD, INK, PALE, BLUE, DIM = "#e8b04a", "#13203a", "#f2f4f8", "#5f86c4", "#8a97b0"
# the heroine's colours (the player sheet; daggers on the weapon sheet use STEEL too)
SKIN, HAIR, TUNIC, CAPE, BOOT, STEEL = "#f1d2b8", "#c8d4ef", "#7a2a44", "#2b416e", "#3a2a20", "#e6ecf6"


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


def scratch(name):
    """Path of a file in the scratch folder (removed when the run ends)."""
    return os.path.join(TMP, name)
