#!/usr/bin/env python3
"""Writes assets/scenes/Warehouse.scene.json: the dark storage hall whose devices move
the player (platform, teleports), fill the hall (spawner, pillars, selectors), reward
(pick-ups, experience) and scare (pop-up monsters, the toy, the voice line), with the
timed, key and button activators and the data-folder video.

The committed scene is this script's output followed by the placement scripts that
tools/scenes/build_scenes.py runs after it (the sounds' reverb zone and scare stings,
ids 9200-9299, come from tools/sounds/place_sounds.py). Edit the hall here, never in
the scene file, then run python3 tools/scenes/build_scenes.py: the scene check of the
test suite fails on a scene that differs from what the scripts make. Keep new ids out
of 8000-8099 and 9200-9299, which the placement scripts own."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scene_kit import objs, obj, box, volume, hide_box, crate_models  # noqa: E402

W = "world/materials/"
P = "world/prefabs/"
PREFABS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "world", "prefabs")


def prefab(file, made):
    """Takes the object just added off the scene and writes it as a prefab: spawners copy
    prefabs, as a copy of an inactive scene object would come out inactive too."""
    objs.remove(made)
    made = dict(made, id=1)
    made.pop("position", None)
    os.makedirs(PREFABS, exist_ok=True)
    with open(os.path.join(PREFABS, file), "w") as f:
        json.dump({"objects": [made]}, f, indent=1)
        f.write("\n")
    return P + file




def lamp(id, name, pos, color, intensity=2.2, rng=11):
    obj(id, name, pos, [{"component": "Light", "type": "Point", "color": color, "intensity": intensity, "range": rng}])



# --- The hall --------------------------------------------------------------------
obj(1, "Lighting", None, [{"component": "SceneLighting", "fog": True, "fogColor": [0.015, 0.015, 0.02, 1],
                           "fogMode": "ExponentialSquared", "fogDensity": 0.045,
                           "ambientLight": [0.07, 0.07, 0.085, 1]}])
obj(2, "RoomTone", [0, 2, 0], [{"component": "AudioSource", "clip": "audio/bed_warehouse_loop.wav", "loop": True,
                                "volume": 0.5, "playOnAwake": True}])
box(3, "Floor", [0, -0.5, 0], [30, 1, 30], "materials/concrete.material.json", tag="Ground")
box(4, "Ceiling", [0, 8, 0], [30, 1, 30], W + "rust.material.json")
box(5, "WallNorth", [0, 3.75, 15.5], [32, 8.5, 1], W + "rust.material.json")
box(6, "WallSouth", [0, 3.75, -15.5], [32, 8.5, 1], W + "rust.material.json")
box(7, "WallEast", [15.5, 3.75, 0], [1, 8.5, 32], W + "rust.material.json")
box(8, "WallWest", [-15.5, 3.75, 0], [1, 8.5, 32], W + "rust.material.json")
lamp(9, "LampStart", [0, 4.5, -9], [1, 0.85, 0.6], 2.5, 10)
lamp(10, "LampPlatform", [8, 5.5, 0], [0.8, 0.8, 1], 1.5, 9)
lamp(11, "LampPickups", [-8, 4, -4], [0.6, 0.8, 1], 1.2, 7)
lamp(12, "LampScare", [-9, 3, 9], [1, 0.2, 0.15], 1.3, 6)
CRATES = [(-12, -12), (12, -12), (12, 12), (-3, 12), (3, 4)]
for i, (x, z) in enumerate(CRATES):
    # The crate model (added at the end of the file) is what shows; the box is its collider.
    hide_box(box(13 + i, "Crate" + str(i), [x, 0.75, z], [1.5, 1.5, 1.5], W + "crate.material.json"))

# --- The player ------------------------------------------------------------------
# The game's one player, with this hall's own reach volume and XP counter.
objs.append({"id": 20, "prefab": "player/prefabs/player.prefab.json", "name": "Player", "position": [0, 1.0, -12],
             "fields": {"Head/Main Camera/Flashlight:Light": {"intensity": 2.2}},
             "components": [{"component": "SphereCollider", "isTrigger": True, "radius": 0.9},
                            {"component": "PlayerXP", "xpText": {"ref": 91}}]})

# --- Platform and teleports --------------------------------------------------------
obj(30, "Platform", [8, 2.2, 0], [
    {"component": "MeshFilter", "mesh": "builtin/cube"},
    {"component": "MeshRenderer", "materials": [W + "platform.material.json"]},
    {"component": "Rigidbody", "isKinematic": True, "useGravity": False},
    {"component": "BoxCollider", "size": [1, 1, 1]},
    volume([1, 4, 1], [0, 2.5, 0]),
    {"component": "PlataformaMovil", "puntoDeControl": {"ref": 31}, "tiempoEnZona": 3,
     "tiempoEsperaEnDestino": 2, "velocidad": 1}], scale=[3, 0.2, 3])
obj(31, "PlatformTop", [8, 4, 0])
# The lift call puts the player on the platform wherever it is (a spot that rides with it).
obj(37, "PlatformSpot", [0, 5.5, 0], parent=30)
obj(38, "LiftCall", None, [{"component": "TeleportFromKindlery", "destino": {"ref": 37}}])
box(32, "Balcony", [12.5, 3.9, 0], [5, 0.2, 6], W + "rust.material.json")
obj(33, "TeleportPad", [-12, 0.05, 1], [
    {"component": "MeshFilter", "mesh": "builtin/cylinder"},
    {"component": "MeshRenderer", "materials": [W + "portal.material.json"]},
    volume([1, 20, 1], [0, 10, 0]),
    {"component": "Chipichipi", "teleportDestination": {"ref": 34}}], scale=[1.5, 0.05, 1.5])
obj(34, "TeleportArrival", [-11, 1.2, 11])
lamp(35, "PortalGlow", [-12, 1, 1], [0.6, 0.2, 1], 1.2, 4)
obj(36, "ExitPortal", [0, 0.05, 13.5], [
    {"component": "MeshFilter", "mesh": "builtin/cylinder"},
    {"component": "MeshRenderer", "materials": [W + "portal.material.json"]},
    volume([1, 20, 1], [0, 10, 0]),
    {"component": "Teleport", "sceneIndex": 0}], scale=[1.5, 0.05, 1.5])

# --- Spawners and selectors --------------------------------------------------------
crate = prefab("spawned_crate.prefab.json",
               box(40, "SpawnedCrate", None, [0.6, 0.6, 0.6], W + "crate.material.json", static=False,
                   extra=[{"component": "Rigidbody", "mass": 2}]))
obj(41, "SpawnPoint", [4, 3, -6])
pillars = [prefab("pillar_a.prefab.json", box(43, "PillarA", None, [0.8, 3, 0.8], W + "pillar.material.json")),
           prefab("pillar_b.prefab.json",
                  obj(44, "PillarB", None, [{"component": "MeshFilter", "mesh": "builtin/cylinder"},
                                            {"component": "MeshRenderer", "materials": [W + "pillar.material.json"]},
                                            {"component": "CapsuleCollider", "radius": 0.5, "height": 2}],
                      scale=[0.9, 1.5, 0.9]))]
for i, x in enumerate([-2, 0, 2]):
    obj(45 + i, "PillarSpot" + str(i), [x - 8, 1.5, 6])
obj(48, "PillarRoom", [-8, 1, 3], [volume([6, 2, 2]),
                                   {"component": "select", "pillarPrefabs": pillars,
                                    "spawnPoints": [{"ref": 45}, {"ref": 46}, {"ref": 47}]}])
obj(49, "Ball", [-8, 0.5, -1], [{"component": "MeshFilter", "mesh": "builtin/sphere"},
                                 {"component": "MeshRenderer", "materials": [W + "toy.material.json"]},
                                 {"component": "Rigidbody", "mass": 0.5},
                                 {"component": "SphereCollider", "radius": 0.5}], tag="YourObjectTag")
for i in range(3):
    box(50 + i, "Statue" + str(i), [10 + i * 1.5, 0.75, -10], [0.7, 1.5, 0.7],
        [W + "screen_red.material.json", W + "screen_green.material.json", W + "gem.material.json"][i],
        active=(i == 0))
box(54, "OldSign", [12, 2, -14.9], [2, 1, 0.1], W + "screen_red.material.json", collider=False)
box(55, "NewSign", [12, 2, -14.9], [2, 1, 0.1], W + "screen_green.material.json", collider=False, active=False)
obj(56, "SignSwap", None, [{"component": "ObjectCustomization", "objectToActivate": {"ref": 55},
                           "objectToDeactivate": {"ref": 54}}])
# Consoles in the room do what the on-screen panels do, used by looking at them
# and pressing use on any device (the cursor is locked in play).
box(103, "SignConsole", [12, 1.0, -13.8], [1.2, 2.0, 0.3], W + "screen_green.material.json",
    extra=[{"component": "Usable", "prompt": "Swap the sign",
            "onUse": [{"target": 56, "component": "ObjectCustomization",
                       "method": "ActivateObjectAndDeactivateOther"}]}])
box(104, "LiftConsole", [5.5, 1.0, 1.8], [1.2, 2.0, 0.3], W + "screen_green.material.json",
    extra=[{"component": "Usable", "prompt": "Call the lift",
            "onUse": [{"target": 38, "component": "TeleportFromKindlery", "method": "TeleportPlayer"}]}])

# --- Pick-ups ------------------------------------------------------------------------
sparkle = prefab("sparkle.prefab.json",
                 obj(60, "Sparkle", None, [{"component": "MeshFilter", "mesh": "builtin/sphere"},
                                           {"component": "MeshRenderer", "materials": [W + "gem.material.json"]}],
                     scale=[0.3, 0.3, 0.3]))
for i, z in enumerate([-6, -2]):
    obj(61 + i, "Gem" + str(i), [-10, 1, z], [
        {"component": "MeshFilter", "mesh": "builtin/sphere"},
        {"component": "MeshRenderer", "materials": [W + "gem.material.json"]},
        {"component": "SphereCollider", "isTrigger": True, "radius": 0.6},
        {"component": "Collectable", "collectedEffect": sparkle, "collectedSound": "audio/pickup_chime.wav",
         "playerLayer": ["Player"]}], scale=[0.4, 0.4, 0.4])
obj(63, "CoinChest", [-13, 0.5, -8], [volume([1.5, 1, 1.5]),
                                      {"component": "Coins", "objetoActivo": {"ref": 65}, "objetoInactivo": {"ref": 64},
                                       "sonido": "audio/pickup_chime.wav"}])
box(64, "ChestClosed", [-13, 0.4, -8], [1, 0.8, 0.7], W + "crate.material.json", collider=False)
box(65, "ChestOpen", [-13, 0.9, -8], [1, 0.2, 0.7], W + "xp.material.json", collider=False, active=False)
for i, z in enumerate([-9, -7.5, -6]):
    obj(66 + i, "XPOrb" + str(i), [-6, 1, z], [
        {"component": "MeshFilter", "mesh": "builtin/sphere"},
        {"component": "MeshRenderer", "materials": [W + "xp.material.json"]},
        {"component": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"component": "SphereCollider", "isTrigger": True, "radius": 0.5},
        {"component": "XPObject", "xpValue": 10}], scale=[0.35, 0.35, 0.35])

# --- Scares --------------------------------------------------------------------------
box(70, "LurkerPopUp", [-9, 1, 13], [0.8, 2, 0.5], W + "monster.material.json", collider=False, active=False)
obj(71, "LurkerVolume", [-9, 1, 9], [volume([4, 2, 3]), {"component": "ScreamerActive", "monstr": {"ref": 70}}])
box(72, "Watcher", [-4, 1, 14], [0.8, 2, 0.5], W + "monster.material.json", collider=False)
obj(73, "WatcherVolume", [-4, 1, 10], [volume([3, 2, 3]), {"component": "ScreamerDestroy", "monstr": {"ref": 72}}])
box(74, "Toy", [4, 0.25, 9], [0.5, 0.5, 0.5], W + "toy.material.json", collider=False)
scare = prefab("toy_scare.prefab.json",
               box(75, "ToyScare", None, [1, 2.2, 0.6], W + "monster.material.json", collider=False,
                   extra=[{"component": "AudioSource", "clip": "audio/monster_scream.wav", "playOnAwake": True,
                           "spatialBlend": 1}]))
obj(76, "ToyVolume", [4, 1, 9], [volume([3, 2, 3]), {"component": "destroyatoy", "objetoAparecer": {"ref": 74},
                                                     "screamerObjeto": scare, "tiempoDestruccion": 3}])
obj(77, "Voice", [0, 2, 0], [{"component": "AudioSource", "clip": "audio/voice_they_never_left.wav",
                              "playOnAwake": False},
                             {"component": "ZorvaAudio", "Zorva": {"ref": 77}, "Sub": {"ref": 92}}])

# --- Activators ----------------------------------------------------------------------
box(78, "LateLamp", [3, 4, -3], [0.4, 0.2, 0.4], W + "xp.material.json", collider=False,
    extra=[{"component": "Light", "type": "Point", "color": [1, 0.8, 0.4], "intensity": 1.5, "range": 7}])
obj(79, "LateLampTimer", None, [{"component": "AudioSource", "clip": "audio/electric_hum_loop.wav", "loop": True,
                                 "playOnAwake": False, "volume": 0.4},
                                {"component": "ActivarObjetoYSonido", "objetoAActivar": {"ref": 78},
                                 "audioSource": {"ref": 79}, "tiempoParaActivar": 6}])
box(80, "Panel", [-14.9, 2, 0], [0.1, 1.5, 2], W + "screen_off.material.json", collider=False)
obj(81, "PanelChanger", None, [{"component": "MaterialChanger", "targetRenderer": {"ref": 80},
                                "materials": [W + "screen_off.material.json", W + "screen_red.material.json",
                                              W + "screen_green.material.json"], "changeMaterialKey": "E"}])
# The sled slides along its own forward while use is held on it (or the on-screen button).
box(82, "Sled", [6, 0.4, -10], [1, 0.6, 1.6], W + "crate.material.json", static=False,
    extra=[{"component": "Rigidbody", "mass": 4}, {"component": "ButtonPushController", "pushForce": 30},
           {"component": "Usable", "prompt": "Push the sled (hold)",
            "onUse": [{"target": 82, "component": "ButtonPushController", "method": "OnButtonPress"}],
            "onRelease": [{"target": 82, "component": "ButtonPushController", "method": "OnButtonRelease"}]}])
box(83, "TV", [0, 2.5, 14.9], [3, 1.8, 0.1], W + "screen_green.material.json", collider=False)
obj(86, "TVSwitch", None, [{"component": "tvnB", "objeto": {"ref": 83}, "tiempoEspera": 5, "botonActivacion": {"ref": 87}}])
obj(88, "Static", None, [{"component": "VideoPlayer", "playOnAwake": False, "renderMode": "CameraNearPlane",
                          "targetCameraAlpha": 0.35},
                         {"component": "VideoPlayerScript", "videoPlayer": {"ref": 88}}])
obj(89, "TVVolume", [0, 1, 12], [volume([3, 2, 2]), {"component": "VideoPlayer", "url": "video.mp4",
                                                     "playOnAwake": False, "renderMode": "CameraNearPlane",
                                                     "targetCameraAlpha": 0.25},
                                 {"component": "VideoTrigger", "videoPlayer": {"ref": 89}}])


# --- Interface -------------------------------------------------------------------------
def ui(id, name, parent, anchor, pos, size, comps):
    o = {"id": id, "name": name, "parent": parent,
         "rect": {"anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": pos, "sizeDelta": size},
         "components": comps}
    objs.append(o)


def button(id, name, anchor, pos, label_id, label, click=None, triggers=None):
    comps = [{"component": "Image", "color": [0.1, 0.1, 0.12, 0.75]}]
    if click is not None:
        comps.append({"component": "Button", "onClick": click})
    else:
        comps.append({"component": "Button"})
    if triggers:
        comps.append({"component": "EventTrigger", "triggers": triggers})
    ui(id, name, 90, anchor, pos, [200, 56], comps)
    ui(label_id, name + "Label", id, [0.5, 0.5], [0, 0], [200, 56],
       [{"component": "Text", "text": label, "fontSize": 22, "alignment": "MiddleCenter",
         "color": [0.85, 0.85, 0.8, 1], "raycastTarget": False}])


objs.append({"id": 90, "name": "Canvas", "rect": {},
             "components": [{"component": "Canvas", "referenceResolution": [1280, 720]},
                            {"component": "GraphicRaycaster"}]})
objs.append({"id": 93, "name": "EventSystem", "components": [{"component": "EventSystem"}]})
ui(91, "XPText", 90, [0, 1], [130, -40], [240, 48],
   [{"component": "Text", "text": "XP: 0", "fontSize": 30, "color": [1, 0.85, 0.3, 1]}])
ui(92, "Subtitle", 90, [0.5, 0], [0, 90], [900, 60],
   [{"component": "Text", "text": "\"They never left this place. Listen. Can you hear them breathing?\"",
     "fontSize": 26, "alignment": "MiddleCenter", "color": [0.9, 0.9, 0.85, 1]}])
objs[-1]["active"] = False
button(87, "TVButton", [1, 1], [-120, -168], 96, "TV on / off")
button(97, "SwapSignButton", [1, 1], [-120, -232], 98, "Swap sign",
       click=[{"target": 56, "component": "ObjectCustomization", "method": "ActivateObjectAndDeactivateOther"}])
button(101, "LiftButton", [1, 1], [-120, -360], 102, "Call the lift",
       click=[{"target": 38, "component": "TeleportFromKindlery", "method": "TeleportPlayer"}])
button(99, "PushButton", [1, 1], [-120, -296], 100, "Push sled (hold)",
       triggers=[{"eventID": "PointerDown", "callback": [{"target": 82, "component": "ButtonPushController",
                                                          "method": "OnButtonPress"}]},
                 {"eventID": "PointerUp", "callback": [{"target": 82, "component": "ButtonPushController",
                                                        "method": "OnButtonRelease"}]}])

objs.append({"id": 9001, "name": "AdEvents", "components": [{"component": "AdEvents"}]})
objs.append({"id": 9000, "prefab": "menus/prefabs/pause_menu.prefab.json", "name": "PauseMenu"})
crate_models(4100, [13 + i for i in range(len(CRATES))])

root = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "scenes", "Warehouse.scene.json")
with open(root, "w") as f:
    json.dump({"objects": objs}, f, indent=1)
    f.write("\n")
print("wrote", os.path.normpath(root), len(objs), "objects")
