#!/usr/bin/env python3
"""Lays out the title's Extras list (assets/scenes/Title.scene.json) so the device rooms fit
above Back: the showcases one a row, the three device rooms in one row, the players' room and
the phone-settings room below them. Rows are 48 px apart, so the list ends where it did and
shows whole on a 1170x540 screen. Re-running it changes nothing more; everything else in the
title stays as it is.
Run from anywhere: python3 tools/campaign/extras_buttons.py"""
import copy
import json
import pathlib

TITLE = pathlib.Path(__file__).resolve().parents[2] / "assets" / "scenes" / "Title.scene.json"
EXTRAS = 370
TEMPLATE = "Devices2Button"
ROW = 42  # button height
SHOWCASES = ["MenusButton", "WarehouseButton", "PlayerTestbedButton", "GraphicsOptionsButton", "DoorsTestbedButton"]
FIRST_Y = 96
# (button, label, scene, x, y, width, font size)
ROOMS = [
    ("DevicesButton", "Devices 1", "Devices", -217, -144, 86, 16),
    ("Devices2Button", "Devices 2", "Devices2", -130, -144, 86, 16),
    ("Devices3Button", "Devices 3", "Devices3", -43, -144, 86, 16),
    ("PlayersButton", "Players", "Players", -197, -192, 126, 19),
    ("PhoneSettingsButton", "Phone", "PhoneSettings", -63, -192, 126, 19),
]


def main():
    scene = json.loads(TITLE.read_text())
    objects = scene["objects"]
    by_name = {(o.get("parent"), o.get("name")): o for o in objects}
    template = by_name[(EXTRAS, TEMPLATE)]
    template_label = next(o for o in objects if o.get("parent") == template["id"])
    next_id = max(o["id"] for o in objects) + 1
    for name, label, target, x, y, width, size in ROOMS:
        button = by_name.get((EXTRAS, name))
        if button is None:
            button = copy.deepcopy(template)
            button["id"], button["name"] = next_id, name
            text = copy.deepcopy(template_label)
            text["id"], text["parent"] = next_id + 1, next_id
            next_id += 2
            at = objects.index(by_name[(EXTRAS, "BackButton")])
            objects[at:at] = [button, text]
        button["rect"] = {"anchoredPosition": [x, y], "sizeDelta": [width, ROW]}
        for c in button["components"]:
            if c["component"] == "Button":
                c["onClick"][0]["arg"] = target
        text = next(o for o in objects if o.get("parent") == button["id"])
        for c in text["components"]:
            if c["component"] == "Text":
                c["text"], c["fontSize"] = label, size
    for k, name in enumerate(SHOWCASES):
        by_name[(EXTRAS, name)]["rect"] = {"anchoredPosition": [-130, FIRST_Y - 48 * k], "sizeDelta": [260, ROW]}
    TITLE.write_text(json.dumps(scene, indent=1, ensure_ascii=False) + "\n")
    print("wrote", TITLE)


if __name__ == "__main__":
    main()
