#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Seeds are the shipped assets plus one small file per kind of damage a
player's or a modder's file can carry (wrong value types, huge and
non-finite numbers, deep nesting, long strings, cycles, dangling and
duplicate ids, escaping paths). Run it again after adding a case; the
navigation cache seeds need a built game (build/bin/game).
"""
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, (dict, list)):
        data = json.dumps(data)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def shipped(target, suffix):
    for folder, _, files in os.walk(ASSETS):
        for f in sorted(files):
            if f.endswith(suffix):
                path = os.path.join(folder, f)
                rel = os.path.relpath(path, ASSETS).replace("/", "_")
                with open(path, "rb") as src:
                    put(target, "shipped_" + rel, src.read())


def deep(levels, inner="0"):
    return "[" * levels + inner + "]" * levels


def obj(i, name="O", **extra):
    o = {"id": i, "name": name}
    o.update(extra)
    return o


def scene(*objects):
    return {"objects": list(objects)}


# --- scenes and prefabs --------------------------------------------------------
shipped("scene", ".scene.json")
shipped("prefab", ".prefab.json")
cam = obj(100, "Camera", components=[{"component": "Camera"}])
cases = {
    "name_number": scene(obj(1, name=5)),
    "name_object": scene({"id": 1, "name": {"a": 1}}),
    "parent_float": scene(obj(1), obj(2, parent=1.5)),
    "parent_empty_object": scene(obj(1), obj(2, parent={})),
    "parent_string": scene(obj(1), obj(2, parent="1")),
    "parent_self": scene(obj(1, parent=1)),
    "parent_cycle": scene(obj(1, parent=3), obj(2, parent=1), obj(3, parent=2)),
    "parent_dangling": scene(obj(1, parent=99)),
    "parent_path_missing": scene(obj(1), obj(2, parent={"ref": 1, "path": "No/Such"})),
    "duplicate_ids": scene(obj(1), obj(1), obj(2, parent=1)),
    "id_huge": scene(obj(18446744073709551615), obj(2, parent=18446744073709551615)),
    "colour_text": scene(obj(1, components=[{"component": "Light", "color": {"r": "x"}}])),
    "colour_array_text": scene(obj(1, components=[{"component": "Light", "color": ["a", 1, 1]}])),
    "fov_huge": scene(obj(1, components=[{"component": "Camera", "fieldOfView": 1e308}])),
    "light_negative": scene(obj(1, components=[{"component": "Light", "intensity": -5, "range": -1}])),
    "int_wrap": scene(obj(1, layer=2147483648, components=[{"component": "Camera", "depth": 2147483648}])),
    "enum_out_of_range": scene(obj(1, components=[{"component": "Light", "type": 99},
                                                   {"component": "Camera", "clearFlags": -7}])),
    "vector_too_long": scene(obj(1, position=[1, 2, 3, 4, 5], rotation=[1, 2, 3, 4, 5, 6])),
    "vector_types": scene(obj(1, position=["a", None, {}], scale={"x": "y"})),
    "scale_zero_negative": scene(obj(1, scale=[0, -1, 0], components=[{"component": "BoxCollider"},
                                                                      {"component": "Rigidbody"}]), cam),
    "agent_negative": scene(obj(1, components=[{"component": "NavMeshAgent", "radius": -1, "speed": -5,
                                                "height": 0}])),
    "mesh_collider_empty_compound": scene(
        obj(1, "Crate", position=[0, 2, 0], components=[{"component": "Rigidbody"}]),
        obj(2, "Empty", parent=1, components=[{"component": "MeshCollider"}]),
        obj(3, "Box", parent=1, position=[0.5, 0, 0], components=[{"component": "BoxCollider"}]),
        obj(4, "Ball", parent=1, position=[-0.5, 0, 0], components=[{"component": "SphereCollider"}]),
        obj(5, "Floor", static=True, scale=[20, 1, 20], components=[{"component": "BoxCollider"}])),
    "geometry_far_up": scene(obj(1, static=True, position=[0, 0, 1e9], scale=[10, 1, 10],
                                 components=[{"component": "BoxCollider"}]),
                             obj(2, components=[{"component": "NavMeshAgent"}])),
    "geometry_40km_apart": scene(obj(1, static=True, scale=[10, 1, 10], components=[{"component": "BoxCollider"}]),
                                 obj(2, static=True, position=[40000, 0, 40000], scale=[10, 1, 10],
                                     components=[{"component": "BoxCollider"}]),
                                 obj(3, components=[{"component": "NavMeshAgent"}])),
    "asset_escape": scene(obj(1, components=[{"component": "MeshFilter", "mesh": "../../../etc/passwd"},
                                             {"component": "MeshRenderer",
                                              "materials": ["../assets_evil/x.material.json", "/etc/passwd"]}])),
    "asset_folder": scene(obj(1, components=[{"component": "MeshRenderer", "materials": ["materials/"]},
                                             {"component": "Animator", "controller": "anim"}])),
    "prefab_folder": scene({"id": 1, "prefab": "handlauncher/prefabs/"}),
    "prefab_wrong_type": scene({"id": 1, "prefab": 5, "fields": []}),
    "components_wrong": scene(obj(1, components={"component": "Light"}),
                              obj(2, components=[5, {"component": 7}, {"component": "NoSuchThing"}])),
    "long_name": scene(obj(1, name="N" * 200000)),
    "deep_value": '{"objects": [{"id": 1, "name": "D", "comment": ' + deep(200000) + "}]}",
    "deep_objects": '{"objects": ' + deep(5000, "{}") + "}",
    "chain_16000": scene(*[obj(i + 1, "L%d" % i, parent=(i if i else None)) for i in range(16000)]),
    "chain_reversed": scene(*[obj(i + 1, "R%d" % i, parent=(i + 2 if i < 2999 else None)) for i in range(3000)]),
    "many_ui": scene(obj(1, "Canvas", rect={}, components=[{"component": "Canvas"}]),
                     *[obj(i + 2, "T%d" % i, parent=1, rect={}, components=[{"component": "Image"}])
                       for i in range(5000)]),
    "not_object": [1, 2, 3],
    "objects_not_list": {"objects": {"a": 1}},
    "nan_like": '{"objects": [{"id": 1, "position": [1e999, -1e999, 1e-999]}]}',
}
for name, case in cases.items():
    put("scene", name, case)
    if name not in ("deep_value", "deep_objects", "chain_16000", "many_ui", "long_name"):
        put("prefab", name, case)
put("prefab", "deep_value", cases["deep_value"])

# --- project settings -------------------------------------------------------------
with open(os.path.join(ASSETS, "project.json")) as f:
    project = json.load(f)
put("project", "shipped", project)
def project_with(**changes):
    p = dict(project)
    p.update(changes)
    return p
for name, case in {
    "quality_types": project_with(quality=[{"name": "Low", "shadows": "yes", "textureLimit": "x", "msaa": 1e9},
                                           {"name": 5}, 7]),
    "default_quality_huge": project_with(defaultQuality=1000),
    "default_quality_text": project_with(defaultQuality="High"),
    "fixed_dt_tiny": project_with(fixedDeltaTime=1e-10),
    "fixed_dt_huge": project_with(fixedDeltaTime=1e30),
    "fixed_dt_text": project_with(fixedDeltaTime="0.02"),
    "layer_keys": project_with(layers={"1e2": "Hundred", "+3": "Plus", "07": "Seven", "-1": "Minus",
                                       "99999999999": "Big", "31": "Last"}),
    "wrong_types": project_with(collisionMatrix={"a": 1}, quality="High", scenes={"0": "x"},
                                navigation=[1, 2], tags="Player", axes=5),
    "scenes_escape": project_with(scenes=["../../etc/passwd", "scenes/", 5, "scenes/SampleScene.scene.json"]),
    "navigation_bad": project_with(navigation={"agentRadius": -1, "agentHeight": 1e308, "agentSlope": "steep"}),
    "deep": '{"scenes": ' + deep(200000) + "}",
    "not_object": "[]",
}.items():
    put("project", name, case)

# --- animation -----------------------------------------------------------------
shipped("controller", ".controller.json")
shipped("clip", ".anim.json")
with open(os.path.join(ASSETS, "anim", "probe_door.controller.json")) as f:
    controller = json.load(f)
def controller_with(layer_changes=None, **changes):
    c = json.loads(json.dumps(controller))
    c.update(changes)
    if layer_changes:
        c["layers"][0].update(layer_changes)
    return c
for name, case in {
    "speed_huge": controller_with(layer_changes={"states": [{"name": "Closed", "speed": 1e308,
                                                             "clip": "anim/probe_spin.anim.json"}]}),
    "speed_negative_huge": controller_with(layer_changes={"states": [{"name": "Closed", "speed": -1e308,
                                                                      "clip": "anim/probe_spin.anim.json"}]}),
    "types": {"parameters": [{"name": 5, "type": []}, {"name": "B", "type": "Bool", "default": "yes"}],
              "layers": [{"name": 1, "entry": 2, "states": [{"name": {}, "clip": 5}],
                          "transitions": [{"from": 1, "to": [], "duration": "x", "conditions": 5}]}]},
    "entry_missing": controller_with(layer_changes={"entry": "Nowhere"}),
    "transition_cycle": controller_with(layer_changes={"transitions": [
        {"from": "Closed", "to": "Opening", "duration": 0}, {"from": "Opening", "to": "Closed", "duration": 0}]}),
    "deep": '{"layers": ' + deep(200000) + "}",
    "huge_numbers": controller_with(layer_changes={"transitions": [
        {"from": "Closed", "to": "Opening", "duration": 1e308, "exitTime": -1e308, "hasExitTime": True}]}),
}.items():
    put("controller", name, case)
for name, case in {
    "length_zero": {"length": 0, "loop": True, "curves": [{"path": "", "property": "localScale",
                                                          "keys": [[0, [1, 1, 1]]]}]},
    "length_huge": {"length": 1e308, "curves": [{"path": "", "property": "localScale",
                                                 "keys": [[0, [1, 1, 1]], [1e308, [2, 2, 2]]]}]},
    "keys_unsorted_nan": '{"length": 1, "curves": [{"path": "", "property": "localPosition", '
                         '"keys": [[1, [0,0,0]], [0, [1e999, 0, 0]], [0.5, [1, 2]]]}]}',
    "types": {"length": "x", "loop": 3, "curves": [{"path": 5, "property": [], "keys": {"a": 1}}, 7]},
    "keys_wrong": {"length": 1, "curves": [{"path": "", "property": "localRotation",
                                            "keys": [[0], ["a", [1]], [0.5, "b"], 5]}]},
    "path_missing": {"length": 1, "curves": [{"path": "No/Child", "property": "localScale",
                                              "keys": [[0, [1, 1, 1]]]}]},
    "deep": '{"curves": ' + deep(200000) + "}",
}.items():
    put("clip", name, case)

# --- mixer -----------------------------------------------------------------------
shipped("mixer", ".mixer.json")
for name, case in {
    "group_types": {"groups": ["Master", {"name": "SFX", "parent": 5, "volume": "loud"}, 7]},
    "exposed_group_number": {"groups": ["Master"], "exposed": {"V": {"group": 5, "value": 0}}},
    "exposed_not_object": {"groups": ["Master"], "exposed": {"V": 3}},
    "volume_huge": {"groups": ["Master", {"name": "A", "volume": 1e308}], "exposed": {"V": {"value": -1e308}}},
    "parent_cycle": {"groups": ["Master", {"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]},
    "parent_self": {"groups": ["Master", {"name": "A", "parent": "A"}]},
    "duplicate": {"groups": ["Master", "A", "A"]},
    "many_groups": {"groups": ["Master"] + [{"name": "G%d" % i, "parent": "G%d" % (i - 1) if i else "Master"}
                                            for i in range(3000)]},
    "deep": '{"groups": ' + deep(200000, '"Master"') + "}",
}.items():
    put("mixer", name, case)

# --- materials and skins ------------------------------------------------------------
shipped("material", ".material.json")
for name, case in {
    "types": {"shader": 5, "color": {"r": "x"}, "mainTexture": [], "emission": "bright"},
    "texture_escape": {"shader": "Standard", "mainTexture": "../../../../etc/passwd"},
    "texture_folder": {"shader": "Standard", "mainTexture": "textures/"},
    "numbers": {"color": [1e308, -1e308, -0.0, 2147483648], "mainTextureScale": [1e308, 0]},
    "deep": '{"color": ' + deep(200000) + "}",
}.items():
    put("material", name, case)
shipped("skin", ".skin.json")
for name, case in {
    "types": {"fontSize": "big", "button": {"normal": {"background": "red", "textColor": 5}, "alignment": 99}},
    "font_size_huge": {"fontSize": 2147483648, "label": {"fontSize": -5, "wordWrap": "yes"}},
    "deep": '{"box": ' + deep(200000) + "}",
}.items():
    put("skin", name, case)

# --- preferences ------------------------------------------------------------------
prefs = {"version": 1, "entries": {"Volume": {"type": "float", "value": 0.75},
                                   "Name": {"type": "string", "value": "Ann"},
                                   "Level": {"type": "int", "value": 3},
                                   "Odd": {"type": "float", "value": "nan"}}}
put("prefs", "normal", prefs)
for name, case in {
    "unknown_type": {"version": 2, "extra": [1], "entries": {"A": {"type": "bool", "value": True},
                                                             "B": {"type": "int", "value": 1}}},
    "int_too_big": {"version": 1, "entries": {"A": {"type": "int", "value": 4294967296}}},
    "float_too_big": {"version": 1, "entries": {"A": {"type": "float", "value": 1e308}}},
    "wrong_shapes": {"version": "1", "entries": []},
    "version_huge": {"version": 18446744073709551615, "entries": {}},
    "deep_unknown": '{"version": 1, "entries": {"A": {"type": "tree", "value": ' + deep(200000) + "}}}",
    "truncated": json.dumps(prefs)[:40],
}.items():
    put("prefs", name, case)

# --- input scripts ------------------------------------------------------------------
shipped("input", ".input.json")
for name, case in {
    "infinite_delta": [{"frame": 0, "mouseDelta": [1e308, -1e308]}, {"frame": 1, "scroll": 1e308}],
    "dt_huge": [{"frame": 0, "dt": 1e30}, {"frame": 1, "dt": -1}, {"frame": 2, "dt": "x"}],
    "mouse_button_wrap": [{"frame": 0, "mouseButton": 4294967296, "down": True}],
    "touch_id_huge": [{"frame": 0, "touch": {"id": 1099511627776, "phase": "began", "position": [1, 1]}}],
    "key_numbers": [{"frame": 0, "key": 4294967297, "down": True}, {"frame": 0, "key": -1, "down": True}],
    "frame_huge": [{"frame": 18446744073709551615, "key": "Space", "down": True}],
    "joystick": [{"frame": 0, "joystickAxis": 2147483648, "value": 1e308}],
    "types": [5, {"frame": "1"}, {"frame": 0, "touch": []}, {"frame": 0, "key": "Space", "down": "yes"}],
    "deep_call": '[{"frame": 0, "call": {"object": "Camera", "method": "x", "arg": ' + deep(200000) + "}}]",
    "not_list": {"frame": 0},
}.items():
    put("input", name, case)

# --- glTF ---------------------------------------------------------------------------
def gltf(accessors=None, nodes=None, extra=None):
    positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    indices = struct.pack("<3H", 0, 1, 2) + b"\0\0"
    buf = positions + indices
    doc = {
        "asset": {"version": "2.0"},
        "buffers": [{"byteLength": len(buf),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(buf).decode()}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                        {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
        "accessors": accessors or [
            {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
             "min": [0, 0, 0], "max": [1, 1, 0]},
            {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "nodes": nodes or [{"mesh": 0}],
        "scenes": [{"nodes": [0]}],
        "scene": 0,
    }
    if extra:
        doc.update(extra)
    return doc


def glb(doc):
    text = json.dumps(doc).encode()
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text
    return struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body


for name, case in {
    "triangle": gltf(),
    "count_huge": gltf(accessors=[{"bufferView": 0, "componentType": 5126, "count": 4611686018427387904,
                                   "type": "VEC3"}]),
    "offset_huge": gltf(accessors=[{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                                    "byteOffset": 18446744073709551000}]),
    "stride_huge": gltf(extra={"bufferViews": [{"buffer": 0, "byteLength": 36, "byteStride": 252},
                                               {"buffer": 0, "byteOffset": 36, "byteLength": 6}]}),
    "index_past_end": gltf(accessors=[
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
        {"bufferView": 1, "componentType": 5125, "count": 3, "type": "SCALAR"}]),
    "node_self_child": gltf(nodes=[{"mesh": 0, "children": [0]}]),
    "node_cycle": gltf(nodes=[{"mesh": 0, "children": [1]}, {"mesh": 0, "children": [0]}]),
    "node_fan": gltf(nodes=[{"mesh": 0, "children": [i + 1, i + 1]} for i in range(40)] + [{"mesh": 0}]),
    "node_huge_values": gltf(nodes=[{"mesh": 0, "translation": [1e308, -1e308, 0], "scale": [1e308, 1e308, 1e308],
                                     "matrix": [1e308] * 16}]),
    "uri_escape": gltf(extra={"buffers": [{"byteLength": 42, "uri": "../../../etc/passwd"}]}),
    "deep_extras": '{"asset": {"version": "2.0"}, "extras": ' + deep(200000) + "}",
}.items():
    put("gltf", name + ".gltf", case)
put("gltf", "triangle.glb", glb(gltf()))
put("gltf", "count_huge.glb", glb(gltf(accessors=[{"bufferView": 0, "componentType": 5126,
                                                    "count": 4611686018427387904, "type": "VEC3"}])))
put("gltf", "truncated.glb", glb(gltf())[:30])

# --- fonts --------------------------------------------------------------------------
with open(os.path.join(ASSETS, "fonts", "DejaVuSans.ttf"), "rb") as f:
    font = f.read()
put("font", "shipped.ttf", font)
put("font", "truncated_directory.ttf", font[:200])
put("font", "truncated_half.ttf", font[: len(font) // 2])
damaged = bytearray(font)
num_tables = struct.unpack(">H", font[4:6])[0]
for i in range(num_tables):  # every table offset pushed past the end
    struct.pack_into(">I", damaged, 12 + 16 * i + 8, len(font) + 1000)
put("font", "offsets_past_end.ttf", bytes(damaged))
damaged = bytearray(font)
for i in range(num_tables):  # every table length made huge
    struct.pack_into(">I", damaged, 12 + 16 * i + 12, 0x7FFFFFFF)
put("font", "lengths_huge.ttf", bytes(damaged))
put("font", "garbage.ttf", b"\0\1\0\0" + b"\xff" * 400)

# --- navigation caches ----------------------------------------------------------------
game = os.path.join(ROOT, "build", "bin", "game")
if os.path.exists(game):
    with tempfile.TemporaryDirectory() as cache:
        env = dict(os.environ, GAME_NAV_CACHE_DIR=cache, SDL_AUDIODRIVER="dummy", ALSOFT_DRIVERS="null")
        for scene_path in ["scenes/extra/nav_probe.scene.json", "scenes/SampleScene.scene.json"]:
            subprocess.run([game, "--headless", "--scene", scene_path, "--frames", "2"], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        for i, f in enumerate(sorted(os.listdir(cache))):
            with open(os.path.join(cache, f), "rb") as src:
                data = src.read()
            put("navcache", "built_%d.nav" % i, data)          # a whole cache file
            put("navcache", "tile_%d.bin" % i, data[32:])      # the tile data alone
            tile = bytearray(data[32:])
            struct.pack_into("<i", tile, 24, 0x7FFFFFF)          # polygon count far past the data
            put("navcache", "tile_%d_polys_huge.bin" % i, bytes(tile))
else:
    print("make_seeds: no build/bin/game, navigation cache seeds not written", file=sys.stderr)
put("navcache", "empty.bin", b"")
put("navcache", "magic_only.bin", struct.pack("<ii", 0x444E4156, 7))
