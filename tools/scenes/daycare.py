#!/usr/bin/env python3
"""Writes assets/scenes/Daycare.scene.json: the abandoned daycare. A tall thing idles,
walks among the cots (the children of "Points") and runs at anyone within ten metres; a
brute turns to strike up close; a zombie wanders the playroom and follows by sight; a
patrolling sleeper walks its posts and falls apart when shot; a small creature flees, a
doll watches, a wisp trails the player, a crib beats like a heart when approached, and a
runner hops between the toy chests.

The committed scene is this script's output followed by the placement scripts that
tools/scenes/build_scenes.py runs after it (the director block, ids 8000-8099, from
tools/campaign/place_directors.py; the monsters' voices and the chase music, ids
9200-9299, from tools/sounds/place_sounds.py). Edit the rooms here and run
python3 tools/scenes/build_scenes.py; never edit the scene file itself (the ctest
scenes_reproducible compares it with what the scripts make)."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "campaign"))
from scene_kit import objs, obj, box, hide_box, monster_model  # noqa: E402
import place_directors  # noqa: E402

W = "world/materials/"
M = "enemies/monsters/"




def lamp(id, name, pos, color, intensity=2.0, rng=10, **kw):
    obj(id, name, pos, [{"component": "Light", "type": "Point", "color": color, "intensity": intensity, "range": rng}],
        **kw)


def figure(id, name, pos, mat, height=2.0, width=0.6):
    """A greybox body: a child "Model" the clips bob, with a head. The rigged model shows in its place."""
    hide_box(box(id, "Model", [0, height / 2, 0], [width, height, width * 0.7], mat, collider=False, static=False,
                 parent=pos))
    box(id + 1, "HeadMesh", [0, 0.6, 0], [0.8, 0.25, 1.0], mat, collider=False, static=False, parent=id)


AGENT = {"component": "NavMeshAgent", "baseOffset": 0, "radius": 0.4, "height": 2, "speed": 2, "stoppingDistance": 0.3}

# --- The rooms: a 30 x 30 playroom ------------------------------------------------------
obj(1, "Lighting", None, [{"component": "SceneLighting", "fog": True, "fogColor": [0.012, 0.01, 0.014, 1],
                           "fogMode": "ExponentialSquared", "fogDensity": 0.05,
                           "ambientLight": [0.08, 0.075, 0.09, 1]}])
obj(2, "RoomTone", [0, 2, 0], [{"component": "AudioSource", "clip": "audio/bed_daycare_loop.wav", "loop": True,
                                "volume": 0.45, "playOnAwake": True}])
box(3, "Floor", [0, -0.5, 0], [30, 1, 30], "materials/floor.material.json", tag="Ground")
box(4, "Ceiling", [0, 4.5, 0], [30, 1, 30], M + "pale.material.json")
for i, (p, s) in enumerate([([0, 2, 15.5], [32, 5, 1]), ([0, 2, -15.5], [32, 5, 1]),
                            ([15.5, 2, 0], [1, 5, 32]), ([-15.5, 2, 0], [1, 5, 32])]):
    box(5 + i, "Wall" + str(i), p, s, M + "wallpaper.material.json")
for i, (x, z, c, k) in enumerate([(-8, -8, [1, 0.8, 0.55], 2.2), (8, -8, [0.6, 0.7, 1], 1.5),
                                  (-8, 8, [1, 0.75, 0.5], 2.0), (8, 8, [1, 0.2, 0.15], 1.6), (0, -4, [1, 0.85, 0.6], 1.6)]):
    lamp(10 + i, "Lamp" + str(i), [x, 3.8, z], c, k, 9)

# --- The player: the sleeper dies to the pistol in the camera -----------------------------
# The game's one player, with a pistol in the camera and its two tool buttons on touch.
objs.append({"id": 20, "prefab": "player/prefabs/player.prefab.json", "name": "Player", "position": [0, 1.0, -13],
             "addComponents": {"Head/Main Camera": [
                 {"component": "AudioSource", "playOnAwake": False},
                 {"component": "Gun", "myClip": "audio/gunshot.wav", "myClip1": "audio/empty_click.wav",
                  "quantityPatron": 8}]},
             "fields": {"FirstPersonController": {"footstepSounds": ["audio/footstep_wood_1.wav",
                                                                    "audio/footstep_wood_2.wav"]},
                        "Head/Main Camera:Camera": {"farClipPlane": 50},
                        "Head/Main Camera/Flashlight:Light": {"range": 15},
                        "Controls:PlayerRig": {"handButtons": False, "toolLabels": ["Fire", "Light"],
                                               "toolKeys": ["Mouse0", "F"]}}})
obj(24, "WispSpot", [0.6, 0.9, -0.8], parent=20)

# --- The tall one: its brain is in its animation states ----------------------------------
obj(30, "Stalker", [-7, 0, 7], [AGENT, {"component": "Animator", "controller": M + "stalker.controller.json"},
                                  {"component": "AudioSource", "clip": "audio/monster_growl.wav", "loop": True,
                                   "playOnAwake": True, "spatialBlend": 1}])
figure(31, "Stalker", 30, M + "flesh.material.json", 2.4, 0.5)
lamp(33, "StalkerEyes", [0, 2.3, 0.35], [1, 0.1, 0.05], 0.8, 3, parent=30)
obj(34, "Points", [0, 0, 0], tag="Points")
for i, (x, z) in enumerate([(-12, 12), (-3, 12), (-12, 2), (-3, 3)]):
    obj(35 + i, "Cot" + str(i), [x, 0, z], parent=34)
    box(40 + i, "CotFrame" + str(i), [x + 1.2, 0.35, z], [0.8, 0.7, 1.4], W + "crate.material.json")

# --- The brute: walks at the player and strikes up close -------------------------------------
obj(45, "Brute", [10, 0, 12], [{"component": "Animator", "controller": M + "brute.controller.json"},
                               {"component": "EnemyAI", "target": {"ref": 20}, "moveSpeed": 0.8,
                                "attackRange": 1.5, "attackDelay": 1.2}])
figure(46, "Brute", 45, M + "flesh.material.json", 1.9, 0.9)

# --- The zombie of the playroom -----------------------------------------------------------
obj(50, "Zombie", [9, 1, -4], [
    {"component": "CapsuleCollider", "radius": 0.4, "height": 1.8},
    {"component": "Rigidbody", "mass": 2, "constraints": ["FreezeRotation"]},
    {"component": "SimpleZombieAI", "player": {"ref": 20}, "attractor": {"ref": 50},
     "playerLayer": ["Default", "Player"], "wallLayer": ["Default"], "attractorSpeed": 1.2,
     "detectionRange": 8, "patrolDistance": 4}], tag="Enemy")
hide_box(box(51, "ZombieBody", [0, 0, 0], [0.6, 1.8, 0.4], W + "monster.material.json", collider=False,
             static=False, parent=50))

# --- The sleeper: patrols its posts, runs at a near player, falls apart when shot --------------
obj(55, "Sleeper", [0, 0, -4], [AGENT, {"component": "Animator", "controller": M + "walker.controller.json"},
                               {"component": "Enemy", "enemyType": "walking", "target": {"ref": 20},
                                "targets": [{"ref": 62}, {"ref": 63}], "healthPoints": 2}])
obj(56, "Model", [0, 0, 0], parent=55)
for i, (name, p, s) in enumerate([("Hips", [0, 0.9, 0], [0.5, 0.3, 0.3]), ("Chest", [0, 1.45, 0], [0.6, 0.7, 0.35]),
                                  ("Skull", [0, 1.98, 0], [0.3, 0.3, 0.3]), ("LegL", [-0.15, 0.4, 0], [0.18, 0.8, 0.18]),
                                  ("LegR", [0.15, 0.4, 0], [0.18, 0.8, 0.18])]):
    hide_box(box(57 + i, name, p, s, M + "pale.material.json", static=False, parent=56,
                 extra=[{"component": "Rigidbody", "mass": 1}]))
obj(62, "Post0", [0, 0, -4])
obj(63, "Post1", [6, 0, 0])

# --- Small things ----------------------------------------------------------------------------
obj(65, "Fleer", [-8, 0.3, -6], [{"component": "Escapespa", "player": {"ref": 20}, "runSpeed": 3}])
box(66, "FleerBody", [0, 0, 0], [0.4, 0.3, 0.6], W + "toy.material.json", collider=False, static=False, parent=65)
obj(67, "Doll", [-13, 1, -12], [{"component": "Animator", "controller": M + "doll.controller.json"},
                                {"component": "lookedin", "player": {"ref": 20}, "fieldOfView": 120}],
    rotation=[0, 60, 0])
hide_box(box(68, "Model", [0, 0, 0], [0.4, 0.7, 0.3], W + "toy.material.json", collider=False, static=False,
             parent=67))
hide_box(box(69, "DollEyes", [0, 0.25, 0.16], [0.25, 0.05, 0.02], W + "screen_red.material.json", collider=False,
             static=False, parent=67))
obj(70, "Wisp", [0, 2, -13], [{"component": "Patrullador", "puntoDePatrulla": {"ref": 24}, "velocidad": 1.5},
                              {"component": "Light", "type": "Point", "color": [0.4, 0.6, 1], "intensity": 1.2,
                               "range": 4}])
box(71, "Crib", [12, 0.5, 12], [1.4, 1, 0.9], W + "crate.material.json",
    extra=[{"component": "AudioSource", "clip": "audio/heartbeat.wav", "playOnAwake": False, "spatialBlend": 1},
           {"component": "SoundDetected", "obj1": {"ref": 71}, "obj2": {"ref": 20}}])

# --- The runner between the toy chests ------------------------------------------------------
obj(75, "Runner", [0, 0.5, 8], [
    {"component": "MeshFilter", "mesh": "builtin/sphere"},
    {"component": "MeshRenderer", "materials": [W + "toy.material.json"]},
    {"component": "SphereCollider", "radius": 0.5},
    {"component": "Rigidbody", "mass": 1, "isKinematic": True},
    {"component": "NavMeshAgent", "baseOffset": 0.5, "radius": 0.4, "height": 1},
    {"component": "timer2", "targets": [{"ref": 76}, {"ref": 77}, {"ref": 78}], "runSpeed": 3,
     "detectionDistance": 2}], scale=[0.6, 0.6, 0.6])
for i, (x, z) in enumerate([(3, 12), (10, 2), (-3, 2)]):
    obj(76 + i, "ToyChest" + str(i), [x, 0.5, z], [
        {"component": "MeshFilter", "mesh": "builtin/cube"},
        {"component": "MeshRenderer", "materials": [W + "gem.material.json"]},
        {"component": "BoxCollider", "isTrigger": True, "size": [1.5, 2, 1.5]}], tag="Target", scale=[0.6, 0.6, 0.6])
for i, (x, z) in enumerate([(1, 10), (6, 6)]):
    box(80 + i, "Blocks" + str(i), [x, 0.3, z], [0.6, 0.6, 0.6], W + "crate.material.json", tag="Obstacle")

# The pistol in the player's hand, a rigged model that plays its fire and reload clips.
_at = next(i for i, o in enumerate(objs) if o["id"] == 20) + 1
objs[_at:_at] = [{"id": 9301, "name": "PistolModel", "parent": {"ref": 20, "path": "Head/Main Camera/Tool"}, "layer": "Hand", "position": [-0.08, -0.01, -0.05], "scale": [1.3, 1.3, 1.3], "components": [{"component": "MeshFilter", "mesh": "player/models/pistol.gltf"}, {"component": "MeshRenderer", "materials": ["player/models/pistol.material.json"], "shadowCastingMode": "Off"}, {"component": "SkinnedMesh"}, {"component": "Animator", "controller": "player/models/pistol.controller.json"}, {"component": "HeldModel", "counter": {"ref": 20, "path": "Head/Main Camera"}, "counterComponent": "Gun", "counterField": "quantityPatron"}]}, {"id": 9302, "name": "PistolSights", "parent": 9301, "layer": "Hand", "components": [{"component": "MeshFilter", "mesh": "player/models/pistol_glow.gltf"}, {"component": "MeshRenderer", "materials": ["player/models/pistol_glow.material.json"], "shadowCastingMode": "Off"}]}]

objs.append({"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json", "name": "PauseMenu"})

# The level's line to the ad scheduler on the title's surviving object.
if not any(o["id"] == 9001 for o in objs):
    objs.append({"id": 9001, "name": "AdEvents", "components": [{"component": "AdEvents"}]})

# The campaign's director, pass, checkpoint, exit and hunter stand here; place_directors.py
# owns them when build_scenes.py runs it next.
objs.extend(json.loads(json.dumps(place_directors.LEVELS["Daycare"])))

# The rigged models the greybox bodies give way to.
monster_model(4001, "stalker", "Stalker", 30)
monster_model(4003, "brute", "Brute", 45)
monster_model(4005, "runner", "Zombie", 50, [0, -0.9, 0], controller="enemies/models/runner_chase.controller.json")
monster_model(4007, "sleeper", "Sleeper", 55)
monster_model(4009, "doll", "Doll", 67, [0, -0.35, 0], position_first=True)

root = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "Daycare.scene.json")
with open(root, "w") as f:
    json.dump({"objects": objs}, f, indent=1)
    f.write("\n")
print("wrote", os.path.normpath(root), len(objs), "objects")
