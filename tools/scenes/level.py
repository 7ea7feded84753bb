#!/usr/bin/env python3
"""Writes assets/scenes/Level.scene.json: the long hall where the spindly runner comes
for the player and, once it reaches them, strikes and restarts the level two seconds
later. The way out: stand by the side room so the flesh crawler in it rolls for you into
the grinder in its doorway; the exit lamp lights and the next level follows. A crawler
that touches the player restarts the level; the den lights up and screams once when the
player comes near it.

The committed scene is this script's output followed by the placement scripts that
tools/scenes/build_scenes.py runs after it (the director block, ids 8000-8099, from
tools/campaign/place_directors.py; the monsters' voices and the chase music, ids
9200-9299, from tools/sounds/place_sounds.py). Edit the hall here and run
python3 tools/scenes/build_scenes.py; never edit the scene file itself (the ctest
scenes_reproducible compares it with what the scripts make)."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from scene_kit import objs, obj, box, hide_box, crate_models, monster_model  # noqa: E402
import place_directors  # noqa: E402

W = "world/materials/"
M = "enemies/monsters/"




def lamp(id, name, pos, color, intensity=2.0, rng=10, **kw):
    obj(id, name, pos, [{"component": "Light", "type": "Point", "color": color, "intensity": intensity, "range": rng}],
        **kw)


# --- The hall: 8 wide, 44 long, the side room to the east ------------------------------
obj(1, "Lighting", None, [{"component": "SceneLighting", "fog": True, "fogColor": [0.01, 0.008, 0.012, 1],
                           "fogMode": "ExponentialSquared", "fogDensity": 0.06,
                           "ambientLight": [0.05, 0.045, 0.055, 1]}])
obj(2, "RoomTone", [0, 2, 0], [{"component": "AudioSource", "clip": "audio/bed_level_loop.wav", "loop": True,
                                "volume": 0.5, "playOnAwake": True}])
box(3, "Floor", [4, -0.5, 0], [20, 1, 46], M + "pale.material.json", tag="Ground")
box(4, "Ceiling", [4, 4.5, 0], [20, 1, 46], W + "rust.material.json")
box(5, "WallWest", [-4.5, 2, 0], [1, 5, 46], M + "wallpaper.material.json")
box(6, "WallNorth", [4, 2, 22.5], [20, 5, 1], M + "wallpaper.material.json")
box(7, "WallSouth", [4, 2, -22.5], [20, 5, 1], M + "wallpaper.material.json")
# The east wall of the hall, with the side room's doorway at z 0..2.
box(8, "WallEastSouth", [4.5, 2, -11.25], [1, 5, 22.5], M + "wallpaper.material.json")
box(9, "WallEastNorth", [4.5, 2, 12.25], [1, 5, 20.5], M + "wallpaper.material.json")
box(10, "DoorLintel", [4.5, 3.5, 1], [1, 2, 2], M + "wallpaper.material.json")
box(11, "RoomEast", [13.5, 2, -4], [1, 5, 16], M + "wallpaper.material.json")
box(12, "RoomNorth", [9, 2, 2.5], [10, 5, 1], M + "wallpaper.material.json")
box(13, "RoomSouth", [9, 2, -11.5], [10, 5, 1], M + "wallpaper.material.json")
for i, z in enumerate([-18, -9, 0, 9, 18]):
    lamp(14 + i, "HallLamp" + str(i), [0, 3.6, z], [1, 0.8, 0.55], 1.3 if i != 2 else 0.6, 7)
    box(19 + i, "LampShade" + str(i), [0, 3.9, z], [0.6, 0.1, 0.6], W + "xp.material.json", collider=False)
CRATES = [(-3, -14), (-3.2, 6), (3, 15), (-2.8, -4)]
for i, (x, z) in enumerate(CRATES):
    hide_box(box(24 + i, "Crate" + str(i), [x, 0.5, z], [1, 1, 1], W + "crate.material.json"))

# --- The player --------------------------------------------------------------------------
# The game's one player, with the hall's short view and its restart on a monster's touch.
objs.append({"id": 30, "prefab": "player/prefabs/player.prefab.json", "name": "Player", "position": [0, 1.0, -18],
             "fields": {"Head/Main Camera:Camera": {"farClipPlane": 50}},
             "components": [{"component": "EnemyCollision", "sceneToRestart": "Level"}]})

# --- The runner: comes straight for the player, strikes, and the level starts over --------
obj(40, "Spindra", [0, 0, 20], [
    {"component": "Animator", "controller": M + "spindra.controller.json"},
    {"component": "AudioSource", "clip": "audio/monster_growl.wav", "loop": True, "playOnAwake": True,
     "spatialBlend": 1, "volume": 0.8},
    {"component": "SpindraAI", "player": {"ref": 30}, "movementSpeed": 1.6, "attackDistance": 2,
     "attackDelay": 2, "levelToRestart": "Level"}])
hide_box(box(41, "Model", [0, 1.3, 0], [0.7, 2.6, 0.5], M + "flesh.material.json", collider=False, parent=40,
             static=False))
for i, x in enumerate([-0.55, 0.55]):
    box(42 + i, "Arm" + str(i), [x, 1.4, 0.25], [0.15, 1.8, 0.15], M + "flesh.material.json", collider=False,
        parent=41, static=False)
lamp(44, "Eyes", [0, 2.4, 0.4], [1, 0.1, 0.05], 0.9, 3, parent=40)

# --- The side room: the crawler and the grinder in its doorway ------------------------------
obj(50, "Crawler", [11, 0.6, -9], [
    {"component": "MeshFilter", "mesh": "builtin/sphere"},
    {"component": "MeshRenderer", "materials": [M + "flesh.material.json"], "enabled": False},
    {"component": "SphereCollider", "radius": 0.5},
    {"component": "Rigidbody", "mass": 1, "drag": 0.6},
    {"component": "AudioSource", "clip": "audio/heartbeat.wav", "loop": True, "playOnAwake": True,
     "spatialBlend": 1},
    {"component": "ChasePlayer", "target": {"ref": 30}, "speed": 6}], tag="Enemy", scale=[1.1, 1.1, 1.1])
lamp(51, "RoomLamp", [9, 3.5, -4], [0.5, 0.7, 1], 0.8, 8)
box(52, "ExitLamp", [0, 3.2, 21.9], [1.2, 0.3, 0.1], W + "screen_green.material.json", collider=False,
    extra=[{"component": "Light", "type": "Point", "color": [0.3, 1, 0.4], "intensity": 2.5, "range": 12}],
    active=False)
box(53, "Grinder", [5, 0.02, 1], [1.6, 0.08, 2], M + "grinder.material.json",
    extra=[{"component": "AudioSource", "clip": "audio/power_zap.wav", "playOnAwake": False},
           {"component": "EnemyCollisionHandler", "objectToActivate": {"ref": 52}, "sceneChangeDelay": 2}])

# --- The den: it lights up and screams once when the player comes near ----------------------
box(60, "DenCage", [-2.5, 1, 19], [2.5, 2, 0.2], W + "rust.material.json")
obj(61, "DenAlarm", [-1, 2, 19], [
    {"component": "Light", "type": "Point", "color": [1, 0.05, 0.02], "intensity": 3, "range": 9},
    {"component": "AudioSource", "clip": "audio/monster_scream.wav", "playOnAwake": True, "spatialBlend": 1}],
    active=False)
obj(62, "DenSensor", [-1, 1, 17], [{"component": "EnemyProximityHandler", "player": {"ref": 30},
                                    "activationDistance": 5, "objectToActivate": {"ref": 61}}])

objs.append({"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json", "name": "PauseMenu"})

# The level's line to the ad scheduler on the title's surviving object.
if not any(o["id"] == 9001 for o in objs):
    objs.append({"id": 9001, "name": "AdEvents", "components": [{"component": "AdEvents"}]})

# The campaign's director, objectives, checkpoint and exit stand here; place_directors.py
# owns them (and moves the exit lamp) when build_scenes.py runs it next.
objs.extend(json.loads(json.dumps(place_directors.LEVELS["Level"])))

# The models the greybox bodies show: the monsters with their eyes, then the crates.
monster_model(4001, "spindra", "Spindra", 40)
monster_model(4003, "crawler", "Crawler", 50, [0, -0.545, 0], upright=True,
              controller="enemies/models/crawler_chase.controller.json")
crate_models(4100, [24 + i for i in range(len(CRATES))])

root = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "Level.scene.json")
with open(root, "w") as f:
    json.dump({"objects": objs}, f, indent=1)
    f.write("\n")
print("wrote", os.path.normpath(root), len(objs), "objects")
