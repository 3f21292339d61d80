"""Sound effects (sox effect chains) and the background music (composed from fixed seeds)."""
import concurrent.futures
import random

from .common import out_path, run, scratch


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
        f = scratch("%s_%s.wav" % (fname, name))
        run(["sox", "-R", "-D", "-r", str(RATE), "-n", "-c", "1", "-b", "16", f] + " : ".join(chain).split())
        parts.append(f)
    mix = scratch(fname + ".wav")
    run(["sox", "-R", "-D", "-m"] + parts + ["-c", "2", mix, "reverb", "25", "50", "60", "trim", "0", "%ds" % total,
                                             "gain", "-n", "-2"])
    run(["sox", "-R", "-D", mix, "-C", "2", out_path("bgm\\" + fname)])
    return fname, intro * 8 * e, total


def music():
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as ex:
        list(ex.map(compose, MUSIC))
