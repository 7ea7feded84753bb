"""Writes a gallery scene of every monster, each in one clip, for screenshots.

    python3 tools/art/gallery.py ASSETS_DIR CLIP

Adds scenes/art_gallery.scene.json and one controller per kind that plays
CLIP, to a scratch copy of the assets folder (never to the real one).
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import creatures  # noqa: E402
import hands  # noqa: E402
import props  # noqa: E402


def props_row(assets):
    """The props side by side under a lamp."""
    objects = [
        {"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 1.6, -4.2], "rotation": [14, 0, 0],
         "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0.03, 0.03, 0.04, 1]}]},
        {"id": 2, "name": "Lamp", "rotation": [45, -35, 0],
         "components": [{"component": "Light", "type": "Directional", "intensity": 1.0, "shadows": "Soft"}]},
        {"id": 3, "name": "Floor", "components": [{"component": "MeshFilter", "mesh": "builtin/plane"},
                                                   {"component": "MeshRenderer",
                                                    "materials": [{"color": [0.3, 0.3, 0.3, 1],
                                                                   "mainTexture": "textures/models/tiles.png"}]}]},
    ]
    names = list(props.PROPS)
    for i, name in enumerate(names):
        objects.append({"id": 10 + i, "name": name, "position": [(i - (len(names) - 1) / 2) * 1.4, 0, 0],
                        "rotation": [0, 20, 0], "scale": [2.5, 2.5, 2.5] if name == "keypad" else [1, 1, 1],
                        "components": [{"component": "MeshFilter", "mesh": "world/models/%s.gltf" % name},
                                       {"component": "MeshRenderer",
                                        "materials": ["world/models/%s.material.json" % name]}]})
    objects[-1 - names[::-1].index("keypad")]["position"][1] = 1.0
    with open(os.path.join(assets, "scenes", "art_props.scene.json"), "w") as f:
        json.dump({"objects": objects}, f, indent=1)


ROW = 5  # held models to a row


def held(assets, clip):
    """The player's hands and tools in a row, close up, each playing CLIP if it has it."""
    objects = [
        {"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 0.3, -0.95], "rotation": [15, 0, 0],
         "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0.03, 0.03, 0.04, 1],
                         "fieldOfView": 60, "nearClipPlane": 0.05}]},
        {"id": 2, "name": "Lamp", "rotation": [40, -30, 0],
         "components": [{"component": "Light", "type": "Directional", "intensity": 1.1}]},
    ]
    names = list(hands.MODELS)
    for i, name in enumerate(names):
        clip_of = clip
        made = hands.MODELS[name][0]()
        if clip not in [n for n, _ in made.body.clips]:
            clip_of = "idle"
        ctl = "player/models/gallery_%s.controller.json" % name
        with open(os.path.join(assets, ctl), "w") as f:
            json.dump({"layers": [{"name": "Base Layer", "entry": "Show", "states": [
                {"name": "Show", "clip": "player/models/%s.gltf#%s" % (name, clip_of), "loop": clip_of == "idle"}]}]},
                f)
        base = 10 + i * 3
        row, col = divmod(i, ROW)
        in_row = min(ROW, len(names) - row * ROW)
        objects.append({"id": base, "name": name, "position": [(col - (in_row - 1) / 2) * 0.26, 0.1 - 0.2 * row, 0],
                        "rotation": [0, 145, 0], "components": [{"component": "Animator", "controller": ctl}]})
        for k, part in enumerate(("", "_glow")):
            objects.append({"id": base + 1 + k, "name": name + part + "Model", "parent": base if k == 0 else base + 1,
                            "components": [
                                {"component": "MeshFilter", "mesh": "player/models/%s%s.gltf" % (name, part)},
                                {"component": "MeshRenderer",
                                 "materials": ["player/models/%s%s.material.json" % (name, part)]},
                                {"component": "SkinnedMesh"}]})
    with open(os.path.join(assets, "scenes", "art_held.scene.json"), "w") as f:
        json.dump({"objects": objects}, f, indent=1)


def main(assets, clip):
    objects = [
        {"id": 1, "name": "Camera", "tag": "MainCamera", "position": [0, 1.4, -6], "rotation": [8, 0, 0],
         "components": [{"component": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0.03, 0.03, 0.04, 1],
                         "fieldOfView": 60}]},
        {"id": 2, "name": "Moon", "rotation": [35, 30, 0],
         "components": [{"component": "Light", "type": "Directional", "intensity": 0.9, "shadows": "Soft"}]},
        {"id": 3, "name": "Floor", "components": [{"component": "MeshFilter", "mesh": "builtin/plane"},
                                                   {"component": "MeshRenderer",
                                                    "materials": [{"color": [0.25, 0.25, 0.27, 1]}]}]},
    ]
    os.makedirs(os.path.join(assets, "scenes"), exist_ok=True)
    kinds = list(creatures.KINDS)
    for i, kind in enumerate(kinds):
        ctl = "enemies/models/gallery_%s.controller.json" % kind
        with open(os.path.join(assets, ctl), "w") as f:
            json.dump({"layers": [{"name": "Base Layer", "entry": "Show", "states": [
                {"name": "Show", "clip": "enemies/models/%s.gltf#%s" % (kind, clip),
                 "loop": clip in ("idle", "walk", "run")}]}]}, f)
        x = (i - (len(kinds) - 1) / 2) * 1.15
        base = 10 + i * 3
        objects.append({"id": base, "name": kind, "position": [x, 0, 0], "rotation": [0, 180 + (i % 3 - 1) * 25, 0],
                        "components": [{"component": "Animator", "controller": ctl}]})
        objects.append({"id": base + 1, "name": kind + "Model", "parent": base,
                        "components": [{"component": "MeshFilter", "mesh": "enemies/models/%s.gltf" % kind},
                                       {"component": "MeshRenderer",
                                        "materials": ["enemies/models/%s.material.json" % kind]},
                                       {"component": "SkinnedMesh"}]})
        objects.append({"id": base + 2, "name": kind + "Eyes", "parent": base + 1,
                        "components": [{"component": "MeshFilter", "mesh": "enemies/models/%s_eyes.gltf" % kind},
                                       {"component": "MeshRenderer", "shadowCastingMode": "Off",
                                        "materials": ["enemies/models/%s_eyes.material.json" % kind]},
                                       {"component": "SkinnedMesh"}]})
    with open(os.path.join(assets, "scenes", "art_gallery.scene.json"), "w") as f:
        json.dump({"objects": objects}, f, indent=1)


if __name__ == "__main__":
    os.makedirs(os.path.join(sys.argv[1], "scenes"), exist_ok=True)
    main(sys.argv[1], sys.argv[2])
    held(sys.argv[1], sys.argv[2])
    props_row(sys.argv[1])
