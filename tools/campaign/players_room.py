#!/usr/bin/env python3
"""Writes the Extras players' room (assets/scenes/Players.scene.json): the other player
bodies of the game, each on a fenced pad of its own, walking with the keys, the pad or
the on-screen sticks while the game's own player looks on; the touch sticks and the
look strip are on screen, each under a caption naming it.
Run from anywhere: python3 tools/campaign/players_room.py"""
import json
import pathlib

from device_room import FLESH, FLOOR, WALL, box
from device_room2 import caption, ref
from device_room3 import hall, lamp

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "scenes" / "Players.scene.json"
SPACING = 6.0
PLAYER = 20
CANVAS = 90
PAD_Z = 4.0  # pad centres, in front of the north wall
PAD = 4.0  # pad side in metres
STICK = 500  # the on-screen MyJoystick, read by MyPlayer
HANDS = "world/materials/gem.material.json"


def fence(oid, x):
    # Waist-high walls around the pad keep its walker on it; the player looks over them.
    h, z = PAD / 2, PAD_Z
    return [box(oid, "FenceWest", [x - h, 0.5, z], [0.15, 1, PAD], WALL),
            box(oid + 1, "FenceEast", [x + h, 0.5, z], [0.15, 1, PAD], WALL),
            box(oid + 2, "FenceSouth", [x, 0.5, z - h], [PAD, 1, 0.15], WALL),
            box(oid + 3, "FenceNorth", [x, 0.5, z + h], [PAD, 1, 0.15], WALL),
            box(oid + 4, "Pad", [x, 0.01, z], [PAD - 0.2, 0.02, PAD - 0.2], "world/materials/pillar.material.json",
                collider=False)]


def figure(oid, parent, material=FLESH):
    return {"id": oid, "parent": parent, "name": "Body", "scale": [0.6, 0.8, 0.5],
            "components": [{"component": "MeshFilter", "mesh": "builtin/capsule"},
                           {"component": "MeshRenderer", "materials": [material]}]}


def my_player(oid, x):
    return [*fence(oid + 10, x),
            {"id": oid, "name": "MyPlayer", "position": [x, 0.9, PAD_Z],
             "components": [{"component": "Rigidbody", "mass": 1, "constraints": ["FreezeRotation"]},
                            {"component": "CapsuleCollider", "radius": 0.3, "height": 1.6},
                            {"component": "MyPlayer", "speed": 2, "joystick": ref(STICK)}]},
            figure(oid + 1, oid)]


def player_control(oid, x):
    # It slides along x only; the gate at the east end of its pad is a trigger it reports.
    return [*fence(oid + 10, x),
            {"id": oid, "name": "PlayerControl", "position": [x - 1, 0.9, PAD_Z],
             "components": [{"component": "Rigidbody", "mass": 1, "constraints": ["FreezeRotation"]},
                            {"component": "CapsuleCollider", "radius": 0.3, "height": 1.6},
                            {"component": "PlayerControl", "speed": 2},
                            # Its pack is the game's empty inventory: nothing goes in it yet.
                            {"component": "PlayerInventory"}]},
            figure(oid + 1, oid),
            {"id": oid + 2, "name": "Gate", "layer": "Ignore Raycast", "position": [x + 1.2, 1, PAD_Z],
             "components": [{"component": "BoxCollider", "isTrigger": True, "size": [0.4, 2, PAD - 0.4]}]},
            box(oid + 3, "GateMark", [x + 1.2, 0.02, PAD_Z], [0.4, 0.02, PAD - 0.4],
                "world/materials/screen_green.material.json", collider=False)]


def player_motor(oid, x):
    # A character body with no gravity; its hands sway as it walks and as you look.
    return [*fence(oid + 10, x),
            {"id": oid, "name": "PlayerMotor", "position": [x, 1.0, PAD_Z],
             "components": [{"component": "CharacterController", "radius": 0.3, "height": 1.6, "stepOffset": 0.1},
                            {"component": "PlayerMotor", "speed": 2}]},
            figure(oid + 1, oid),
            {"id": oid + 2, "name": "HandsSmooth", "parent": oid, "position": [0, 0.2, 0.4],
             "components": [{"component": "HandsSmooth", "CharakterC": ref(oid), "amount": 0.08, "maxAmount": 0.12,
                            "RotationMovementMultipler": 12}]},
            {"id": oid + 3, "parent": oid + 2, "name": "Hands", "scale": [0.5, 0.12, 0.12],
             "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                            {"component": "MeshRenderer", "materials": [HANDS]}]}]


def board(oid, x, name):
    # The on-screen pieces have their caption on the wall, over a lit board.
    return [box(oid, name + "Board", [x, 1.4, 7.7], [2.4, 1.2, 0.05], "world/doors/note.material.json",
                collider=False)]


def ui(oid, name, rect, comps, parent=CANVAS):
    return {"id": oid, "name": name, "parent": parent, "rect": rect, "components": comps}


def image(color):
    return {"component": "Image", "color": color}


def screen_pieces():
    return [
        # MyJoystick's area has its pivot at its bottom-right corner, as the stick reckons.
        ui(STICK, "MyJoystick", {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [1, 0],
                                 "anchoredPosition": [420, 40], "sizeDelta": [200, 200]},
           [image([0.8, 0.8, 0.85, 0.25]), {"component": "MyJoystick"}]),
        ui(STICK + 1, "Knob", {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [80, 80]},
           [image([0.9, 0.9, 0.95, 0.6])], parent=STICK),
        ui(STICK + 2, "StickLabel", {"anchorMin": [0, 1], "anchorMax": [1, 1], "anchoredPosition": [0, 16],
                                     "sizeDelta": [0, 30]},
           [{"component": "Text", "text": "MyJoystick", "fontSize": 20, "alignment": "MiddleCenter",
             "color": [0.88, 0.85, 0.8, 1], "raycastTarget": False}], parent=STICK),
        ui(STICK + 10, "JoyStick", {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 150],
                                    "sizeDelta": [160, 160]},
           [image([0.8, 0.85, 0.8, 0.25]), {"component": "JoyStick"}]),
        ui(STICK + 11, "Knob", {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [60, 60]},
           [image([0.9, 0.95, 0.9, 0.6])], parent=STICK + 10),
        ui(STICK + 12, "JoyStickLabel", {"anchorMin": [0, 1], "anchorMax": [1, 1], "anchoredPosition": [0, 16],
                                         "sizeDelta": [0, 30]},
           [{"component": "Text", "text": "JoyStick", "fontSize": 20, "alignment": "MiddleCenter",
             "color": [0.88, 0.85, 0.8, 1], "raycastTarget": False}], parent=STICK + 10),
        ui(STICK + 20, "FixedTouchField", {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -70],
                                           "sizeDelta": [420, 70]},
           [image([0.85, 0.8, 0.8, 0.2]), {"component": "FixedTouchField"}]),
        ui(STICK + 21, "FieldLabel", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           [{"component": "Text", "text": "FixedTouchField: drag here", "fontSize": 20,
             "alignment": "MiddleCenter", "color": [0.88, 0.85, 0.8, 1], "raycastTarget": False}],
           parent=STICK + 20),
        # The sound button clicks on every press, and works the flashlight (F) while at it.
        ui(STICK + 30, "ClickButton", {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [860, 110],
                                       "sizeDelta": [140, 60]},
           [image([0.1, 0.1, 0.12, 0.8]), {"component": "CanvasGroup", "alpha": 0.5}, {"component": "EventTrigger"},
            {"component": "AudioSource", "playOnAwake": False},
            {"component": "sound", "myCanvas": ref(CANVAS), "clickSound": "audio/ui_click.wav", "key": "F"}]),
        ui(STICK + 31, "ClickLabel", {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           [{"component": "Text", "text": "Click (F)", "fontSize": 22, "alignment": "MiddleCenter",
             "color": [0.88, 0.85, 0.8, 1], "raycastTarget": False}], parent=STICK + 30),
    ]


BAYS = [
    ("MyPlayer", "follows MyJoystick on the screen,\nor your keys while it rests", my_player),
    ("PlayerControl + PlayerInventory", "slides sideways with A and D;\nit tells the log when it\nreaches the green gate",
     player_control),
    ("PlayerMotor + HandsSmooth", "walks with your keys, no gravity;\nits hands sway as it goes", player_motor),
    ("MyJoystick + JoyStick", "drag the sticks on the screen:\nthe knobs follow your thumb",
     lambda oid, x: board(oid, x, "Sticks")),
    ("FixedTouchField + sound", "drag the strip at the top;\ntap Click: it clicks\nand works the flashlight",
     lambda oid, x: board(oid, x, "Touch")),
]


def main():
    length = SPACING * (len(BAYS) + 1)
    half = length / 2
    objects = [
        {"id": 1, "name": "Lighting", "components": [{"component": "SceneLighting", "ambientLight": [0.1, 0.09, 0.09, 1]}]},
        *hall(2000, length, SPACING),
        {"id": PLAYER, "prefab": "player/prefabs/player.prefab.json", "name": "Player", "position": [0, 1.0, -4]},
        {"id": 60, "name": "EventSystem", "components": [{"component": "EventSystem"}]},
        {"id": CANVAS, "name": "Canvas", "rect": {},
         "components": [{"component": "Canvas", "referenceResolution": [1280, 720]}, {"component": "GraphicRaycaster"}]},
        # The way out: the doorway in the south wall, behind the player at the start.
        {"id": 70, "name": "BackToDevices3", "layer": "Ignore Raycast", "position": [0, 1.25, -7.4],
         "components": [{"component": "BoxCollider", "isTrigger": True, "size": [1.6, 2.5, 0.8]},
                        {"component": "Changeecenedemo", "nombreDeEscenaDestino": "Devices3"}]},
        box(71, "Doorway", [0, 1.25, -7.7], [1.6, 2.5, 0.1], "world/materials/portal.material.json", collider=False),
        {**caption(72, "Back to devices 3", 0), "name": "Sign", "position": [0, 2.8, -7.5], "rotation": [0, 180, 0]},
        lamp(73, 0, -6),
    ]
    for i, (name, what, build) in enumerate(BAYS):
        oid, x = 100 + 40 * i, -half + SPACING * (i + 1)
        cap = caption(oid, name + "\n" + what, x)
        cap["position"][2] = 7.6
        objects += [cap, lamp(oid + 1, x, PAD_Z)]
        objects += build(oid + 2, x)
    objects += screen_pieces()
    objects.append({"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json", "name": "PauseMenu"})
    OUT.write_text(json.dumps({"objects": objects}, indent=1) + "\n")
    print("wrote", OUT, len(BAYS), "bays")


if __name__ == "__main__":
    main()
