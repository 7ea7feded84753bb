#!/usr/bin/env python3
"""Builds the generated scenes: each scene script, then the placement scripts that
add to many scenes at once (the campaign's directors, the monsters' sounds), in the
order below. The committed scenes of CHECKED are exactly what this writes.

    python3 tools/scenes/build_scenes.py           # rewrite them in assets/
    python3 tools/scenes/build_scenes.py --check   # build into a scratch copy and compare

A change to a generated scene is made in its script (or in the placement script
that owns the object), then this is run and the scene committed with the script.
A scene whose script has not yet caught up with hand edits stays out of STEPS
until it has: running a stale script loses those edits.
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# In order: the scripts that write whole scenes first, then those that add to them.
STEPS = [
    ["tools/scenes/title.py"],
    ["tools/scenes/warehouse.py"],
    ["tools/campaign/device_room.py"],
    ["tools/campaign/device_room2.py"],
    ["tools/campaign/place_directors.py"],
    ["tools/sounds/place_sounds.py"],
]

# The scenes that must match the scripts byte for byte. The placement scripts also
# touch scenes edited by hand (Level, chasis, ...); those join the list once their
# own generator reproduces them.
CHECKED = ["Title", "ExtrasMenus", "Warehouse", "Devices", "Devices2"]


def build(root):
    for step in STEPS:
        subprocess.run([sys.executable, os.path.join(root, step[0])] + step[1:], cwd=root, check=True,
                       stdout=subprocess.DEVNULL)


def check():
    with tempfile.TemporaryDirectory() as scratch:
        for part in ("tools", "assets"):
            shutil.copytree(os.path.join(ROOT, part), os.path.join(scratch, part))
        build(scratch)
        stale = []
        for folder, _, files in os.walk(os.path.join(scratch, "assets")):
            for name in sorted(files):
                made = os.path.join(folder, name)
                rel = os.path.relpath(made, scratch)
                if rel.startswith(os.path.join("assets", "scenes") + os.sep):
                    scene = name[:-len(".scene.json")] if name.endswith(".scene.json") else None
                    if scene not in CHECKED:
                        continue
                committed = os.path.join(ROOT, rel)
                if not os.path.exists(committed) or not filecmp.cmp(made, committed, shallow=False):
                    stale.append(rel)
        for scene in CHECKED:
            if not os.path.exists(os.path.join(scratch, "assets", "scenes", scene + ".scene.json")):
                stale.append("assets/scenes/%s.scene.json (not written)" % scene)
    for rel in stale:
        print("stale: %s differs from what tools/scenes/build_scenes.py makes" % rel)
    if not stale:
        print("scenes: %s match their scripts" % ", ".join(CHECKED))
    return 1 if stale else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--check"]:
        sys.exit(check())
    build(ROOT)
