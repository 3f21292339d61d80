#!/usr/bin/env python3
"""The browser build's checks, in headless Chromium (see scripts/test-web.sh):

1. ?autoplay&headless&verbose: the game plays from the logo to the ending in the browser (its
   own code compiled to WebAssembly, on the virtual clock, drawing nothing), and the page's log
   holds the same autopilot lines as the native game run the same way; the save it leaves in
   IndexedDB is the native run's save, byte for byte.
2. After a reload the save is still there (read back from IndexedDB).
3. ?stage=3&autoplay&verbose&frames=N with WebGL 2: the autopilot plays stage 3 on screen, a
   screenshot of the canvas shows a picture (not one flat colour), and its autopilot lines are
   those of the native game run with the same options.

Exits non-zero on the first failure, saying what differed."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_driver  # noqa: E402

STAGE_FRAMES = 900  # 15 s of stage 3 at 60 frames a second
# A stage picture: scenery, sky and sprites give hundreds of colours; a flat or nearly flat
# one (a black screen, a fade, a clear colour) gives a handful.
MIN_COLOURS = 40
MIN_DEVIATION = 8.0


def autopilot_lines(lines):
    return [line for line in lines if "autoplay: " in line]


def native_run(game, data, args, workdir):
    """The native game's log and save file for the same options (headless, virtual clock)."""
    os.makedirs(workdir, exist_ok=True)
    for f in (game, data):
        dst = os.path.join(workdir, os.path.basename(f))
        if not os.path.exists(dst):
            shutil.copy(f, dst)  # a copy: the game's folder is its executable's
    env = dict(os.environ, LANG="C", LC_ALL="C", SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    run = subprocess.run([os.path.join(workdir, "quellvarinostrade"), "--headless"] + args, cwd=workdir, env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=900)
    if run.returncode != 0:
        sys.exit(f"test-web: the native run {args} failed ({run.returncode}):\n{run.stdout[-2000:]}")
    save = os.path.join(workdir, "data", "savedata.dat")
    return run.stdout.splitlines(), (open(save, "rb").read() if os.path.exists(save) else None)


def expect(condition, message):
    if not condition:
        raise AssertionError(message)
    print("test-web: ok:", message.split(":")[0] if ":" in message else message)


def compare_lines(name, web, native):
    if web != native:
        diff = [f"  web:    {w}\n  native: {n}" for w, n in zip(web, native) if w != n][:5]
        raise AssertionError(f"{name}: the autopilot lines differ ({len(web)} in the browser, {len(native)} native)\n"
                             + "\n".join(diff))
    print(f"test-web: ok: {name}: {len(web)} autopilot lines as in the native run")


def run_game(browser, query, limit_s):
    browser.open(query)
    page = browser.page
    state = page.wait(lambda: page.state() in ("ended", "aborted") and page.state(), f"?{query} to end", limit_s)
    lines = page.log_lines()
    code = page.evaluate("document.body.dataset.exitCode || ''")
    if state != "ended" or code != "0":
        tail = "\n".join(lines[-30:])
        raise AssertionError(f"?{query}: the game did not end cleanly (state {state}, code {code!r}):\n{tail}")
    return lines


def main():
    web_dir, game, data = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="vq-test-web-")
    browser = web_driver.Browser(web_dir)
    failures = 0
    try:
        page = browser.page
        # 1. The whole game, headless, from the logo to the ending.
        native_lines, native_save = native_run(game, data, ["--autoplay", "--verbose"], os.path.join(work, "full"))
        lines = run_game(browser, "autoplay&headless&verbose", 1800)
        compare_lines("?autoplay&headless", autopilot_lines(lines), autopilot_lines(native_lines))
        expect(any("ending" in line for line in autopilot_lines(lines)), "the run reached the ending")
        page.wait(lambda: page.evaluate("Module.userFilesState") in ("saved", "failed"),
                  "the user files to be copied to IndexedDB", 60)
        expect(page.evaluate("Module.userFilesState") == "saved", "the user files were copied to IndexedDB")
        save = page.read_user_file("data/savedata.dat")
        expect(save is not None and native_save is not None and save == native_save,
               f"the save in the browser is the native run's save: {len(save or b'')} bytes in the browser, "
               f"{len(native_save or b'')} native")

        # 2. A reload reads the save back from IndexedDB (the game is told to stop at once).
        browser.open("frames=1")
        page.wait(lambda: page.evaluate("window.Module && Module.userFilesState") not in (None, "loading"),
                  "the user files to be read from IndexedDB", 120)
        reloaded = page.read_user_file("data/savedata.dat")
        expect(reloaded == save, f"after a reload the save is still there: {len(reloaded or b'')} bytes")
        page.wait(lambda: page.state() in ("ended", "aborted"), "?frames=1 to end", 300)

        # 3. Stage 3 on screen with WebGL 2.
        query = f"stage=3&autoplay&verbose&frames={STAGE_FRAMES}"
        native_stage, _ = native_run(game, data, ["--stage", "3", "--autoplay", "--verbose", "--frames",
                                                  str(STAGE_FRAMES)], os.path.join(work, "stage"))
        browser.open(query)
        best = [0, 0.0]

        def stage_on_screen():
            state = page.state()
            if state in ("ended", "aborted"):
                return state
            if not any("autoplay: " in line and " map " in line for line in page.log_lines()):
                return None
            colours, deviation = web_driver.picture_variety(page.canvas_png())
            if colours > best[0]:
                best[:] = [colours, deviation]
            return "shown" if colours >= MIN_COLOURS and deviation >= MIN_DEVIATION else None

        seen = page.wait(stage_on_screen, "a stage picture on the canvas", 1800)
        expect(seen == "shown", f"a canvas screenshot of stage 3 is not flat: {best[0]} colours, brightness "
                                f"deviation {best[1]:.1f} (at least {MIN_COLOURS} and {MIN_DEVIATION} wanted)")
        with open(os.path.join(work, "stage3.png"), "wb") as f:
            f.write(page.canvas_png())
        lines = run_game_end(page, query)
        renderer = [line for line in lines if "OpenGL" in line]
        print("test-web: renderer:", renderer[0] if renderer else "(not logged)")
        compare_lines(f"?{query}", autopilot_lines(lines), autopilot_lines(native_stage))
        print(f"test-web: the stage screenshot is {os.path.join(work, 'stage3.png')}")
    except AssertionError as error:
        print(f"test-web: FAILED: {error}", file=sys.stderr)
        failures = 1
    except RuntimeError as error:
        print(f"test-web: FAILED: {error}", file=sys.stderr)
        failures = 1
    finally:
        browser.close()
    print(f"{0 if failures else 1} passed, {failures} failed")
    return failures


def run_game_end(page, query):
    page.wait(lambda: page.state() in ("ended", "aborted"), f"?{query} to end", 1800)
    lines = page.log_lines()
    code = page.evaluate("document.body.dataset.exitCode || ''")
    if page.state() != "ended" or code != "0":
        raise AssertionError(f"?{query}: the game did not end cleanly (code {code!r}):\n" + "\n".join(lines[-30:]))
    return lines


if __name__ == "__main__":
    sys.exit(main())
