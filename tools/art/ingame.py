"""Moves the player of a scene (in a scratch copy of the assets) to face one
monster from a few steps away, so a screenshot shows it as a player meets it.

    python3 tools/art/ingame.py ASSETS_DIR SCENE MONSTER_NAME [DISTANCE]
"""

import json
import math
import sys


def world_position(objects, o):
    x, y, z = o.get("position", [0, 0, 0])
    parent = o.get("parent")
    while parent is not None:
        p = objects[parent]
        px, py, pz = p.get("position", [0, 0, 0])
        x, y, z = x + px, y + py, z + pz
        parent = p.get("parent")
    return x, y, z


def main(assets, scene, monster, distance=3.5):
    path = "%s/scenes/%s.scene.json" % (assets, scene)
    doc = json.load(open(path))
    objects = {o["id"]: o for o in doc["objects"] if "id" in o}
    target = next(o for o in doc["objects"] if o.get("name") == monster and "components" in o)
    player = next(o for o in doc["objects"] if o.get("parent") is None and
                  (o.get("tag") == "Player" or "player/prefabs/player" in o.get("prefab", "")))
    mx, _, mz = world_position(objects, target)
    px, py, pz = world_position(objects, player)
    dx, dz = mx - px, mz - pz
    length = math.hypot(dx, dz) or 1.0
    player["position"] = [round(mx - dx / length * distance, 3), py, round(mz - dz / length * distance, 3)]
    player["rotation"] = [0, round(math.degrees(math.atan2(dx, dz)), 2), 0]
    json.dump(doc, open(path, "w"), indent=1)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]) if len(sys.argv) > 4 else 3.5)
