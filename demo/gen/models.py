"""Scenery: map models (glTF), their textures and backgrounds, and the 3D object models."""
import glob
import json
import math
import os
import random
import shutil
import struct

from .common import draw, im, out_path
from .motifs import night_scene, star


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
    # the boss room keeps its stage's look: the same flat floor and two ledges in each
    MAPS["mp0%d002" % _n] = (_theme, [(-400, 1400, 0)], [(250, 400, 80), (900, 1050, 80)], None)
MAP_END = {name: max(g[1] for g in v[1]) for name, v in MAPS.items()}

DATA = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data")

# Nothing in the front layer may stand within this many units (along x) of a point where the
# heroine appears. A front post stands 220 units before the play line, so seen from the camera
# (520 units back, up to 140 units ahead of her) it can hide her from about 40 to 80 units away.
CLEAR_OF_ENTRY = 120


def entry_points():
    """x of every point where the heroine appears, by map: the start point (where she also comes
    back after losing a life), the targets of jump zones and of scripted map jumps, read from the
    hand-written maps and scenarios."""
    points = {}
    for path in sorted(glob.glob(os.path.join(DATA, "map", "*.srm"))):
        name = os.path.basename(path)[:-4]
        for line in open(path, encoding="latin-1"):
            key, _, value = line.partition("=")
            key, fields = key.strip(), [f.strip() for f in value.split(",")]
            if key == "default_point":
                points.setdefault(name, set()).add(float(fields[0]))
            elif key.startswith("jump_map_point_") and key != "jump_map_point_total":
                points.setdefault(fields[0], set()).add(float(fields[1]))
    for path in sorted(glob.glob(os.path.join(DATA, "scenario", "*.sce"))):
        for line in open(path, encoding="latin-1"):
            fields = [f.strip() for f in line.split(",")]
            if fields[0] == "jump_map" and len(fields) > 2:
                points.setdefault(fields[1], set()).add(float(fields[2]))
    return points


ENTRY_POINTS = entry_points()
for _n in MAPS:
    if not ENTRY_POINTS.get(_n):
        raise SystemExit("%s: no start point or jump target found in %s" % (_n, DATA))


def clear_of_entries(name, x0, x1):
    """Whether the x range x0..x1 of a front-layer box keeps clear of every entry point of the map."""
    return all(x1 + CLEAR_OF_ENTRY <= p or x0 - CLEAR_OF_ENTRY >= p for p in ENTRY_POINTS.get(name, ()))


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
    """Upright quads facing the camera (-z): (x0, y0, x1, y1, z, u repeat, v repeat), or with the v of
    the top and bottom edges given: (x0, y0, x1, y1, z, u repeat, v top, v bottom)."""
    pos, nor, uv, idx = [], [], [], []
    for quad in quads:
        x0, y0, x1, y1, z, ur = quad[:6]
        vt, vb = (0, quad[6]) if len(quad) == 7 else quad[6:]
        base = len(pos) // 3
        for x, y, u, v in ((x0, y0, 0, vb), (x1, y0, ur, vb), (x1, y1, ur, vt), (x0, y1, 0, vt)):
            pos += [x, y, z]
            nor += [0, 0, -1]
            uv += [u, v]
        idx += [base, base + 1, base + 2, base, base + 2, base + 3]
    return pos, nor, uv, idx


# The cloud texture's ellipses (x, y, rx, ry) in its 128 x 128 texels; only their rows hold clouds.
CLOUD_ELLIPSES = ((30, 70, 30, 16), (60, 60, 34, 20), (100, 72, 26, 14), (128, 66, 20, 12), (0, 66, 20, 12))


def cloud_bands(x0, y0, x1, y1, z, ur, vr):
    """The parts of an upright quad textured with the clouds (v repeat vr, v 0 at the top) that can show
    a cloud: one band per repeat, round the texel rows the ellipses cover with two rows to spare for
    antialiasing and filtering. The rest of the quad is all see-through texels, which a software
    rasteriser would shade only to discard."""
    first = min(y - ry for _x, y, _rx, ry in CLOUD_ELLIPSES) - 2
    last = max(y + ry for _x, y, _rx, ry in CLOUD_ELLIPSES) + 3
    per_v = (y1 - y0) / vr
    bands = []
    repeat = 0
    while repeat < vr:
        vt, vb = max(0, repeat + first / 128.0), min(vr, repeat + last / 128.0)
        if vt < vb:
            bands.append((x0, y1 - vb * per_v, x1, y1 - vt * per_v, z, ur, vt, vb))
        repeat += 1
    return bands


def map_model(name):
    theme, ground, plats, water = MAPS[name]
    tground, tplat, tback, _bg, deco = THEMES[theme]
    rnd = random.Random(name)
    x_min = min(g[0] for g in ground)
    x_max = max(g[1] for g in ground)
    g = Gltf()
    mat = lambda t: t
    if (deco == "clouds" or theme == "sky") and not water:
        g.node("clouds_l", geom_quads(cloud_bands(x_min - 1000, 420, x_max + 1000, 700, 300,
                                                  (x_max - x_min + 2000) / 512.0, 1)), mat("tx_cloud"))
    if water:
        x0, x1, y = water
        g.node("water_d_l", geom_boxes([(x0, y - 140, -140, x1, y, 140)]), mat("tx_water"))
    walls = [(x_min - 100, -400, -100, x_min, 1400, 100), (x_max, -400, -100, x_max + 100, 1400, 100)]
    coll = [(x0, -400, -100, x1, y, 100) for x0, x1, y in ground]
    coll += [(x0, y - 16, -100, x1, y, 100) for x0, x1, y in plats]
    g.node("CA", geom_boxes(coll + walls), mat("tx_stone"))
    # The land seen goes on past the end walls (the collision does not), so a camera at either end of
    # the map, or the stage result's, which keeps following the heroine, never looks into the void.
    seen = [(x_min - 900, x_min, ground[0][2])] + list(ground) + [(x_max, x_max + 900, ground[-1][2])]
    g.node("ground", geom_boxes([(x0, -400, -140, x1, y, 140) for x0, x1, y in seen]), mat(tground))
    if tground == "tx_dirt":  # a turf cap on earth
        g.node("turf", geom_boxes([(x0, y - 18, -142, x1, y + 1, 142) for x0, x1, y in seen]), mat("tx_grass"))
    g.node("platforms", geom_boxes([(x0, y - 16, -60, x1, y, 60) for x0, x1, y in plats]), mat(tplat))
    g.node("end_walls", geom_boxes(walls), mat(tback))
    # a low wall far behind the play line; the background picture shows above it (caves and
    # the sky road are closed all the way up)
    top = 900 if theme in ("cave", "sky") else max(g_[2] for g_ in ground) + 230
    backdrop = (x_min - 1000, -300, x_max + 1000, top, 320, (x_max - x_min + 2000) / 256.0, (top + 300) / 256.0)
    g.node("backdrop", geom_quads(cloud_bands(*backdrop) if tback == "tx_cloud" else [backdrop]), mat(tback))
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
    # front layer: posts close to the camera, none where the heroine appears
    posts = []
    for x in range(x_min + 400, x_max, 640):
        h = ground_height(ground, x)
        if clear_of_entries(name, x - 10, x + 10):
            posts.append((x - 10, -400, -230, x + 10, h + 60, -210))
    if water:  # the water's front face covers her only while she wades
        x0, x1, _y = water
        if not clear_of_entries(name, x0, x1):
            raise SystemExit("%s: the water in front of the play line covers an entry point" % name)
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
            ["fill rgba(255,255,255,0.35)"] + ["ellipse %d,%d %d,%d 0,360" % e for e in CLOUD_ELLIPSES]),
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
    pictures = {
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
    for name, (base, m) in pictures.items():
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
