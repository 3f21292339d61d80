#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into the folder given, from the demo content
and small files made here (no outside data). Used by scripts/run-fuzzers.sh."""
import base64, os, struct, sys, wave, zlib, io, glob, shutil, subprocess

out = sys.argv[1]
root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
demo = os.path.join(root, "demo", "data")


def put(target, name, data):
    os.makedirs(os.path.join(out, target), exist_ok=True)
    with open(os.path.join(out, target, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


def read(path):
    with open(path, "rb") as f:
        return f.read()


# Definition text: every demo definition file.
for i, path in enumerate(sorted(glob.glob(os.path.join(demo, "**", "*.*"), recursive=True))[:200]):
    put("define", "demo%03d" % i, b"setting,seq_total,setting,HP\n" + read(path))

# Definition consumers: the demo files in the order content_fuzz splits them.
def demo_or_empty(rel):
    p = os.path.join(demo, rel)
    return read(p) if os.path.exists(p) else b""
objects = sorted(glob.glob(os.path.join(demo, "object", "*.srb")))
macros = sorted(glob.glob(os.path.join(demo, "macro", "*.scm")))
txas = sorted(glob.glob(os.path.join(demo, "txa", "*.txa")))
# The player's weapons (shots, throws, summon and sub-weapons: "ch" objects) each go in as
# the second object of a seed, beside an ordinary object.
weapons = [p for p in objects if os.path.basename(p).startswith("ch")]
others = [p for p in objects if p not in weapons]
for i in range(max(min(12, len(others)), len(weapons), 1)):
    parts = [demo_or_empty("define/bgmlist.txt"), demo_or_empty("define/selist.txt"),
             demo_or_empty("define/voicelist.txt"), b"o\r\nw\r\n" if weapons else b"o\r\n",
             read(others[i % len(others)]) if others else b"", b"m\r\n",
             read(macros[i % len(macros)]) if macros else b"", demo_or_empty("define/tex_common.txt"),
             b"t\r\n", read(txas[i % len(txas)]) if txas else b"", demo_or_empty("define/camtype.prs"),
             read(weapons[i % len(weapons)]) if weapons else b""]
    put("content", "demo%02d" % i, b"\n====\n".join(parts))

# Maps: every demo map.
for path in sorted(glob.glob(os.path.join(demo, "map", "*.srm"))):
    put("map", os.path.basename(path), read(path))

put("config", "seed1", "[Window_Config]\nFullScreen=false\nCinemaScope=true\n[Game_Config]\nDifficulty=1\n"
    "[Key_Config]\n0=4\n1=5\n2=6\n3=7\n4=12\n")
put("replay", "seed1", "# pad word of every input poll\n00000000\n00000010\n00001004\nzz\n")
put("save", "seed1", "x")

# Pictures: PNG (RGBA and palette-free grey), BMP.
def png(w, h, colour_type=6, channels=4):
    raw = b"".join(b"\0" + bytes((x * 40 + y * 7) & 255 for x in range(w * channels)) for y in range(h))
    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
def bmp(w, h):
    row = bytes((x * 3) & 255 for x in range(w * 3)) + b"\0" * ((4 - w * 3 % 4) % 4)
    pixels = row * h
    return (b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels)
put("image", "rgba.png", png(5, 3))
put("image", "grey.png", png(4, 4, 0, 1))
put("image", "small.bmp", bmp(3, 2))

# Sounds: WAV 16-bit stereo and 8-bit mono; Ogg Vorbis when the ffmpeg tool is there.
def wav(channels, width, frames):
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(channels); w.setsampwidth(width); w.setframerate(22050)
        w.writeframes(bytes((i * 13) & 255 for i in range(frames * channels * width)))
    return buf.getvalue()
put("audio", "stereo16.wav", wav(2, 2, 300))
put("audio", "mono8.wav", wav(1, 1, 200))
if shutil.which("ffmpeg"):
    tmp = os.path.join(out, "tone.ogg")
    if subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000:duration=0.2",
                       "-c:a", "libvorbis", tmp]).returncode == 0:
        put("audio", "tone.ogg", read(tmp))
        os.remove(tmp)

# Movies: tiny clips in the demo opening's formats (wmv2 picture, wmav2 sound in ASF), one
# with sound and one without (the demo's own movie is far past the target's input limit).
if shutil.which("ffmpeg"):
    tmp = os.path.join(out, "clip.wmv")
    for name, sound in (("av.wmv", True), ("video.wmv", False)):
        args = ["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=10:duration=0.4"]
        if sound:
            args += ["-f", "lavfi", "-i", "sine=frequency=330:sample_rate=22050:duration=0.4", "-c:a", "wmav2", "-b:a", "32k"]
        args += ["-c:v", "wmv2", "-b:v", "64k", "-shortest", tmp]
        if subprocess.run(args).returncode == 0:
            put("movie", name, read(tmp))
            os.remove(tmp)

# Models: the first byte picks the kind (0 .gltf, 1 .glb, 2 .x).
xfile = ("xof 0303txt 0032\nFrame Root {\n FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
         " Frame Child {\n  Mesh {\n  3;\n  0.0;0.0;5.0;,\n  10.0;0.0;5.0;,\n  0.0;10.0;5.0;;\n  1;\n  3;0,1,2;;\n"
         "  MeshNormals { 1; 0;0;-1;; 1; 3;0,0,0;; }\n  MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; }\n  }\n }\n}\n")
put("model", "tri.x", b"\x02" + xfile.encode())
positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
indices = struct.pack("<3H", 0, 1, 2) + b"\0\0"
buffer = positions + indices
gltf = ('{"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],'
        '"nodes":[{"name":"A","children":[1]},{"name":"B","mesh":0,"translation":[1,2,3]}],'
        '"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],'
        '"buffers":[{"byteLength":%d,"uri":"%%s"}],'
        '"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],'
        '"accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},'
        '{"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}]}' % len(buffer))
put("model", "embedded.gltf", b"\x00" + (gltf % ("data:application/octet-stream;base64," +
                                                  base64.b64encode(buffer).decode())).encode())
put("model", "separate.gltf", b"\x00" + (gltf % "m.bin").encode() + b"\n--bin--\n" + buffer)
json = (gltf.replace(',"uri":"%s"', "")).encode()
json += b" " * ((4 - len(json) % 4) % 4)
binchunk = buffer + b"\0" * ((4 - len(buffer) % 4) % 4)
glb = (b"glTF" + struct.pack("<II", 2, 12 + 8 + len(json) + 8 + len(binchunk)) + struct.pack("<I", len(json)) + b"JSON" +
       json + struct.pack("<I", len(binchunk)) + b"BIN\0" + binchunk)
put("model", "tri.glb", b"\x01" + glb)

# Scenario scripts: every demo script, plus one with the awkward cases (CP932 bytes, tabs,
# remarks, an '@' as a second byte).
for i, path in enumerate(sorted(glob.glob(os.path.join(demo, "scenario", "*.sce")))):
    put("scenario", "demo%03d" % i, read(path))
put("scenario", "edge", b"m,a@b\r\nimg,0,p.png,1,2,0,1,0,fade_in,0\nwait,-3\n\tpause\n; note\nm,\x83\x40@\x95\x5c\nend\n")
