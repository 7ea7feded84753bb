#!/usr/bin/env python3
"""Puts the monsters' voices and the chase music into the levels.

Appends a voice object per monster (a 3D AudioSource and a MonsterVoice that
follows the monster and watches its state) and one ChaseMusic object per level
with monsters, at the end of each scene's object list, and points a few clip
fields of existing objects at the new sounds. Objects it added before are
replaced where they stand, so running it again changes nothing. Ids from
9200 to 9299 are this script's: any other object there is dropped.

    python3 tools/sounds/place_sounds.py [SCENE...]

tools/scenes/build_scenes.py runs it after the scene generators.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "..", "assets", "scenes")
FIRST_ID = 9200  # ids from here on belong to this script


def voice(oid, name, monster, kind, idle=True, alert=True, death=True, **watch):
    mv = {"component": "MonsterVoice", "monster": {"ref": monster}}
    if idle:
        mv["idleClip"] = f"audio/monster_{kind}_idle_loop.wav"
    if alert:
        mv["alertClip"] = f"audio/monster_{kind}_alert.wav"
    mv["attackClip"] = f"audio/monster_{kind}_attack.wav"
    mv["hurtClip"] = f"audio/monster_{kind}_hurt.wav"
    if death:
        mv["deathClip"] = f"audio/monster_{kind}_death.wav"
    for key, value in watch.items():
        mv[key] = {"ref": value} if key == "player" else value
    source = {"component": "AudioSource", "playOnAwake": False, "spatialBlend": 1, "minDistance": 2,
              "maxDistance": 40, "volume": 0.9}
    return {"id": oid, "name": name, "position": [0, 0, 0], "components": [source, mv]}


def chase_music(oid):
    return {"id": oid, "name": "ChaseMusic", "position": [0, 0, 0], "components": [
        {"component": "AudioSource", "clip": "audio/music_chase_loop.wav", "playOnAwake": False, "loop": True,
         "volume": 0, "outputAudioMixerGroup": "audio/game.mixer.json#Music"},
        {"component": "ChaseMusic", "volume": 0.8, "riseTime": 1.5, "fallTime": 5, "holdTime": 3},
    ]}


def room(oid, name, preset, at=(0, 0, 0), size=(2000, 2000, 2000)):
    """A reverb zone; the default one of a level covers all of it, and smaller zones inside win."""
    return {"id": oid, "name": name, "position": list(at), "components": [
        {"component": "ReverbZone", "preset": preset, "size": list(size)}]}


def scare(oid, name, monster, sting, on_gone=False, into_view=False):
    """The sting of a scare: a sound from nowhere, the camera jolted, a red flash at the monster.

    monster is an object id, or the name of an object the scene makes when the scare fires."""
    watched = {"monsterName": monster} if isinstance(monster, str) else {"monster": {"ref": monster}}
    sting_comp = dict({"component": "ScareSting"}, **watched, sting=f"audio/{sting}.wav", onGone=on_gone,
                      intoView=into_view)
    return {"id": oid, "name": name, "position": [0, -50, 0], "components": [
        {"component": "AudioSource", "playOnAwake": False, "spatialBlend": 0},
        {"component": "Light", "type": "Point", "color": [1, 0.12, 0.08], "intensity": 0, "range": 8},
        sting_comp]}


def heartbeat(oid, player, field="currentHealth", full=100):
    """The player's heart when their health runs low."""
    return {"id": oid, "name": "Heartbeat", "position": [0, 0, 0], "components": [
        {"component": "AudioSource", "clip": "audio/heartbeat_fast.wav", "playOnAwake": False, "loop": True},
        {"component": "LowHealthHeartbeat", "player": {"ref": player}, "healthField": field, "fullHealth": full}]}


# scene -> (objects to add, {(object id, component, field): new clip})
PLAN = {
    "Level": ([
        voice(9200, "SpindraVoice", 40, "spindra", idle=False, attackWhen="isAttacking", player=30, alertRange=10),
        voice(9201, "CrawlerVoice", 50, "crawler", player=30, alertRange=10),
        chase_music(9210),
        room(9220, "Rooms", "Corridor"),
    ], {(40, "AudioSource", "clip"): "audio/monster_spindra_idle_loop.wav"}),
    "Daycare": ([
        voice(9200, "BruteVoice", 45, "brute", alertWhen="isMoving", attackWhen="isAttacking"),
        voice(9201, "StalkerVoice", 50, "stalker", alertWhen="isFollowing"),
        voice(9202, "SleeperVoice", 55, "sleeper", healthField="healthPoints", player=20, alertRange=8),
        voice(9203, "RunnerVoice", 65, "runner", alertWhen="isRunning", chases=False),
        voice(9204, "DollVoice", 67, "doll", player=20, alertRange=6),
        chase_music(9210),
        room(9220, "Rooms", "Hall"),
    ], {}),
    "duct": ([
        voice(9200, "CrawlerVoice", 210, "crawler", idle=False, player=10, alertRange=10),
        chase_music(9210),
        room(9220, "Rooms", "Vent"),
    ], {(210, "AudioSource", "clip"): "audio/monster_crawler_idle_loop.wav"}),
    # The yard's guards call out and die through their own data; their voices add the rest.
    "chasis": ([
        voice(9200, "HallGuardVoice", 310, "machine", alert=False, death=False, player=100, alertRange=12),
        voice(9201, "ChassisPatrolVoice", 330, "machine", alert=False, death=False, player=100, alertRange=12),
        voice(9202, "BayProwlerVoice", 350, "machine", alert=False, death=False, player=100, alertRange=12),
        chase_music(9210),
        room(9220, "Rooms", "Hall"),
        heartbeat(9240, 100),
    ], {(oid, "Tarnel.Kestra.Enemy.AIData", field): f"audio/monster_machine_{call}.wav"
        for oid in (300, 320, 340) for field, call in (("enemyAlertSound", "alert"), ("enemyDeathSound", "death"))}),
    "Warehouse": ([
        room(9220, "Rooms", "Hall"),
        # The lurker pops up right in front of you; the watcher is gone the moment
        # you step towards it; the toy turns at its third second, into the thing
        # that stands before your eyes (made where the toy's volume is, which is
        # where the player stands, so it would be around them and unseen).
        scare(9230, "LurkerSting", 70, "stinger_1", into_view=True),
        scare(9231, "WatcherSting", 72, "stinger_3", on_gone=True),
        scare(9232, "ToySting", "ToyScare(Clone)", "stinger_2", into_view=True),
    ], {}),
    "DoorsTestbed": ([room(9220, "Rooms", "Corridor")], {}),
}


def main(only=()):
    for scene, (objects, clips) in PLAN.items():
        if only and scene not in only:
            continue
        path = os.path.join(SCENES, scene + ".scene.json")
        with open(path) as f:
            data = json.load(f)
        ours = [i for i, o in enumerate(data["objects"]) if FIRST_ID <= o.get("id", 0) < FIRST_ID + 100]
        # A new run puts its objects where the last run's were, so the file only changes where the plan did.
        at = ours[0] if ours else len(data["objects"])
        kept = [o for o in data["objects"] if o.get("id", 0) < FIRST_ID or o.get("id", 0) >= FIRST_ID + 100]
        ids = {o.get("id") for o in kept}
        for o in objects:
            assert o["id"] not in ids, f"{scene}: id {o['id']} is taken"
        for (oid, component, field), clip in clips.items():
            target = next(o for o in kept if o.get("id") == oid)
            comp = next(c for c in target["components"] if c["component"] == component)
            assert field in comp, f"{scene}: {oid} {component} has no {field}"
            comp[field] = clip
        data["objects"] = kept[:at] + objects + kept[at:]
        with open(path, "w") as f:
            f.write(json.dumps(data, indent=1) + "\n")
        print(f"{scene}: {len(objects)} objects, {len(clips)} clips")


if __name__ == "__main__":
    main(sys.argv[1:])
