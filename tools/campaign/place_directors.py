#!/usr/bin/env python3
"""Appends each campaign level's director, objectives, checkpoints and exit to
the end of its scene file (ids from 8000 up), replacing what an earlier run
placed there (in the place they stood). Everything else in the scene is left
as it is, apart from the few objects listed in TWEAKS. tools/scenes/build_scenes.py
runs it after the scene generators."""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "assets" / "scenes"
FIRST_ID = 8000
COMPLETE = "audio/pickup_chime.wav"
SCREAM = "audio/monster_scream.wav"


def director(title, objectives, exit_id, dangerous=False, par=240, **more):
    c = {"component": "LevelDirector", "levelTitle": title, "objectives": objectives,
         "exitObject": {"ref": exit_id}, "dangerous": dangerous, "parTime": par,
         "completeSound": COMPLETE, "deathSound": SCREAM}
    c.update(more)
    return {"id": FIRST_ID, "name": "LevelDirector", "components": [c, {"component": "AudioSource", "playOnAwake": False}]}


def volume(oid, name, pos, size, behaviour, active=True):
    # Out of the way of the hands' and the guns' rays.
    return {"id": oid, "name": name, "layer": "Ignore Raycast", "position": pos, "active": active,
            "components": [{"component": "BoxCollider", "isTrigger": True, "size": size}, behaviour]}


def exit_door(oid, pos, size, sign_pos, sign_scale=(1.4, 0.35, 0.1)):
    return [volume(oid, "Exit", pos, size, {"component": "LevelExit"}, active=False),
            {"id": oid + 1, "parent": oid, "name": "ExitSign", "position": sign_pos, "scale": list(sign_scale),
             "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                            {"component": "MeshRenderer", "materials": ["world/materials/screen_green.material.json"]}]},
            {"id": oid + 2, "parent": oid, "name": "ExitLight", "position": [0, 1, 0],
             "components": [{"component": "Light", "type": "Point", "color": [0.3, 1, 0.45, 1], "intensity": 2.2, "range": 9}]}]


def hunter(oid, pos, player_id):
    """Something slow that never stops coming: a player who stays put is found."""
    return [{"id": oid, "name": "Hunter", "tag": "Enemy", "position": pos,
             "components": [{"component": "NavMeshAgent", "speed": 0.9, "angularSpeed": 180, "stoppingDistance": 0.5,
                             "radius": 0.4, "height": 1.8, "baseOffset": 0.9},
                            {"component": "EnemyMovement", "target": {"ref": player_id}},
                            {"component": "AudioSource", "clip": "audio/heartbeat.wav", "loop": True, "playOnAwake": True,
                             "spatialBlend": 1, "minDistance": 1, "maxDistance": 14}]},
            {"id": oid + 1, "parent": oid, "name": "Body", "scale": [0.7, 0.9, 0.5],
             "components": [{"component": "MeshFilter", "mesh": "builtin/capsule"},
                            {"component": "MeshRenderer", "materials": ["enemies/monsters/flesh.material.json"]}]}]


def objective(text, hint="", delay=30):
    o = {"text": text}
    if hint:
        o["hint"] = hint
        o["hintDelay"] = delay
    return o


LEVELS = {
    "SampleScene": [
        director("The yard", [
            objective("Find the way out of the yard", "Walk with {walk} and look with {look}. Try the east side", 20),
            objective("Get to the green light", "It is in the east wall", 20)], FIRST_ID + 10, par=90),
        volume(FIRST_ID + 1, "EastSide", [8, 1, 5], [1, 4, 30], {"component": "ObjectiveTrigger", "objective": 0}),
        *exit_door(FIRST_ID + 10, [13.9, 1, -3], [2, 3, 6], [0.55, 1.2, 0], (0.1, 0.4, 1.6)),
    ],
    "duct": [
        director("The duct", [
            objective("Cross the gap", "Walk to the edge and hold {right}: the right hand sticks to the far door and the rope pulls you over", 25),
            objective("Open the door", "Rest the right hand in the slot on the right wall until the door opens", 30),
            objective("Get through the scanner door", "Hold {left}: the blue hand on the scanner plate, and walk through", 30),
            objective("Run for the hatch!", "Straight ahead, at the end of the duct", 8)], FIRST_ID + 10, dangerous=True,
            touchDamage=12, par=120, objectiveTop=0.07, healthBarTop=0.13),
        volume(FIRST_ID + 1, "OverTheGap", [0, 1, 17], [8, 3, 1], {"component": "ObjectiveTrigger", "objective": 0}),
        volume(FIRST_ID + 2, "PastTheDoor", [0, 1, 32], [8, 3, 1], {"component": "ObjectiveTrigger", "objective": 1}),
        volume(FIRST_ID + 3, "PastTheScanner", [0, 1, 44.5], [8, 3, 1], {"component": "ObjectiveTrigger", "objective": 2}),
        volume(FIRST_ID + 4, "ScannerCheckpoint", [0, 1, 44.5], [8, 3, 1],
               {"component": "LevelCheckpoint", "checkpointId": "duct-scanner", "objective": 3, "afterObjective": 2}),
        *exit_door(FIRST_ID + 10, [0, 1, 58.6], [7.5, 3, 2], [0, 1.6, 1.3]),
    ],
    "Level": [
        director("The long hall", [
            objective("Lure the crawler into the grinder", "Wait by the side room's doorway: it rolls at you, over the grinder", 12),
            objective("Get to the lift in the side room", "Through the doorway by the grinder, at the far wall", 15)],
            FIRST_ID + 10, dangerous=True, par=90),
        volume(FIRST_ID + 4, "GrinderCheckpoint", [0, 1, 4], [9, 3, 1],
               {"component": "LevelCheckpoint", "checkpointId": "hall-grinder", "objective": 1, "afterObjective": 1,
                "onRestore": [{"target": 50, "component": "GameObject", "method": "SetActive", "arg": False},
                              {"target": 52, "component": "GameObject", "method": "SetActive", "arg": True}]}),
        *exit_door(FIRST_ID + 10, [9, 1, -10.3], [4, 3, 1.5], [0, 1.6, -0.7]),
    ],
    "chasis": [
        director("The chassis bay", [
            objective("Get past the guard", "Hold Left Ctrl to shoot: it comes down the corridor at you", 12),
            objective("Get to the lift", "In the south-east corner, behind the corridor", 20)], FIRST_ID + 10,
            dangerous=True, par=120),
        volume(FIRST_ID + 1, "PastTheGuard", [10, 1, -5], [3, 3, 4], {"component": "ObjectiveTrigger", "objective": 0}),
        volume(FIRST_ID + 4, "GuardCheckpoint", [10, 1, -5], [3, 3, 4],
               {"component": "LevelCheckpoint", "checkpointId": "chassis-guard", "objective": 1, "afterObjective": 1,
                "onRestore": [{"target": 300, "component": "GameObject", "method": "SetActive", "arg": False}]}),
        *exit_door(FIRST_ID + 10, [12.5, 1, -18.5], [4, 3, 3], [0, 1.6, -1.4]),
        *hunter(FIRST_ID + 20, [-13, 0.9, 18], 100),
    ],
    "Daycare": [
        director("The day care", [
            objective("Find the day-care pass", "A small glowing card, on a toy chest by the east wall", 30),
            objective("Get out through the back door", "In the north wall, past the toy chest", 20)], FIRST_ID + 10,
            dangerous=True, par=150),
        {"id": FIRST_ID + 1, "name": "DaycarePass", "tag": "DaycarePass", "layer": "Ignore Raycast", "position": [10, 1.15, 2],
         "components": [{"component": "BoxCollider", "isTrigger": True, "size": [2.6, 2, 2.6]},
                        {"component": "ObjectiveTrigger", "objective": 0, "disappear": True}]},
        {"id": FIRST_ID + 2, "parent": FIRST_ID + 1, "name": "Card", "scale": [0.3, 0.02, 0.2],
         "components": [{"component": "MeshFilter", "mesh": "builtin/cube"},
                        {"component": "MeshRenderer", "materials": ["world/materials/gem.material.json"]}]},
        {"id": FIRST_ID + 3, "parent": FIRST_ID + 1, "name": "Glow", "position": [0, 0.4, 0],
         "components": [{"component": "Light", "type": "Point", "color": [0.4, 0.6, 1, 1], "intensity": 1.6, "range": 4}]},
        volume(FIRST_ID + 4, "PassCheckpoint", [10, 1, 2], [3, 3, 3],
               {"component": "LevelCheckpoint", "checkpointId": "daycare-pass", "objective": 1, "afterObjective": 1,
                "onRestore": [{"target": FIRST_ID + 1, "component": "GameObject", "method": "SetActive", "arg": False}]}),
        *exit_door(FIRST_ID + 10, [4.7, 1, 14.3], [3, 3, 1.5], [0, 1.6, 0.6]),
        *hunter(FIRST_ID + 20, [-13, 0.9, 13], 20),
    ],
}

# The few existing objects a level needs changed to be finishable.
TWEAKS = {
    # The duct's crawler wakes behind the player, not between them and the end.
    "duct": {"Crawler": {"tag": "Enemy", "position": [0, 1, 43.5]}},
    # The hall's exit lamp lights the lift in the side room, away from the tall one's end of the hall.
    "Level": {"ExitLamp": {"position": [9, 3.2, -11.1]}},
}


def main():
    for name, objects in LEVELS.items():
        path = SCENES / f"{name}.scene.json"
        scene = json.loads(path.read_text())
        ours = [i for i, o in enumerate(scene["objects"]) if FIRST_ID <= o.get("id", 0) < FIRST_ID + 100]
        # A new run puts its objects where the last run's were, so the file only changes where the plan did.
        at = ours[0] if ours else len(scene["objects"])
        scene["objects"] = [o for o in scene["objects"] if o.get("id", 0) < FIRST_ID or o.get("id", 0) >= FIRST_ID + 100]
        by_id = {o.get("id"): o for o in scene["objects"]}
        for o in scene["objects"]:
            where = o.get("name")
            parent = o.get("parent")
            if isinstance(parent, dict):  # a child placed inside a prefab instance
                parent = parent.get("ref")
            if parent in by_id:
                where = by_id[parent].get("name") + "/" + where
            tweaks = TWEAKS.get(name, {})
            for key, value in tweaks.get(where, tweaks.get(o.get("name"), {})).items():
                o[key] = value
            # The patrols hear footsteps close by only, so a careful player can sneak past.
            if name == "chasis" and o.get("name") in ("ChassisPatrol", "BayProwler"):
                for c in o.get("components", []):
                    if c.get("component") == "Tarnel.Kestra.Enemy.AIData":
                        c["hearingRadius"] = 6
        scene["objects"][at:at] = objects
        path.write_text(json.dumps(scene, indent=1) + "\n")


if __name__ == "__main__":
    main()
