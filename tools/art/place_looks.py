"""Dresses the campaign levels: the monsters' models where a primitive still
stood in for them, the lamps that flicker and swing, and the decals (and the
doors testbed's scratched keypad code).

    python3 tools/art/place_looks.py [ASSETS_DIR]   (default assets)

Everything it adds has an id in 9400-9499 and is rewritten on every run, so
running it again changes nothing. The only edits to other objects are their
renderers: a primitive body a model now replaces is switched off, and a
surface may take one of the space materials (tools/art/spaces.py). Run it
after anything that writes the scenes whole.
"""

import json
import os
import sys

FIRST, LAST = 9400, 9499


def model(oid, parent, kind, name, position=(0, 0, 0), scale=None, controller=None, extra=()):
    """A rigged model and its eyes under a monster's object (two ids)."""
    body = {"id": oid, "name": name, "parent": parent, "static": False, "position": list(position),
            "components": [{"component": "MeshFilter", "mesh": "enemies/models/%s.gltf" % kind},
                           {"component": "MeshRenderer", "materials": ["enemies/models/%s.material.json" % kind]},
                           {"component": "SkinnedMesh"}]}
    if scale:
        body["scale"] = [scale, scale, scale]
    if controller:
        body["components"].append({"component": "Animator",
                                   "controller": "enemies/models/%s_%s.controller.json" % (kind, controller)})
    body["components"] += list(extra)
    eyes = {"id": oid + 1, "name": name.replace("Model", "") + "Eyes", "parent": oid, "static": False,
            "components": [{"component": "MeshFilter", "mesh": "enemies/models/%s_eyes.gltf" % kind},
                           {"component": "MeshRenderer", "shadowCastingMode": "Off",
                            "materials": ["enemies/models/%s_eyes.material.json" % kind]},
                           {"component": "SkinnedMesh"}]}
    return [body, eyes]


# Primitive parts a model now stands in for: their renderers go off.
HIDDEN = {
    "duct": [211, 212, 213],        # the crawler's capsule and eye balls
    "Level": [42, 43],              # the spindra's old cube arms
    "chasis": [8021],               # the hunter's capsule
    "Daycare": [47, 66, 8021],      # the brute's cube head, the fleer's box, the hunter's capsule
}

# Components added to objects the art already placed (by id).
ADDED = {
    # The sleeper dies by switching its brain's animator off; its model plays
    # its own death then, and holds it.
    "Daycare": {4007: [{"component": "Animator", "controller": "enemies/models/sleeper.controller.json",
                        "enabled": False},
                       {"component": "DeathClip", "brain": {"ref": 55}}]},
}


def monsters(scene):
    if scene == "duct":
        # The woken crawler rides its agent a metre up; the model walks the floor.
        return model(9400, 210, "crawler", "CrawlerModel", (0, -1, 0), 1.5, "chase")
    if scene in ("chasis", "Daycare"):
        # The slow hunters: hounds that walk a player down.
        out = model(9402, 8020, "chaser", "HunterModel", (0, -0.9, 0), 1.6, "walk")
        if scene == "Daycare":
            out += model(9404, 65, "fleer", "FleerModel", (0, -0.3, 0), None, "chase")
        return out
    return []


WARM = [1, 0.78, 0.5]
RED = [1, 0.06, 0.03]


# The lamps' materials: files, so every load of a level shares them.
MATERIALS = {
    "world/materials/lamps/bulb_warm.material.json": {"shader": "Standard", "color": WARM + [1], "emission": WARM},
    "world/materials/lamps/bulb_red.material.json": {"shader": "Standard", "color": RED + [1], "emission": RED},
    "world/materials/lamps/cord.material.json": {"shader": "Standard", "color": [0.05, 0.05, 0.05, 1]},
}


def surface(texture, color, scale):
    """A tiling surface; on a built-in cube's walls u runs up, v along."""
    return {"shader": "Standard", "color": color + [1], "mainTexture": "textures/spaces/%s.png" % texture,
            "normalMap": "textures/spaces/%s_normal.png" % texture, "mainTextureScale": scale}


def decal(texture, color):
    # Drawn with the see-through surfaces, after the walls and floors they lie on.
    return {"shader": "Standard", "color": color + [1], "mainTexture": "textures/spaces/%s.png" % texture,
            "renderQueue": 3000}


SPACE = "world/materials/spaces/%s.material.json"
MATERIALS.update({
    SPACE % "hall_floor": surface("grime", [0.8, 0.77, 0.72], [8, 18]),
    SPACE % "hall_ceiling": surface("rust_panel", [0.45, 0.42, 0.4], [8, 18]),
    SPACE % "hall_tiles": surface("dirty_tiles", [0.55, 0.52, 0.48], [2.5, 14]),
    SPACE % "bay_floor": surface("grime", [0.5, 0.5, 0.5], [10, 14]),
    SPACE % "bay_panels": surface("rust_panel", [0.42, 0.4, 0.39], [2, 10]),
    SPACE % "daycare_floor": surface("dirty_tiles", [0.8, 0.76, 0.7], [15, 15]),
    SPACE % "daycare_ceiling": surface("grime", [0.6, 0.6, 0.58], [8, 8]),
    SPACE % "yard_ground": surface("grime", [0.55, 0.55, 0.55], [12, 14]),
    SPACE % "stain": decal("stain", [1, 1, 1]),
    SPACE % "scratches": decal("scratches", [1, 1, 1]),
    SPACE % "keypad_code": decal("keypad_code", [1, 1, 1]),
})

# The surfaces of a level that take a space material, by object id.
SURFACES = {
    "SampleScene": {101: "yard_ground"},
    "Level": {3: "hall_floor", 4: "hall_ceiling", 5: "hall_tiles", 6: "hall_tiles", 7: "hall_tiles",
              8: "hall_tiles", 9: "hall_tiles", 11: "hall_tiles", 12: "hall_tiles", 13: "hall_tiles"},
    "chasis": {10: "bay_floor", 11: "bay_panels", 12: "bay_panels", 13: "bay_panels", 14: "bay_panels",
               15: "bay_panels", 16: "bay_panels", 17: "bay_panels", 18: "bay_panels"},
    "Daycare": {3: "daycare_floor", 4: "daycare_ceiling"},
}


def decal_quad(oid, kind, position, rotation, size):
    """A textured quad a hair off the surface it marks (one id)."""
    name = "".join(part.capitalize() for part in kind.split("_"))
    return {"id": oid, "name": name, "position": list(position), "rotation": list(rotation),
            "scale": [size, size, 1], "static": True,
            "components": [{"component": "MeshFilter", "mesh": "builtin/quad"},
                           {"component": "MeshRenderer", "shadowCastingMode": "Off",
                            "materials": [SPACE % kind]}]}


FLOOR = (90, 0, 0)


def floor_stain(oid, x, z, size=1.6, turn=0, y=0.004):
    return decal_quad(oid, "stain", (x, y, z), (90, turn, 0), size)


# Stains on the floors, claw marks on the walls: the room's quad faces out
# of the wall (north walls: rotation 0; west: -90; east: 90; south: 180).
DECALS = {
    "SampleScene": lambda: [floor_stain(9440, -7, 12, 2.2, 30), floor_stain(9441, 6, -4, 1.4, 75),
                            decal_quad(9442, "scratches", (-7, 1.4, 17.84), (0, 0, 0), 1.3)],
    "duct": lambda: [floor_stain(9440, 0.4, 44.5, 1.4, 40), floor_stain(9441, -0.3, 20, 1.1, 10)],
    "Level": lambda: [floor_stain(9440, -1.2, -6, 2.0, 20), floor_stain(9441, 1.5, 16, 1.5, 70),
                      floor_stain(9442, 9, -7, 1.8, 5),
                      decal_quad(9443, "scratches", (-3.99, 1.5, 10), (0, -90, 0), 1.4),
                      decal_quad(9444, "scratches", (3.99, 1.6, -16), (0, 90, 0), 1.2)],
    "chasis": lambda: [floor_stain(9440, 2, 2, 2.4, 15), floor_stain(9441, -9, 12, 1.5, 60),
                       decal_quad(9442, "scratches", (-14.99, 1.6, 6), (0, -90, 0), 1.5),
                       decal_quad(9443, "scratches", (2.69, 1.5, -12), (0, 90, 0), 1.2)],
    "Daycare": lambda: [floor_stain(9440, -6, 6, 1.8, 25), floor_stain(9441, 9, -2, 1.4, 80),
                        decal_quad(9442, "scratches", (-14.99, 1.3, -4), (0, -90, 0), 1.3),
                        decal_quad(9443, "scratches", (4, 1.4, 14.99), (0, 0, 0), 1.2)],
    # The keypad's code, scratched into the wall beside its door by someone who got through.
    "DoorsTestbed": lambda: [decal_quad(9440, "keypad_code", (-2.2, 1.5, 23.84), (0, 0, 0), 0.9)],
}


def bulb_material(color):
    return "world/materials/lamps/bulb_%s.material.json" % ("red" if color == RED else "warm")


def flickering_lamp(oid, name, position, color=WARM, intensity=1.2, range_=7, **flicker):
    """A failing tube or bulb on the ceiling: a glowing box and its light (two ids)."""
    lamp = {"id": oid, "name": name, "position": list(position), "scale": [0.5, 0.06, 0.14], "static": False,
            "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                           {"component": "MeshRenderer", "shadowCastingMode": "Off",
                            "materials": [bulb_material(color)]}]}
    light = {"id": oid + 1, "name": name + "Light", "position": list(position),
             "components": [{"component": "Light", "type": "Point", "color": color + [1], "intensity": intensity,
                             "range": range_},
                            dict({"component": "LampFlicker", "bulb": {"ref": oid}}, **flicker)]}
    return [lamp, light]


def swinging_bulb(oid, name, position, color=WARM, intensity=1.4, range_=8, cord=0.9, amplitude=12, period=3.1):
    """A bare bulb on its cord, swaying from a ceiling hook (four ids)."""
    pivot = {"id": oid, "name": name, "position": list(position),
             "components": [{"component": "SwingingLight", "amplitude": amplitude, "period": period,
                             "axis": [0.8, 0, 0.6]}]}
    wire = {"id": oid + 1, "name": "Cord", "parent": oid, "position": [0, -cord / 2, 0],
            "scale": [0.015, cord, 0.015], "static": False,
            "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                           {"component": "MeshRenderer", "shadowCastingMode": "Off",
                            "materials": ["world/materials/lamps/cord.material.json"]}]}
    bulb = {"id": oid + 2, "name": "Bulb", "parent": oid, "position": [0, -cord - 0.06, 0],
            "scale": [0.12, 0.14, 0.12], "static": False,
            "components": [{"component": "MeshFilter", "mesh": "builtin/sphere"},
                           {"component": "MeshRenderer", "shadowCastingMode": "Off",
                            "materials": [bulb_material(color)]}]}
    light = {"id": oid + 3, "name": "BulbLight", "parent": oid, "position": [0, -cord - 0.2, 0],
             "components": [{"component": "Light", "type": "Point", "color": color + [1], "intensity": intensity,
                             "range": range_},
                            {"component": "LampFlicker", "bulb": {"ref": oid + 2}, "flickerDepth": 0.12,
                             "dropoutChance": 0.03}]}
    return [pivot, wire, bulb, light]


def emergency_lamp(oid, name, position, intensity=1.6, range_=7):
    """A red emergency lamp beating slowly (two ids)."""
    return flickering_lamp(oid, name, position, RED, intensity, range_, flickerDepth=0.05, dropoutChance=0,
                           pulsePeriod=2.4)


# Lamps per level: where the light pools and where it fails.
LAMPS = {
    "SampleScene": lambda: swinging_bulb(9410, "SwingingBulb", (1.5, 4.4, 3.5))
    + flickering_lamp(9414, "FailingTube", (-3, 3.9, 5), dropoutChance=0.25),
    "duct": lambda: flickering_lamp(9410, "FailingTube", (0, 3.5, 16), dropoutChance=0.3)
    + swinging_bulb(9412, "SwingingBulb", (0, 3.9, 31), intensity=1.1, range_=6)
    + emergency_lamp(9416, "EmergencyLamp", (0, 3.2, 53)),
    "Level": lambda: flickering_lamp(9410, "FailingTube", (0, 3.55, -13.5), dropoutChance=0.35)
    + swinging_bulb(9412, "SwingingBulb", (0, 3.9, 4.5), intensity=1.0, range_=6)
    + emergency_lamp(9416, "EmergencyLamp", (-1, 3.4, 23)),
    "chasis": lambda: flickering_lamp(9410, "FailingTube", (0, 3.55, -13), dropoutChance=0.3)
    + swinging_bulb(9412, "SwingingBulb", (-9, 4.4, 13), intensity=1.2)
    + emergency_lamp(9416, "EmergencyLamp", (8, 4.0, 18), range_=8),
    "Daycare": lambda: swinging_bulb(9410, "SwingingBulb", (0, 3.95, 3), intensity=1.3)
    + flickering_lamp(9414, "FailingTube", (-8, 3.75, 0), dropoutChance=0.3)
    + emergency_lamp(9416, "EmergencyLamp", (8, 3.6, 0)),
}


def dress(scene):
    """Every object this script owns in a scene."""
    return (monsters(scene) + (LAMPS[scene]() if scene in LAMPS else []) +
            (DECALS[scene]() if scene in DECALS else []))


def renderer_off(obj):
    for c in obj.get("components", []):
        if c.get("component") == "MeshRenderer":
            c["enabled"] = False


def add_components(obj, comps):
    have = obj.setdefault("components", [])
    for comp in comps:
        if not any(c.get("component") == comp["component"] and c == comp for c in have):
            have.append(comp)


def place(assets, scene):
    path = os.path.join(assets, "scenes", scene + ".scene.json")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    objects = [o for o in doc["objects"] if not FIRST <= o.get("id", 0) <= LAST]
    by_id = {o.get("id"): o for o in objects}
    for oid in HIDDEN.get(scene, []):
        renderer_off(by_id[oid])
    for oid, name in SURFACES.get(scene, {}).items():
        for c in by_id[oid].get("components", []):
            if c.get("component") == "MeshRenderer":
                c["materials"] = [SPACE % name]
    for oid, comps in ADDED.get(scene, {}).items():
        add_components(by_id[oid], comps)
    # Ours go right after the first object, away from the end where other
    # objects are added, so merges of both stay apart.
    doc["objects"] = objects[:1] + dress(scene) + objects[1:]
    text = json.dumps(doc, indent=1) + "\n"
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


SCENES = ["SampleScene", "duct", "Level", "chasis", "Daycare", "DoorsTestbed"]


def main(assets):
    for rel, doc in MATERIALS.items():
        path = os.path.join(assets, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(json.dumps(doc, indent=1, sort_keys=True) + "\n")
    for scene in SCENES:
        place(assets, scene)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets")
