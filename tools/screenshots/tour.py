#!/usr/bin/env python3
"""Plays the whole campaign as a first-time player would: from the title, Play
pressed by the chosen input (a click, a tap or the pad's A), each level by its
playthrough (playthroughs/NAME.INPUT.input.json) from the frame it starts, to
the ending and back to the title, with fresh preferences. It builds the one
input script headless, level by level, then (with --window) plays it in a
window under Xvfb at a fixed 1/60 s a frame, taking a screenshot every
--every frames.

The ad network is switched off in a copy of the assets: an ad swallows input
while it shows, and a script cannot answer it as a player does.

    tools/screenshots/tour.py keyboard [--window] [--out DIR] [--every 300]
"""
import argparse
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
PLAY = (180, 440)  # where the title draws Play at 1280x720, from the bottom left


def press_play(device, f):
    if device == "keyboard":
        return [{"frame": f, "mousePosition": list(PLAY)}, {"frame": f + 1, "mouseButton": 0, "down": True},
                {"frame": f + 2, "mouseButton": 0, "down": False}]
    if device == "touch":
        return [{"frame": f, "touch": {"id": 0, "phase": "began", "position": list(PLAY)}},
                {"frame": f + 1, "touch": {"id": 0, "phase": "ended", "position": list(PLAY)}}]
    return [{"frame": f, "joystickButton": "a", "down": True}, {"frame": f + 1, "joystickButton": "a", "down": False}]


def release_after(events, frame):
    """Keeps what happens up to frame and lets go of everything still held then."""
    kept, held = [e for e in events if e["frame"] <= frame], {}
    for e in kept:
        for k in ("key", "mouseButton", "joystickButton"):
            if k in e:
                held[(k, e[k])] = {"frame": frame + 1, k: e[k], "down": False} if e["down"] else None
        if "joystickAxis" in e:
            held[("axis", e["joystickAxis"])] = ({"frame": frame + 1, "joystickAxis": e["joystickAxis"], "value": 0}
                                                 if e["value"] else None)
        if "touch" in e:
            t = e["touch"]
            held[("touch", t["id"])] = (None if t["phase"] in ("ended", "canceled") else
                                        {"frame": frame + 1, "touch": dict(t, phase="ended")})
    return kept + [e for e in held.values() if e]


class Game:
    def __init__(self, game, assets, work):
        self.game, self.assets, self.work = game, assets, work

    def run(self, script, frames, extra=(), window=False):
        prefs = self.work / "prefs"
        shutil.rmtree(prefs, ignore_errors=True)
        (self.work / "input.json").write_text(json.dumps(script))
        cmd = [str(self.game), "--assets", str(self.assets), "--scene", "Title", "--size", "1280x720", "--seed", "1",
               "--frames", str(frames), "--prefs-dir", str(prefs), "--input", str(self.work / "input.json"),
               "--dump", str(self.work / "dump.json"), *extra]
        if window:
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", *cmd]
        else:
            cmd.insert(1, "--headless")
        subprocess.run(cmd, capture_output=True, text=True, check=False)
        return json.loads((self.work / "dump.json").read_text())


def frame_of(dump, text):
    return next((line["frame"] for line in dump["log"] if line["text"] == text), None)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("input", choices=["keyboard", "touch", "gamepad"])
    ap.add_argument("--window", action="store_true")
    ap.add_argument("--out", default="/tmp/tour")
    ap.add_argument("--every", type=int, default=300)
    ap.add_argument("--game", default=str(ROOT / "build" / "bin" / "game"))
    args = ap.parse_args()
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        assets = work / "assets"
        shutil.copytree(ROOT / "assets", assets)
        ads = json.loads((assets / "ads" / "ads.json").read_text())
        ads.setdefault("network", {})["mode"] = "offline"
        (assets / "ads" / "ads.json").write_text(json.dumps(ads, indent=1))
        game = Game(args.game, assets, work)

        script, frames = press_play(args.input, 5), 200
        for level in json.loads((ROOT / "assets" / "project.json").read_text())["campaign"]:
            start = frame_of(game.run(script, frames), "game: level started " + level)
            if start is None:
                sys.exit(f"tour: {level} did not start")
            moves = json.loads((ROOT / "playthroughs" / f"{level}.{args.input}.input.json").read_text())
            moves = [dict(e, frame=e["frame"] + start) for e in moves]
            last = max(e["frame"] for e in moves)
            done = frame_of(game.run(script + moves, last + 300), "game: level complete " + level)
            if done is None:
                sys.exit(f"tour: {level} was not finished by its {args.input} playthrough from frame {start}")
            script += release_after(moves, done)
            frames = done + 300
            print(f"{level}: frames {start} to {done}", flush=True)
        ending = frame_of(game.run(script, frames), "game: game complete")
        if ending is None:
            sys.exit("tour: the ending did not come")
        script += press_play(args.input, ending + 400)[:2]  # the credits give way to a press after a while
        frames = ending + 600
        (out / f"tour_{args.input}.input.json").write_text(json.dumps(script))
        extra = []
        if args.window:
            script = [{"frame": f, "dt": 1 / 60} for f in range(frames)] + script
            extra = [a for f in range(args.every, frames, args.every)
                     for a in ("--screenshot", str(out / f"{args.input}_{f:05d}.png@{f}"))]
        dump = game.run(script, frames, extra, args.window)
        problems = [f'{line["frame"]}: {line["text"]}' for line in dump["log"] if line["level"] != "info"]
        print(f"ends in {dump['scene']}; warnings and errors:", *problems, sep="\n  ")
        if dump["scene"] != "Title":
            sys.exit("tour: the game did not come back to the title")


if __name__ == "__main__":
    main()
