#!/usr/bin/env python3
"""Plays the whole game on damaged files: each case copies the assets, damages one
file the way a broken download, a bad disk or a hostile package would, and runs the
real `game` command headless on a scene that reads it.

Kinds of case: damaged PNG textures (byte flips, cuts, a chunk length that
overflows), videos that are not what their name says (a playlist or list naming a
file outside the assets, a pipe in place of the file), damaged scene files, damaged
prefs (bytes, keys given twice, a folder that cannot be used), damaged input
scripts, and a navigation cache that is damaged or has links planted in it.

A case fails when the game dies from a signal, reports a sanitizer finding, runs
past its time limit, reads a file outside the assets, or writes through a planted
link. Every case is made from the seed, so a failure can be replayed.

usage: attack.py GAME [--seed S] [--cases N] [--timeout SECONDS] [--keep]
"""
import argparse
import json
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

# One scene that reads a picture, the video and builds a navigation mesh.
PROBE = {
    "objects": [
        {"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 2, -6],
         "components": [{"component": "Camera"}]},
        {"id": 2, "name": "Floor", "static": True, "scale": [10, 1, 10],
         "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                        {"component": "MeshRenderer", "materials": [{"mainTexture": "menus/textures/lock.png"}]},
                        {"component": "BoxCollider"}]},
        {"id": 3, "name": "Canvas", "rect": {},
         "components": [{"component": "Canvas"},
                        {"component": "Image", "texture": "menus/textures/icon_levels.png"}]},
        {"id": 4, "name": "Screen",
         "components": [{"component": "VideoPlayer", "url": "video.mp4", "renderMode": "CameraNearPlane"}]},
        {"id": 5, "name": "Walker", "position": [0, 1, 0],
         "components": [{"component": "NavMeshAgent"}]},
    ]
}
PROBE_PATH = "scenes/extra/attack_probe.scene.json"


def png_chunks(data):
    out, at = [], 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        out.append((at, length, kind))
        at += 12 + length
    return out


def damage_bytes(rng, data):
    data = bytearray(data)
    how = rng.choice(["flip", "cut", "zero", "grow"])
    if how == "flip" and data:
        for _ in range(rng.randint(1, 16)):
            data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
    elif how == "cut" and data:
        data = data[:rng.randrange(len(data))]
    elif how == "zero" and data:
        at = rng.randrange(len(data))
        data[at:at + rng.randint(1, 64)] = bytes(min(64, len(data) - at))
    else:
        at = rng.randrange(len(data) + 1)
        data[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 256)))
    return bytes(data)


def damage_png(rng, data):
    chunks = png_chunks(data)
    idat = [c for c in chunks if c[2] == b"IDAT"]
    if idat and rng.random() < 0.4:
        # One more data chunk after the first, claiming more than the decoder can add up.
        at, length, _ = idat[0]
        end = at + 12 + length
        return data[:end] + struct.pack(">I", rng.choice([0x7fffffff, 0xfffffff0])) + b"IDAT" + data[end:]
    if chunks and rng.random() < 0.5:
        # A chunk whose length overflows the decoder's running offset.
        at, _, kind = rng.choice(chunks)
        length = rng.choice([0x7fffffff, 0xffffffff, 0x80000000, len(data) * 4])
        return data[:at] + struct.pack(">I", length) + data[at + 4:]
    return damage_bytes(rng, data)


def damage_json(rng, text):
    try:
        doc = json.loads(text)
    except ValueError:
        return damage_bytes(rng, text.encode()).decode("latin-1")
    odd = [None, True, -1, 1e308, "", "x" * 5000, [], {}, {"ref": 999999}, [[[[]]]], 2 ** 63]

    def walk(node, depth=0):
        if isinstance(node, dict) and node:
            key = rng.choice(list(node))
            if depth > 6 or rng.random() < 0.3:
                node[key] = rng.choice(odd)
            else:
                walk(node[key], depth + 1)
        elif isinstance(node, list) and node:
            at = rng.randrange(len(node))
            if depth > 6 or rng.random() < 0.3:
                node[at] = rng.choice(odd)
            else:
                walk(node[at], depth + 1)

    for _ in range(rng.randint(1, 6)):
        walk(doc)
    text = json.dumps(doc)
    if rng.random() < 0.2:
        text = text[:rng.randrange(len(text) + 1)]
    return text


class Case:
    def __init__(self, name, scene, frames=30):
        self.name, self.scene, self.frames = name, scene, frames
        self.files = {}       # asset path -> bytes (or a callable that makes it)
        self.prefs = None     # prefs.json bytes, or "unusable"
        self.input = None     # input script text
        self.nav = None       # "damage" or "links"
        self.outside = None   # a file outside the assets a case points at


def make_cases(rng, count):
    cases = []
    pngs = ["menus/textures/lock.png", "menus/textures/icon_levels.png"]
    scenes = json.load(open(os.path.join(ASSETS, "project.json")))["scenes"]
    kinds = ["png", "video", "scene", "prefs", "input", "nav"]
    for i in range(count):
        kind = kinds[i % len(kinds)]
        c = Case(f"{i:03d}-{kind}", PROBE_PATH)
        if kind == "png":
            path = rng.choice(pngs)
            c.files[path] = damage_png(rng, open(os.path.join(ASSETS, path), "rb").read())
        elif kind == "video":
            what = rng.choice(["playlist", "concat", "pipe", "bytes"])
            c.outside = what
            if what == "playlist":
                c.files["video.mp4"] = b"#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n@OUTSIDE@\n#EXT-X-ENDLIST\n"
            elif what == "concat":
                c.files["video.mp4"] = b"ffconcat version 1.0\nfile '@OUTSIDE@'\n"
            elif what == "pipe":
                c.files["video.mp4"] = "fifo"
            else:
                c.files["video.mp4"] = damage_bytes(rng, open(os.path.join(ASSETS, "video.mp4"), "rb").read())
        elif kind == "scene":
            path = rng.choice(scenes)
            c.scene = path
            c.files[path] = damage_json(rng, open(os.path.join(ASSETS, path)).read()).encode()
        elif kind == "prefs":
            what = rng.choice(["bytes", "json", "twice", "unusable"])
            good = json.dumps({"version": 1, "entries": {
                "UnlockLevel2": {"type": "int", "value": 1},
                "SFXVolume": {"type": "float", "value": 0.5}}})
            if what == "bytes":
                c.prefs = damage_bytes(rng, good.encode())
            elif what == "json":
                c.prefs = damage_json(rng, good).encode()
            elif what == "twice":
                c.prefs = good.replace('"SFXVolume"', '"UnlockLevel2"').encode()
            else:
                c.prefs = "unusable"
        elif kind == "input":
            script = [{"frame": f, "key": k, "down": d} for f, k, d in
                      [(1, "w", True), (5, "Space", True), (9, "w", False), (12, "Escape", True)]]
            script += [{"frame": 3, "mouseDelta": [5, -2]}, {"frame": 4, "touch": {"id": 0, "phase": "began",
                                                                                      "position": [100, 200]}}]
            c.input = damage_json(rng, json.dumps(script))
            c.scene = rng.choice(scenes)
        else:
            c.nav = rng.choice(["damage", "links"])
        cases.append(c)
    return cases


def rng_choice(name, options):
    return random.Random(name).choice(options)


def run_case(game, case, timeout, work, keep):
    root = tempfile.mkdtemp(prefix=f"attack-{case.name}-", dir=work)
    assets = os.path.join(root, "assets")
    shutil.copytree(ASSETS, assets, symlinks=False)
    os.makedirs(os.path.join(assets, "scenes", "extra"), exist_ok=True)
    with open(os.path.join(assets, PROBE_PATH), "w") as f:
        json.dump(PROBE, f)
    secret = os.path.join(root, "outside.mp4")
    shutil.copy(os.path.join(ASSETS, "video.mp4"), secret)
    for path, data in case.files.items():
        full = os.path.join(assets, path)
        os.remove(full) if os.path.exists(full) else None
        if data == "fifo":
            os.mkfifo(full)
        else:
            with open(full, "wb") as f:
                f.write(data.replace(b"@OUTSIDE@", secret.encode()))
    prefs_dir = os.path.join(root, "prefs")
    os.makedirs(prefs_dir)
    if case.prefs == "unusable":
        open(os.path.join(root, "plain"), "w").write("x")
        prefs_dir = rng_choice(case.name, [os.path.join(root, "plain", "sub"),
                                           os.path.join(root, *(["d" * 200] * 25))])
    elif case.prefs is not None:
        open(os.path.join(prefs_dir, "prefs.json"), "wb").write(case.prefs)
    victim = os.path.join(root, "victim.txt")
    open(victim, "w").write("precious")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null", SDL_VIDEODRIVER="dummy")
    env.pop("GAME_NAV_CACHE_DIR", None)
    args = [game, "--headless", "--assets", assets, "--scene", case.scene, "--frames", str(case.frames),
            "--prefs-dir", prefs_dir]
    if case.input is not None:
        script = os.path.join(root, "input.json")
        open(script, "w").write(case.input)
        args += ["--input", script]
    if case.nav:
        # A first run fills the cache; then it is damaged or links are planted in it.
        subprocess.run(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
        cache = os.path.join(prefs_dir, "navcache")
        for name in os.listdir(cache) if os.path.isdir(cache) else []:
            full = os.path.join(cache, name)
            if case.nav == "damage":
                data = open(full, "rb").read()
                open(full, "wb").write(damage_bytes(random.Random(name), data))
            else:
                os.remove(full)
                os.symlink(victim, full)
                for n in range(8):
                    os.symlink(victim, f"{full}.tmp{n}")
    problem = None
    try:
        run = subprocess.run(args, env=env, capture_output=True, timeout=timeout)
        out = run.stdout.decode(errors="replace") + run.stderr.decode(errors="replace")
        if run.returncode < 0:
            problem = f"died from signal {signal.Signals(-run.returncode).name}"
        elif "ERROR: AddressSanitizer" in out or "runtime error:" in out or "ERROR: LeakSanitizer" in out:
            problem = "sanitizer report"
        elif run.returncode not in (0, 1, 2):
            problem = f"exit status {run.returncode}"
        elif case.outside in ("playlist", "concat") and "cannot play" not in out:
            problem = "a video that names a file outside the assets was not refused"
    except subprocess.TimeoutExpired:
        problem = f"still running after {timeout} s"
        out = ""
    if open(victim).read() != "precious":
        problem = "a file was written through a planted link"
    if problem and keep:
        print(f"  kept in {root}")
    elif not problem:
        shutil.rmtree(root, ignore_errors=True)
    return problem, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("game")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cases", type=int, default=36)
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--keep", action="store_true", help="keep the folders of failed cases")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    work = tempfile.mkdtemp(prefix="attack-")
    failed = 0
    for case in make_cases(rng, a.cases):
        problem, out = run_case(os.path.abspath(a.game), case, a.timeout, work, a.keep)
        print(f"{case.name}: {problem or 'ok'}", flush=True)
        if problem:
            failed += 1
            tail = "\n".join(out.splitlines()[-20:])
            print("  " + tail.replace("\n", "\n  "))
    if not a.keep:
        shutil.rmtree(work, ignore_errors=True)
    print(f"attack: {a.cases - failed} of {a.cases} cases ok (seed {a.seed})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
