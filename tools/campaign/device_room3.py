#!/usr/bin/env python3
"""Writes the third Extras device room (assets/scenes/Devices3.scene.json): doors, a tape,
a lid, a notice, switches and doorways that lead to the other rooms, and two patrollers
in pens. Each bay has a caption naming its behaviour and saying how to try it; the
player is the game's own, so E, the pad's X and the touch use button work the switches.
Run from anywhere: python3 tools/campaign/device_room3.py"""
import json
import pathlib

from device_room import FLESH, FLOOR, WALL, box
from device_room2 import body, caption, ref

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "scenes" / "Devices3.scene.json"
SPACING = 5.0
PLAYER = 20
BAY_Z = 5.0  # the devices stand along the north wall
GLOW = "world/materials/screen_green.material.json"
PORTAL = "world/materials/portal.material.json"
LID_CONTROLLER = "world/doors/lid_trigger.controller.json"
BALL = "world/prefabs/soft_ball.prefab.json"
PAGE = "https://example.com/"  # only web addresses are opened


def lamp(oid, x, z=4.0, color=(1, 0.85, 0.7, 1)):
    return {"id": oid, "name": "Lamp", "position": [x, 3.6, z],
            "components": [{"component": "Light", "type": "Point", "color": list(color), "intensity": 2.2, "range": 7}]}


def hall(first_id, length, spacing, depth=16.0, static=True):
    """Floor, ceiling and long walls in one piece per bay, so each bay's lamp lights its own
    piece (a renderer takes only the nearest few lights), and the two end walls."""
    half, objects, oid = length / 2, [], first_id
    for k in range(int(round(length / spacing))):
        x = -half + spacing * (k + 0.5)
        for name, pos, scale, material in (("Floor", [x, -0.5, 0], [spacing, 1, depth], FLOOR),
                                           ("WallNorth", [x, 2, depth / 2], [spacing, 5, 0.5], WALL),
                                           ("WallSouth", [x, 2, -depth / 2], [spacing, 5, 0.5], WALL),
                                           ("Ceiling", [x, 4.5, 0], [spacing, 0.5, depth], WALL)):
            objects.append({**box(oid, name, pos, scale, material), "static": static})
            oid += 1
    objects += [{**box(oid, "WallEast", [half, 2, 0], [0.5, 5, depth], WALL), "static": static},
                {**box(oid + 1, "WallWest", [-half, 2, 0], [0.5, 5, depth], WALL), "static": static}]
    return objects


def usable(prompt, calls, distance=2.5):
    return {"component": "Usable", "prompt": prompt, "useDistance": distance, "onUse": calls}


def switch(oid, name, x, prompt, calls):
    # A lit push-button on a post, used with E, the pad's X or the touch use button.
    # At eye height, so the crosshair finds it without looking down.
    return [{"id": oid, "name": name, "position": [x, 1.6, BAY_Z - 0.6], "scale": [0.5, 0.5, 0.2],
             "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                            {"component": "MeshRenderer", "materials": [GLOW]},
                            {"component": "BoxCollider"}, usable(prompt, calls)]},
            box(oid + 1, "Post", [x, 0.67, BAY_Z - 0.6], [0.15, 1.34, 0.15], "world/materials/pillar.material.json")]


def activate(oid):
    return {"target": oid, "component": "GameObject", "method": "SetActive", "arg": True}


def animated_door(oid, x):
    return [{"id": oid, "name": "AnimatedDoor", "position": [x - 1, 0, BAY_Z + 0.5], "tag": "Door",
             "components": [{"component": "Animator", "controller": "world/doors/door.controller.json"},
                            {"component": "AnimatedDoor"},
                            {"component": "BoxCollider", "isTrigger": True, "size": [2, 2.5, 0.4], "center": [1, 1.25, 0]},
                            usable("Open / close", [{"target": oid, "component": "AnimatedDoor",
                                                     "method": "PlayAnimationDoor"}], 3)]},
            {"id": oid + 1, "name": "Leaf", "parent": oid},
            {**box(oid + 2, "LeafPanel", [1, 1.25, 0], [2, 2.5, 0.12], "world/doors/door_panel.material.json"),
             "parent": oid + 1, "static": False}]


def cassette(oid, x):
    # Stepping onto the plate plays the tape over the view; the tape is gone after six seconds.
    return [{"id": oid, "name": "Casset1", "layer": "Ignore Raycast", "position": [x, 1, BAY_Z - 1],
             "components": [{"component": "BoxCollider", "isTrigger": True, "size": [1.4, 2, 1.4]},
                            {"component": "Casset1", "videoPlayer": ref(oid + 1), "timeToStop": 6}]},
            {"id": oid + 1, "name": "TapeVideo", "active": False,
             "components": [{"component": "VideoPlayer", "url": "video.mp4", "playOnAwake": True,
                             "renderMode": "CameraNearPlane", "targetCameraAlpha": 0.4}]},
            box(oid + 2, "Plate", [x, 0.01, BAY_Z - 1], [1.4, 0.02, 1.4], GLOW, collider=False),
            box(oid + 3, "Tape", [x, 0.9, BAY_Z + 0.3], [0.5, 0.3, 0.1], "world/materials/crate.material.json")]


def lid(oid, x):
    # Space (which the pad's A and the touch Jump button press too) fires the "Activar"
    # trigger: the lid of the chest swings open.
    return [{"id": oid, "name": "ANIMA", "position": [x, 0, BAY_Z],
             "components": [{"component": "Animator", "controller": LID_CONTROLLER},
                            {"component": "ANIMA", "animator": ref(oid)}]},
            {**box(oid + 1, "Chest", [0, 0.4, 0], [1.2, 0.8, 0.8], "world/materials/crate.material.json"),
             "parent": oid},
            {"id": oid + 2, "name": "Lid", "parent": oid, "position": [0, 0.8, 0.4]},
            {**box(oid + 3, "LidPanel", [0, 0.05, -0.4], [1.25, 0.1, 0.85], "world/materials/crate.material.json"),
             "parent": oid + 2, "static": False}]


def notice(oid, x):
    # A sprite's 2D collider: a tap or a click on it opens the note window (and pauses).
    return [{"id": oid, "name": "OpenByRaycastedSprite", "position": [x, 1.5, BAY_Z + 0.9],
             "components": [{"component": "BoxCollider2D", "size": [1.2, 0.9]},
                            {"component": "OpenByRaycastedSprite", "MenuObject": ref(oid + 1),
                             "triggerObject": ref(oid)}]},
            {"id": oid + 1, "name": "NoteWindow",
             "components": [{"component": "MenuWindow", "caption": "A note", "size": [420, 200],
                             "globalAligment": "center_center", "startAnimation": "none",
                             "skin": "menus/skins/window_menu.skin.json", "interactionSound": "audio/ui_click.wav",
                             "Elements": [{"type": "label", "caption": "The night shift never came back.",
                                           "position": [20, 50], "size": [380, 40]},
                                          {"type": "button_Resume", "caption": "Close", "position": [0, 130],
                                           "size": [200, 44], "globalAligment": "center_x",
                                           "lockImage": "menus/textures/lock.png"}]}]},
            box(oid + 2, "NoteBoard", [x, 1.5, BAY_Z + 0.95], [1.2, 0.9, 0.05], "world/doors/note.material.json",
                collider=False)]


def doorway(oid, x, behaviour, target):
    # A glowing doorway in the north wall: walking into it leaves the room.
    return [{"id": oid, "name": behaviour, "layer": "Ignore Raycast", "position": [x, 1.1, 7.3],
             "components": [{"component": "BoxCollider", "isTrigger": True, "size": [1.6, 2.2, 0.8]},
                            {"component": behaviour, "nombreDeEscenaDestino": target}]},
            box(oid + 1, "Doorway", [x, 1.1, 7.7], [1.6, 2.2, 0.1], PORTAL, collider=False)]


def bump_door(oid, x):
    return [{"id": oid, "name": "ChangeLevel", "position": [x, 1.1, 7.55], "scale": [1.6, 2.2, 0.3],
             "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                            {"component": "MeshRenderer", "materials": [PORTAL]},
                            {"component": "BoxCollider"},
                            {"component": "ChangeLevel", "levelName": "Players"}]}]


def armed(oid, x, name, prompt, component, extra=()):
    # A switch that wakes a timed scene change: the changer sleeps until it is used.
    return [*switch(oid, name + "Switch", x, prompt, [activate(oid + 2)]),
            {"id": oid + 2, "name": name, "active": False, "components": [component]}, *extra]


def appear_and_reset(oid, x):
    ghost = {**body(oid + 3, None, "builtin/capsule", (0.7, 1, 0.5), FLESH), "name": "Apparition",
             "position": [x, 1, BAY_Z + 0.3], "active": False}
    del ghost["parent"]
    return armed(oid, x, "ObjectAppearAndReset", "Summon", {"component": "ObjectAppearAndReset",
                                                             "objectToAppear": ref(oid + 3), "appearDelay": 1},
                 [ghost])


def url_sign(oid, x):
    # The sign's window starts hidden; using the sign opens a web page in the browser.
    return [*with_component(switch(oid, "QRL_Script", x, "Open the page",
                                   [{"target": oid, "component": "QRL_Script", "method": "MysteriousFunction",
                                     "arg": PAGE}]), {"component": "QRL_Script", "pressPlayWindow": ref(oid + 2)}),
            {"id": oid + 2, "name": "PressPlayWindow", "parent": 90,
             "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 80]},
             "components": [{"component": "Image", "color": [0.1, 0.1, 0.12, 0.8]}]}]


def pen(oid, x, depth=3.0):
    # Low walls on three sides in front of the north wall keep a walker in its bay.
    z = BAY_Z - depth / 2 + 1
    return [box(oid, "PenWest", [x - 1.8, 0.5, z], [0.2, 1, depth], WALL),
            box(oid + 1, "PenEast", [x + 1.8, 0.5, z], [0.2, 1, depth], WALL),
            box(oid + 2, "PenFront", [x, 0.5, BAY_Z - depth + 1], [3.8, 1, 0.2], WALL)]


def walker_body(oid, parent):
    return body(oid, parent, "builtin/capsule", (0.6, 0.8, 0.5), FLESH)


def target_trigger(oid, x):
    # An Enemy walks between two posts in its pen; stepping on the plate gives it a third.
    agent = {"component": "NavMeshAgent", "speed": 0.4, "radius": 0.3, "height": 1.6, "baseOffset": 0.8}
    posts = [{"id": oid + 10 + k, "name": "Post" + str(k), "position": [x + dx, 0.05, BAY_Z + 0.2]}
             for k, dx in enumerate((-1.2, 1.2, 0))]
    return [*pen(oid + 20, x),
            {"id": oid, "name": "Patroller", "tag": "Enemy", "position": [x - 1.2, 1, BAY_Z + 0.2],
             "components": [agent, {"component": "Enemy", "target": ref(PLAYER),
                                    "targets": [ref(oid + 10), ref(oid + 11)]}]},
            walker_body(oid + 1, oid), *posts,
            {"id": oid + 5, "name": "TargetTrigger", "layer": "Ignore Raycast", "position": [x, 0.5, BAY_Z - 3],
             "components": [{"component": "BoxCollider", "isTrigger": True, "size": [1.2, 1, 1.2]},
                            {"component": "TargetTrigger", "enemy": ref(oid), "target": ref(oid + 12)}]},
            box(oid + 6, "TriggerPlate", [x, 0.01, BAY_Z - 3], [1.2, 0.02, 1.2], GLOW, collider=False)]


def tutorial_enemy(oid, x):
    # It patrols its pen, turns to a player in sight and lobs soft balls at one in range.
    return [*pen(oid + 20, x),
            {"id": oid, "name": "EnemyAiTutorial", "tag": "Enemy", "position": [x, 1, BAY_Z],
             "components": [{"component": "NavMeshAgent", "speed": 0.8, "radius": 0.3, "height": 1.6, "baseOffset": 0.8},
                            {"component": "EnemyAiTutorial", "whatIsGround": ["Default"], "whatIsPlayer": ["Player"],
                             "health": 3, "walkPointRange": 1.2, "timeBetweenAttacks": 2, "projectile": BALL,
                             "sightRange": 6, "attackRange": 3.5}]},
            walker_body(oid + 1, oid)]


def waypoint_creator(oid, x):
    # Each use adds a yellow patrol point under the rig on the floor of the bay.
    name = "Tarnel.Kestra.Waypoint.WaypointCreator"
    return [*with_component(switch(oid, name, x, "Add a waypoint",
                                   [{"target": oid, "component": name, "method": "CreateNewWaypoint",
                                     "arg": ref(oid + 2)}]), {"component": name}),
            {"id": oid + 2, "name": "PatrolRig", "position": [x, 0, BAY_Z - 2.5], "scale": [0.3, 1, 0.3]}]


def with_component(objects, component):
    objects[0]["components"].append(component)
    return objects


BAYS = [
    ("AnimatedDoor", "use the door: it opens;\nuse it again: it closes", animated_door),
    ("Casset1", "step on the green plate:\nthe tape plays", cassette),
    ("ANIMA", "jump (Space, the pad's A\nor the Jump button):\nthe chest's lid opens", lid),
    ("OpenByRaycastedSprite", "tap or click the note\non the wall", notice),
    ("Changeecenedemo", "walk through:\nto devices 1", lambda oid, x: doorway(oid, x, "Changeecenedemo", "Devices")),
    ("NewBehaviourScript1", "walk through:\nto devices 2",
     lambda oid, x: doorway(oid, x, "NewBehaviourScript1", "Devices2")),
    ("ChangeLevel", "bump into the door:\nto the players' room", bump_door),
    ("cvna", "use the switch:\nthe title in two seconds",
     lambda oid, x: armed(oid, x, "cvna", "Leave", {"component": "cvna", "sceneToLoad": "Title", "waitTime": 2})),
    ("res", "use the switch:\nthree seconds, then the yard",
     lambda oid, x: armed(oid, x, "res", "Count down", {"component": "res"})),
    ("ObjectAppearAndReset", "use the switch:\nsomething appears,\nthen the room starts over", appear_and_reset),
    ("QRL_Script", "use the switch: a web page\nopens in your browser", url_sign),
    ("TargetTrigger", "step on the plate:\nthe patroller in the pen\ngets a third post", target_trigger),
    ("EnemyAiTutorial", "patrols its pen and lobs\nsoft balls at a player\nin range", tutorial_enemy),
    ("Tarnel.Kestra.Waypoint.WaypointCreator", "use the switch:\na new yellow waypoint", waypoint_creator),
]

# Behaviours a switch wakes: they sleep until the player uses it.
ARMED = ["cvna", "res", "ObjectAppearAndReset"]


def bay_x(i):
    return -SPACING * (len(BAYS) + 1) / 2 + SPACING * (i + 1)


def soft_ball():
    # What EnemyAiTutorial lobs: light, and gone after a few seconds.
    return {"objects": [{"id": 1, "name": "SoftBall", "scale": [0.2, 0.2, 0.2],
                         "components": [{"component": "MeshFilter", "mesh": "builtin/sphere"},
                                        {"component": "MeshRenderer", "materials": ["world/materials/gem.material.json"]},
                                        {"component": "SphereCollider"}, {"component": "Rigidbody", "mass": 0.1}]}]}


def main():
    (ROOT / "assets" / BALL).write_text(json.dumps(soft_ball(), indent=1) + "\n")
    length = SPACING * (len(BAYS) + 1)
    half = length / 2
    objects = [
        {"id": 1, "name": "Lighting", "components": [{"component": "SceneLighting", "ambientLight": [0.1, 0.09, 0.09, 1]}]},
        *hall(2000, length, SPACING),
        {"id": PLAYER, "prefab": "player/prefabs/player.prefab.json", "name": "Player", "position": [-half + 2, 1.0, -5]},
        # EnemyAiTutorial looks its player up by this name.
        {"id": 24, "name": "PlayerObj", "parent": PLAYER},
        {"id": 60, "name": "EventSystem", "components": [{"component": "EventSystem"}]},
        {"id": 90, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [1280, 720]},
                                                               {"component": "GraphicRaycaster"}]},
    ]
    for i, (name, what, build) in enumerate(BAYS):
        oid, x = 100 + 40 * i, bay_x(i)
        cap = caption(oid, name + "\n" + what, x)
        if len(name) > 24:
            cap["components"][0]["characterSize"] = 0.045
        objects += [cap, lamp(oid + 1, x)]
        objects += build(oid + 2, x)
    objects.append({"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json", "name": "PauseMenu"})
    OUT.write_text(json.dumps({"objects": objects}, indent=1) + "\n")
    print("wrote", OUT, len(BAYS), "bays")


if __name__ == "__main__":
    main()
