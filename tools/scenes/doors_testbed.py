#!/usr/bin/env python3
"""Writes assets/scenes/DoorsTestbed.scene.json: a dark corridor of rooms, each shut by
another kind of door. The look-and-press door, the key door with its key, the keypad door
with its code note, three walk-in doors, the lab door among the items and cards, then the
hall of trigger volumes (sounds, lights, apparitions, shutters) and the exit, which marks the
level done and moves on to the next.

The committed scene is this script's output followed by the placement scripts that
tools/scenes/build_scenes.py runs after it (the corridor's reverb zone, id 9220, from
tools/sounds/place_sounds.py). Edit the rooms here and run
python3 tools/scenes/build_scenes.py; never edit the scene file itself (the ctest
scenes_reproducible compares it with what the scripts make)."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import objs, obj, box, volume  # noqa: E402

W = "world/materials/"
D = "world/doors/"




def lamp(id, name, pos, color, intensity=2.0, rng=8, extra=None, **kw):
    return obj(id, name, pos, [{"component": "Light", "type": "Point", "color": color, "intensity": intensity,
                                "range": rng}] + (extra or []), **kw)



def usable(prompt, distance=None, on_use=None):
    """Used by looking at it and pressing use on any device; items do their own part on use."""
    u = {"component": "Usable", "prompt": prompt}
    if distance is not None:
        u["useDistance"] = distance
    if on_use is not None:
        u["onUse"] = on_use
    return u


def controller(name):
    return {"component": "Animator", "controller": D + name + ".controller.json"}


def partition(id, z, mat=W + "rust.material.json"):
    """A wall across the corridor at z with a two-metre doorway in the middle."""
    box(id, "Wall%d" % z, [-2.25, 2, z], [2.5, 4, 0.3], mat)
    box(id + 1, "Wall%dR" % z, [2.25, 2, z], [2.5, 4, 0.3], mat)
    box(id + 2, "Lintel%d" % z, [0, 3.25, z], [2, 1.5, 0.3], mat)


LENGTH = 64
# --- The corridor ----------------------------------------------------------------------
obj(1, "Lighting", None, [{"component": "SceneLighting", "fog": True, "fogColor": [0.01, 0.012, 0.015, 1],
                           "fogMode": "ExponentialSquared", "fogDensity": 0.06,
                           "ambientLight": [0.05, 0.05, 0.06, 1]}])
obj(2, "RoomTone", [0, 2, 20], [{"component": "AudioSource", "clip": "audio/bed_level_loop.wav", "loop": True,
                                 "volume": 0.5, "playOnAwake": True}])
obj(3, "Wind", [0, 2, 50], [{"component": "AudioSource", "clip": "audio/ambient_wind_loop.wav", "loop": True,
                             "volume": 0.35, "playOnAwake": True, "spatialBlend": 0.6}])
box(4, "Floor", [0, -0.5, LENGTH / 2 - 4], [7, 1, LENGTH + 8], "materials/concrete.material.json", tag="Ground")
box(5, "Ceiling", [0, 4.5, LENGTH / 2 - 4], [7, 1, LENGTH + 8], W + "rust.material.json")
box(6, "WallLeft", [-3.5, 2, LENGTH / 2 - 4], [1, 5, LENGTH + 8], W + "rust.material.json")
box(7, "WallRight", [3.5, 2, LENGTH / 2 - 4], [1, 5, LENGTH + 8], W + "rust.material.json")
box(8, "WallBack", [0, 2, -4.5], [7, 5, 1], W + "rust.material.json")
box(9, "WallEnd", [0, 2, LENGTH + 0.5], [7, 5, 1], W + "rust.material.json")
for i, (z, color, power) in enumerate([(-1, [1, 0.85, 0.6], 1.8), (12, [0.7, 0.8, 1], 1.4), (20, [1, 0.8, 0.5], 1.6),
                                        (30, [0.6, 0.7, 1], 1.2), (38, [1, 0.9, 0.7], 1.6), (58, [1, 0.2, 0.1], 1.5)]):
    lamp(10 + i, "Lamp%d" % i, [0, 3.6, z], color, power * 1.4, 9)

# --- The player --------------------------------------------------------------------------
# The game's one player; its camera carries the door ray and the item hints of these rooms.
objs.append({"id": 20, "prefab": "player/prefabs/player.prefab.json", "name": "Player", "position": [0, 1.0, -2],
             "addComponents": {"Head/Main Camera": [
                 {"component": "DoorRaycast", "rayLength": 4, "layerMaskInteract": ["Default"],
                  "excludelayerName": "Handle", "Crosshair": {"ref": 105}},
                 {"component": "Interaction", "indicator": {"ref": 120}, "messageText": {"ref": 121}}]},
             "fields": {"Head/Main Camera/Flashlight:Light": {"range": 14, "spotAngle": 42, "intensity": 1.8},
                        "Controls:PlayerRig": {"handButtons": False, "toolLabels": ["Light"], "toolKeys": ["F"],
                                               "crosshair": False}}})
CAMERA = {"ref": 20, "path": "Head/Main Camera"}
# What the player's hands reach (the key) and the card the player carries once handed out.
obj(25, "Reach", [0, 0.3, 0.6], [{"component": "SphereCollider", "isTrigger": True, "radius": 0.7}],
    parent=20, tag="Reach", layer="Ignore Raycast")
# Held low in the view, so the player sees what the machine handed out.
obj(26, "CarriedCard", [0.28, -0.32, 0.55], [
    {"component": "MeshFilter", "mesh": "player/models/keycard.gltf"},
    {"component": "MeshRenderer", "materials": ["player/models/keycard.material.json"]},
    {"component": "SkinnedMesh"},
    {"component": "Animator", "controller": "player/models/keycard.controller.json"},
    {"component": "BoxCollider", "isTrigger": True, "size": [0.36, 0.03, 0.24]}],
    parent=CAMERA, tag="Pass", layer="Ignore Raycast", active=False, scale=[1, 1, 1], rotation=[-30, 10, 0])
obj(9026, "CardStripe", None, [
    {"component": "MeshFilter", "mesh": "player/models/keycard_glow.gltf"},
    {"component": "MeshRenderer", "materials": ["player/models/keycard_glow.material.json"], "shadowCastingMode": "Off"},
    {"component": "SkinnedMesh"}], parent=26, layer="Ignore Raycast")

# --- Room 1: the look-and-press door ------------------------------------------------------
partition(30, 8)
obj(33, "LookDoor", [-1, 0, 8], [controller("door"), {"component": "Door"}, volume([2, 2.5, 0.4], [1, 1.25, 0]),
                                  usable("Open", on_use=[{"target": 33, "component": "Door",
                                                          "method": "PlayAnimationDoor"}])],
    tag="Door", layer="Handle")
obj(34, "Leaf", [0, 0, 0], parent=33, static=False)
box(35, "LeafPanel", [1, 1.25, 0], [2, 2.5, 0.12], D + "door_panel.material.json", static=False, parent=34)
lamp(36, "LookDoorLight", [0, 2.8, 6.5], [1, 0.7, 0.4], 1.2, 4)

# --- Room 2: the key door and its key -------------------------------------------------------
partition(40, 16)
obj(43, "KeyDoor", [-1, 0, 16], [volume([2.2, 2.5, 3], [1, 1.25, 0]), {"component": "DoorScript"}])
box(44, "KeyDoorPanel", [1, 1.25, 0], [2, 2.5, 0.12], D + "door_panel.material.json", static=False, parent=43)
box(45, "KeyTable", [2.3, 0.45, 12], [1, 0.9, 1], W + "crate.material.json")
box(46, "Key", [2.3, 1.0, 12], [0.3, 0.08, 0.12], W + "xp.material.json", collider=False)
obj(48, "KeySpot", [1.2, 1.25, 12], [volume([3.6, 2.5, 2.4]),
                                    {"component": "PickKey", "keyObject": {"ref": 46}, "keyInventory": {"ref": 131},
                                     "keyButton": {"ref": 132}, "keyText": {"ref": 134}},
                                    usable("Take the key", 3, [{"target": 48, "component": "PickKey",
                                                                "method": "PickTheKey"},
                                                               {"target": 43, "component": "DoorScript",
                                                                "method": "GiveKey"}])])
lamp(47, "KeyGlow", [2.3, 1.6, 12], [1, 0.8, 0.3], 0.8, 2.5)

# --- Room 3: the keypad door and the note with its code ---------------------------------------
partition(50, 24, D + "keypad_door.material.json")
obj(53, "KeypadDoor", [0, 0, 24], [controller("keypad_door")])
box(54, "Leaf", [0, 1.25, 0], [2, 2.5, 0.15], D + "keypad_door.material.json", static=False, parent=53)
box(55, "Note", [-2.95, 1.5, 20], [0.05, 0.4, 0.3], D + "note.material.json", tag="Item",
    extra=[{"component": "Item", "type": "Message", "message": {"ref": 121},
            "messageText": "Scratched into the wall: 5 0 8 1 7 3"}, usable("Read", 2)])
obj(56, "KeypadRoom", [0, 1.25, 20.5], [volume([6, 2.5, 6]), {"component": "ColliderDetection",
                                                              "signObject": {"ref": 140}, "enemy": {"ref": 57},
                                                              "audioSource": {"ref": 58}}])
box(57, "Watcher", [2.6, 1, 23.3], [0.6, 2, 0.4], W + "monster.material.json", collider=False, active=False)
obj(58, "WatcherBreath", [2.6, 1.5, 23.3], [{"component": "AudioSource", "clip": "audio/monster_growl.wav",
                                            "playOnAwake": True, "spatialBlend": 1, "volume": 0.7}])
objs[-1]["components"][0]["enabled"] = False

# --- Room 4: three walk-in doors --------------------------------------------------------------
partition(60, 28)
obj(63, "SwingHinge", [-1, 0, 28], static=False)
box(64, "SwingPanel", [1, 1.25, 0], [2, 2.5, 0.12], D + "door_panel.material.json", static=False, parent=63)
obj(65, "SwingVolume", [0, 1.25, 26.5], [volume([2, 2.5, 2]), {"component": "AbrirPuerta", "puerta": {"ref": 63},
                                                             "anguloAbierto": -95, "velocidadApertura": 3}])
partition(66, 31)
obj(69, "HeavyHinge", [1, 0, 31], static=False)
box(70, "HeavyPanel", [-1, 1.25, 0], [2, 2.5, 0.2], W + "crate.material.json", static=False, parent=69)
obj(71, "HeavyVolume", [0, 1.25, 29.6], [volume([2, 2.5, 1.6]),
                                        {"component": "OpenDoorOnCollision", "door": {"ref": 69},
                                         "openAngle": 100, "openSpeed": 2}])
partition(72, 34)
obj(75, "SnapHinge", [-1, 0, 34], static=False)
box(76, "SnapPanel", [1, 1.25, 0], [2, 2.5, 0.12], D + "door_panel.material.json", static=False, parent=75)
obj(77, "SnapVolume", [0, 1.25, 32.6], [volume([2, 2.5, 1.6]), {"component": "Doorbeta", "door": {"ref": 75},
                                                               "rotationAngle": -100},
                                       {"component": "AudioSource", "clip": "audio/door_open.wav",
                                        "playOnAwake": False},
                                       {"component": "FirstTriggerSound", "Volume": 0.9,
                                        "SoundToPlay": "audio/door_open.wav"}])

# --- Room 5: items, cards and the lab door ----------------------------------------------------
partition(80, 44)
obj(83, "LabDoor", [0, 0, 44], [controller("lab_door")])
box(84, "Leaf", [0, 1.25, 0], [2, 2.5, 0.15], D + "door_panel.material.json", static=False, parent=83)
obj(85, "LabDoorSensor", [0, 1.25, 0], [volume([2, 2.5, 3])], parent=83)
objs[-1]["components"].append({"component": "ballisticsLabDoorScript_qvn"})
box(86, "Chest", [-2.5, 0.35, 36.5], [1, 0.7, 0.7], W + "crate.material.json", extra=[controller("box")])
obj(87, "Lid", [0, 0.5, -0.5], [], parent=86, static=False)
box(88, "LidPanel", [0, 0.05, 0.5], [1, 0.1, 1], W + "rust.material.json", parent=87, static=False, tag="Item",
    extra=[{"component": "Item", "type": "Box"}, usable("Open", 2)])
box(89, "LockedChest", [-2.5, 0.35, 38.5], [1, 0.7, 0.7], W + "crate.material.json", extra=[controller("box")])
obj(90, "LockedLid", [0, 0.5, -0.5], [], parent=89, static=False)
box(91, "LockedLidPanel", [0, 0.05, 0.5], [1, 0.1, 1], W + "rust.material.json", parent=90, static=False,
    tag="Item", extra=[{"component": "Item", "type": "gun"}, usable("Open", 2)])
box(92, "SmallKey", [-2.6, 1.0, 35.8], [0.25, 0.06, 0.1], W + "xp.material.json", tag="Item",
    extra=[{"component": "Item", "type": "Key", "obj": {"ref": 91}}, usable("Take the key", 2)])
box(93, "Shelf", [-2.6, 0.45, 35.8], [0.8, 0.9, 0.8], W + "rust.material.json")
box(94, "Battery", [2.6, 1.0, 37.5], [0.15, 0.3, 0.15], W + "gem.material.json", tag="Item",
    extra=[{"component": "Item", "type": "Test"}, usable("Take", 2)])
box(95, "Pistol", [2.6, 1.0, 39], [0.35, 0.15, 0.08], W + "monster.material.json", tag="Item",
    extra=[{"component": "Item", "type": "gun"}, usable("Take", 2)])
box(96, "Shells", [2.6, 1.0, 40.2], [0.2, 0.1, 0.2], W + "pillar.material.json", tag="Item",
    extra=[{"component": "Item", "type": "patron"}, usable("Take", 2)])
box(97, "Counter", [2.6, 0.45, 38.8], [0.8, 0.9, 3.6], W + "rust.material.json")
box(98, "CardMachine", [-2.7, 1.2, 41], [0.6, 2.4, 0.8], W + "screen_red.material.json")
box(99, "Prize", [-2.35, 1.6, 41], [0.1, 0.3, 0.5], W + "gem.material.json", collider=False)
obj(101 + 900, "CardMachineFront", [-1, 1.25, 41], [volume([3, 2.5, 1.2]),
                                                   {"component": "GetCard", "card": {"ref": 26}, "prize": {"ref": 99}}])
box(100, "ATM", [2.7, 1.2, 43], [0.6, 2.4, 0.8], W + "screen_green.material.json")
obj(102 + 900, "ATMFront", [1, 1.25, 43], [volume([3, 2.5, 1.0]),
                                          {"component": "ATMScript", "card": {"ref": 26}, "pass": {"ref": 136}}])

# --- Room 6: the hall of volumes -------------------------------------------------------------
obj(150, "Creak", [0, 1.25, 46], [volume([6, 2.5, 1]), {"component": "AudioSource", "playOnAwake": False,
                                                       "spatialBlend": 0.5},
                                 {"component": "UniversalTrigger", "triggerType": "triggerSound",
                                  "mySource": {"ref": 150}, "myClip": "audio/door_close.wav"}])
obj(151, "ShutterFrame", [0, 0, 56], [controller("shutter")])
box(152, "Leaf", [0, 3, 0], [6, 1.2, 0.2], D + "keypad_door.material.json", collider=False, static=False,
    parent=151)
obj(153, "ShutterDrop", [0, 1.25, 52], [volume([6, 2.5, 1]),
                                      {"component": "UniversalTrigger", "triggerType": "triggerAnimation",
                                       "myAnim": {"ref": 151}, "animationName": "Fall", "destroy": True}])
obj(154, "HideHint", [0, 1.25, 48], [volume([6, 2.5, 2]),
                                    {"component": "UniversalTrigger", "triggerType": "triggerButton",
                                     "button": {"ref": 142}}])
lamps = []
for i, x in enumerate([-2.6, 0, 2.6]):
    lamp(155 + i, "Flicker%d" % i, [x, 3.4, 50], [0.7, 0.8, 1], 2.5, 6)
    objs[-1]["components"][0]["enabled"] = False
    lamps.append({"ref": 155 + i})
obj(158, "FlickerVolume", [0, 1.25, 50], [volume([6, 2.5, 1.5]),
                                         {"component": "TriggerLightController", "lights": lamps,
                                          "modelToActivate": {"ref": 20}}])
obj(159, "Voices", [0, 1.25, 47], [volume([6, 2.5, 1]),
                                  {"component": "AudioSource", "playOnAwake": True, "spatialBlend": 0},
                                  {"component": "TriggerSoundManager",
                                   "voiceLines": ["audio/voice_they_never_left.wav", "audio/heartbeat.wav",
                                                  "audio/monster_growl.wav"]}])
box(160, "Ghost", [2, 1.1, 53.5], [0.6, 2.2, 0.3], W + "monster.material.json", collider=False, active=False)
obj(161, "GhostVoice", [2, 1.5, 53.5], [{"component": "AudioSource", "playOnAwake": False, "spatialBlend": 1}])
obj(162, "Apparition", [0, 1.25, 53.5], [volume([6, 2.5, 1]),
                                        {"component": "Tiggeanim", "objectToActivate": {"ref": 160},
                                         "playerModel": {"ref": 20}, "activationAudioSource": {"ref": 161},
                                         "activateClip": "audio/monster_scream.wav",
                                         "deactivateClip": "audio/release.wav"}])
box(163, "HangingLamp", [-2, 3.2, 49], [0.3, 0.3, 0.3], W + "xp.material.json", collider=False, static=False,
    extra=[{"component": "Animation", "playAutomatically": False,
            "clips": ["world/doors/lamp_swing.anim.json"]}])
obj(164, "Swing", [0, 1.25, 49], [volume([6, 2.5, 1]), {"component": "triggeranimation", "Obj": {"ref": 163},
                                                       "NameAnimation": "lamp_swing"}])
box(165, "Crawler", [-2.4, 0.3, 55], [0.5, 0.5, 1.4], W + "monster.material.json", collider=False, active=False)
box(166, "Handprint", [2.95, 1.6, 55], [0.05, 0.5, 0.4], W + "screen_red.material.json", collider=False,
    active=False)
obj(167, "Lurk", [0, 1.25, 55], [volume([6, 2.5, 1]), {"component": "triggerplayerxd", "monstr": {"ref": 165},
                                                      "objetoAparecer": {"ref": 166}}])
lamp(168, "LateLampA", [-2, 3.3, 45.5], [1, 0.5, 0.3], 1.4, 5, active=False)
lamp(169, "LateLampB", [2, 3.3, 45.5], [1, 0.5, 0.3], 1.4, 5, active=False)
obj(170, "LightsOn", [0, 1.25, 45.2], [volume([6, 2.5, 0.6]), {"component": "Activate1",
                                                              "objectsToActivate": [{"ref": 168}, {"ref": 169}]}])
box(171, "Tape", [0, 1.0, 57.8], [6, 0.08, 0.03], W + "screen_red.material.json", collider=False, static=False)
box(172, "Doll", [0.2, 0.3, 56.2], [0.3, 0.6, 0.3], W + "toy.material.json", static=False, tag="ObjetoQueActiva",
    extra=[{"component": "Rigidbody", "mass": 0.5}])
obj(173, "TapeSensor", [0, 0.5, 57.2], [volume([6, 1, 1.2]),
                                          {"component": "TriggerDesactivarObjeto", "objetoADesactivar": {"ref": 171}}])

# --- The exit ----------------------------------------------------------------------------------
# A showcase under Extras: its exit goes back to the title and unlocks nothing.
obj(180, "ExitDoor", [0, 0, 61], [controller("exit"), {"component": "FP_Button2", "sceneName": "Title"}])
box(181, "Leaf", [0, 1.25, 0], [2.2, 2.5, 0.2], D + "door_panel.material.json", static=False, parent=180)
box(182, "ExitSign", [0, 3.1, 60.8], [1, 0.3, 0.05], D + "exit_sign.material.json", collider=False)
obj(183, "ExitVolume", [0, 1.25, 59.5], [volume([6, 2.5, 1.5]), {"component": "TriggerAnimation",
                                                               "anim": {"ref": 180}}])
lamp(184, "ExitGlow", [0, 2.8, 60], [1, 0.15, 0.08], 2.0, 6)


# --- Interface -----------------------------------------------------------------------------------
def ui(id, name, parent, anchor, pos, size, comps, **kw):
    o = {"id": id, "name": name, "parent": parent,
         "rect": {"anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": pos, "sizeDelta": size},
         "components": comps}
    o.update(kw)
    objs.append(o)
    return o


def label(id, parent, text, size, font=22, color=(0.85, 0.85, 0.8, 1), align="MiddleCenter", **kw):
    return ui(id, "Label%d" % id, parent, [0.5, 0.5], [0, 0], size,
              [{"component": "Text", "text": text, "fontSize": font, "alignment": align, "color": list(color),
                "raycastTarget": False}], **kw)


def button(id, name, parent, anchor, pos, size, text, click, **kw):
    ui(id, name, parent, anchor, pos, size, [{"component": "Image", "color": [0.08, 0.08, 0.1, 0.8]},
                                            {"component": "Button", "onClick": click}], **kw)
    label(id + 1000, id, text, size)


objs.append({"id": 100 + 1, "name": "Canvas", "rect": {},
             "components": [{"component": "Canvas", "referenceResolution": [1280, 720]},
                            {"component": "GraphicRaycaster"}]})
C = 101
objs.append({"id": 102, "name": "EventSystem", "components": [{"component": "EventSystem"}]})
ui(105, "Crosshair", C, [0.5, 0.5], [0, 0], [22, 22],
   [{"component": "Image", "texture": D + "textures/crosshair.png", "raycastTarget": False}])
ui(120, "ItemHint", C, [0.5, 0.5], [0, -60], [300, 30],
   [{"component": "Text", "text": "[E] use", "fontSize": 20, "alignment": "MiddleCenter",
     "color": [0.9, 0.85, 0.6, 1], "raycastTarget": False, "enabled": False}])
ui(121, "Message", C, [0.5, 0], [0, 120], [900, 40],
   [{"component": "Text", "text": "", "fontSize": 24, "alignment": "MiddleCenter", "color": [0.9, 0.9, 0.85, 1],
     "raycastTarget": False}])
ui(130, "Inventory", C, [0, 1], [110, -50], [200, 60], [{"component": "Image", "color": [0, 0, 0, 0.35],
                                                        "raycastTarget": False}])
ui(131, "KeyIcon", 130, [0, 0.5], [35, 0], [48, 48],
   [{"component": "Image", "texture": D + "textures/key_icon.png", "raycastTarget": False}], active=False)
# Above the use prompt, clear of the touch buttons along the right edge.
button(132, "TakeKeyButton", C, [0.5, 0], [0, 240], [200, 64], "Take the key",
       [{"target": 48, "component": "PickKey", "method": "PickTheKey"},
        {"target": 43, "component": "DoorScript", "method": "GiveKey"}], active=False)
ui(134, "KeyHint", C, [0.5, 0.5], [0, -100], [500, 30],
   [{"component": "Text", "text": "A key glints on the crate.", "fontSize": 22, "alignment": "MiddleCenter",
     "color": [1, 0.85, 0.4, 1], "raycastTarget": False}], active=False)
ui(136, "PassIcon", 130, [0, 0.5], [140, 0], [48, 48],
   [{"component": "Image", "texture": D + "textures/pass_icon.png", "raycastTarget": False}], active=False)
# Something watches: an eye at the top of the screen while the player is in its volume.
ui(142, "WatchedEye", C, [0.5, 1], [0, -60], [64, 64],
   [{"component": "Image", "texture": "menus/textures/icon_eye.png", "color": [1, 0.3, 0.25, 0.9],
     "raycastTarget": False, "enabled": False}])

# The keypad shows while the player is in its room.
ui(140, "Keypad", C, [1, 0.5], [-150, 0], [260, 360], [{"component": "Image", "color": [0.05, 0.05, 0.06, 0.85]}],
   active=False)
ui(141, "KeypadDisplay", 140, [0.5, 1], [0, -34], [230, 44],
   [{"component": "Image", "color": [0.02, 0.1, 0.04, 1]}])
ui(144, "KeypadText", 141, [0.5, 0.5], [0, 0], [220, 40],
   [{"component": "Text", "text": "", "fontSize": 28, "alignment": "MiddleCenter", "color": [0.3, 1, 0.4, 1],
     "raycastTarget": False}])
for i, digit in enumerate([1, 2, 3, 4, 5, 6, 7, 8, 9, None, 0, "OK"]):
    row, col = divmod(i, 3)
    pos = [-75 + col * 75, 75 - row * 66]
    if digit is None:
        continue
    if digit == "OK":
        click = [{"target": 53, "component": "Keypad", "method": "Execute"},
                 {"target": 53, "component": "AudioSource", "method": "Play"}]
    else:
        click = [{"target": 53, "component": "Keypad", "method": "Number", "arg": digit},
                 {"target": 53, "component": "AudioSource", "method": "Play"}]
    button(200 + i, "Key%s" % digit, 140, [0.5, 0.5], [pos[0], pos[1] - 40], [66, 56], str(digit), click)
objs_by_id = {o["id"]: o for o in objs}
objs_by_id[53]["components"] += [{"component": "Keypad", "Ans": {"ref": 144}, "Door": {"ref": 53}},
                                 {"component": "AudioSource", "clip": "audio/keypad_beep.wav", "playOnAwake": False}]

# The level's line to the ad scheduler on the title's surviving object.
if not any(o["id"] == 9001 for o in objs):
    objs.append({"id": 9001, "name": "AdEvents", "components": [{"component": "AdEvents"}]})
objs.append({"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json", "name": "PauseMenu"})

root = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "DoorsTestbed.scene.json")
with open(root, "w") as f:
    json.dump({"objects": objs}, f, indent=1)
    f.write("\n")
print("wrote", os.path.normpath(root), len(objs), "objects")
