#!/usr/bin/env python3
"""Writes the Extras phone-settings room (assets/scenes/PhoneSettings.scene.json): the map
optimisation for weak phones, which acts on every static thing of its scene and so has
a room of its own, and the phone's motion blur on the player's camera. The room's own
walls and floor are not static, so they stay as they are; the statues, a far shelf of
crates and an invisible barrier show what the optimisation does.
Run from anywhere: python3 tools/campaign/phone_room.py"""
import json
import pathlib

from device_room import FLOOR, WALL, box
from device_room2 import caption
from device_room3 import lamp

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "scenes" / "PhoneSettings.scene.json"
PLAYER = 20
LENGTH = 40.0  # the hall runs north; the far crates stand past the optimisation's distance
DISTANCE = 20.0  # metres from the camera at start
CRATE = "world/materials/crate.material.json"
SEGMENT = LENGTH / 4


def moving(o):
    return {**o, "static": False}


def main():
    half = LENGTH / 2
    objects = [
        {"id": 1, "name": "Lighting", "components": [{"component": "SceneLighting", "ambientLight": [0.1, 0.09, 0.09, 1]}]},
        moving(box(5, "WallSouth", [0, 2, -half], [10, 5, 0.5], WALL)),
        moving(box(6, "WallNorth", [0, 2, half], [10, 5, 0.5], WALL)),
        # The navigation mesh is baked from static shapes: the floor's, shown by no renderer.
        {"id": 8, "name": "NavFloor", "static": True, "position": [0, -0.05, 0], "scale": [9.5, 0.1, LENGTH - 0.5],
         "components": [{"component": "MeshFilter", "mesh": "builtin/cube"}]},
        {"id": PLAYER, "prefab": "player/prefabs/player.prefab.json", "name": "Player", "position": [0, 1.0, -half + 2],
         "addComponents": {"Head/Main Camera": [
             {"component": "MotionBlurMobile", "blurAmount": 0.2,
              "blurMaterial": {"shader": "Unlit", "color": [0.86, 0.9, 1, 1]}}]}},
        {"id": 10, "name": "MobileMapOptimization",
         "components": [{"component": "MobileMapOptimization", "distanceThreshold": DISTANCE, "targetResolution": 64}]},
        {**caption(11, "MobileMapOptimization\nthe statues are static: only their\nshadows are left; the invisible\n"
                       "barrier is off; far crates\nwear small textures", -2.5),
         "position": [-2.5, 2.6, -half + 7]},
        {**caption(12, "MotionBlurMobile\nyour camera's picture goes\nthrough a soft blue veil", 2.5),
         "position": [2.5, 2.6, -half + 7]},
        lamp(13, 0, -half + 6),
        # Static statues with renderers: they keep casting shadows, nothing more.
        box(25, "StatueWest", [-2.5, 1.0, -half + 9], [0.7, 1.8, 0.7], "world/materials/gem.material.json"),
        box(26, "StatueEast", [2.5, 1.0, -half + 9], [0.7, 1.8, 0.7], "world/materials/gem.material.json"),
        box(22, "Plinth", [-2.5, 0.05, -half + 9], [1.2, 0.1, 1.2], "world/materials/pillar.material.json"),
        box(23, "Plinth", [2.5, 0.05, -half + 9], [1.2, 0.1, 1.2], "world/materials/pillar.material.json"),
        lamp(24, 0, -half + 10),
        # A static collider with no renderer across the hall: the optimisation switches it off.
        {"id": 30, "name": "InvisibleBarrier", "static": True, "position": [0, 1.5, -half + 12], "scale": [9.5, 3, 0.3],
         "components": [{"component": "BoxCollider"}]},
        lamp(31, 0, -half + 16),
        lamp(32, 0, half - 5),
        {"id": 40, "name": "BackToDevices3", "layer": "Ignore Raycast", "position": [0, 1.25, -half + 0.6],
         "components": [{"component": "BoxCollider", "isTrigger": True, "size": [1.6, 2.5, 0.8]},
                        {"component": "Changeecenedemo", "nombreDeEscenaDestino": "Devices3"}]},
        box(41, "Doorway", [0, 1.25, -half + 0.3], [1.6, 2.5, 0.1], "world/materials/portal.material.json",
            collider=False),
        {**caption(42, "Back to devices 3", 0), "name": "Sign", "position": [0, 2.8, -half + 0.4],
         "rotation": [0, 180, 0]},
    ]
    # Floor, ceiling and side walls in one piece per lamp: a renderer takes only the nearest
    # few lights.
    for k in range(4):
        z = -half + SEGMENT * (k + 0.5)
        for j, (name, pos, scale, material) in enumerate((("Floor", [0, -0.5, z], [10, 1, SEGMENT], FLOOR),
                                                         ("WallWest", [-5, 2, z], [0.5, 5, SEGMENT], WALL),
                                                         ("WallEast", [5, 2, z], [0.5, 5, SEGMENT], WALL),
                                                         ("Ceiling", [0, 4.5, z], [10, 0.5, SEGMENT], WALL))):
            objects.append(moving(box(2000 + 4 * k + j, name, pos, scale, material)))
    # Moving crates on a shelf at the far end, past the distance: they get small textures.
    for k in range(4):
        objects.append(moving(box(50 + k, "FarCrate", [-3 + 2 * k, 0.4, half - 3], [0.8, 0.8, 0.8], CRATE)))
    objects.append(moving(box(60, "NearCrate", [3, 0.4, -half + 5], [0.8, 0.8, 0.8], CRATE)))
    objects.append({"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json", "name": "PauseMenu"})
    OUT.write_text(json.dumps({"objects": objects}, indent=1) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
