#!/usr/bin/env python3
"""Writes assets/scenes/Daycare.scene.json: the abandoned daycare. A tall thing idles,
walks among the cots (the children of "Points") and runs at anyone within ten metres; a
brute turns to strike up close; a zombie wanders the playroom and follows by sight; a
patrolling sleeper walks its posts and falls apart when shot; a small creature flees, a
doll watches, a wisp trails the player, a crib beats like a heart when approached, and a
runner hops between the toy chests.

Out of date: the committed scene has since been edited by hand and by the placement
scripts (directors, sounds, models), and running this loses those edits. Fold them in
here until its output matches the scene, then add the scene to STEPS and CHECKED in
tools/scenes/build_scenes.py; until then edit the scene file itself."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import objs, obj, box  # noqa: E402

W = "world/materials/"
M = "enemies/monsters/"




def lamp(id, name, pos, color, intensity=2.0, rng=10, **kw):
    obj(id, name, pos, [{"component": "Light", "type": "Point", "color": color, "intensity": intensity, "range": rng}],
        **kw)


def figure(id, name, pos, mat, height=2.0, width=0.6):
    """A greybox body: a child "Model" the clips bob, with a head."""
    box(id, "Model", [0, height / 2, 0], [width, height, width * 0.7], mat, collider=False, static=False,
        parent=pos)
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
obj(20, "Player", [0, 1.0, -13], [
    {"component": "Rigidbody", "mass": 1, "constraints": ["FreezeRotation"]},
    {"component": "CapsuleCollider", "radius": 0.4, "height": 1.8},
    {"component": "FirstPersonController", "footstepSounds": [
        "audio/footstep_wood_1.wav", "audio/footstep_wood_2.wav"], "weaponTransform": {"ref": 25}}], tag="Player", layer="Player")
obj(21, "Head", [0, 0, 0], parent=20)
obj(22, "Main Camera", [0, 0.7, 0], [{"component": "Camera", "fieldOfView": 65, "farClipPlane": 50,
                                      "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]},
                                     {"component": "AudioListener"},
                                     {"component": "AudioSource", "playOnAwake": False},
                                     {"component": "Gun", "myClip": "audio/gunshot.wav",
                                      "myClip1": "audio/empty_click.wav", "quantityPatron": 8}],
    parent=21, tag="MainCamera")
obj(23, "Flashlight", [-0.25, -0.2, 0.3], [
    {"component": "Light", "type": "Spot", "range": 15, "spotAngle": 45, "intensity": 2.0},
    {"component": "Flashlight", "flashlight": {"ref": 23}}], parent=22)
obj(25, "Tool", [0.3, -0.25, 0.5], parent=22)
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
box(51, "ZombieBody", [0, 0, 0], [0.6, 1.8, 0.4], W + "monster.material.json", collider=False, static=False,
    parent=50)

# --- The sleeper: patrols its posts, runs at a near player, falls apart when shot --------------
obj(55, "Sleeper", [0, 0, -4], [AGENT, {"component": "Animator", "controller": M + "walker.controller.json"},
                               {"component": "Enemy", "enemyType": "walking", "target": {"ref": 20},
                                "targets": [{"ref": 62}, {"ref": 63}], "healthPoints": 2}])
obj(56, "Model", [0, 0, 0], parent=55)
for i, (name, p, s) in enumerate([("Hips", [0, 0.9, 0], [0.5, 0.3, 0.3]), ("Chest", [0, 1.45, 0], [0.6, 0.7, 0.35]),
                                  ("Skull", [0, 1.98, 0], [0.3, 0.3, 0.3]), ("LegL", [-0.15, 0.4, 0], [0.18, 0.8, 0.18]),
                                  ("LegR", [0.15, 0.4, 0], [0.18, 0.8, 0.18])]):
    box(57 + i, name, p, s, M + "pale.material.json", static=False, parent=56,
        extra=[{"component": "Rigidbody", "mass": 1}])
obj(62, "Post0", [0, 0, -4])
obj(63, "Post1", [6, 0, 0])

# --- Small things ----------------------------------------------------------------------------
obj(65, "Fleer", [-8, 0.3, -6], [{"component": "Escapespa", "player": {"ref": 20}, "runSpeed": 3}])
box(66, "FleerBody", [0, 0, 0], [0.4, 0.3, 0.6], W + "toy.material.json", collider=False, static=False, parent=65)
obj(67, "Doll", [-13, 1, -12], [{"component": "Animator", "controller": M + "spindra.controller.json"},
                                {"component": "lookedin", "player": {"ref": 20}, "fieldOfView": 120}],
    rotation=[0, 60, 0])
box(68, "Model", [0, 0, 0], [0.4, 0.7, 0.3], W + "toy.material.json", collider=False, static=False, parent=67)
box(69, "DollEyes", [0, 0.25, 0.16], [0.25, 0.05, 0.02], W + "screen_red.material.json", collider=False,
    static=False, parent=67)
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

objs.append({"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json", "name": "PauseMenu"})

# The level's line to the ad scheduler on the title's surviving object.
if not any(o["id"] == 9001 for o in objs):
    objs.append({"id": 9001, "name": "AdEvents", "components": [{"component": "AdEvents"}]})

root = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "Daycare.scene.json")
with open(root, "w") as f:
    json.dump({"objects": objs}, f, indent=1)
    f.write("\n")
print("wrote", os.path.normpath(root), len(objs), "objects")
