"""Full-screen and scenario pictures: team logo, title, language sheets, game over, scenario."""
import math
import random
import shutil

from .common import (FONT_COND, FONT_JA, FONT_SANS, FONT_SERIF, DIM, GOLD, INK, LANGS, PALE, draw, im,
                     label_cell, out_path, text)
from .atlases import fitted
from .motifs import night_scene, portrait_mvg, star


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

TITLE_SUB = {
    "Japanese": ("ヴェルモーラ II", "月影の巡礼", FONT_JA),
    "English": ("VELLMORA II", "Pilgrim of the Moonshadow", FONT_SERIF),
    "French": ("VELLMORA II", "Le Pèlerin de l'Ombre-Lune", FONT_SERIF),
}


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
        demo = {"Japanese": "体験版", "English": "DEMO", "French": "DÉMO"}[lang]
        args += text(12, 8, demo, 14, fill=DIM, font=FONT_JA if lang == "Japanese" else FONT_SANS, gravity="SouthEast")
        im(args, "language\\%s\\system\\title.png" % lang)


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
        # The key prompts are drawn at (202, 384) on the options screen, where the EXIT row ends at
        # y 400 and the panel's border stands at x 228 and 604: each prompt keeps to rows 17..31 and
        # columns 34..393 of its cell, clear of both.
        m = []
        for k in range(5):
            m += ["fill rgba(8,12,24,0.9)", "roundrectangle 34,%d 393,%d 6,6" % (32 * k + 17, 32 * k + 31)]
        # The highlight of each difficulty label: 62 pixels wide, the label within it (the options
        # screen draws the three 67 pixels apart, the last at x 532, inside the panel up to 604).
        for d in range(3):
            m += ["fill rgba(232,176,74,0.30)", "roundrectangle %d,195 %d,220 6,6" % (128 * d + 1, 128 * d + 62)]
        args = ["-size", "416x256", "xc:none"] + draw(m)
        for k, h in enumerate(helps):
            f, size = fitted(h, 350, 12, font, narrow=None if lang == "Japanese" else FONT_COND, least=11)
            args += label_cell(34, 32 * k + 17, 360, 15, h, size, PALE, f)
        for d, lab in enumerate(diffs):
            # the three labels stand 67 pixels apart on the options screen: keep each within 62
            # measured: NORMAL at 14 points was cut by its cell
            lf, size = fitted(lab, 52, 11 if lang == "Japanese" else 14, font if lang == "Japanese" else FONT_COND)
            args += label_cell(128 * d + 3, 192, 58, 32, lab, size, "#fff6dc", lf, stroke="#5a3a00", sw=3)
            args += label_cell(128 * d + 3, 224, 58, 32, lab, size, "#9aa7c2", lf, stroke="#101828", sw=3)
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
    words = {"English": ("GAME OVER", "The moon waits for another night."),
             "Japanese": ("ゲームオーバー", "月は次の夜を待っている。"),
             "French": ("FIN DE PARTIE", "La lune attend une autre nuit.")}
    for lang in LANGS:
        heading, line = words[lang]
        ja = lang == "Japanese"
        la = args + text(0, 90, heading, 64 if ja or lang == "French" else 72, fill="#e8d6d6",
                         font=FONT_JA if ja else FONT_SERIF, stroke="#3a0008", sw=6, gravity="North", kern=0 if ja else 8)
        la += text(0, 40, line, 18, fill="#b08890", font=FONT_JA if ja else FONT_SANS, gravity="South")
        im(la, "system\\gameover.png" if lang == "English" else "language\\%s\\system\\gameover.png" % lang)


# ---------------------------------------------------------------- scenario pictures

# Stage k's name is entry k - 1; each names the look of the stage's level (the themes of MAPS in
# models.py: 1 forest, 2 ruins at sunset, 3 cave, 4 forest, 5 castle, 6 ruins, 7 sky, 8 castle).
STAGE_NAMES = {
    "Japanese": ["旅立ちの森", "風の遺跡", "沈んだ洞窟", "迷いの森", "赤い城壁", "崩れた回廊", "雲の上の道", "月影の城", "月の間"],
    "English": ["The Old Forest", "Ruins of the Wind", "The Sunken Cave", "The Lost Wood", "The Red Rampart",
                "The Broken Hall", "Road Above the Clouds", "Castle of the Moonshadow", "The Moon Chamber"],
    "French": ["La Vieille Forêt", "Ruines du Vent", "La Grotte Engloutie", "Le Bois Perdu", "Le Rempart Rouge",
               "Le Couloir Brisé", "La Route des Nuages", "Château de l'Ombre-Lune", "La Chambre de la Lune"],
}
CLEAR_TEXT = {"Japanese": "ステージクリア", "English": "STAGE CLEAR", "French": "ÉTAPE TERMINÉE"}
# The stage result's panel (scenario 97): the engine draws the stage number at (115, 58), the
# difficulty label at (190, 60), four bonus rows of 32-pixel digits at x 480..576, y 128, 160,
# 192 and 224, and the stage score and total at x 416..576, y 288 and 320. The labels stand
# left of those rows.
RESULT_WORDS = {
    "Japanese": ("ステージ", ["タイムボーナス", "カウンターボーナス", "ライフボーナス", "ノーミスボーナス"],
                 ["ステージスコア", "トータル"]),
    "English": ("STAGE", ["Time bonus", "Counter bonus", "Life bonus", "No-miss bonus"], ["Stage score", "Total"]),
    "French": ("ÉTAPE", ["Bonus de temps", "Bonus de compteur", "Bonus de vie", "Bonus sans faute"],
               ["Score de l'étape", "Total"]),
}
RESULT_BONUS_ROWS = (128, 160, 192, 224)
RESULT_SCORE_ROWS = (288, 320)


def result_panel(lang):
    heading, bonuses, scores = RESULT_WORDS[lang]
    font = FONT_JA if lang == "Japanese" else FONT_SANS
    # a veil over the whole screen (the world behind is dimmed only a little by the engine),
    # then the panel around the heading and the rows
    m = ["fill rgba(2,4,10,0.45)", "rectangle 0,0 799,479",
         "fill rgba(6,10,22,0.82)", "roundrectangle 20,44 640,364 16,16",
         "stroke %s" % GOLD, "stroke-width 2", "fill none", "roundrectangle 25,49 635,359 12,12", "stroke none",
         # under the heading, and between the bonuses and the scores
         "fill " + GOLD, "rectangle 40,100 620,101", "fill rgba(232,176,74,0.5)", "rectangle 120,272 620,273"]
    for y in RESULT_BONUS_ROWS + RESULT_SCORE_ROWS:  # dotted leaders from the label to the digits
        x_end = 470 if y in RESULT_BONUS_ROWS else 406
        m += ["fill rgba(159,180,216,0.45)"] + ["circle %d,%d %d,%d" % (x, y + 22, x + 1, y + 22)
                                                for x in range(330, x_end, 8)]
    args = ["-size", "800x480", "xc:none"] + draw(m)
    # the heading ends just left of the stage digit at x 115
    args += label_cell(30, 56, 82, 36, heading, 18 if lang == "Japanese" else 20, GOLD, font, INK, 3, "east")
    for y, label in zip(RESULT_BONUS_ROWS, bonuses):
        args += label_cell(60, y, 270, 32, label, 18, PALE, font, INK, 3, "west")
    for y, label in zip(RESULT_SCORE_ROWS, scores):
        args += label_cell(60, y, 270, 32, label, 20, GOLD, font, INK, 3, "west")
    return args


# Each boss's name plate, shown while its room's scenario (N3.sce) wakes it.
BOSS_NAMES = {
    "Japanese": ["石の巨人ゴーレム", "遺跡の蝙蝠王", "深淵の魔女ニクス", "苔むすゴーレム", "紅の蝙蝠王", "回廊の魔女",
                 "雲の巨像", "月影の魔女"],
    "English": ["Stone Golem", "Bat Lord of the Ruins", "Nyx, Witch of the Deep", "Moss Golem", "Crimson Bat Lord",
                "Witch of the Broken Hall", "Cloud Colossus", "The Moonshadow Witch"],
    "French": ["Golem de Pierre", "Seigneur des Ruines", "Nyx, Sorcière des Abîmes", "Golem Moussu",
               "Seigneur Pourpre", "Sorcière du Couloir", "Colosse des Nuages", "Sorcière de l'Ombre-Lune"],
}


def boss_plate(name, font):
    m = ["fill rgba(20,6,10,0.85)", "roundrectangle 0,4 479,59 12,12", "stroke #c02838", "stroke-width 2",
         "fill none", "roundrectangle 4,8 475,55 9,9", "stroke none"]
    return (["-size", "480x64", "xc:none"] + draw(m)
            + label_cell(20, 0, 440, 64, name, 24 if font == FONT_JA else 26, "#ffd0d4", font, "#3a0008", 4))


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
        im(result_panel(lang), d + "result.png")
        for k, name in enumerate(BOSS_NAMES[lang]):
            im(boss_plate(name, font), d + "boss%d.png" % (k + 1))
        im(["-size", "800x480", "gradient:#24365e-#070b16"] + draw(night_scene(44, moon=(400, 120)))
           + label_cell(0, 220, 800, 80, THANKS_TEXT[lang], 44, PALE, font, INK, 5)
           + label_cell(0, 300, 800, 40, "VELLMORA II  demo  —  Quellvar Works", 18, GOLD, FONT_SANS), d + "credits.png")
        for k, name in enumerate(STAGE_NAMES[lang]):
            im(["-size", "520x64", "xc:none"] + draw(["fill rgba(6,10,22,0.75)", "roundrectangle 0,4 519,59 12,12"])
               + label_cell(12, 0, 90, 64, "%d" % (k + 1), 34, GOLD, FONT_SERIF, INK, 3)
               + label_cell(90, 0, 420, 64, name, 26 if lang != "Japanese" else 24, PALE, font, INK, 3, "west"),
               d + "stage%d.png" % (k + 1))


# ---------------------------------------------------------------- window icon


def window_icon():
    # 32 x 32: the logo's hexagonal shield with its "Q" ring, readable at title-bar size.
    cx, cy = 16, 16
    hexagon = " ".join("%.1f,%.1f" % (cx + 15 * math.cos(math.radians(60 * k - 90)),
                                      cy + 15 * math.sin(math.radians(60 * k - 90))) for k in range(6))
    mvg = [
        "stroke-antialias 1",
        "stroke #e8b04a", "stroke-width 2", "fill #13203a",
        "polygon " + hexagon,
        "stroke #f2f4f8", "stroke-width 3", "fill none",
        "circle %d,%d %d,%d" % (cx, cy - 1, cx, cy - 8),
        "stroke #e8b04a", "stroke-width 3", "stroke-linecap round",
        "line %d,%d %d,%d" % (cx + 3, cy + 3, cx + 8, cy + 9),
    ]
    im(["-size", "32x32", "xc:none"] + draw(mvg), "system\\icon.png")
