#!/usr/bin/env python3
"""Writes the title scene, its camera moves and the extras scene.

Run from the repository root: python3 tools/scenes/title.py (or
tools/scenes/build_scenes.py, which runs every scene script in order). The
committed Title and ExtrasMenus scenes are exactly this script's output, and the
scene check of the test suite fails when they differ: change them here, never in
the scene files, and commit both. Play and Levels follow the campaign of
assets/project.json; EXTRAS below lists the rooms outside it."""
import json
import os

ASSETS = os.path.join(os.path.dirname(__file__), "..", "..", "assets")

# The rooms outside the campaign, under Extras: (button id, caption, scene name).
EXTRAS = [
    (310, "Warehouse", "Warehouse"),
    (320, "Player testbed", "PlayerTestbed"),
    (322, "Graphics room", "GraphicsOptions"),
    (377, "Doors and keypads", "DoorsTestbed"),
]
EXTRAS_TOP = 36  # canvas y of the first of them
CAMPAIGN = 900  # the object whose CampaignTitle plays the campaign

# Camera spots: the corridor (main menu) and the side room (options).
CAM_MAIN = ([0, 1.55, -5.2], [4, 0, 0])
CAM_OPTIONS = ([1.2, 1.6, -2.2], [6, 48, 0])

MENU_ROOT = 1
HOVER, CLICK, SWOOSH, SLIDER = 40, 41, 42, 43
THEME = "menus/title/menu.theme.json"

BUTTON_COLOR = [0.07, 0.065, 0.07, 0.86]
TEXT = [0.86, 0.84, 0.8, 1]
DIM = [0.62, 0.6, 0.58, 1]


def check_ids(scene):
    seen = set()
    for o in scene["objects"]:
        assert o["id"] not in seen, "duplicate id %d" % o["id"]
        seen.add(o["id"])
    return scene


def write(path, data):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def call(target, method, arg=None, component="MainMenuNew"):
    c = {"target": target, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def set_active(target, on):
    return {"target": target, "component": "GameObject", "method": "SetActive", "arg": on}


class Scene:
    def __init__(self):
        self.objects = []

    def add(self, oid, name, parent=None, **kw):
        o = {"id": oid, "name": name}
        if parent is not None:
            o["parent"] = parent
        o.update(kw)
        self.objects.append(o)
        return o

    def ui(self, oid, name, parent, pos, size, components, active=True, anchors=None):
        rect = {"anchoredPosition": pos, "sizeDelta": size}
        if anchors:
            rect["anchorMin"], rect["anchorMax"] = anchors
        o = self.add(oid, name, parent, rect=rect, components=components)
        if not active:
            o["active"] = False
        return o

    def group(self, oid, name, parent, active=True):
        return self.ui(oid, name, parent, [0, 0], [0, 0], [], active, ([0, 0], [1, 1]))

    def text(self, oid, name, parent, pos, size, text, font=18, color=TEXT, align="MiddleCenter", themed=False,
             active=True, more=None):
        """A label; with `more` (components after the text) a text that takes clicks."""
        comps = [{"component": "Text", "text": text, "fontSize": font, "color": color, "alignment": align,
                  "raycastTarget": more is not None}]
        if themed:
            comps.append({"component": "ThemedUIElement", "themeController": THEME, "isText": True})
        return self.ui(oid, name, parent, pos, size, comps + (more or []), active)

    def image(self, oid, name, parent, pos, size, color, themed=False, active=True, anchors=None):
        comps = [{"component": "Image", "color": color, "raycastTarget": False}]
        if themed:
            comps.append({"component": "ThemedUIElement", "themeController": THEME, "hasImage": True})
        return self.ui(oid, name, parent, pos, size, comps, active, anchors)

    def button(self, oid, name, parent, pos, size, label, on_click, font=20, hover_target=MENU_ROOT, label_id=None):
        clicks = list(on_click) + [{"target": CLICK, "component": "AudioSource", "method": "Play"}]
        comps = [
            {"component": "Image", "color": BUTTON_COLOR},
            {"component": "Button", "onClick": clicks,
             "colors": {"normalColor": [0.8, 0.8, 0.8, 1], "highlightedColor": [1.6, 1.3, 1.3, 1],
                        "pressedColor": [0.55, 0.5, 0.5, 1]}}]
        if hover_target is not None:
            comps.append({"component": "EventTrigger", "triggers": [
                {"eventID": "PointerEnter", "callback": [call(hover_target, "PlayHover")]}]})
        self.ui(oid, name, parent, pos, size, comps)
        self.text(label_id or oid + 1, "Label", oid, [0, 0], [0, 0], label, font, TEXT)
        self.objects[-1]["rect"].update({"anchorMin": [0, 0], "anchorMax": [1, 1]})


def camera_assets():
    def clip(name, frm, to, length):
        keys_p = [[0, frm[0]], [length, to[0]]]
        keys_r = [[0, frm[1]], [length, to[1]]]
        write("menus/title/" + name + ".anim.json", {
            "length": length, "loop": False,
            "curves": [{"path": "Main Camera", "property": "localPosition", "keys": keys_p},
                       {"path": "Main Camera", "property": "localRotation", "keys": keys_r}]})

    clip("camera_main", CAM_MAIN, CAM_MAIN, 0.1)
    clip("camera_to_options", CAM_MAIN, CAM_OPTIONS, 1.2)
    clip("camera_to_main", CAM_OPTIONS, CAM_MAIN, 1.2)
    write("menus/title/camera.controller.json", {
        "parameters": [{"name": "Animate", "type": "Float", "default": 0}],
        "layers": [{"name": "Base Layer", "entry": "Main",
                    "states": [{"name": "Main", "clip": "menus/title/camera_main.anim.json"},
                               {"name": "ToOptions", "clip": "menus/title/camera_to_options.anim.json"},
                               {"name": "ToMain", "clip": "menus/title/camera_to_main.anim.json"}],
                    "transitions": [
                        {"from": "Main", "to": "ToOptions",
                         "conditions": [{"parameter": "Animate", "mode": "Greater", "threshold": 0.5}]},
                        {"from": "ToMain", "to": "ToOptions",
                         "conditions": [{"parameter": "Animate", "mode": "Greater", "threshold": 0.5}]},
                        {"from": "ToOptions", "to": "ToMain",
                         "conditions": [{"parameter": "Animate", "mode": "Less", "threshold": 0.5}]}]}]})


def box(s, oid, name, pos, scale, material, rot=None, parent=None):
    o = s.add(oid, name, parent, position=pos, scale=scale, static=True, components=[
        {"component": "MeshFilter", "mesh": "builtin/cube"},
        {"component": "MeshRenderer", "materials": [material]},
        {"component": "BoxCollider"}])
    if rot:
        o["rotation"] = rot
    return o


# Boxes that show the crate model instead (added at the end of the scene, after the menus):
# (model id, box id, model name).
CRATE_MODELS = [(4100, 22, "CrateModel"), (4101, 23, "CrateTopModel")]


def crate_models(s):
    for oid, box_id, name in CRATE_MODELS:
        s.add(oid, name, box_id, position=[0, -0.5, 0], static=False, components=[
            {"component": "MeshFilter", "mesh": "world/models/crate.gltf"},
            {"component": "MeshRenderer", "materials": ["world/models/crate.material.json"]}])


def backdrop(s):
    s.add(2, "Lighting", components=[{"component": "SceneLighting", "fog": True, "fogColor": [0.015, 0.015, 0.02, 1],
                                      "fogDensity": 0.055, "ambientLight": [0.1, 0.095, 0.11, 1]}])
    s.add(3, "PostFX", components=[{"component": "PostProcessVolume", "vignette": True, "vignetteIntensity": 0.55,
                                    "grain": True, "grainIntensity": 0.16}])
    c, f, h, g = ("materials/concrete.material.json", "materials/floor.material.json",
                  "materials/hazard.material.json", "materials/greybox.material.json")
    box(s, 10, "Floor", [0, -0.5, 4], [8, 1, 24], f)
    box(s, 11, "Ceiling", [0, 4, 4], [8, 1, 24], c)
    box(s, 12, "WallLeft", [-3.5, 1.75, 4], [1, 4.5, 24], c)
    box(s, 13, "WallRightNear", [3.5, 1.75, -4], [1, 4.5, 8], c)
    box(s, 14, "WallRightFar", [3.5, 1.75, 10], [1, 4.5, 12], c)
    box(s, 15, "WallEnd", [0, 1.75, 16], [8, 4.5, 1], c)
    box(s, 16, "WallBack", [0, 1.75, -8], [8, 4.5, 1], c)
    # The side room the options are read in.
    box(s, 17, "SideFloor", [7, -0.5, 2], [6, 1, 8], f)
    box(s, 18, "SideCeiling", [7, 4, 2], [6, 1, 8], c)
    box(s, 19, "SideWallFar", [10.5, 1.75, 2], [1, 4.5, 8], c)
    box(s, 20, "SideWallA", [7, 1.75, -2.5], [6, 4.5, 1], c)
    box(s, 21, "SideWallB", [7, 1.75, 6.5], [6, 4.5, 1], c)
    for crate in (box(s, 22, "Crate", [-2.2, 0.5, 2.5], [1, 1, 1], h, [0, 20, 0]),
                  box(s, 23, "CrateTop", [-2.0, 1.35, 2.7], [0.7, 0.7, 0.7], g, [0, -15, 0])):
        crate["components"][1]["enabled"] = False  # the crate model shows; the box is its collider
    box(s, 24, "Pillar", [1.6, 1.75, 6], [0.6, 4.5, 0.6], g)
    box(s, 25, "DoorFrame", [0, 1.2, 15.4], [1.6, 2.4, 0.2], h)
    box(s, 26, "Shelf", [9.8, 1.2, 2], [0.6, 0.1, 3], g)
    box(s, 27, "Barrel", [8.6, 0.6, 4.6], [0.8, 1.2, 0.8], h)
    s.add(30, "CorridorLamp", position=[0.2, 3.4, 3.5], rotation=[90, 0, 0], components=[
        {"component": "Light", "type": "Spot", "color": [1, 0.82, 0.6, 1], "intensity": 6, "range": 12,
         "spotAngle": 80, "shadows": "Soft"}])
    s.add(31, "EndGlow", position=[0, 1.4, 14.6], components=[
        {"component": "Light", "type": "Point", "color": [0.9, 0.12, 0.08, 1], "intensity": 3.5, "range": 9}])
    s.add(32, "SideBulb", position=[7.5, 3.2, 2], components=[
        {"component": "Light", "type": "Point", "color": [0.55, 0.62, 0.85, 1], "intensity": 1.2, "range": 7}])
    s.add(34, "FarLamp", position=[-1.2, 3.3, 10], rotation=[90, 0, 0], components=[
        {"component": "Light", "type": "Spot", "color": [0.8, 0.85, 1, 1], "intensity": 3, "range": 9,
         "spotAngle": 70}])
    s.add(33, "NearFill", position=[-1.5, 2.6, -3], components=[
        {"component": "Light", "type": "Point", "color": [0.55, 0.5, 0.45, 1], "intensity": 1.2, "range": 7}])


def title_scene():
    s = Scene()
    s.add(MENU_ROOT, "MenuRoot", components=[
        {"component": "Animator", "controller": "menus/title/camera.controller.json"},
        {"component": "MainMenuNew", "theme": "custom2", "themeController": THEME, "mainCanvas": {"ref": 100},
         "PanelControls": {"ref": 430}, "PanelVideo": {"ref": 420}, "PanelGame": {"ref": 410},
         "PanelKeyBindings": {"ref": 440}, "PanelMovement": {"ref": 450}, "PanelCombat": {"ref": 460},
         "PanelGeneral": {"ref": 470},
         "hoverSound": {"ref": HOVER}, "sliderSound": {"ref": SLIDER}, "swooshSound": {"ref": SWOOSH},
         "mainMenu": {"ref": 200}, "firstMenu": {"ref": 110}, "exitMenu": {"ref": 350},
         "extrasMenu": {"ref": 370},
         "lineGame": {"ref": 405}, "lineVideo": {"ref": 406}, "lineControls": {"ref": 407},
         "lineKeyBindings": {"ref": 408}, "lineMovement": {"ref": 455}, "lineCombat": {"ref": 456},
         "lineGeneral": {"ref": 457},
         "loadingMenu": {"ref": 600}, "loadBar": {"ref": 610}, "finishedLoadingText": {"ref": 620},
         "requireInputForNextScene": False}])
    s.add(5, "Main Camera", MENU_ROOT, tag="MainCamera", position=CAM_MAIN[0], rotation=CAM_MAIN[1], components=[
        {"component": "Camera", "fieldOfView": 60, "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]},
        {"component": "AudioListener"}])
    backdrop(s)
    s.add(HOVER, "HoverSound", components=[{"component": "AudioSource", "clip": "audio/ui_hover.wav",
                                            "playOnAwake": False, "volume": 0.5}])
    s.add(CLICK, "ClickSound", components=[{"component": "AudioSource", "clip": "audio/ui_click.wav",
                                            "playOnAwake": False, "volume": 0.8}])
    s.add(SWOOSH, "SwooshSound", components=[{"component": "AudioSource", "clip": "audio/boost_whoosh.wav",
                                              "playOnAwake": False, "volume": 0.45}])
    s.add(SLIDER, "SliderSound", components=[{"component": "AudioSource", "clip": "audio/ui_hover.wav",
                                              "playOnAwake": False, "volume": 0.3, "pitch": 1.4}])
    s.add(44, "MenuMusic", components=[{"component": "AudioSource", "clip": "audio/menu_music_loop.wav",
                                        "loop": True, "playOnAwake": True, "volume": 0.7,
                                        "outputAudioMixerGroup": "audio/game.mixer.json#Music"}])
    s.add(45, "RoomTone", position=[0, 2, 4], components=[
        {"component": "AudioSource", "clip": "audio/ambient_wind_loop.wav", "loop": True, "playOnAwake": True,
         "volume": 0.35}])
    s.add(50, "Ads", prefab="ads/prefabs/ads.prefab.json")
    s.add(60, "EventSystem", components=[{"component": "EventSystem"}])
    # The phone's back button (Escape, the pad's Start): back one window, and on the main list the quit question.
    s.add(62, "BackButton", components=[
        {"component": "TitleBackButton", "menu": {"ref": MENU_ROOT}, "exitMenu": {"ref": 350},
         "noButton": {"ref": 355}, "quitButton": {"ref": 216},
         "windowBackButtons": [{"ref": 375}, {"ref": 390}]}])
    s.add(61, "Options", components=[
        {"component": "Settings", "audioMixer": "audio/game.mixer.json", "resolutionDropdown": {"ref": 424},
         "qualityDropdown": {"ref": 422}, "volumeSlider": {"ref": 428}, "musicSlider": {"ref": 1300},
         "effectsSlider": {"ref": 1310}, "voiceSlider": {"ref": 1320}, "captionsToggle": {"ref": 1330},
         "captionSizeDropdown": {"ref": 1340}}])

    s.add(100, "Canvas", rect={}, components=[{"component": "Canvas", "referenceResolution": [1280, 720]},
                                              {"component": "GraphicRaycaster"}])
    # First screen: the game's name over the corridor.
    s.group(110, "FirstMenu", 100)
    s.text(111, "GameTitle", 110, [-300, 250], [640, 80], "HANDS IN THE DARK", 54, themed=True)
    s.text(112, "Tagline", 110, [-300, 200], [640, 30], "they are still down here", 18, DIM)
    s.image(113, "TitleRule", 110, [-300, 222], [520, 3], [0.6, 0.07, 0.06, 1], themed=True)

    # Main list.
    s.group(200, "MainMenu", 100)
    # Play resumes the campaign where it was left; Levels opens the level list.
    entries = [(210, 0, "PlayButton", "Play", [call(CAMPAIGN, "Play", component="CampaignTitle"),
                                               call(MENU_ROOT, "PlaySwoosh")]),
               (212, 2, "OptionsButton", "Options", [call(MENU_ROOT, "Position2"), set_active(200, False),
                                                     set_active(110, False), set_active(400, True),
                                                     call(MENU_ROOT, "GamePanel"), call(MENU_ROOT, "PlaySwoosh")]),
               (218, 1, "LevelsButton", "Levels", [call(CAMPAIGN, "Levels", component="CampaignTitle")]),
               (214, 3, "ExtrasButton", "Extras", [call(MENU_ROOT, "ExtrasMenu")]),
               (216, 4, "QuitButton", "Quit", [call(MENU_ROOT, "AreYouSure")])]
    for oid, row, name, label, clicks in entries:
        s.button(oid, name, 200, [-460, 80 - 64 * row], [240, 50], label, clicks, 22)

    # Quit question.
    s.group(350, "ExitMenu", 100, active=False)
    s.image(351, "Backing", 350, [-130, 40], [300, 160], [0.02, 0.02, 0.025, 0.82])
    s.text(352, "Question", 350, [-130, 90], [280, 40], "Quit the game?", 22, themed=True)
    s.button(353, "YesButton", 350, [-200, 20], [120, 44], "Yes", [call(MENU_ROOT, "QuitGame")])
    s.button(355, "NoButton", 350, [-60, 20], [120, 44], "No", [call(MENU_ROOT, "ReturnMenu")])

    # Extras.
    s.group(370, "ExtrasMenu", 100, active=False)
    s.image(371, "Backing", 370, [-130, -67], [300, 474], [0.02, 0.02, 0.025, 0.82])
    s.text(372, "Heading", 370, [-130, 140], [280, 36], "EXTRAS", 24, themed=True)
    s.button(373, "MenusButton", 370, [-130, EXTRAS_TOP + 54], [260, 46], "Menus and pickers",
             [{"target": 371, "component": "Menu", "method": "LoadScene", "arg": "ExtrasMenus"}], 19)
    for i, (oid, label, scene) in enumerate(EXTRAS):
        s.button(oid, scene + "Button", 370, [-130, EXTRAS_TOP - 54 * i], [260, 46], label,
                 [call(MENU_ROOT, "LoadScene", scene)], 19)
    # The two device rooms share a row.
    devices_y = EXTRAS_TOP - 54 * len(EXTRAS)
    s.button(379, "DevicesButton", 370, [-197, devices_y], [126, 46], "Devices 1",
             [call(MENU_ROOT, "LoadScene", "Devices")], 19, label_id=388)
    s.button(1345, "Devices2Button", 370, [-63, devices_y], [126, 46], "Devices 2",
             [call(MENU_ROOT, "LoadScene", "Devices2")], 19)
    s.button(375, "BackButton", 370, [-130, devices_y - 60], [260, 40], "Back", [call(MENU_ROOT, "ReturnMenu")], 17)
    # The Menu script that changes scene sits on the backing.
    for o in s.objects:
        if o["id"] == 371:
            o["components"].append({"component": "Menu"})

    options(s)
    loading(s)
    s.add(CAMPAIGN, "Campaign", components=[
        {"component": "CampaignTitle", "menu": {"ref": MENU_ROOT}, "playLabel": {"ref": 211},
         "levelListScene": "LevelSelect"}])
    look_settings(s, bindings(s))
    crate_models(s)
    # The pad walks the buttons shown; B backs out of the quit question, the extras and the options.
    s.add(901, "PadFocus", components=[
        {"component": "PadMenuFocus", "root": {"ref": 100},
         "backButtons": [{"ref": 355}, {"ref": 375}, {"ref": 390}], "modals": [{"ref": 350}]}])
    return {"objects": s.objects}


def options(s):
    s.group(400, "OptionsMenu", 100, active=False)
    s.image(401, "Backing", 400, [150, 0], [860, 600], [0.015, 0.015, 0.02, 0.84])
    tabs = [("GameTab", "Game", "GamePanel", 405), ("VideoTab", "Video", "VideoPanel", 406),
            ("ControlsTab", "Controls", "ControlsPanel", 407), ("KeyBindingsTab", "Key bindings",
                                                                "KeyBindingsPanel", 408)]
    for i, (name, label, op, line) in enumerate(tabs):
        x = -150 + 200 * i
        s.button(380 + 2 * i, name, 400, [x, 255], [190, 44], label, [call(MENU_ROOT, op)], 19)
        s.image(line, "Line" + label.replace(" ", ""), 400, [x, 229], [170, 4], [0.6, 0.07, 0.06, 1], themed=True,
                active=False)
    s.button(390, "BackButton", 400, [-180, -270], [200, 40], "Back",
             [call(MENU_ROOT, "Position1"), call(MENU_ROOT, "DisablePanels"), set_active(400, False),
              set_active(200, True), set_active(110, True), call(MENU_ROOT, "PlaySwoosh")], 18)

    # Game page: the colour themes.
    s.group(410, "PanelGame", 400, active=False)
    s.text(411, "ThemeLabel", 410, [-60, 150], [300, 34], "Colour theme", 20, DIM, "MiddleLeft")
    for i, (label, colour) in enumerate([("Ash", [0.72, 0.68, 0.62, 1]), ("Blood", [0.62, 0.07, 0.06, 1]),
                                         ("Bile", [0.36, 0.56, 0.22, 1])]):
        s.button(412 + 2 * i, "Theme" + label, 410, [-40 + 150 * i, 100], [130, 42], label,
                 [call(MENU_ROOT, "SetTheme", i)], 18)
        s.image(470 + 10 + i, "Swatch", 412 + 2 * i, [0, -26], [110, 5], colour)
    s.text(419, "Hint", 410, [100, 20], [560, 60],
           "The theme colours the titles and tab marks of every menu.", 16, DIM)

    # Video page: the settings controls.
    s.group(420, "PanelVideo", 400, active=False)
    rows = [("Quality", 422), ("Resolution", 424), ("Full screen", 426), ("Volume", 428)]
    for i, (label, _) in enumerate(rows):
        s.text(800 + i, label + "Label", 420, [-160, 160 - 60 * i], [200, 34], label, 19, DIM, "MiddleLeft")
    levels = ["Very Low", "Low", "Medium Low", "Medium", "Medium High", "High", "High Plus", "Very High", "Ultra",
              "Ultra Plus", "Extreme", "Cinematic", "Max"]
    s.ui(422, "QualityDropdown", 420, [120, 160], [240, 34], [
        {"component": "Image", "color": [0.12, 0.12, 0.14, 1]},
        {"component": "Dropdown", "captionText": {"ref": 423}, "options": levels,
         "onValueChanged": [{"target": 61, "component": "Settings", "method": "SetQuality"}]}])
    s.text(423, "Caption", 422, [0, 0], [-16, 0], "", 17, TEXT, "MiddleLeft")
    s.objects[-1]["rect"].update({"anchorMin": [0, 0], "anchorMax": [1, 1]})
    s.ui(424, "ResolutionDropdown", 420, [120, 100], [240, 34], [
        {"component": "Image", "color": [0.12, 0.12, 0.14, 1]},
        {"component": "Dropdown", "captionText": {"ref": 425},
         "onValueChanged": [{"target": 61, "component": "Settings", "method": "SetResolution"}]}])
    s.text(425, "Caption", 424, [0, 0], [-16, 0], "", 17, TEXT, "MiddleLeft")
    s.objects[-1]["rect"].update({"anchorMin": [0, 0], "anchorMax": [1, 1]})
    s.ui(426, "FullscreenToggle", 420, [20, 40], [32, 32], [
        {"component": "Image", "color": [0.12, 0.12, 0.14, 1]},
        {"component": "Toggle", "isOn": True, "graphic": {"ref": 427},
         "onValueChanged": [{"target": 61, "component": "Settings", "method": "SetFullscreen"}]}])
    s.image(427, "Check", 426, [0, 0], [18, 18], [0.7, 0.1, 0.08, 1], themed=True)
    s.ui(428, "VolumeSlider", 420, [120, -20], [240, 20], [
        {"component": "Image", "color": [0.1, 0.1, 0.12, 1]},
        {"component": "Slider", "minValue": -80, "maxValue": 0, "value": 0, "fillRect": {"ref": 432},
         "handleRect": {"ref": 433},
         "onValueChanged": [{"target": 61, "component": "Settings", "method": "SetVolume"}]},
        {"component": "EventTrigger", "triggers": [
            {"eventID": "PointerEnter", "callback": [call(MENU_ROOT, "PlaySFXHover")]}]}])
    s.add(431, "Fill Area", 428, rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
    s.image(432, "Fill", 431, [0, 0], [0, 0], [0.6, 0.07, 0.06, 1], themed=True, anchors=([0, 0], [1, 1]))
    s.image(433, "Handle", 431, [0, 0], [14, 8], [0.9, 0.9, 0.9, 1], anchors=([1, 0], [1, 1]))
    # Second column: the sound groups and the captions.
    for i, (oid, label, op) in enumerate([(1300, "Music", "SetMusicVolume"), (1310, "Effects", "SetEffectsVolume"),
                                          (1320, "Voice", "SetVoiceVolume")]):
        y = 160 - 60 * i
        s.text(oid + 4, label + "Label", 420, [330, y], [140, 34], label, 19, DIM, "MiddleLeft")
        s.ui(oid, label + "Slider", 420, [485, y], [150, 20], [
            {"component": "Image", "color": [0.1, 0.1, 0.12, 1]},
            {"component": "Slider", "minValue": 0, "maxValue": 1, "value": 1, "fillRect": {"ref": oid + 2},
             "handleRect": {"ref": oid + 3},
             "onValueChanged": [{"target": 61, "component": "Settings", "method": op}]}])
        s.add(oid + 1, "Fill Area", oid, rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
        s.image(oid + 2, "Fill", oid + 1, [0, 0], [0, 0], [0.6, 0.07, 0.06, 1], themed=True, anchors=([0, 0], [1, 1]))
        s.image(oid + 3, "Handle", oid + 1, [0, 0], [14, 8], [0.9, 0.9, 0.9, 1], anchors=([1, 0], [1, 1]))
    s.text(1334, "CaptionsLabel", 420, [330, -20], [140, 34], "Captions", 19, DIM, "MiddleLeft")
    s.ui(1330, "CaptionsToggle", 420, [426, -20], [32, 32], [
        {"component": "Image", "color": [0.12, 0.12, 0.14, 1]},
        {"component": "Toggle", "isOn": True, "graphic": {"ref": 1331},
         "onValueChanged": [{"target": 61, "component": "Settings", "method": "SetCaptions"}]}])
    s.image(1331, "Check", 1330, [0, 0], [18, 18], [0.7, 0.1, 0.08, 1], themed=True)
    s.text(1344, "CaptionSizeLabel", 420, [330, -80], [140, 34], "Caption size", 19, DIM, "MiddleLeft")
    s.ui(1340, "CaptionSizeDropdown", 420, [485, -80], [150, 34], [
        {"component": "Image", "color": [0.12, 0.12, 0.14, 1]},
        {"component": "Dropdown", "captionText": {"ref": 1341}, "options": ["Small", "Medium", "Large"], "value": 1,
         "onValueChanged": [{"target": 61, "component": "Settings", "method": "SetCaptionSize"}]}])
    s.text(1341, "Caption", 1340, [0, 0], [-16, 0], "", 17, TEXT, "MiddleLeft")
    s.objects[-1]["rect"].update({"anchorMin": [0, 0], "anchorMax": [1, 1]})
    s.button(434, "SaveButton", 420, [-70, -100], [200, 42], "Save",
             [{"target": 61, "component": "Settings", "method": "SaveSettings"}], 18)

    # Controls page: its lines are written from the bindings in force when it opens.
    controls = s.group(430, "PanelControls", 400, active=False)
    lines = ["Move: W A S D or the left stick", "Look: mouse or the right pad", "Fire left hand: left mouse",
             "Fire right hand: right mouse", "Jump: Space", "Touch: on-screen sticks and buttons"]
    for i, t in enumerate(lines):
        s.text(700 + i, "Line%d" % i, 430, [150, 160 - 44 * i], [900, 34], t, 19, TEXT, "MiddleLeft")
    controls["components"].append({"component": "ControlsList", "lines": [{"ref": 700 + i} for i in range(len(lines))]})

    # Key bindings with three sub-pages.
    s.group(440, "PanelKeyBindings", 400, active=False)
    subs = [("MovementTab", "Movement", "MovementPanel", 455), ("CombatTab", "Combat", "CombatPanel", 456),
            ("GeneralTab", "General", "GeneralPanel", 457)]
    for i, (name, label, op, line) in enumerate(subs):
        x = -60 + 180 * i
        s.button(441 + 2 * i, name, 440, [x, 180], [170, 38], label, [call(MENU_ROOT, op)], 17)
        s.image(line, "Line" + label, 440, [x, 157], [150, 3], [0.6, 0.07, 0.06, 1], themed=True, active=False)
    for pid, name, _ in BINDING_PAGES:
        s.group(pid, name, 440, active=False)


# The key-binding pages: (page id, page name, [(caption, action)]). Each row shows the
# key and the pad button bound to the action; a click on either waits for a new one.
BINDING_PAGES = [
    (450, "PanelMovement", [("Forward", "MoveForward"), ("Back", "MoveBack"), ("Left", "MoveLeft"),
                            ("Right", "MoveRight"), ("Jump", "Jump"), ("Run", "Run"), ("Crouch", "Crouch")]),
    (460, "PanelCombat", [("Left hand", "FireLeft"), ("Right hand", "FireRight"), ("Green hand", "Tool1"),
                          ("Purple hand", "Tool2"), ("Flares", "Tool3"), ("Reload", "Reload")]),
    (470, "PanelGeneral", [("Use", "Use"), ("Flashlight", "Flashlight"), ("Watch", "NextTool"), ("Pause", "Pause")]),
]
FIRST_BINDING_ID = 1100


def bindings(s):
    def listen(oid, component, method):
        return [{"component": "Button", "onClick": [{"target": oid, "component": component, "method": method}]}]

    oid = FIRST_BINDING_ID
    for pid, _, rows in BINDING_PAGES:
        s.text(oid, "KeyHeader", pid, [300, 150], [200, 32], "Key", 18, DIM)
        s.text(oid + 1, "PadHeader", pid, [480, 150], [160, 32], "Gamepad", 18, DIM)
        oid += 2
        for i, (caption, action) in enumerate(rows):
            y = 110 - 42 * i
            s.text(oid, caption, pid, [40, y], [260, 32], caption, 18, DIM, "MiddleLeft")
            for column, (suffix, x, width, pad) in enumerate([("Key", 300, 200, False), ("Pad", 480, 160, True)]):
                cell = oid + 1 + column
                s.text(cell, caption + suffix, pid, [x, y], [width, 32], "", 18, TEXT,
                       more=[{"component": "KeyBindingRow", "action": action, "gamepad": pad}]
                       + listen(cell, "KeyBindingRow", "Listen"))
            oid += 3
    # Under the last page's rows: the vibration switch and the reset.
    y = 110 - 42 * len(BINDING_PAGES[-1][2])
    s.text(oid, "Vibration", 470, [300, y], [240, 32], "", 18, TEXT,
           more=[{"component": "HapticsRow"}] + listen(oid, "HapticsRow", "Toggle"))
    s.text(oid + 1, "ResetBindings", 470, [300, y - 42], [240, 32], "Reset to defaults", 18, TEXT,
           more=[{"component": "KeyBindingRow", "action": ""}] + listen(oid + 1, "KeyBindingRow", "ResetAll"))
    return oid + 2


def look_settings(s, oid):
    """Look speed and invert for each device, on the controls page under its lines (ids from oid)."""
    for i, device in enumerate(["Mouse", "Touch", "Gamepad"]):
        y = -110 - 40 * i
        row = s.text(oid, device + "LookRow", 430, [-90, y], [420, 32], "", 18, TEXT, "MiddleLeft")
        row["components"].append({"component": "LookSettingRow", "device": device})
        for k, (name, label, x, width, method) in enumerate([("Slower", "-", 140, 60, "Slower"),
                                                            ("Faster", "+", 200, 60, "Faster"),
                                                            ("Invert", "Invert", 300, 120, "Invert")]):
            s.text(oid + 1 + k, device + name, 430, [x, y], [width, 32], label, 18, TEXT,
                   more=[{"component": "Button", "onClick": [{"target": oid, "component": "LookSettingRow",
                                                              "method": method}]}])
        oid += 4


def loading(s):
    s.add(590, "LoadingCanvas", rect={}, components=[
        {"component": "Canvas", "referenceResolution": [1280, 720], "sortingOrder": 10}])
    s.group(600, "LoadingMenu", 590, active=False)
    s.image(601, "Blackout", 600, [0, 0], [0, 0], [0, 0, 0, 1], anchors=([0, 0], [1, 1]))
    s.text(602, "LoadingText", 600, [0, 40], [600, 50], "LOADING", 30, themed=True)
    s.ui(610, "LoadBar", 600, [0, -20], [520, 14], [
        {"component": "Image", "color": [0.1, 0.1, 0.11, 1], "raycastTarget": False},
        {"component": "Slider", "minValue": 0, "maxValue": 1, "value": 0, "interactable": False,
         "fillRect": {"ref": 612}}])
    s.add(611, "Fill Area", 610, rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
    s.image(612, "Fill", 611, [0, 0], [0, 0], [0.6, 0.07, 0.06, 1], themed=True, anchors=([0, 0], [1, 1]))
    s.text(620, "PressAnyKey", 600, [0, -70], [600, 34], "Press any key to continue", 18, DIM, active=False)




# The extras scene: the tweened panel menu, the option grid menu and the pickers.
EX_ROOT = 1
EX_CLICK = 41


def extras_assets():
    def fade(name, path, a0, a1):
        write("menus/extras/" + name + ".anim.json", {
            "length": 0.35, "loop": False,
            "curves": [{"path": path, "component": "CanvasGroup", "property": "alpha",
                        "keys": [[0, a0], [0.35, a1]]}]})

    fade("buttons_on", "Canvas/Buttons", 0, 1)
    fade("buttons_off", "Canvas/Buttons", 1, 0)
    fade("pages_on", "Canvas/Pages", 0, 1)
    fade("pages_off", "Canvas/Pages", 1, 0)
    write("menus/extras/tweens.controller.json", {
        "parameters": [],
        "layers": [{"name": "Base Layer", "entry": "buttonTweenAnims_on",
                    "states": [{"name": "buttonTweenAnims_on", "clip": "menus/extras/buttons_on.anim.json"},
                               {"name": "buttonTweenAnims_off", "clip": "menus/extras/buttons_off.anim.json"},
                               {"name": "OptTweenAnim_on", "clip": "menus/extras/pages_on.anim.json"},
                               {"name": "OptTweenAnim_off", "clip": "menus/extras/pages_off.anim.json"}]}]})
    write("menus/extras/button_press.anim.json", {
        "length": 0.2, "loop": False,
        "curves": [{"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.08, [0.9, 0.9, 1]],
                                                                    [0.2, [1, 1, 1]]]}]})
    write("menus/extras/button_press.controller.json", {
        "parameters": [{"name": "ButtonPressed", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "entry": "Idle",
                    "states": [{"name": "Idle"}, {"name": "Pressed", "clip": "menus/extras/button_press.anim.json"}],
                    "transitions": [{"from": "Any State", "to": "Pressed",
                                     "conditions": [{"parameter": "ButtonPressed", "mode": "If"}]},
                                    {"from": "Pressed", "to": "Idle", "hasExitTime": True, "exitTime": 1}]}]})


def build_index(name):
    with open(os.path.join(ASSETS, "project.json")) as f:
        scenes = json.load(f)["scenes"]
    return scenes.index("scenes/%s.scene.json" % name)


def extras_scene():
    s = Scene()
    s.add(EX_ROOT, "MenuRoot", components=[
        {"component": "Animator", "controller": "menus/extras/tweens.controller.json"},
        {"component": "MainMenuController", "newGameSceneName": "Warehouse", "quickSaveSlotID": 1,
         "MainOptionsPanel": {"ref": 110}, "StartGameOptionsPanel": {"ref": 130},
         "GamePanel": {"ref": 160}, "ControlsPanel": {"ref": 170}, "GfxPanel": {"ref": 180},
         "LoadGamePanel": {"ref": 190}},
        {"component": "LevelManager", "sceneName": "Title"},
        {"component": "SceneSwitcher"}])
    s.add(5, "Main Camera", tag="MainCamera", position=[0, 1.6, -4.5], rotation=[6, 0, 0], components=[
        {"component": "Camera", "fieldOfView": 55, "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]},
        {"component": "AudioListener"}])
    s.add(2, "Lighting", components=[{"component": "SceneLighting", "fog": True, "fogColor": [0.015, 0.015, 0.02, 1],
                                      "fogDensity": 0.06, "ambientLight": [0.09, 0.085, 0.1, 1]}])
    s.add(3, "PostFX", components=[{"component": "PostProcessVolume", "vignette": True, "vignetteIntensity": 0.5,
                                    "grain": True, "grainIntensity": 0.14}])
    c, f, h, g = ("materials/concrete.material.json", "materials/floor.material.json",
                  "materials/hazard.material.json", "materials/greybox.material.json")
    box(s, 10, "Floor", [0, -0.5, 2], [10, 1, 12], f)
    box(s, 11, "WallBack", [0, 2, 6], [10, 5, 1], c)
    box(s, 12, "WallLeft", [-5, 2, 2], [1, 5, 12], c)
    box(s, 13, "WallRight", [5, 2, 2], [1, 5, 12], c)
    box(s, 14, "Pedestal", [-0.9, 0.4, 2], [0.8, 0.8, 0.8], g)
    box(s, 15, "SkinStand", [1.3, 0.4, 2], [0.8, 0.8, 0.8], g)
    s.add(20, "DisplaySpot", position=[-0.9, 1.3, 2])
    models = [(21, "Cube", "builtin/cube", h), (22, "Sphere", "builtin/sphere", "materials/red.material.json"),
              (23, "Capsule", "builtin/capsule", g)]
    for oid, name, mesh, mat in models:
        s.add(oid, name, position=[-3.5 + 0.1 * oid, 0.5, 5], scale=[0.6, 0.6, 0.6], active=False, components=[
            {"component": "MeshFilter", "mesh": mesh}, {"component": "MeshRenderer", "materials": [mat]}])
    s.add(30, "Skins", position=[1.3, 1.3, 2])
    for i, mat in enumerate([h, "materials/red.material.json", g, "materials/green_glow.material.json"]):
        s.add(31 + i, "Skin%d" % (i + 1), 30, scale=[0.6, 0.8, 0.6], components=[
            {"component": "MeshFilter", "mesh": "builtin/cylinder"}, {"component": "MeshRenderer", "materials": [mat]}])
    s.add(39, "Pickers", components=[
        {"component": "ButtonManager", "models": [{"ref": 21}, {"ref": 22}, {"ref": 23}],
         "modelContainer": {"ref": 20}},
        {"component": "SELECTOR", "skinsContainer": {"ref": 30}}])
    s.add(40, "Spot", position=[0.2, 3.6, 1.2], rotation=[75, 0, 0], components=[
        {"component": "Light", "type": "Spot", "color": [1, 0.85, 0.65, 1], "intensity": 5, "range": 9,
         "spotAngle": 60, "shadows": "Soft"}])
    s.add(42, "Glow", position=[3.5, 2.5, 4.5], components=[
        {"component": "Light", "type": "Point", "color": [0.8, 0.1, 0.08, 1], "intensity": 2, "range": 6}])
    s.add(EX_CLICK, "ClickSound", components=[{"component": "AudioSource", "clip": "audio/ui_click.wav",
                                               "playOnAwake": False, "volume": 0.8}])
    s.add(43, "MenuMusic", components=[{"component": "AudioSource", "clip": "audio/menu_music_loop.wav",
                                        "loop": True, "playOnAwake": True, "volume": 0.55}])
    s.add(44, "EventSystem", components=[{"component": "EventSystem"}])

    # The option grid, drawn in the top right corner.
    clip = "audio/ui_click.wav"
    warehouse, graphics = build_index("Warehouse"), build_index("GraphicsOptions")
    grid = [  # label, page, action, scene, target page, quality
        ("Levels", 0, "ChangePage", 0, 1, 0), ("Quality", 0, "ChangePage", 0, 2, 0),
        ("Quit game", 0, "ExitApplication", 0, 0, 0),
        ("Warehouse", 1, "ChangeLevel", warehouse, 0, 0), ("Graphics room", 1, "ChangeLevel", graphics, 0, 0),
        ("Back", 1, "ChangePage", 0, 0, 0),
        ("Low", 2, "ChangeQuality", 0, 0, 1), ("Medium", 2, "ChangeQuality", 0, 0, 3),
        ("Ultra", 2, "ChangeQuality", 0, 0, 8), ("Back", 2, "ChangePage", 0, 0, 0)]

    def column(values, fill=0):
        return values + [fill] * (30 - len(values))

    # Each page's column starts again at the top.
    page_start = {}
    plus_y = []
    for i, row in enumerate(grid):
        if row[1] not in page_start:
            page_start[row[1]] = i
            plus_y.append(0 if i == 0 else -44 * i)
        else:
            plus_y.append(0)
    s.add(50, "OptionGrid", components=[{
        "component": "GUIThingsMenu", "guiSkin": "skins/dark.skin.json", "ColorText": [0.95, 0.85, 0.8, 1],
        "Transparency": 1000, "UseStartAnimation": True, "speedAnimation": 25, "opt": "UpperRightCorner",
        "boxopt": "AboveTheAllComponents", "CurButtons": len(grid),
        "labelsOfButtons": column([r[0] for r in grid], ""), "startbtnpage": column([r[1] for r in grid]),
        "btnDo": column([r[2] for r in grid], "ChangeLevel"), "SceneNumbers": column([r[3] for r in grid]),
        "changebtnpage": column([r[4] for r in grid]), "qualitynum": column([r[5] for r in grid]),
        "width": column([200] * len(grid)), "height": column([40] * len(grid)),
        "PlusX": column([-40] * len(grid)), "PlusY": column([p + 4 if i else 40 for i, p in enumerate(plus_y)]),
        "UseCustomPlusPositions": column([True] * len(grid), False),
        "IsPlaySound": column([True] * len(grid), False), "PlaySound": column([clip] * len(grid), None),
        "boxName": column(["Grid menu", "Levels", "Quality"], ""), "TextureCount": 0}])

    s.add(100, "Canvas", EX_ROOT, rect={}, components=[{"component": "Canvas", "referenceResolution": [1280, 720]},
                                                       {"component": "GraphicRaycaster"}])
    s.text(101, "Heading", 100, [-400, 310], [420, 50], "EXTRAS", 34, [0.8, 0.12, 0.1, 1])
    s.ui(105, "Buttons", 100, [0, 0], [0, 0], [{"component": "CanvasGroup"}], anchors=([0, 0], [1, 1]))
    s.group(110, "MainOptions", 105)
    main = [("StartButton", "Start", [call(EX_ROOT, "openStartGameOptions", component="MainMenuController")]),
            ("GameButton", "Game", [call(EX_ROOT, "openOptions_Game", component="MainMenuController")]),
            ("ControlsButton", "Controls", [call(EX_ROOT, "openOptions_Controls", component="MainMenuController")]),
            ("GraphicsButton", "Graphics", [call(EX_ROOT, "openOptions_Gfx", component="MainMenuController")]),
            ("HideButton", "Hide menu", [call(EX_ROOT, "back_options", component="MainMenuController")]),
            ("TitleButton", "Back to title", [call(EX_ROOT, "PlayGame", component="LevelManager")])]
    for i, (name, label, clicks) in enumerate(main):
        s.button(111 + 2 * i, name, 110, [-500, 220 - 52 * i], [220, 44], label, clicks, 18, hover_target=None)
    s.group(130, "StartGameOptions", 105, active=False)
    start = [("NewGameButton", "New game", [call(EX_ROOT, "newGame", component="MainMenuController")]),
             ("ContinueButton", "Continue", [call(EX_ROOT, "openContinue_Load", component="MainMenuController")]),
             ("BackButton", "Back", [call(EX_ROOT, "openOptions", component="MainMenuController")])]
    for i, (name, label, clicks) in enumerate(start):
        s.button(131 + 2 * i, name, 130, [-500, 220 - 52 * i], [220, 44], label, clicks, 18, hover_target=None)

    s.ui(150, "Pages", 100, [0, 0], [0, 0], [{"component": "CanvasGroup"}], anchors=([0, 0], [1, 1]))
    pages = [(160, "GamePage", "Game: the save slot in use is 1."),
             (170, "ControlsPage", "Controls: W A S D to walk, the mouse to look."),
             (180, "GraphicsPage", "Graphics: pick a level in the grid menu at the right."),
             (190, "LoadGamePage", "Continue: no saved game yet.")]
    for pid, name, t in pages:
        s.group(pid, name, 150, active=False)
        s.image(pid + 1, "Backing", pid, [-160, 200], [420, 150], [0.02, 0.02, 0.025, 0.85])
        s.text(pid + 2, "Text", pid, [-160, 220], [380, 60], t, 17)
        s.button(pid + 3, "CloseButton", pid, [-160, 150], [160, 36], "Close",
                 [call(EX_ROOT, "back_options_panels", component="MainMenuController")], 16, hover_target=None)

    # The pickers.
    s.text(200, "PickerHeading", 100, [-120, -150], [300, 30], "Display", 20, [0.8, 0.8, 0.78, 1])
    picks = [("CubeButton", "Cube", 0), ("SphereButton", "Sphere", 1), ("CapsuleButton", "Capsule", 2),
             ("NoneButton", "None", -1)]
    for i, (name, label, index) in enumerate(picks):
        s.button(201 + 3 * i, name, 100, [-330 + 140 * i, -195], [130, 40], label,
                 [{"target": 39, "component": "ButtonManager", "method": "ShowModel", "arg": index},
                  {"target": 201 + 3 * i, "component": "ButtonAnimation", "method": "OnButtonClick"}],
                 17, hover_target=None)
        for o in s.objects:
            if o["id"] == 201 + 3 * i:
                o["components"] += [{"component": "Animator", "controller": "menus/extras/button_press.controller.json"},
                                    {"component": "ButtonAnimation"}]
    s.button(220, "PrevSkinButton", 100, [260, -195], [110, 40], "< Skin",
             [{"target": 39, "component": "SELECTOR", "method": "ChangeSkin", "arg": -1}], 17, hover_target=None)
    s.button(222, "NextSkinButton", 100, [380, -195], [110, 40], "Skin >",
             [{"target": 39, "component": "SELECTOR", "method": "ChangeSkin", "arg": 1}], 17, hover_target=None)
    s.button(224, "PrevSceneButton", 100, [-500, -300], [220, 38], "Previous scene",
             [call(EX_ROOT, "Back", component="SceneSwitcher")], 16, hover_target=None)
    s.button(226, "NextSceneButton", 100, [-260, -300], [220, 38], "Next scene",
             [call(EX_ROOT, "playGame", component="SceneSwitcher")], 16, hover_target=None)
    s.button(228, "WebButton", 100, [0, -300], [220, 38], "Studio web page", [], 16, hover_target=None)
    for o in s.objects:
        if o["id"] == 228:
            # No address of its own: the studio's page from the game settings, hidden when unset.
            o["components"].append({"component": "OpenURL", "button": {"ref": 228}, "URL": ""})
    return {"objects": s.objects}


if __name__ == "__main__":
    camera_assets()
    write("scenes/Title.scene.json", check_ids(title_scene()))
    extras_assets()
    write("scenes/ExtrasMenus.scene.json", check_ids(extras_scene()))
