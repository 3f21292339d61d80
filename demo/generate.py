#!/usr/bin/env python3
"""Builds the binary demo assets (pictures, sounds, models, movie) under OUT/data/.

Usage: generate.py --out DIR [--only GROUP ...]

Everything is derived from fixed seeds and drawn with ImageMagick (convert), sox,
espeak-ng and ffmpeg, so two runs give the same files. The hand-written text content
lives in demo/data/ and is copied beside these files by the build. The drawing code is
in the gen/ package beside this file, one module per kind of asset.
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # the build must not leave __pycache__ folders in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from gen import atlases, common, models, movie, objects, pictures, player, sounds, voices  # noqa: E402

GROUPS = [
    ("logo", [pictures.team_logo, pictures.window_icon]),
    ("front", [pictures.title_pictures, atlases.menu_atlas, atlases.select_atlases, atlases.option_pictures,
               pictures.language_sheets, pictures.gameover_picture, atlases.gauge_picture]),
    ("sound", [sounds.se_sys_sounds, sounds.se_sounds]),
    ("movie", [movie.opening_movie]),
    ("music", [sounds.music]),
    ("player", [player.player_sheet]),
    ("voice", [voices.voices]),
    ("objects", [objects.weapons_sheet, objects.effects_sheet, objects.items_sheet, objects.enemies_sheet,
                 objects.bosses_sheet]),
    ("scenery", [models.scenery]),
    ("scenario", [pictures.scn_pictures]),
]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--only", nargs="*")
    args = ap.parse_args()
    common.OUT = os.path.abspath(args.out)
    os.makedirs(os.path.join(common.OUT, "data"), exist_ok=True)
    common.TMP = tempfile.mkdtemp(prefix="vqdemo")
    try:
        jobs = []
        for name, fns in GROUPS:
            if args.only and name not in args.only:
                continue
            jobs += fns
        common.parallel(jobs)
    finally:
        shutil.rmtree(common.TMP, ignore_errors=True)


if __name__ == "__main__":
    main()
