"""The opening movie: three stills zoomed and faded by ffmpeg over a short theme."""
from .common import FONT_SERIF, GOLD, INK, PALE, PNG_OPTS, draw, out_path, run, scratch, text
from .motifs import night_scene, portrait_mvg


def opening_movie():
    # three stills drawn here, faded and slowly zoomed by ffmpeg, over a short theme
    a = scratch("op_a.png")
    b = scratch("op_b.png")
    c = scratch("op_c.png")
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
    music = scratch("op.wav")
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
