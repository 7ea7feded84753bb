#!/usr/bin/env python3
"""Writes the Extras device room (assets/scenes/Devices.scene.json): a lit hall
where a curious player can try the devices and creatures that no level uses,
each under a caption naming it."""
import json
import pathlib

OUT = pathlib.Path(__file__).resolve().parents[2] / "assets" / "scenes" / "Devices.scene.json"
WALL = "handlauncher/materials/wall.material.json"
FLOOR = "handlauncher/materials/floor.material.json"
FLESH = "enemies/monsters/flesh.material.json"


def box(oid, name, pos, scale, material, collider=True):
    comps = [{"component": "MeshFilter", "mesh": "builtin/cube"}, {"component": "MeshRenderer", "materials": [material]}]
    if collider:
        comps.append({"component": "BoxCollider"})
    return {"id": oid, "name": name, "static": True, "position": pos, "scale": scale, "components": comps}


def caption(oid, text, x):
    return {"id": oid, "name": "Caption " + text.split(" ")[0], "position": [x, 2.7, 5.4],
            "components": [{"component": "TextMesh", "text": text, "fontSize": 48, "characterSize": 0.075,
                            "anchor": "MiddleCenter", "alignment": "Center", "color": [0.92, 0.86, 0.8, 1]}]}


def lamp(oid, x):
    return {"id": oid, "name": "Lamp", "position": [x, 3.6, 3],
            "components": [{"component": "Light", "type": "Point", "color": [1, 0.85, 0.7, 1], "intensity": 1.6, "range": 7}]}


def creature(oid, name, pos, behaviour, agent=False):
    comps = [behaviour]
    if agent:
        comps.insert(0, {"component": "NavMeshAgent", "speed": 1.4, "radius": 0.4, "height": 1.6, "baseOffset": 0.8})
    return [{"id": oid, "name": name, "position": pos, "components": comps},
            {"id": oid + 1, "parent": oid, "name": "Body", "scale": [0.6, 0.8, 0.5],
             "components": [{"component": "MeshFilter", "mesh": "builtin/capsule"},
                            {"component": "MeshRenderer", "materials": [FLESH]}]}]


def button(oid, name, label, pos):
    return [{"id": oid, "name": name, "parent": 90,
             "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": pos, "sizeDelta": [220, 60]},
             "components": [{"component": "Image", "color": [0.1, 0.1, 0.12, 0.8]}, {"component": "Button"}]},
            {"id": oid + 1, "name": name + "Label", "parent": oid,
             "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
             "components": [{"component": "Text", "text": label, "fontSize": 22, "alignment": "MiddleCenter",
                             "color": [0.88, 0.85, 0.8, 1], "raycastTarget": False}]}]


def main():
    objects = [
        {"id": 1, "name": "Lighting", "components": [{"component": "SceneLighting", "ambientLight": [0.12, 0.11, 0.11, 1]}]},
        box(2, "Floor", [0, -0.5, 0], [30, 1, 14], FLOOR),
        box(3, "WallNorth", [0, 2, 6.5], [30, 5, 0.5], WALL),
        box(4, "WallSouth", [0, 2, -7], [30, 5, 0.5], WALL),
        box(5, "WallEast", [15, 2, 0], [0.5, 5, 14], WALL),
        box(6, "WallWest", [-15, 2, 0], [0.5, 5, 14], WALL),
        box(7, "Ceiling", [0, 4.5, 0], [30, 0.5, 14], WALL),
        {"id": 20, "name": "Player", "position": [0, 1.0, -5], "tag": "Player", "layer": "Player",
         "components": [{"component": "Rigidbody", "mass": 1, "constraints": ["FreezeRotation"]},
                        {"component": "CapsuleCollider", "radius": 0.4, "height": 1.8},
                        {"component": "FirstPersonController", "footstepSounds": ["audio/footstep_concrete_1.wav"],
                         "weaponTransform": {"ref": 22}}]},
        {"id": 21, "name": "Main Camera", "parent": 20, "tag": "MainCamera", "position": [0, 0.7, 0],
         "components": [{"component": "Camera", "fieldOfView": 65, "clearFlags": "SolidColor",
                         "backgroundColor": [0, 0, 0, 1]}, {"component": "AudioListener"}]},
        {"id": 22, "name": "Tool", "parent": 21, "position": [0.3, -0.25, 0.5]},
        {"id": 60, "name": "EventSystem", "components": [{"component": "EventSystem"}]},
        {"id": 90, "name": "Canvas", "rect": {}, "components": [{"component": "Canvas", "referenceResolution": [1280, 720]},
                                                               {"component": "GraphicRaycaster"}]},
        # The crate spawner and the statue picker, each driven by its own button.
        caption(100, "ObjectGenerator\ndrops a crate", -10), lamp(101, -10),
        {"id": 103, "name": "SpawnPoint", "position": [-10, 3, 3.5]},
        *button(104, "SpawnButton", "Spawn crate", [150, 60]),
        {"id": 106, "name": "Generator", "components": [{"component": "ObjectGenerator", "objectPrefabs": ["world/prefabs/spawned_crate.prefab.json"],
                                                        "spawnPoint": {"ref": 103}, "generateButton": {"ref": 104}}]},
        caption(110, "SELECTA\nshows one statue", -5), lamp(111, -5),
        box(112, "Statue0", [-6, 0.75, 4], [0.7, 1.5, 0.7], "world/materials/screen_red.material.json"),
        {**box(113, "Statue1", [-5, 0.75, 4], [0.7, 1.5, 0.7], "world/materials/screen_green.material.json"), "active": False},
        {**box(114, "Statue2", [-4, 0.75, 4], [0.7, 1.5, 0.7], "world/materials/gem.material.json"), "active": False},
        *button(115, "NextStatueButton", "Next statue", [390, 60]),
        {"id": 117, "name": "StatueSelector", "components": [{"component": "SELECTA", "objetos": [{"ref": 112}, {"ref": 113}, {"ref": 114}],
                                                             "boton": {"ref": 115}}]},
        # Three small creatures that live nowhere else.
        caption(120, "EN\nwakes when you come near", 0), lamp(121, 0),
        *creature(122, "EN", [0, 1, 4], {"component": "EN", "player": {"ref": 20}, "movementSpeed": 1.2, "detectionRange": 5}),
        caption(130, "PRO\nkeeps three steps away", 5), lamp(131, 5),
        *creature(132, "PRO", [5, 1, 4], {"component": "PRO", "target": {"ref": 20}, "movementSpeed": 1.5, "minDistance": 3}),
        caption(140, "zorv\nwanders, then hunts", 10), lamp(141, 10),
        *creature(142, "zorv", [10, 1, 4], {"component": "zorv", "player": {"ref": 20}, "detectionRadius": 4,
                                            "stoppingDistance": 1.5}, agent=True),
        {"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json"},
    ]
    OUT.write_text(json.dumps({"objects": objects}, indent=1) + "\n")


if __name__ == "__main__":
    main()
