#!/usr/bin/env python3
"""Builds the generated scenes: each scene script, then the placement scripts that
add to many scenes at once (the campaign's directors, the monsters' sounds, their
steps and the machinery's sounds, the levels' models, lamps and surfaces), in the order below. The committed scenes of CHECKED are exactly what this writes.

    python3 tools/scenes/build_scenes.py           # rewrite them in assets/
    python3 tools/scenes/build_scenes.py --check   # build into a scratch copy and compare
    python3 tools/scenes/build_scenes.py --pending           # with the scripts of PENDING too
    python3 tools/scenes/build_scenes.py --check --pending

A change to a generated scene is made in its script (or in the placement script
that owns the object), then this is run and the scene committed with the script.
The ctest scenes_reproducible runs --check.
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# The scripts that write whole scenes, then those that add to them, in order.
SCENE_STEPS = [
    "tools/scenes/title.py",
    "tools/scenes/warehouse.py",
    "tools/campaign/device_room.py",
    "tools/campaign/device_room2.py",
    "tools/campaign/device_room3.py",
    "tools/campaign/players_room.py",
    "tools/campaign/phone_room.py",
    "tools/scenes/level.py",
    "tools/scenes/daycare.py",
    "tools/scenes/doors_testbed.py",
]
PLACEMENT_STEPS = [
    "tools/campaign/extras_buttons.py",
    "tools/campaign/place_directors.py",
    "tools/sounds/place_sounds.py",
    "tools/sounds/place_sfx.py",
    "tools/art/place_looks.py",
]

# The scenes that must match the scripts byte for byte.
CHECKED = ["Title", "ExtrasMenus", "Warehouse", "Devices", "Devices2", "Devices3", "Players", "PhoneSettings", "Level", "Daycare",
           "DoorsTestbed"]
# Scenes edited in their files that the placement scripts add to: running them again
# must leave these as committed (what they own is made in the scripts, not by hand).
PLACED_INTO = ["SampleScene", "duct", "chasis"]

# Scripts that made their committed scene when last brought up to date, but whose
# scene others may have edited in its file since. Until it moves to SCENE_STEPS and
# CHECKED, such a script is never run by a plain build (it would undo those edits);
# --check --pending tells whether its output matches the scene again.
PENDING = []


def build(root, pending=False):
    scripts = SCENE_STEPS + ([script for script, _ in PENDING] if pending else []) + PLACEMENT_STEPS
    for script in scripts:
        subprocess.run([sys.executable, os.path.join(root, script)], cwd=root, check=True, stdout=subprocess.DEVNULL)


def check(pending=False):
    checked = CHECKED + ([scene for _, scene in PENDING] if pending else [])
    with tempfile.TemporaryDirectory() as scratch:
        for part in ("tools", "assets"):
            shutil.copytree(os.path.join(ROOT, part), os.path.join(scratch, part))
        build(scratch, pending)
        stale = []
        for folder, _, files in os.walk(os.path.join(scratch, "assets")):
            for name in sorted(files):
                made = os.path.join(folder, name)
                rel = os.path.relpath(made, scratch)
                if rel.startswith(os.path.join("assets", "scenes") + os.sep):
                    scene = name[:-len(".scene.json")] if name.endswith(".scene.json") else None
                    if scene not in checked and scene not in PLACED_INTO:
                        continue
                committed = os.path.join(ROOT, rel)
                if not os.path.exists(committed) or not filecmp.cmp(made, committed, shallow=False):
                    stale.append(rel)
        for scene in checked:
            if not os.path.exists(os.path.join(scratch, "assets", "scenes", scene + ".scene.json")):
                stale.append("assets/scenes/%s.scene.json (not written)" % scene)
    for rel in stale:
        print("stale: %s differs from what tools/scenes/build_scenes.py makes" % rel)
    if not stale:
        print("scenes: %s match their scripts; the placement scripts leave %s as they are"
              % (", ".join(checked), ", ".join(s for s in PLACED_INTO if s not in checked)))
    return 1 if stale else 0


if __name__ == "__main__":
    args = set(sys.argv[1:])
    if not args <= {"--check", "--pending"}:
        sys.exit(__doc__)
    if "--check" in args:
        sys.exit(check("--pending" in args))
    build(ROOT, "--pending" in args)
