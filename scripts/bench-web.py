#!/usr/bin/env python3
"""What a frame of stage 3 costs in the browser (WebAssembly, WebGL 2 on Chromium's software
renderer) against the native game (OpenGL on Mesa's llvmpipe) on the same machine.

Both play stage 3 with the autopilot at 60 frames a second, once for A frames and once for B;
the CPU time (every thread of every process: the game natively, all of Chromium's processes in
the browser) of the longer run minus the shorter, over B - A, is the cost of a stage frame, with
start-up and loading taken out. Rounds are interleaved and the medians printed, with the ratio.
Prints figures; asserts nothing."""
import os
import shutil
import resource
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_driver  # noqa: E402

SHORT, LONG = 300, 900
ROUNDS = int(os.environ.get("VQ_BENCH_ROUNDS", "3"))


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def native_seconds(workdir, frames):
    env = dict(os.environ, LANG="C", LC_ALL="C", SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    before = children_cpu()
    subprocess.run(["./quellvarinostrade", "--stage", "3", "--autoplay", "--frames", str(frames)], cwd=workdir,
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=600)
    return children_cpu() - before


def web_seconds(browser, frames):
    page = browser.page
    before = browser.cpu_seconds()
    browser.open(f"stage=3&autoplay&frames={frames}")
    page.wait(lambda: page.state() in ("ended", "aborted"), "the stage run to end", 900)
    if page.state() != "ended":
        raise RuntimeError("the browser run stopped: " + "\n".join(page.log_lines()[-20:]))
    return browser.cpu_seconds() - before


def main():
    web_dir, game, data = sys.argv[1:4]
    workdir = tempfile.mkdtemp(prefix="vq-bench-web-")
    for f in (game, data):
        shutil.copy(f, workdir)  # a copy: the game's folder is its executable's
    browser = web_driver.Browser(web_dir)
    native, web = [], []
    try:
        web_seconds(browser, 2)  # the first load compiles the WebAssembly; not counted
        for round_index in range(ROUNDS):
            n = (native_seconds(workdir, LONG) - native_seconds(workdir, SHORT)) / (LONG - SHORT)
            w = (web_seconds(browser, LONG) - web_seconds(browser, SHORT)) / (LONG - SHORT)
            native.append(n * 1000)
            web.append(w * 1000)
            print(f"round {round_index + 1}: native {n * 1000:.2f} ms, browser {w * 1000:.2f} ms of CPU a stage frame")
    finally:
        browser.close()
    n, w = statistics.median(native), statistics.median(web)
    print(f"stage 3 frame, CPU time of all threads (median of {ROUNDS}): native {n:.2f} ms, browser {w:.2f} ms, "
          f"browser/native {w / n:.2f}x")


if __name__ == "__main__":
    main()
