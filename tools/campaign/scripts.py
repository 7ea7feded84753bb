#!/usr/bin/env python3
"""Writes the scripted playthroughs of playthroughs/, one a level for keyboard and
mouse, touch and gamepad (the game's --input format,
1280x720, origin bottom left). Each was worked out by playing the level and
trimmed to the moves that matter; the timings leave room for every seed."""
import json
import math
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


# The rig's own look speeds (player_rig.h): a touch drag turns 0.25 degrees a
# pixel; the right stick turns 150 degrees a second at full travel past a 0.15
# dead zone, squared, and speeds up to 1.8 times when held over.
TOUCH_DEGREES_PER_PIXEL = 0.25
PAD_SPEED = 150
PAD_DEAD_ZONE = 0.15
PAD_HELD_OVER = 0.9
PAD_ACCELERATION = 1.8
PAD_RAMP_FRAMES = 30
# At 1280x720 the rig's buttons are 115 px squares from the bottom right corner.
TOUCH_STICK = (300, 300)
TOUCH_TOOL = [(1079, 74), (1079, 201)]  # the level's first and second tools


def pad_value(degrees_per_frame):
    """Right stick travel that turns this many degrees a frame, short of held over."""
    travel = math.sqrt(abs(degrees_per_frame) * 60 / PAD_SPEED)
    return PAD_DEAD_ZONE + (1 - PAD_DEAD_ZONE) * travel


class Player:
    """One level's moves, played by one input. Turns take frames on a stick or a
    finger, so everything after a turn moves back by as many frames."""

    def __init__(self, kind):
        self.kind = kind
        self.script = Script()
        self.shift = 0

    def walk(self, start, end):
        s, start, end = self.script, start + self.shift, end + self.shift
        if self.kind == "keyboard":
            s.hold("w", start, end)
        elif self.kind == "gamepad":
            s.add(start, joystickAxis=1, value=1)
            s.add(end, joystickAxis=1, value=0)
        else:
            x, y = TOUCH_STICK
            s.touch(start, 0, "began", x, y)
            s.touch(start + 1, 0, "moved", x, y + 130)
            s.touch(end, 0, "ended", x, y + 130)

    def fire(self, start, end):
        s, start, end = self.script, start + self.shift, end + self.shift
        if self.kind == "keyboard":
            s.hold("LeftControl", start, end)
        elif self.kind == "gamepad":
            s.add(start, joystickAxis=4, value=1)
            s.add(end, joystickAxis=4, value=0)
        else:
            s.press(start, end, 1, TOUCH_TOOL[0])

    def turn(self, frame, degrees):
        s, frame = self.script, frame + self.shift
        if self.kind == "keyboard":
            s.turn(frame, degrees)
        elif self.kind == "touch":
            # one stroke of at most 480 px a frame on the right half, clear of the buttons
            left, n = 4 * abs(degrees), 0
            sign = 1 if degrees > 0 else -1
            while left > 1e-9:
                stroke = min(480, left)
                left -= stroke
                x = 680 if sign > 0 else 1200
                s.touch(frame + n, 9, "began", x, 520)
                s.touch(frame + n + 1, 9, "moved", round(x + sign * stroke, 3), 520)
                s.touch(frame + n + 2, 9, "ended", round(x + sign * stroke, 3), 520)
                n += 3
            self.shift += n
        else:
            self.shift += self.pad_turn(frame, degrees)

    def pad_turn(self, frame, degrees):
        # full stick, speeding up, while a whole frame fits; the rest below held over
        sign = 1 if degrees > 0 else -1
        left, k = abs(degrees), 0
        while True:
            step = PAD_SPEED * (1 + (PAD_ACCELERATION - 1) * min(1, (k + 1) / PAD_RAMP_FRAMES)) / 60
            if step > left:
                break
            k += 1
            left -= step
        if k:
            self.script.add(frame, joystickAxis=2, value=sign)
        slow = PAD_SPEED * (PAD_HELD_OVER - 0.01) ** 2 / 60
        m = math.ceil(left / slow - 1e-9) if left > 1e-6 else 0
        if m:
            self.script.add(frame + k, joystickAxis=2, value=round(sign * pad_value(left / m), 6))
        self.script.add(frame + k + m, joystickAxis=2, value=0)
        return k + m + 1

    def hand(self, side, start, end):
        # holds a hand out: the mouse buttons and the triggers, 0 and 4 the left
        s, start, end = self.script, start + self.shift, end + self.shift
        if self.kind == "keyboard":
            s.add(start, mouseButton=side, down=True)
            s.add(end, mouseButton=side, down=False)
        else:
            s.add(start, joystickAxis=4 + side, value=1)
            s.add(end, joystickAxis=4 + side, value=0)

    def write(self, level):
        self.script.write(f"{level}.{self.kind}.input.json")


KINDS = ("keyboard", "touch", "gamepad")


# The duct's own on-screen controls: its player walks by a stick that floats
# to where the left thumb lands; the hand buttons stand at the bottom right
# (115 px squares at 1280x720, the right hand in the corner, the blue hand above it).
STICK_DOWN = (190, 190)
STICK_UP = (190, 290)
RIGHT_BUTTON = (1206, 74)
BLUE_BUTTON = (1206, 201)


def duct_stick(s, start, end):
    # the thumb lands a frame early and pushes up, so the walk starts at start
    s.touch(start - 1, 0, "began", *STICK_DOWN)
    s.touch(start, 0, "moved", *STICK_UP)
    s.touch(end, 0, "ended", *STICK_UP)


def duct():
    s = Script()
    duct_stick(s, 5, 280)  # to the edge of the gap
    s.press(290, 345, 1, RIGHT_BUTTON)  # the right hand flings the player across
    s.swipe_turn(360, 600)  # to the hand slot on the right wall
    s.press(372, 1700, 1, RIGHT_BUTTON)  # rest the hand there until the door opens
    s.swipe_turn(1730, -720)  # to the opened door
    duct_stick(s, 1740, 2110)
    s.swipe_turn(2120, -1073)  # to the hanging sheet
    s.press(2140, 2200, 1, BLUE_BUTTON)
    s.swipe_turn(2210, 1163)  # to the scanner plate
    s.press(2240, 2700, 1, BLUE_BUTTON)
    s.swipe_turn(2290, 274)  # through the scanner door, the hand still on the plate
    duct_stick(s, 2300, 2410)
    s.swipe_turn(2415, -247)
    duct_stick(s, 2425, 2900)  # over the trap and on to the hatch
    s.write("duct.touch.input.json")


def yard(p):
    p.turn(30, 110)  # towards the green light in the east wall
    p.walk(40, 400)


def hall(p):
    p.walk(10, 245)  # up the hall to the side room's doorway; the crawler rolls over the grinder
    p.turn(400, 90)  # once it is gone, through the doorway
    p.walk(405, 525)
    p.turn(530, 90)  # and down the side room to the lift
    p.walk(535, 735)


def chassis_bay(p):
    p.walk(10, 160)  # up the corridor, the hall guard straight ahead
    p.fire(160, 250)  # and shoot it down before it shoots back
    p.walk(260, 335)  # out of the corridor
    p.turn(340, 90)
    p.walk(345, 575)  # along the south side, far from the patrols
    p.turn(580, 90)
    p.walk(585, 885)  # down behind the corridor to the lift


def day_care(p):
    p.turn(10, 29.8)
    p.walk(15, 231)  # to the pass on the east toy chest
    p.turn(235, -92.6)
    p.walk(240, 297)  # clear of the building blocks
    p.turn(300, 62.8)
    p.walk(305, 505)  # north to the back door


# The same duct by keys and by pad: the rig walks its body at 4 m/s and turns it
# by the degree, where the duct's own stick walks 2.46 m/s and its look turns
# 8/60 of a degree a pixel.
DUCT_WALK = 2.4612 / 4
DUCT_DEGREES_PER_PIXEL = 8 / 60
LEFT, RIGHT = 0, 1


def duct_by_rig(p):
    def walk(start, end):
        p.walk(start, start + round((end - start) * DUCT_WALK))

    def turn(frame, pixels):
        p.turn(frame, pixels * DUCT_DEGREES_PER_PIXEL)

    walk(5, 280)  # to the edge of the gap
    p.hand(RIGHT, 290, 345)  # the right hand flings the player across
    turn(360, 600)  # to the hand slot on the right wall
    p.hand(RIGHT, 372, 1700)  # rest the hand there until the door opens
    turn(1730, -720)  # to the opened door
    walk(1740, 2110)
    turn(2120, -1073)  # to the hanging sheet
    p.hand(LEFT, 2140, 2200)
    turn(2210, 1163)  # to the scanner plate
    p.hand(LEFT, 2240, 2580)  # let go once through: the faster walk would stretch the rope
    turn(2290, 274)  # through the scanner door, the hand still on the plate
    walk(2300, 2410)
    turn(2415, -247)
    walk(2425, 2900)  # over the trap and on to the hatch


RIG_LEVELS = {"SampleScene": yard, "Level": hall, "chasis": chassis_bay, "Daycare": day_care}


if __name__ == "__main__":
    for level, moves in RIG_LEVELS.items():
        for kind in KINDS:
            player = Player(kind)
            moves(player)
            player.write(level)
    duct()
    for kind in ("keyboard", "gamepad"):
        player = Player(kind)
        duct_by_rig(player)
        player.write("duct")
