#!/usr/bin/env python3
"""Rewrites the level buttons of the level list (assets/scenes/LevelSelect.scene.json)
from LEVELS below and the build list in assets/project.json, so each button loads its
level's build index. Element N of the list is level N ("UnlockLevel"+N opens it); the
first level is open from the start. Run it after changing the build list."""
import copy
import json
import os

LEVELS = [  # caption, scene name
    ("1   The yard", "SampleScene"),
    ("2   The testbed", "PlayerTestbed"),
    ("3   The doors", "DoorsTestbed"),
    ("4   The warehouse", "Warehouse"),
    ("5   The ducts", "duct"),
    ("6   The chassis hall", "chasis"),
    ("7   The level", "Level"),
    ("8   The daycare", "Daycare"),
]

here = os.path.dirname(os.path.abspath(__file__))
assets = os.path.join(here, "..", "..", "assets")
project = json.load(open(os.path.join(assets, "project.json")))
build = [os.path.basename(p).replace(".scene.json", "") for p in project["scenes"]]
path = os.path.join(assets, "scenes", "LevelSelect.scene.json")
scene = json.load(open(path))
STEP = 52  # row height; two columns of up to four rows
TOP, ROWS = 120, 4
for o in scene["objects"]:
    for c in o.get("components", []):
        if c.get("component") != "MenuWindow" or c.get("caption") != "Choose a level":
            continue
        elements = c["Elements"]
        template = copy.deepcopy(next(e for e in elements if e["type"] == "button_LoadLevel"))
        rest = [e for e in elements if e["type"] != "button_LoadLevel"]
        levels = []
        for n, (caption, name) in enumerate(LEVELS):
            if name not in build:
                continue
            e = copy.deepcopy(template)
            e["caption"] = caption
            col, row = len(levels) % 2, len(levels) // 2
            e["position"] = [30 if col == 0 else 350, TOP + STEP * row]
            e["globalAligment"] = "none"
            e["parameterFloat"] = build.index(name)
            e["locked"] = len(levels) > 0
            levels.append(e)
        bottom = TOP + STEP * ROWS
        for e in rest:
            if e["type"] in ("button_CloseGoTo", "button_ExitGame"):
                e["position"] = [e["position"][0], bottom + (0 if e["type"] == "button_CloseGoTo" else 56)]
        c["Elements"] = levels + rest
        c["size"] = [680, bottom + 110]
json.dump(scene, open(path, "w"), indent=1)
open(path, "a").write("\n")
print("level list:", [(e, build.index(n)) for e, n in LEVELS if n in build])
