"""Voices spoken by espeak-ng: the heroine's lines, the voice list and the scenario voices."""
from .common import out_path, parallel, run, scratch


# The player character's voice files, "data\voice\ryn_" + name + ".ogg", with what she says.
RYN_LINES = {
    "A001": "Hah!", "A001_B": "Hah!", "A003": "Yah!", "A003_B": "Hyah!", "A003_C": "Tah!", "A003_D": "Sei!",
    "A005": "There!", "A005_B": "Take that!", "A007": "Hup!", "A007_B": "Ha!", "A007_C": "Yeah!", "A007_D": "Now!",
    "A009": "Moonlight, answer me!", "A011": "Shine!", "A013": "Pale moon, strike!",
    "A080": "Hop!", "A081": "Whoa!", "A082": "Back!", "A083_C": "Too slow!",
    "A093_B": "Down you go!", "A093_C": "Kick!", "A093_D": "Hyah!",
    "A084_B": "Ugh!", "A085_B": "Agh!", "A086": "Ouch!", "A086_B": "Nn!", "A087": "Aaah!", "A087_B": "Gah!",
    "A088_B": "Not yet!",
    "A089_B": "No... the moon...", "A090_B": "I can't... fall here...", "A091_B": "Forgive me...",
    "A021": "Catch!", "A021_B": "Daggers!", "A023": "Go!", "A023_B": "There!", "A025": "Here!", "A025_D": "Fly!",
    "A027": "Come, little spirit!", "A029": "Lend me your wings!", "A031": "Time, slow down!", "A031_B": "Spirit!",
    "A033": "Burst!", "A035": "Blow away!", "A037": "Boom!",
    "A039": "Freeze!", "A041": "Ice!", "A043": "Be still!",
    "A045": "Burn!", "A047_B": "Flames!", "A049_B": "Purify!",
    "A051": "Return to me!", "A053": "Around!", "A055": "Spin!",
    "A063_B": "Split!", "A065": "Cleave!", "A067": "Axe!",
}

# Voices of the voice list (data\voice\) and of scenario scripts (data\voice_scn\): file -> (line, voice, pitch)
LIST_VOICES = {
    "voice\\en_grunt.ogg": ("Grr!", "en+m3", 20),
    "voice\\en_shriek.ogg": ("Kyeee!", "en+f4", 90),
    "voice\\item_get.ogg": ("Got it!", "en+f3", 70),
    "voice\\boss_laugh.ogg": ("Ha ha ha ha!", "en+m7", 10),
    "voice\\boss_roar.ogg": ("Graaah!", "en+m1", 5),
    "voice\\boss_fall.ogg": ("Impossible!", "en+m7", 15),
    "voice\\witch_laugh.ogg": ("Hee hee hee!", "en+f5", 85),
}
SCN_VOICES = {
    "voice_scn\\pro_01.ogg": ("The moon has turned red again. I have to go.", "en+f3", 70),
    "voice_scn\\pro_02.ogg": ("Elder, I will bring the light back to Vellmora.", "en+f3", 70),
    "voice_scn\\eld_01.ogg": ("Take the old road east, child. And be careful.", "en+m3", 30),
    "voice_scn\\st_in.ogg": ("This place feels wrong. Stay sharp.", "en+f3", 70),
    "voice_scn\\boss_in.ogg": ("So you are the pilgrim. Come, then!", "en+m7", 15),
    "voice_scn\\clear.ogg": ("One more step along the road.", "en+f3", 70),
    "voice_scn\\ready.ogg": ("Which weapons should I take?", "en+f3", 70),
    "voice_scn\\end_01.ogg": ("The moon is white again. It is over.", "en+f3", 70),
    "voice_scn\\end_02.ogg": ("Thank you, pilgrim. Rest now.", "en+m3", 30),
    "voice_scn\\ex_01.ogg": ("A quiet day in the village, for once.", "en+f3", 70),
    "voice_scn\\ex_02.ogg": ("The spirit wants to play again.", "en+f3", 70),
    "voice_scn\\ex_03.ogg": ("Even witches need a holiday.", "en+f5", 85),
    "voice_scn\\ex_04.ogg": ("Good night, Vellmora.", "en+f3", 70),
}


def speak(rel, line, voice="en+f3", pitch=70, speed=165):
    wav = scratch(rel.replace("\\", "_") + ".wav")
    run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", wav, line])
    run(["sox", "-R", "-D", wav, "-r", "22050", "-c", "1", out_path(rel), "gain", "-n", "-3"])


def voices():
    jobs = []
    for name, line in RYN_LINES.items():
        jobs.append(lambda n=name, l=line: speak("voice\\ryn_%s.ogg" % n, l, "en+f3", 72, 175))
    for rel, (line, v, pitch) in list(LIST_VOICES.items()) + list(SCN_VOICES.items()):
        jobs.append(lambda r=rel, l=line, v=v, p=pitch: speak(r, l, v, p, 150))
    parallel(jobs)
