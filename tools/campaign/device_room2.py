#!/usr/bin/env python3
"""Writes the second Extras device room (assets/scenes/Devices2.scene.json): a long lit
hall of small bays, one behaviour each under a caption that names it and says what to
do. Run from anywhere: python3 tools/campaign/device_room2.py"""
import json
import pathlib

from device_room import FLESH, FLOOR, WALL, box, button, lamp

OUT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "scenes" / "Devices2.scene.json"
SPACING = 4.0  # metres between bay centres along the north wall
PLAYER = 20


def ref(oid):
    return {"ref": oid}


def caption(oid, text, x):
    name = text.split("\n")[0].split(" ")[0]
    return {"id": oid, "name": "Caption " + name, "position": [x, 2.7, 6.9],
            "components": [{"component": "TextMesh", "text": text, "fontSize": 48, "characterSize": 0.06,
                            "anchor": "MiddleCenter", "alignment": "Center", "color": [0.92, 0.86, 0.8, 1]}]}


def body(oid, parent, mesh="builtin/capsule", scale=(0.6, 0.8, 0.5), material=FLESH):
    return {"id": oid, "parent": parent, "name": "Body", "scale": list(scale),
            "components": [{"component": "MeshFilter", "mesh": mesh}, {"component": "MeshRenderer", "materials": [material]}]}


def volume(size):
    return {"component": "BoxCollider", "isTrigger": True, "size": list(size)}


# Each bay: (behaviour name, caption line, builder(base id, x) -> objects). The object that
# carries the behaviour is always named after it, so tests and players find it by its caption.
def creature(name, fields, agent=None):
    def build(oid, x):
        comps = [{"component": name, **fields}]
        if isinstance(agent, str):
            comps[0][agent] = ref(oid)  # the agent on the same object
            comps.insert(0, {"component": "NavMeshAgent", "speed": 1.2, "radius": 0.4, "height": 1.6, "baseOffset": 0.8})
        return [{"id": oid, "name": name, "position": [x, 1, 5], "components": comps}, body(oid + 1, oid)]
    return build


def prop(name, fields, extra=(), y=1.0, shape="builtin/cube", scale=(0.5, 0.5, 0.5)):
    def build(oid, x):
        return [{"id": oid, "name": name, "position": [x, y, 5], "components": [{"component": name, **fields}, *extra]},
                body(oid + 1, oid, shape, scale, "world/materials/gem.material.json")]
    return build


def setting(name, fields=None):
    # Settings helpers act on the whole game, so they sit on a plinth of their own.
    return prop(name, fields or {}, y=0.5, scale=(0.8, 0.4, 0.8))


def pillar_pair(oid, x):
    return [{"id": oid, "name": "Pillar", "position": [x - 0.7, 1, 5], "components": [{"component": "Pillar"}]},
            body(oid + 1, oid, "builtin/cylinder", (0.4, 1, 0.4), "world/materials/screen_red.material.json"),
            {"id": oid + 2, "name": "ObjectActivator", "position": [x + 0.7, 0.5, 4.5],
             "components": [{"component": "BoxCollider2D", "size": [1.2, 1.2]},
                            {"component": "ObjectActivator", "targetPillar": ref(oid)}]},
            body(oid + 3, oid + 2, "builtin/cube", (0.6, 0.05, 0.6), "world/materials/screen_green.material.json")]


def texture_reducer(oid, x):
    # It swaps the texture of the renderer on its own object.
    return [{"id": oid, "name": "TextureReducer", "position": [x, 0.5, 5], "scale": [0.8, 0.4, 0.8],
             "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                            {"component": "MeshRenderer", "materials": ["world/materials/gem.material.json"]},
                            {"component": "TextureReducer", "textureToReduce": "textures/greybox_grid.png",
                             "newTextureSize": 64}]}]


def hider(oid, x):
    # The button "Hide the box" below calls it.
    return [box(oid, "HiddenBox", [x, 0.4, 5], [0.8, 0.8, 0.8], "world/materials/crate.material.json"),
            {"id": oid + 1, "name": "desactivar", "position": [x, 0, 5],
             "components": [{"component": "desactivar", "objectToDeactivate": ref(oid)}]}]


def chime(oid, x):
    # The button "Play the chime" below calls it.
    return [{"id": oid, "name": "EventSound", "position": [x, 1, 5],
             "components": [{"component": "AudioSource", "spatialBlend": 1},
                            {"component": "EventSound", "myClip": "audio/door_open.wav"}]},
            body(oid + 1, oid, "builtin/sphere", (0.4, 0.4, 0.4), "world/materials/gem.material.json")]


def five_presses(oid, x):
    return [{"id": oid, "name": "ObjectController", "position": [x, 0, 5],
             "components": [{"component": "AudioSource"},
                            {"component": "ObjectController", "objetoActivo": ref(oid + 1),
                             "objetosNuevos": [ref(oid + 2)], "sonidoActivacion": "audio/door_open.wav"}]},
            {**box(oid + 1, "RedBlock", [x, 0.5, 5], [0.6, 1, 0.6], "world/materials/screen_red.material.json"),
             "static": False},
            {**box(oid + 2, "GreenBlock", [x, 0.5, 5], [0.6, 1, 0.6], "world/materials/screen_green.material.json"),
             "static": False, "active": False}]


def exit_door(oid, x):
    # Walking into the door leaves the room for the title.
    return [{**box(oid, "ChangeLevelOnCollision", [x, 1.25, 7.2], [2, 2.5, 0.3],
                   "world/materials/portal.material.json"), "static": False,
             "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                            {"component": "MeshRenderer", "materials": ["world/materials/portal.material.json"]},
                            {"component": "BoxCollider"},
                            {"component": "ChangeLevelOnCollision", "levelName": "Title"}]}]


def look_door(oid, x):
    # The camera's DoorRaycast1 shows the "Open / close" button while the player looks at it.
    return [{"id": oid, "name": "Door1", "position": [x - 1, 0, 5.5], "tag": "Door", "layer": "Handle",
             "components": [{"component": "Animator", "controller": "world/doors/door.controller.json"},
                            {"component": "Door1"},
                            {"component": "BoxCollider", "isTrigger": True, "size": [2, 2.5, 0.4],
                             "center": [1, 1.25, 0]}]},
            {"id": oid + 1, "name": "Leaf", "parent": oid},
            {**box(oid + 2, "LeafPanel", [1, 1.25, 0], [2, 2.5, 0.12], "world/doors/door_panel.material.json"),
             "parent": oid + 1, "static": False}]


def leave_buttons(oid, x):
    # The two buttons at the bottom right leave the room.
    return [{"id": oid, "name": "ChangeScene", "components": [{"component": "ChangeScene", "sceneName": "Title"}]},
            {"id": oid + 1, "name": "QuorlenChangeSceneByNameWithButton",
             "components": [{"component": "QuorlenChangeSceneByNameWithButton"}]},
            {"id": oid + 2, "name": "Plinth", "position": [x, 0.3, 5], "static": True, "scale": [1, 0.6, 1],
             "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                            {"component": "MeshRenderer", "materials": ["world/materials/pillar.material.json"]}]}]


BAYS = [
    ("bollo", "walks straight at you", creature("bollo", {"player": ref(PLAYER), "movementSpeed": 0.8})),
    ("BOLLO", "closes in when you come near", creature("BOLLO", {"target": ref(PLAYER), "moveSpeed": 1.0,
                                                                 "detectionRange": 4, "attackRange": 1.2})),
    ("boolo", "stands until something sets it going,\nthen follows you", creature("boolo", {"target": ref(PLAYER),
                                                                                     "stoppingDistance": 2}, agent=True)),
    ("IAenemy", "finds its way to you", creature("IAenemy", {"objetivo": ref(PLAYER), "Velocidad": 1.0}, agent="IA")),
    ("online", "tracks you across the floor", creature("online", {"Objetivo": ref(PLAYER), "Velocidad": 1.0}, agent="IA")),
    ("npcWaypointScript", "a waypoint marker", prop("npcWaypointScript", {}, y=0.2, scale=(0.3, 0.05, 0.3))),
    ("TakeDamage", "a body that can be hurt", prop("TakeDamage", {}, shape="builtin/capsule", scale=(0.6, 0.8, 0.5))),
    ("Pillar + ObjectActivator", "tap the green plate: the pillar wakes", pillar_pair),
    ("ActivatorObject", "a switch for a pillar", prop("ActivatorObject", {})),
    ("Vexhk", "a rope hand's anchor", prop("Vexhk", {})),
    ("FPSMAX", "caps the frame rate", setting("FPSMAX")),
    ("potato", "shrinks textures for slow phones", setting("potato")),
    ("TextureReducer", "swaps in a smaller texture", texture_reducer),
    ("Door1 + DoorRaycast1", "look at the door and press \"Open / close\"", look_door),
    ("desactivar", "press \"Hide the box\"", hider),
    ("EventSound", "press \"Play the chime\"", chime),
    ("ObjectController", "press Space five times", five_presses),
    ("ChangeScene + QuorlenChangeSceneByNameWithButton", "the buttons at the bottom right\nleave the room",
     leave_buttons),
    ("ChangeLevelOnCollision", "walk into the door: back to the title", exit_door),
]

# The room's buttons, bottom left and bottom right of the screen: (object, label, x, target, behaviour,
# method, argument).
BUTTONS = [
    ("HideButton", "Hide the box", 150, "desactivar", "DeactivateObject", None),
    ("ChimeButton", "Play the chime", 390, "EventSound", "VoidEventSound", None),
    ("TitleButton", "Back to the title", 890, "ChangeScene", "LoadScene", None),
    ("RoomOneButton", "To devices 1", 1130, "QuorlenChangeSceneByNameWithButton", "LoadScene", "Devices"),
    ("DoorButton", "Open / close", 640, "Main Camera", "Door", None),
]


def main():
    length = SPACING * (len(BAYS) + 1)
    half = length / 2
    objects = [
        {"id": 1, "name": "Lighting", "components": [{"component": "SceneLighting", "ambientLight": [0.14, 0.13, 0.13, 1]}]},
        box(2, "Floor", [0, -0.5, 0], [length, 1, 16], FLOOR),
        box(3, "WallNorth", [0, 2, 8], [length, 5, 0.5], WALL),
        box(4, "WallSouth", [0, 2, -8], [length, 5, 0.5], WALL),
        box(5, "WallEast", [half, 2, 0], [0.5, 5, 16], WALL),
        box(6, "WallWest", [-half, 2, 0], [0.5, 5, 16], WALL),
        box(7, "Ceiling", [0, 4.5, 0], [length, 0.5, 16], WALL),
        {"id": PLAYER, "name": "Player", "position": [-half + 2, 1.0, -5], "tag": "Player", "layer": "Player",
         "components": [{"component": "Rigidbody", "mass": 1, "constraints": ["FreezeRotation"]},
                        {"component": "CapsuleCollider", "radius": 0.4, "height": 1.8},
                        {"component": "FirstPersonController", "footstepSounds": ["audio/footstep_concrete_1.wav"],
                         "weaponTransform": ref(22)}]},
        {"id": 21, "name": "Main Camera", "parent": PLAYER, "tag": "MainCamera", "position": [0, 0.7, 0],
         "components": [{"component": "Camera", "fieldOfView": 65, "clearFlags": "SolidColor",
                         "backgroundColor": [0, 0, 0, 1]}, {"component": "AudioListener"},
                        {"component": "DoorRaycast1", "rayLength": 4, "layerMaskInteract": ["Default"],
                         "excludelayerName": "Handle", "doorButton": ref(908), "Crosshair": ref(80)}]},
        {"id": 22, "name": "Tool", "parent": 21, "position": [0.3, -0.25, 0.5]},
        {"id": 60, "name": "EventSystem", "components": [{"component": "EventSystem"}]},
        {"id": 90, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [1280, 720]},
                                                               {"component": "GraphicRaycaster"}]},
    ]
    for i, (name, what, build) in enumerate(BAYS):
        oid, x = 100 + 10 * i, -half + SPACING * (i + 1)
        objects += [caption(oid, name + "\n" + what, x), lamp(oid + 1, x)]
        objects[-1]["position"] = [x, 3.6, 4]
        objects += build(oid + 2, x)
    ids = {o["name"]: o["id"] for o in objects}
    for i, (name, label, x, target, method, arg) in enumerate(BUTTONS):
        call = {"target": ids[target], "component": "DoorRaycast1" if target == "Main Camera" else target,
                "method": method}
        if arg is not None:
            call["arg"] = arg
        made = button(900 + 2 * i, name, label, [x, 60])
        for c in made[0]["components"]:
            if c["component"] == "Button":
                c["onClick"] = [call]
        if name == "DoorButton":
            made[0]["active"] = False  # shown while a door is in view
        objects += made
    objects.append({"id": 80, "name": "Crosshair", "parent": 90,
                    "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [24, 24]},
                    "components": [{"component": "Image", "texture": "world/doors/textures/crosshair.png",
                                    "raycastTarget": False}]})
    objects.append({"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json"})
    OUT.write_text(json.dumps({"objects": objects}, indent=1) + "\n")
    print("wrote", OUT, len(BAYS), "bays")


if __name__ == "__main__":
    main()
