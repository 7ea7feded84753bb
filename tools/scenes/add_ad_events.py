#!/usr/bin/env python3
"""Gives each level scene named on the command line its AdEvents object (the level's
line to the ad scheduler on the title's surviving object), unless it has one."""
import json
import sys

for path in sys.argv[1:]:
    scene = json.load(open(path))
    objs = scene["objects"]
    if any(c.get("component") == "AdEvents" for o in objs for c in o.get("components", [])):
        continue
    used = {o["id"] for o in objs}
    new_id = 9001
    while new_id in used:
        new_id += 1
    objs.append({"id": new_id, "name": "AdEvents", "components": [{"component": "AdEvents"}]})
    with open(path, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print("added AdEvents to", path)
