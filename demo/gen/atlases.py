"""Front-end atlases: menu and select labels, the options screen, digits and the HUD gauge."""
from .common import (FONT_COND, FONT_JA, FONT_SANS, FONT_SERIF, DIM, GOLD, INK, LANGS, PALE, draw, im,
                     label_cell, run, text)
from .motifs import night_scene, portrait_mvg


# ---------------------------------------------------------------- menus


def system_path(lang, name):
    """Where a front-end picture with words goes: English in system\\ (what any language without a
    copy of its own shows), the other languages in their folder, which the engine looks in first."""
    return "system\\" + name if lang == "English" else "language\\%s\\system\\%s" % (lang, name)


def is_ja(label):
    return any(ord(c) > 0x2000 for c in label)


def fit_size(label, width, size):
    """The largest point size up to size at which label stays within width pixels (estimated)."""
    per_char = 1.0 if is_ja(label) else 0.68
    return max(9, min(size, int(width / (per_char * max(1, len(label))))))


def text_width(label, font, size):
    """Width in pixels of label drawn by ImageMagick in font at size points."""
    return int(run(["convert", "-font", font, "-pointsize", str(size), "label:" + label, "-format", "%w", "info:"]))


def fitted(label, width, size, font, narrow=FONT_COND, least=13):
    """(font, size) that keeps label within width pixels, measured: the largest size up to size in
    font, else in the narrow font when that is larger, never below 9 points."""
    def largest(f):
        s_ = size
        while s_ > 9 and text_width(label, f, s_) > width:
            s_ -= 1
        return s_
    s_ = largest(font)
    # the narrow font has no Japanese glyphs
    if s_ < least and narrow and narrow != font and not is_ja(label):
        n = largest(narrow)
        if n > s_:
            return narrow, n
    return font, s_


def atlas_rows(width, rows, size=18, font=FONT_SANS, cell_w=128, cell_h=32, backing=False):
    """Atlas of (y, label) rows: the selected form at x 0, the normal form at x cell_w. With backing,
    each form stands on a dark plate with gold sides filling its cell, so that rows drawn one under
    another (the pause menu, the title) read as one panel and a row drawn alone as a card."""
    h = max(y for y, _ in rows) + cell_h
    m = []
    if backing:
        for y, _ in rows:
            for x in (0, cell_w):
                m += ["fill rgba(8,12,24,0.86)", "rectangle %d,%d %d,%d" % (x, y, x + cell_w - 1, y + cell_h - 1),
                      "fill %s" % GOLD, "rectangle %d,%d %d,%d" % (x, y, x + 1, y + cell_h - 1),
                      "rectangle %d,%d %d,%d" % (x + cell_w - 2, y, x + cell_w - 1, y + cell_h - 1)]
    for y, _ in rows:
        m += ["fill rgba(232,176,74,0.28)", "roundrectangle 2,%d %d,%d 6,6" % (y + 3, cell_w - 3, y + cell_h - 4),
              "fill %s" % GOLD, "polygon 6,%d 13,%d 6,%d" % (y + 10, y + 16, y + 22)]
    args = ["-size", "%dx%d" % (width, h), "xc:none"] + draw(m)
    for y, label in rows:
        # the gold marker takes the cell's first 14 pixels; the text stays in the 108 after it
        f, sz = fitted(label, cell_w - 20, size, FONT_JA if is_ja(label) else font)
        args += label_cell(10, y, cell_w - 10, cell_h, label, sz, "#fff6dc", f, stroke="#5a3a00", sw=3)
        args += label_cell(cell_w + 4, y, cell_w - 4, cell_h, label, sz, "#9aa7c2", f, stroke="#101828", sw=3)
    return args


# Menu atlas rows 0..13: new game, paused, continue (the title's stage select and the pause
# menu's resume), retry, title, quit, options, extras, episodes 1-4, yes, no.
MENU_LABELS = {
    "English": ["NEW GAME", "PAUSED", "CONTINUE", "RETRY", "TITLE", "QUIT", "OPTIONS", "EXTRAS",
                "EPISODE 1", "EPISODE 2", "EPISODE 3", "EPISODE 4", "YES", "NO"],
    "Japanese": ["はじめから", "ポーズ", "つづける", "リトライ", "タイトルへ", "おわる", "オプション", "おまけ",
                 "エピソード１", "エピソード２", "エピソード３", "エピソード４", "はい", "いいえ"],
    "French": ["COMMENCER", "PAUSE", "CONTINUER", "RECOMMENCER", "TITRE", "QUITTER", "OPTIONS", "BONUS",
               "ÉPISODE 1", "ÉPISODE 2", "ÉPISODE 3", "ÉPISODE 4", "OUI", "NON"],
}


def menu_atlas():
    for lang in LANGS:
        rows = [(32 * k, label) for k, label in enumerate(MENU_LABELS[lang])]
        # the pause menu and the extras chooser draw these rows on the dimmed game with no
        # picture of their own behind them
        im(atlas_rows(256, rows, backing=True), system_path(lang, "menu.png"))


def arrow_mvg(x, y, w, h, left, colour):
    if left:
        return ["fill " + colour, "polygon %d,%d %d,%d %d,%d" % (x + w - 8, y + 5, x + 7, y + h // 2, x + w - 8, y + h - 5)]
    return ["fill " + colour, "polygon %d,%d %d,%d %d,%d" % (x + 8, y + 5, x + w - 7, y + h // 2, x + 8, y + h - 5)]


SELECT_WORDS = {  # stage label, stage select caption, OK button, weapon select texts 0 and 1
    "English": ("STAGE %d", "SELECT STAGE", "OK", "Choose up to three weapons", "Ready? Press OK"),
    "Japanese": ("ステージ %d", "ステージ選択", "決定", "武器を3つまで選んでください", "準備ができたら決定"),
    "French": ("ÉTAPE %d", "CHOIX DE L'ÉTAPE", "OK", "Choisissez jusqu'à trois armes", "Prêt ? Validez"),
}


def select_atlases():
    for lang in LANGS:
        select_atlases_for(lang)


def select_atlases_for(lang):
    stage, caption, ok, text0, text1 = SELECT_WORDS[lang]
    f = FONT_JA if lang == "Japanese" else FONT_SANS
    # stage select: 8 labels, two arrows, the caption
    rows = [(32 * k, stage % (k + 1)) for k in range(8)]
    m = arrow_mvg(128, 0, 32, 32, True, GOLD) + arrow_mvg(160, 0, 32, 32, False, GOLD)
    args = ["-size", "256x256", "xc:none"] + draw(m)
    for y, label in rows:
        args += label_cell(0, y, 128, 32, label, fit_size(label, 120, 20), "#fff6dc", f, stroke="#5a3a00", sw=3)
    args += label_cell(128, 224, 128, 32, caption, fit_size(caption, 122, 14), "#9fb4d8", f, stroke="#101828", sw=3)
    im(args, system_path(lang, "select02.png"))

    # weapon select atlas (1024 x 288)
    m = []
    # band (0,225) 64x32: a dark strip with a gold edge
    m += ["fill #0b1222", "rectangle 0,225 63,256", "fill %s" % GOLD, "rectangle 0,225 63,226",
          "rectangle 0,255 63,256"]
    # portrait (0,0) 160x160, drawn at the top-left corner over the top band: a medallion with its
    # own border rather than a square cut by the screen's edges
    m += portrait_mvg(8, 4, 148)[2:]
    m += ["stroke %s" % GOLD, "stroke-width 3", "fill none", "circle 82,78 82,5", "stroke none"]
    # panel (320,128) 704x128, drawn at (97,337): the bottom band covers the screen from y 448, so
    # the panel ends above it (atlas row 236 is screen row 445) and clear of the right edge
    m += ["fill rgba(12,18,34,0.88)", "roundrectangle 321,129 1020,236 14,14",
          "stroke %s" % GOLD, "stroke-width 2", "fill none", "roundrectangle 323,131 1018,234 12,12",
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
    args += label_cell(904, 68, 116, 56, ok, 30 if ok == "OK" else 26, PALE, f, stroke="#173015", sw=4)
    # The help texts slide in and stop at x -32 (text 0, 272 wide) and x 640 (text 1, 192 wide): only
    # atlas columns 224..463 and 192..351 are on screen then, so the words keep inside those.
    f0, s0 = fitted(text0, 228, 17, f)
    args += label_cell(228, 0, 232, 32, text0, s0, PALE, f0, INK, 3, "west")
    f1, s1 = fitted(text1, 148, 17, f)
    args += label_cell(198, 32, 152, 32, text1, s1, GOLD, f1, INK, 3, "west")
    im(args, system_path(lang, "select01.png"))


OPTION_ROWS = ["STOCK", "DIFFICULTY", "BGM", "SE", "VOICE", "DEFAULT", "", "BUTTONS", "EXIT"]


# The options panel, as drawn into option.png: outer edge and gold border (x0, y0, x1, y1). The
# difficulty labels of k_menu.png are drawn at x 398, 465 and 532 (up to 64 pixels wide each),
# so the border stands clear of x 596.
# The panel reaches below the key prompt (k_menu.png rows 0..4, drawn at (202, 384) while keys
# are assigned, words in their lower half, below the EXIT row that ends at y 400) and the
# no-controller notice the engine writes at y 418.
PANEL_OUTER = (224, 84, 608, 444)
PANEL_BORDER = (228, 88, 604, 440)

OPTION_WORDS = {  # heading, then the labels of option_m.png rows 0..7
    "English": ("OPTIONS", ["STOCK", "LEVEL", "MUSIC", "EFFECTS", "VOICE", "DEFAULTS", "BUTTONS", "EXIT"]),
    "Japanese": ("オプション", ["残り人数", "難易度", "音楽", "効果音", "ボイス", "初期設定", "ボタン設定", "もどる"]),
    "French": ("OPTIONS", ["VIES", "DIFFICULTÉ", "MUSIQUE", "EFFETS", "VOIX", "PAR DÉFAUT", "BOUTONS", "RETOUR"]),
}


def option_pictures():
    for lang in LANGS:
        option_pictures_for(lang)
    option_digits()


def option_pictures_for(lang):
    heading, labels = OPTION_WORDS[lang]
    f = FONT_JA if lang == "Japanese" else FONT_SANS
    m = ["fill rgba(8,12,24,0.78)", "roundrectangle %d,%d %d,%d 16,16" % PANEL_OUTER,
         "stroke %s" % GOLD, "stroke-width 2", "fill none", "roundrectangle %d,%d %d,%d 13,13" % PANEL_BORDER,
         "stroke none"]
    # guides under each value row
    for y in (112, 144, 176, 208, 240):
        m += ["fill rgba(95,134,196,0.25)", "rectangle 392,%d 590,%d" % (y + 29, y + 30)]
    args = ["-size", "800x480", "gradient:#1b2a48-#05080f"] + draw(night_scene(3, hills=False) + m)
    args += text(0, 30, heading, 34, fill=PALE, font=FONT_JA if lang == "Japanese" else FONT_SERIF, stroke=INK,
                 sw=4, gravity="North", kern=6)
    im(args, system_path(lang, "option.png"))

    m = []
    for r in range(8):
        y = 32 * r
        m += ["fill rgba(232,176,74,0.30)", "roundrectangle 2,%d 128,%d 6,6" % (y + 3, y + 28),
              "fill %s" % GOLD, "polygon 6,%d 13,%d 6,%d" % (y + 10, y + 16, y + 22)]
    args = ["-size", "512x256", "xc:none"] + draw(m)
    for r, lab in enumerate(labels):
        sz = fit_size(lab, 106, 17)
        args += label_cell(18, 32 * r, 110, 32, lab, sz, "#fff6dc", f, "#5a3a00", 3, "west")
        args += label_cell(274, 32 * r, 110, 32, lab, sz, "#9aa7c2", f, "#101828", 3, "west")
    im(args, system_path(lang, "option_m.png"))


def option_digits():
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
    # boss frame (0,305,512,80) drawn at (288,405); its bar at (483,440) = (195,35) inside, icon at (442,5).
    # No words: the boss's name is shown by its room's scenario, in the player's language.
    # (the icons start at row 384, so the frame ends two rows above: nothing red above an icon)
    m += ["fill rgba(20,6,10,0.82)", "polygon 20,305 511,305 511,381 2,381",
          "stroke #c02838", "stroke-width 2", "fill none", "polygon 21,306 510,306 510,380 4,380", "stroke none",
          "fill #1a0f14", "rectangle 193,338 437,352", "stroke #8a6a30", "stroke-width 1", "fill none",
          "rectangle 193,338 437,352", "stroke none",
          "fill #c02838", "polygon 40,332 176,332 184,336 176,340 40,340 48,336"]
    for k in range(16):
        m += icon_mvg(k, 64 * (k % 8), 384 + 64 * (k // 8))
    args = ["-size", "512x512", "xc:none"] + draw(m)
    args += label_cell(200, 0, 24, 12, "HI", 9, DIM, FONT_COND, gravity="west")
    args += label_cell(200, 12, 24, 12, "SC", 9, PALE, FONT_COND, gravity="west")
    args += label_cell(118, 23, 34, 14, "LIFE", 10, "#ff8a90", FONT_COND, gravity="west")
    args += label_cell(124, 37, 30, 14, "MP", 10, "#8ab8ff", FONT_COND, gravity="west")
    args += label_cell(128, 50, 26, 16, "x", 12, GOLD, FONT_COND, gravity="center")
    im(args, "system\\gauge.png")
