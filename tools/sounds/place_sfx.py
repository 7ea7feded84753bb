#!/usr/bin/env python3
"""Puts the footsteps, the machinery's sounds and the remaining scare stings into the levels.

Appends, at the end of each scene's object list:
  - a Footfalls object per monster (3D steps while it moves; heavy or skittering by kind),
    and one under a player whose controller has no steps of its own;
  - a LiftSound for each lift (start, motor loop, stop);
  - a KeypadSound for each keypad (accept or deny, after the enter key has judged the code)
    and a LockedDoorSound for each door that needs a key;
  - a ScareSting for each scare that had none;
  - a voice for the hound that hunts a level (its calls were made but never placed).
It also points a few sound fields of existing objects at their sounds: the player's
footsteps for the level's floor, and the keypad's enter key at its KeypadSound.

Its objects take ids from 9310 to 9399 (9300-9309 hold the held models of the
player's tools in some levels). What it placed before, an object in 9300-9399 with
one of its sound behaviours, is replaced where it stands; anything else there is
kept, and an id of the plan that is taken stops the run. So running it again
changes nothing.

    python3 tools/sounds/place_sfx.py [SCENE...]

tools/scenes/build_scenes.py runs it after the scene generators and
tools/sounds/place_sounds.py.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "..", "assets", "scenes")
FIRST_ID, LAST_ID = 9300, 9399

# How each build of monster walks: its clips, and the stride and speeds of its gait.
GAITS = {
    "heavy": {"clips": ["audio/monster_step_heavy_1.wav", "audio/monster_step_heavy_2.wav"],
              "walkStride": 1.1, "runStride": 1.7, "runSpeed": 3.5},
    "skitter": {"clips": ["audio/monster_step_skitter_1.wav", "audio/monster_step_skitter_2.wav"],
                "walkStride": 0.5, "runStride": 0.8, "runSpeed": 3.0},
}


def steps(oid, name, walker, gait):
    g = GAITS[gait]
    source = {"component": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 2,
              "maxDistance": 25}
    falls = {"component": "Footfalls", "walker": {"ref": walker}, "clips": g["clips"],
             "walkStride": g["walkStride"], "runStride": g["runStride"], "runSpeed": g["runSpeed"]}
    return {"id": oid, "name": name, "position": [0, 0, 0], "components": [source, falls]}


def player_steps(oid, player, surface):
    """The player's own steps, under the player, for a controller that has none."""
    clips = [f"audio/footstep_{surface}_{v}.wav" for v in (1, 2)]
    return {"id": oid, "name": "Footsteps", "parent": player, "position": [0, 0, 0], "components": [
        {"component": "AudioSource", "playOnAwake": False, "spatialBlend": 0, "volume": 0.5},
        {"component": "Footfalls", "walker": {"ref": player}, "clips": clips, "walkSpeed": 0.6,
         "runSpeed": 5, "walkStride": 1.4, "runStride": 1.9, "walkVolume": 1, "runVolume": 1}]}


def hound_voice(oid, hunter, player):
    """The hound that hunts the level: idles, and snarls when it comes within reach of the player."""
    calls = {f"{call}Clip": f"audio/monster_chaser_{call}.wav" for call in ("alert", "attack", "hurt", "death")}
    calls["idleClip"] = "audio/monster_chaser_idle_loop.wav"
    return {"id": oid, "name": "HunterVoice", "position": [0, 0, 0], "components": [
        {"component": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 2, "maxDistance": 40,
         "volume": 0.9},
        dict({"component": "MonsterVoice", "monster": {"ref": hunter}, "player": {"ref": player}, "alertRange": 8},
             **calls)]}


def lift(oid, watched, at=(0, 0, 0), run_when=""):
    comp = {"component": "LiftSound", "lift": {"ref": watched}, "startClip": "audio/lift_start.wav",
            "motorClip": "audio/lift_motor_loop.wav", "stopClip": "audio/lift_stop.wav"}
    if run_when:
        comp["runWhen"] = run_when
    return {"id": oid, "name": "LiftSound", "position": list(at), "components": [
        {"component": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 3,
         "maxDistance": 30},
        comp]}


def keypad(oid, display, at):
    return {"id": oid, "name": "KeypadSound", "position": list(at), "components": [
        {"component": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 2,
         "maxDistance": 20},
        {"component": "KeypadSound", "display": {"ref": display}, "acceptClip": "audio/keypad_accept.wav",
         "denyClip": "audio/keypad_error.wav"}]}


def locked_door(oid, door, at):
    return {"id": oid, "name": "LockedDoorSound", "position": list(at), "components": [
        {"component": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 2,
         "maxDistance": 20},
        {"component": "LockedDoorSound", "door": {"ref": door}, "rattle": "audio/door_locked.wav"}]}


def scare(oid, name, monster, sting, into_view=False):
    """The sting of a scare: a sound from nowhere, the camera jolted, a red flash at the monster."""
    return {"id": oid, "name": name, "position": [0, -50, 0], "components": [
        {"component": "AudioSource", "playOnAwake": False, "spatialBlend": 0},
        {"component": "Light", "type": "Point", "color": [1, 0.12, 0.08], "intensity": 0, "range": 8},
        {"component": "ScareSting", "monster": {"ref": monster}, "sting": f"audio/{sting}.wav",
         "intoView": into_view}]}


def footsteps_of(surface, count=2):
    return [f"audio/footstep_{surface}_{v}.wav" for v in range(1, count + 1)]


# scene -> objects to add, the player prefab's footsteps for the floor (or None),
#          event entries to append: (object id, component, field, entry)
PLAN = {
    "Level": {
        "objects": [
            steps(9340, "SpindraSteps", 40, "skitter"),
            steps(9341, "CrawlerSteps", 50, "skitter"),
            # The way out is the lift: it sets off as the level is done.
            lift(9310, 8000, at=(9, 1, -10.3), run_when="finished"),
        ],
    },
    "Daycare": {
        "objects": [
            steps(9340, "StalkerSteps", 30, "heavy"),
            steps(9341, "BruteSteps", 45, "heavy"),
            steps(9342, "SleeperSteps", 55, "heavy"),
            steps(9343, "DollSteps", 67, "skitter"),
            steps(9344, "RunnerSteps", 75, "heavy"),
            steps(9345, "HunterSteps", 8020, "heavy"),
            hound_voice(9350, 8020, 20),
        ],
    },
    "duct": {
        "objects": [
            steps(9340, "CrawlerSteps", 210, "skitter"),
            player_steps(9346, 10, "metal"),
        ],
    },
    "chasis": {
        "objects": [
            steps(9340, "HallGuardSteps", 310, "heavy"),
            steps(9341, "ChassisPatrolSteps", 330, "heavy"),
            steps(9342, "BayProwlerSteps", 350, "heavy"),
            steps(9345, "HunterSteps", 8020, "heavy"),
            hound_voice(9350, 8020, 100),
            lift(9310, 8000, at=(12.5, 1, -18.5), run_when="finished"),
        ],
        "playerSteps": (100, footsteps_of("metal")),
    },
    "Warehouse": {
        "objects": [lift(9310, 30)],
    },
    "DoorsTestbed": {
        "objects": [
            keypad(9320, 144, at=(0, 1.5, 24)),
            locked_door(9321, 43, at=(0, 1.25, 16)),
            scare(9330, "ApparitionSting", 160, "stinger_2", into_view=True),
        ],
        "events": [(211, "Button", "onClick", {"target": 9320, "component": "KeypadSound", "method": "Verdict"})],
    },
}


SOUND_BEHAVIOURS = {"Footfalls", "LiftSound", "KeypadSound", "LockedDoorSound", "ScareSting", "MonsterVoice"}


def in_range(o):
    return FIRST_ID <= o.get("id", 0) <= LAST_ID


def ours(o):
    """An object this script placed: in its ids, and carrying one of its sound behaviours."""
    return in_range(o) and any(c.get("component") in SOUND_BEHAVIOURS for c in o.get("components", []))


def main(only=()):
    for scene, plan in PLAN.items():
        if only and scene not in only:
            continue
        path = os.path.join(SCENES, scene + ".scene.json")
        with open(path) as f:
            data = json.load(f)
        placed = [i for i, o in enumerate(data["objects"]) if ours(o)]
        # A new run puts its objects where the last run's were, so the file only changes where the plan did.
        at = placed[0] if placed else len(data["objects"])
        kept = [o for o in data["objects"] if not ours(o)]
        by_id = {o.get("id"): o for o in kept}
        objects = plan.get("objects", [])
        for o in objects:
            assert ours(o) and o["id"] >= FIRST_ID + 10, f"{scene}: id {o['id']} is not this script's"
            assert o["id"] not in by_id, f"{scene}: id {o['id']} is taken by {by_id[o['id']].get('name')}"
            parent = o.get("parent")
            assert parent is None or parent in by_id, f"{scene}: {o['name']} has no parent {parent}"
        for oid, component, field, entry in plan.get("events", []):
            comp = next(c for c in by_id[oid]["components"] if c["component"] == component)
            events = comp.setdefault(field, [])
            if entry not in events:
                events.append(entry)
        if "playerSteps" in plan:
            oid, clips = plan["playerSteps"]
            player = by_id[oid]
            assert "prefab" in player, f"{scene}: {oid} is not a prefab instance"
            player.setdefault("fields", {}).setdefault("FirstPersonController", {})["footstepSounds"] = clips
        data["objects"] = kept[:at] + objects + kept[at:]
        with open(path, "w") as f:
            f.write(json.dumps(data, indent=1) + "\n")
        print(f"{scene}: {len(objects)} objects")


if __name__ == "__main__":
    main(sys.argv[1:])
