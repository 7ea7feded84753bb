#!/usr/bin/env python3
"""Plays every build-list scene headless with seeded random input and watches
the game's resident memory.

Each scene runs in the sanitizer build of the game (address and undefined-
behaviour sanitizers), driven by an input script made from the seed: keys held
and released, mouse motion and buttons, scrolling, touches with several
fingers, gamepad buttons, sticks and triggers, and changes between the scene and another build-list scene, the way
a level button loads one. Resident memory is sampled while it plays; after the warm-up (the
first third of the samples) it must stay flat: the mean of the last third may
not exceed that of the middle third by more than the allowed growth. Any sanitizer report, crash
or non-zero exit fails the soak.

usage: soak.py GAME [--frames N] [--seed S] [--scenes a,b] [--growth-mb M]
"""
import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PAD_BUTTONS = ["a", "b", "x", "y", "start", "back", "leftshoulder", "rightshoulder", "dpup", "dpdown",
               "dpleft", "dpright", "leftstick", "rightstick"]
KEYS = ["W", "A", "S", "D", "Space", "LeftShift", "LeftControl", "E", "F", "Q", "R", "Tab", "Escape",
        "Return", "Alpha1", "Alpha2", "Alpha3", "UpArrow", "DownArrow", "LeftArrow", "RightArrow"]


def random_script(seed, frames, width, height, scenes=()):
    rng = random.Random(seed)
    entries = []
    # The run goes back and forth between its scene and one other in twelve
    # equal parts, so every third of it holds the same mix of the two and
    # memory kept across loads shows as growth.
    if len(scenes) > 1 and frames >= 120:
        other = rng.choice(scenes[1:])
        for part in range(1, 12):
            entries.append({"frame": part * frames // 12, "call": {"scene": other if part % 2 else scenes[0]}})
    held = set()
    pads = set()
    fingers = {}
    for frame in range(frames):
        if rng.random() < 0.08:
            key = rng.choice(KEYS)
            down = key not in held
            (held.add if down else held.discard)(key)
            entries.append({"frame": frame, "key": key, "down": down})
        if rng.random() < 0.5:
            entries.append({"frame": frame, "mouseDelta": [rng.uniform(-40, 40), rng.uniform(-25, 25)]})
        if rng.random() < 0.05:
            button = rng.randrange(3)
            entries.append({"frame": frame, "mouseButton": button, "down": rng.random() < 0.5})
        if rng.random() < 0.03:
            entries.append({"frame": frame, "mousePosition": [rng.uniform(0, width), rng.uniform(0, height)]})
        if rng.random() < 0.02:
            entries.append({"frame": frame, "scroll": rng.uniform(-3, 3)})
        if rng.random() < 0.06:
            finger = rng.randrange(3)
            pos = [rng.uniform(0, width), rng.uniform(0, height)]
            if finger not in fingers:
                fingers[finger] = pos
                entries.append({"frame": frame, "touch": {"id": finger, "phase": "began", "position": pos}})
            elif rng.random() < 0.7:
                entries.append({"frame": frame, "touch": {"id": finger, "phase": "moved", "position": pos}})
            else:
                del fingers[finger]
                entries.append({"frame": frame, "touch": {"id": finger, "phase": "ended", "position": pos}})
        if rng.random() < 0.04:
            button = rng.choice(PAD_BUTTONS)
            down = button not in pads
            (pads.add if down else pads.discard)(button)
            entries.append({"frame": frame, "joystickButton": button, "down": down})
        if rng.random() < 0.06:
            axis = rng.randrange(6)
            value = rng.uniform(0, 1) if axis >= 4 else rng.uniform(-1, 1)
            entries.append({"frame": frame, "joystickAxis": axis, "value": round(value, 3)})
    return entries


def resident_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def soak(game, scene, frames, seed, growth_mb, workdir, others):
    script = os.path.join(workdir, "input-%d.json" % seed)
    with open(script, "w") as f:
        json.dump(random_script(seed, frames, 1280, 720, [scene] + [o for o in others if o != scene]), f)
    log = os.path.join(workdir, "soak-%d.log" % seed)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null", SDL_VIDEODRIVER="dummy")
    # A small quarantine lets the sanitizer's own memory settle quickly.
    env["ASAN_OPTIONS"] = "detect_leaks=0:quarantine_size_mb=16:abort_on_error=1:" + env.get("ASAN_OPTIONS", "")
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:" + env.get("UBSAN_OPTIONS", "")
    cmd = [game, "--headless", "--scene", scene, "--frames", str(frames), "--seed", str(seed), "--input", script,
           "--prefs-dir", os.path.join(workdir, "prefs"), "--log", log]
    samples = []
    started = time.time()
    with open(log + ".stderr", "w") as err:
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=err, env=env)
        while proc.poll() is None:
            rss = resident_mb(proc.pid)
            if rss is not None:
                samples.append(rss)
            time.sleep(0.05)
    elapsed = time.time() - started
    with open(log + ".stderr") as err:
        errors = err.read()
    problems = []
    if proc.returncode != 0:
        problems.append("exit code %d" % proc.returncode)
    for marker in ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer"):
        if marker in errors:
            problems.append(marker.strip(": "))
    verdict = "not enough samples to judge memory"
    if len(samples) >= 9:
        third = len(samples) // 3
        middle = statistics.mean(samples[third:2 * third])
        last = statistics.mean(samples[2 * third:3 * third])
        verdict = "memory %.0f MB after warm-up, %.0f MB at the end" % (middle, last)
        if last > middle + growth_mb:
            problems.append("resident memory grew from %.0f to %.0f MB" % (middle, last))
    print("soak: %-45s %6d frames %5.1fs  %s%s" % (scene, frames, elapsed, verdict,
                                                   ("  FAILED: " + "; ".join(problems)) if problems else ""))
    if problems:
        print("  command: " + " ".join(cmd))
        print("\n".join("  " + line for line in errors.splitlines()[-25:]))
    return not problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("--frames", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--scenes", default="")
    parser.add_argument("--growth-mb", type=float, default=24.0)
    args = parser.parse_args()
    if args.scenes:
        scenes = args.scenes.split(",")
    else:
        with open(os.path.join(ROOT, "assets", "project.json")) as f:
            scenes = json.load(f).get("scenes", [])
    ok = True
    with tempfile.TemporaryDirectory(prefix="game-soak-") as workdir:
        for i, scene in enumerate(scenes):
            ok = soak(args.game, scene, args.frames, args.seed * 1000 + i, args.growth_mb, workdir, scenes) and ok
    print("soak: all scenes clean" if ok else "soak: FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
