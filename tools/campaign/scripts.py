#!/usr/bin/env python3
"""Writes the scripted playthroughs of playthroughs/ (the game's --input format,
1280x720, origin bottom left). Each was worked out by playing the level and
trimmed to the moves that matter; the timings leave room for every seed."""
import json
import pathlib

OUT = pathlib.Path(__file__).resolve().parents[2] / "playthroughs"


class Script:
    def __init__(self):
        self.events = []

    def add(self, frame, **event):
        self.events.append({"frame": frame, **event})

    # keyboard and mouse
    def hold(self, key, start, end):
        self.add(start, key=key, down=True)
        self.add(end, key=key, down=False)

    def turn(self, frame, degrees):
        # the players turn 0.2 degrees a pixel of mouse
        self.add(frame, mouseDelta=[round(degrees * 5), 0])

    def pitch(self, frame, degrees):
        self.add(frame, mouseDelta=[0, round(degrees * 5)])

    def click(self, frame, button=0, length=3):
        self.add(frame, mouseButton=button, down=True)
        self.add(frame + length, mouseButton=button, down=False)

    # touches
    def touch(self, frame, tid, phase, x, y):
        self.add(frame, touch={"id": tid, "phase": phase, "position": [x, y]})

    def press(self, start, end, tid, at):
        self.touch(start, tid, "began", *at)
        self.touch(end, tid, "ended", *at)

    def swipe_turn(self, frame, dx):
        # a finger on the right half sweeps dx pixels, 300 a frame, at most 600 a stroke
        left = abs(dx)
        while left > 0:
            x = 660 if dx > 0 else 1270
            n = 0
            stroke = min(600, left)
            left -= stroke
            self.touch(frame, 9, "began", x, 500)
            while stroke > 0:
                s = min(300, stroke)
                stroke -= s
                x += s if dx > 0 else -s
                n += 1
                self.touch(frame + n, 9, "moved", x, 500)
            self.touch(frame + n + 1, 9, "ended", x, 500)
            frame += n + 2

    def write(self, name):
        self.events.sort(key=lambda e: e["frame"])
        text = "[\n" + ",\n".join(" " + json.dumps(e) for e in self.events) + "\n]\n"
        (OUT / name).write_text(text)


def yard():
    s = Script()
    s.turn(30, 110)  # towards the green light in the east wall
    s.hold("w", 40, 400)
    s.write("SampleScene.keyboard.input.json")


# The duct's own on-screen controls (its player walks by the stick).
STICK_UP = (190, 290)
RIGHT_BUTTON = (1130, 150)
BLUE_BUTTON = (1130, 340)


def duct():
    s = Script()
    s.press(5, 280, 0, STICK_UP)  # to the edge of the gap
    s.press(290, 345, 1, RIGHT_BUTTON)  # the right hand flings the player across
    s.swipe_turn(360, 600)  # to the hand slot on the right wall
    s.press(372, 1700, 1, RIGHT_BUTTON)  # rest the hand there until the door opens
    s.swipe_turn(1730, -720)  # to the opened door
    s.press(1740, 2110, 0, STICK_UP)
    s.swipe_turn(2120, -1073)  # to the hanging sheet
    s.press(2140, 2200, 1, BLUE_BUTTON)
    s.swipe_turn(2210, 1163)  # to the scanner plate
    s.press(2240, 2700, 1, BLUE_BUTTON)
    s.swipe_turn(2290, 274)  # through the scanner door, the hand still on the plate
    s.press(2300, 2410, 0, STICK_UP)
    s.swipe_turn(2415, -247)
    s.press(2425, 2900, 0, STICK_UP)  # over the trap and on to the hatch
    s.write("duct.touch.input.json")


def hall():
    s = Script()
    s.hold("w", 10, 245)  # up the hall to the side room's doorway; the crawler rolls over the grinder
    s.turn(400, 90)  # once it is gone, through the doorway
    s.hold("w", 405, 525)
    s.turn(530, 90)  # and down the side room to the lift
    s.hold("w", 535, 735)
    s.write("Level.keyboard.input.json")


def chassis_bay():
    s = Script()
    s.hold("w", 10, 160)  # up the corridor, the hall guard straight ahead
    s.hold("LeftControl", 160, 250)  # and shoot it down before it shoots back
    s.hold("w", 260, 335)  # out of the corridor
    s.turn(340, 90)
    s.hold("w", 345, 575)  # along the south side, far from the patrols
    s.turn(580, 90)
    s.hold("w", 585, 885)  # down behind the corridor to the lift
    s.write("chasis.keyboard.input.json")


def day_care():
    s = Script()
    s.turn(10, 29.8)
    s.hold("w", 15, 231)  # to the pass on the east toy chest
    s.turn(235, -92.6)
    s.hold("w", 240, 297)  # clear of the building blocks
    s.turn(300, 62.8)
    s.hold("w", 305, 505)  # north to the back door
    s.write("Daycare.keyboard.input.json")


if __name__ == "__main__":
    chassis_bay()
    day_care()
    yard()
    duct()
    hall()
