"""Builds the player's hands and tools as rigged, animated low-poly models.

    python3 tools/art/hands.py [OUT_DIR]   (default assets/player/models)

The launcher's hands are mechanical: plated fingers on a wrist with a cable
socket at the back. Each model has idle plus the clips its tool needs (fire,
grab, retract, reload); glowing parts are a second model bound to the same
joints (NAME_glow.gltf) for an emissive material.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from creatures import S, ease, write_json  # noqa: E402
from rig import euler  # noqa: E402

BUDGET = 1500  # triangles per held model


def sampled_pose(m, length, keys, pose):
    out = []
    for name, _, _ in m.joints:
        if any(pose(k / keys).get(name) is not None for k in range(keys + 1)):
            out.append(rig.sampled(name, length, keys, lambda t, n=name: euler(*pose(t).get(n, (0, 0, 0)))))
    return out


class Hand:
    """A mechanical hand pointing along +z, palm down, cable socket at -z."""

    FINGERS = (("Index", -0.045, 0.11), ("Middle", -0.015, 0.12), ("Ring", 0.015, 0.115), ("Little", 0.045, 0.1))

    def __init__(self, name, bulk=1.0):
        self.name, self.bulk = name, bulk
        self.body = rig.Model(name)
        self.glow = rig.Model(name + "_glow")
        for m in (self.body, self.glow):
            m.joint("Wrist", None, (0, 0, 0))
            m.joint("Palm", "Wrist", (0, 0, 0.05))
            for f, x, _ in self.FINGERS:
                m.joint(f + "1", "Palm", (x * bulk, 0, 0.08))
                m.joint(f + "2", f + "1", (0, 0, 0.045))
            m.joint("Thumb1", "Palm", (-0.07 * bulk, -0.01, 0.02))
            m.joint("Thumb2", "Thumb1", (-0.02, 0, 0.04))

    def build(self):
        m, r, b = self.body, self.body.rest, self.bulk
        rig.limb(m, (0, 0, -0.09), (0, 0, 0.02), 0.04 * b, 0.045 * b, 6, "Wrist")  # forearm cuff
        rig.box(m, rig.add(r("Palm"), (0, 0, 0.035)), (0.12 * b, 0.035 * b, 0.09), "Palm")
        rig.limb(m, (0, 0, -0.12), (0, 0, -0.09), 0.02, 0.03, 6, "Wrist")  # cable socket
        for f, _, length in self.FINGERS:
            rig.box(m, rig.add(r(f + "1"), (0, 0, 0.022)), (0.022 * b, 0.022 * b, 0.045), f + "1")
            rig.box(m, rig.add(r(f + "2"), (0, 0, 0.02)), (0.019 * b, 0.019 * b, 0.04), f + "2")
        rig.box(m, rig.add(r("Thumb1"), (-0.005, 0, 0.02)), (0.024 * b, 0.024 * b, 0.04), "Thumb1")
        rig.box(m, rig.add(r("Thumb2"), (0, 0, 0.018)), (0.02 * b, 0.02 * b, 0.036), "Thumb2")
        # Pistons along the back of the hand.
        for x in (-0.03, 0.03):
            rig.limb(m, (x * b, 0.03 * b, -0.06), (x * b, 0.025 * b, 0.07), 0.008, 0.008, 4, "Wrist", "Palm")
        # The cable leaves the socket and sags back towards the launcher; in flight
        # the launcher's own cable takes over from its end.
        rig.limb(m, (0, 0, -0.12), (0, -0.025, -0.2), 0.011, 0.01, 5, "Wrist")
        rig.limb(m, (0, -0.025, -0.2), (0, -0.06, -0.27), 0.01, 0.009, 5, "Wrist")

    def curl(self, amount, thumb=None):
        pose = {}
        for f, _, _ in self.FINGERS:
            pose[f + "1"] = (55 * amount, 0, 0)
            pose[f + "2"] = (70 * amount, 0, 0)
        t = amount if thumb is None else thumb
        pose["Thumb1"] = (0, 35 * t, 0)
        pose["Thumb2"] = (0, 40 * t, 0)
        return pose

    def clips(self):
        def idle(t):
            p = self.curl(0.25 + 0.05 * S(t))
            p["Wrist"] = (2 * S(t), 1.5 * S(t, 1, 0.25), 0)
            return p

        def fire(t):  # the hand spreads and snaps forward off the launcher
            spread = ease(t / 0.2)
            p = self.curl(0.25 - 0.35 * spread)
            p["Wrist"] = (-8 * spread * (1 - ease((t - 0.6) / 0.4)), 0, 0)
            return p

        def grab(t):  # closes hard on what it hit
            return self.curl(0.25 + 0.75 * ease(t / 0.35))

        def retract(t):  # held shut, turned back towards the player
            p = self.curl(1.0 - 0.75 * ease((t - 0.6) / 0.4))
            p["Wrist"] = (0, 0, 30 * S(t, 0.5))
            return p

        def reload(t):  # a shake to reseat it on the launcher
            p = self.curl(0.25)
            p["Wrist"] = (12 * S(t, 2) * (1 - t), 0, 8 * S(t, 3) * (1 - t))
            return p

        for m in (self.body, self.glow):
            m.clip("idle", sampled_pose(m, 2.0, 8, idle))
            m.clip("fire", sampled_pose(m, 0.5, 10, fire), once=True)
            m.clip("grab", sampled_pose(m, 0.4, 8, grab), once=True)
            m.clip("retract", sampled_pose(m, 0.6, 10, retract), once=True)
            m.clip("reload", sampled_pose(m, 0.8, 12, reload), once=True)


def launcher_hand():
    h = Hand("launcher_hand")
    h.build()
    rig.blob(h.glow, (0, 0.035, 0.04), (0.012, 0.006, 0.012), "Palm", 6, 3)  # a status lamp
    h.clips()
    return h


def scanner_hand():
    h = Hand("scanner_hand")
    h.build()
    rig.limb(h.body, (0, -0.02, 0.04), (0, -0.04, 0.04), 0.04, 0.035, 8, "Palm")  # the scanner disc on the palm
    rig.limb(h.glow, (0, -0.041, 0.04), (0, -0.045, 0.04), 0.03, 0.03, 8, "Palm")
    h.clips()
    return h


def power_hand():
    h = Hand("power_hand", bulk=1.25)
    h.build()
    rig.box(h.body, (0, 0.045, -0.02), (0.1, 0.04, 0.1), "Wrist")  # the capacitor housing
    rig.blob(h.glow, (0, 0.07, -0.02), (0.035, 0.012, 0.035), "Wrist", 8, 3)  # its green core
    for x in (-0.04, 0.04):
        rig.limb(h.glow, (x, 0.03, 0.0), (x, 0.03, 0.09), 0.006, 0.006, 4, "Wrist", "Palm")
    h.clips()
    return h


class Tool:
    def __init__(self, name):
        self.body = rig.Model(name)
        self.glow = rig.Model(name + "_glow")

    def joints(self, layout):
        for m in (self.body, self.glow):
            for args in layout:
                m.joint(*args)

    def clip(self, name, length, keys, pose, once=False, slide=None):
        for m in (self.body, self.glow):
            tracks = sampled_pose(m, length, keys, pose)
            if slide:
                joint, rest, fn = slide
                tracks.append(rig.sampled(joint, length, keys, lambda t: rig.add(rest, fn(t)), "translation"))
            m.clip(name, tracks, once=once)


def pistol():
    t = Tool("pistol")
    t.joints([("Grip", None, (0, 0, 0)), ("Slide", "Grip", (0, 0.09, 0.02)), ("Trigger", "Grip", (0, 0.05, 0.04)),
              ("Magazine", "Grip", (0, -0.02, -0.005))])
    m = t.body
    rig.box(m, (0, 0.02, 0), (0.03, 0.11, 0.045), "Grip")
    rig.box(m, (0, 0.075, 0.06), (0.032, 0.03, 0.16), "Grip")  # frame
    rig.box(m, (0, 0.095, 0.065), (0.03, 0.025, 0.17), "Slide")
    rig.limb(m, (0, 0.095, 0.15), (0, 0.095, 0.16), 0.007, 0.007, 6, "Slide")  # muzzle
    rig.box(m, (0, 0.05, 0.04), (0.006, 0.02, 0.008), "Trigger")
    rig.box(m, (0, 0.045, 0.04), (0.03, 0.004, 0.04), "Grip")  # guard
    rig.box(m, (0, -0.02, -0.005), (0.024, 0.05, 0.035), "Magazine")
    rig.box(t.glow, (0, 0.109, 0.14), (0.004, 0.004, 0.004), "Slide")  # front sight dot
    rig.box(t.glow, (0, 0.109, 0.0), (0.004, 0.004, 0.004), "Slide")
    t.clip("idle", 2.0, 4, lambda u: {"Grip": (0.5 * S(u), 0, 0)})
    t.clip("fire", 0.25, 10, lambda u: {"Grip": (-12 * (1 - ease(u / 0.6)) * ease(u / 0.1), 0, 0),
                                        "Trigger": (20 * (1 - ease(u / 0.5)), 0, 0)}, once=True,
           slide=("Slide", (0, 0.09, 0.02), lambda u: (0, 0, -0.04 * (1 - ease(u / 0.7)) * ease(u / 0.08))))
    t.clip("reload", 1.2, 24, lambda u: {"Grip": (0, 0, -35 * S(u, 0.5))}, once=True,
           slide=("Magazine", (0, -0.02, -0.005), lambda u: (0, -0.25 * S(u, 0.5) * (1 - ease((u - 0.5) / 0.3)), 0)))
    return t


def flashlight():
    t = Tool("flashlight")
    t.joints([("Body", None, (0, 0, 0)), ("Switch", "Body", (0, 0.022, 0.02))])
    rig.limb(t.body, (0, 0, -0.08), (0, 0, 0.08), 0.018, 0.02, 8, "Body")
    rig.limb(t.body, (0, 0, 0.08), (0, 0, 0.12), 0.02, 0.032, 8, "Body")  # head
    rig.box(t.body, (0, 0.022, 0.02), (0.01, 0.008, 0.016), "Switch")
    rig.limb(t.glow, (0, 0, 0.12), (0, 0, 0.122), 0.028, 0.028, 8, "Body")  # the lens
    t.clip("idle", 2.0, 4, lambda u: {"Body": (0.8 * S(u), 0.6 * S(u, 1, 0.25), 0)})
    t.clip("fire", 0.2, 4, lambda u: {"Switch": (25 * S(u, 0.5), 0, 0)}, once=True)  # the click
    t.clip("reload", 0.8, 12, lambda u: {"Body": (0, 0, 90 * S(u, 0.5))}, once=True)  # a shake-and-twist
    return t


def flare_launcher():
    t = Tool("flare_launcher")
    t.joints([("Grip", None, (0, 0, 0)), ("Barrel", "Grip", (0, 0.08, 0.03)), ("Hammer", "Grip", (0, 0.09, -0.01))])
    rig.box(t.body, (0, 0.02, 0), (0.032, 0.1, 0.045), "Grip")
    # The barrel sits on the grip, hinged at its breech; the hammer behind it.
    rig.limb(t.body, (0, 0.085, 0.0), (0, 0.085, 0.16), 0.022, 0.022, 8, "Barrel")
    rig.limb(t.body, (0, 0.085, 0.16), (0, 0.085, 0.17), 0.026, 0.026, 8, "Barrel")
    rig.box(t.body, (0, 0.095, -0.015), (0.014, 0.02, 0.02), "Hammer")
    rig.limb(t.glow, (0, 0.085, 0.17), (0, 0.085, 0.171), 0.016, 0.016, 8, "Barrel")  # the flare's red tip
    t.clip("idle", 2.0, 4, lambda u: {"Grip": (0.6 * S(u), 0, 0)})
    t.clip("fire", 0.5, 10, lambda u: {"Grip": (-20 * (1 - ease(u / 0.8)) * ease(u / 0.1), 0, 0),
                                       "Hammer": (-40 * (1 - ease(u / 0.3)), 0, 0)}, once=True)
    t.clip("reload", 1.0, 16, lambda u: {"Barrel": (45 * S(u, 0.5), 0, 0), "Hammer": (-40 * S(u, 0.5), 0, 0)},
           once=True)  # the barrel breaks open and shuts
    return t


def watch():
    t = Tool("watch")
    t.joints([("Strap", None, (0, 0, 0)), ("Hand", "Strap", (0, 0.03, 0))])
    rig.limb(t.body, (0, 0, -0.02), (0, 0, 0.02), 0.028, 0.028, 10, "Strap")  # the strap round the wrist
    rig.limb(t.body, (0, 0.026, 0), (0, 0.034, 0), 0.02, 0.02, 10, "Strap")  # the case
    rig.limb(t.glow, (0, 0.0345, 0), (0, 0.035, 0), 0.016, 0.016, 10, "Strap")  # the lit face
    rig.box(t.glow, (0, 0.036, 0.006), (0.002, 0.001, 0.012), "Hand")
    t.clip("idle", 2.0, 8, lambda u: {"Hand": (0, 360 * u, 0)})
    t.clip("fire", 0.4, 8, lambda u: {"Strap": (0, 0, -25 * S(u, 0.5))}, once=True)  # turned up to be read
    return t


def launcher():
    """The bar under the view that both cables run from: a drum at each end."""
    t = Tool("launcher")
    t.joints([("Body", None, (0, 0, 0)), ("DrumL", "Body", (-0.15, 0.0, -0.02)), ("DrumR", "Body", (0.15, 0.0, -0.02))])
    rig.box(t.body, (0, 0, 0), (0.24, 0.05, 0.14), "Body")
    rig.box(t.body, (0, -0.035, -0.03), (0.3, 0.02, 0.08), "Body")  # the strap plate
    for side, x in (("DrumL", -0.15), ("DrumR", 0.15)):
        rig.limb(t.body, (x - 0.03, 0, -0.02), (x + 0.03, 0, -0.02), 0.045, 0.045, 10, side)  # the cable drum
        rig.limb(t.body, (x * 0.8, 0.0, 0.04), (x * 0.8, 0.0, 0.1), 0.018, 0.024, 8, "Body")  # the muzzle
        rig.limb(t.glow, (x * 0.55, 0.026, 0.02), (x * 0.55, 0.03, 0.02), 0.008, 0.008, 6, "Body")  # a ready lamp
    t.clip("idle", 2.0, 8, lambda u: {"Body": (0.6 * S(u), 0, 0.4 * S(u, 1, 0.25)), "DrumL": (20 * S(u), 0, 0),
                                      "DrumR": (-20 * S(u), 0, 0)})
    t.clip("fire", 0.5, 10, lambda u: {"Body": (-6 * (1 - ease(u / 0.8)) * ease(u / 0.1), 0, 0),
                                       "DrumL": (-360 * ease(u), 0, 0), "DrumR": (-360 * ease(u), 0, 0)}, once=True)
    t.clip("retract", 0.6, 12, lambda u: {"DrumL": (540 * ease(u), 0, 0), "DrumR": (540 * ease(u), 0, 0)}, once=True)
    return t


def hook():
    """A three-pronged grapple on the end of a cable."""
    t = Tool("hook")
    prongs = [("Prong%d" % i, i * 120.0) for i in range(3)]
    t.joints([("Shank", None, (0, 0, 0))] +
             [(n, "Shank", (0.018 * math.sin(math.radians(a)), 0.018 * math.cos(math.radians(a)), 0.05))
              for n, a in prongs])
    rig.limb(t.body, (0, 0, -0.06), (0, 0, 0.05), 0.012, 0.014, 6, "Shank")
    rig.limb(t.body, (0, 0, -0.07), (0, 0, -0.06), 0.02, 0.02, 6, "Shank")  # the eye the cable ties to
    for n, a in prongs:
        d = (math.sin(math.radians(a)), math.cos(math.radians(a)))
        root = (0.018 * d[0], 0.018 * d[1], 0.05)
        tip = (0.045 * d[0], 0.045 * d[1], 0.09)
        rig.limb(t.body, root, tip, 0.007, 0.005, 4, n)
        rig.limb(t.body, tip, (0.035 * d[0], 0.035 * d[1], 0.075), 0.005, 0.003, 4, n)  # the barb
    rig.limb(t.glow, (0, 0, -0.02), (0, 0, 0.02), 0.0145, 0.0145, 6, "Shank")  # a lit band

    def spread(amount):
        # Each prong opens away from the shank about its own hinge.
        return {n: (-30 * amount * math.cos(math.radians(a)), 30 * amount * math.sin(math.radians(a)), 0)
                for n, a in prongs}

    t.clip("idle", 2.0, 4, lambda u: dict(spread(0.1 + 0.05 * S(u)), Shank=(0, 0, 8 * S(u))))
    t.clip("fire", 0.4, 8, lambda u: spread(0.1 + 0.9 * ease(u / 0.3)), once=True)
    t.clip("grab", 0.3, 6, lambda u: spread(1 - 1.3 * ease(u)), once=True)
    t.clip("retract", 0.5, 8, lambda u: spread(-0.3 + 0.4 * ease(u)), once=True)
    return t


def keycard():
    """A pass card held by its clip, 12 x 8 cm; its stripe lit."""
    t = Tool("keycard")
    t.joints([("Card", None, (0, 0, 0))])
    rig.box(t.body, (0, 0, 0), (0.12, 0.008, 0.08), "Card")
    rig.box(t.body, (-0.045, 0.006, 0.0), (0.02, 0.006, 0.03), "Card")  # the clip it hangs from
    rig.box(t.glow, (0.015, 0.0045, 0.0), (0.07, 0.001, 0.012), "Card")  # the magnetic stripe's lit strip
    t.clip("idle", 2.0, 4, lambda u: {"Card": (1.0 * S(u), 0, 0.6 * S(u, 1, 0.25))})
    t.clip("fire", 0.5, 8, lambda u: {"Card": (-20 * S(u, 0.5), 0, 0)}, once=True)  # held out to a reader
    return t


# Each tool's animator: idle loops; a trigger of the clip's name (Fire, Grab,
# Retract, Reload) plays that clip once from any state and goes back to idle,
# except a grab, which stays shut on what it holds until the next trigger.
HOLDS = ("grab",)


def controller(name, clips):
    clip = lambda c: "player/models/%s.gltf#%s" % (name, c)
    once = [c for c in clips if c != "idle"]
    states = [{"name": "Idle", "clip": clip("idle")}]
    transitions = []
    for c in once:
        state = c.capitalize()
        states.append({"name": state, "clip": clip(c), "loop": False})
        if c not in HOLDS:
            transitions.append({"from": state, "to": "Idle", "duration": 0.1, "hasExitTime": True, "exitTime": 1})
        transitions.append({"from": "Any State", "to": state, "duration": 0.05,
                            "conditions": [{"parameter": state, "mode": "If"}]})
    return {"parameters": [{"name": c.capitalize(), "type": "Trigger"} for c in once],
            "layers": [{"name": "Base Layer", "entry": "Idle", "states": states, "transitions": transitions}]}


MODELS = {"launcher_hand": (launcher_hand, (0.35, 0.36, 0.38), (1.0, 0.55, 0.1)),
          "scanner_hand": (scanner_hand, (0.3, 0.34, 0.4), (0.2, 0.8, 1.0)),
          "power_hand": (power_hand, (0.28, 0.3, 0.28), (0.2, 1.0, 0.3)),
          "pistol": (pistol, (0.3, 0.3, 0.32), (0.6, 1.0, 0.5)),
          "flashlight": (flashlight, (0.2, 0.2, 0.22), (1.0, 0.95, 0.8)),
          "flare_launcher": (flare_launcher, (0.75, 0.3, 0.08), (1.0, 0.15, 0.1)),
          "watch": (watch, (0.15, 0.14, 0.13), (0.5, 1.0, 0.8)),
          "launcher": (launcher, (0.3, 0.29, 0.27), (1.0, 0.55, 0.1)),
          "hook": (hook, (0.42, 0.4, 0.37), (1.0, 0.55, 0.1)),
          "keycard": (keycard, (0.75, 0.72, 0.68), (1.0, 0.2, 0.15))}

SHEEN = 0.15  # a faint glow of the body's own colour, so a hand reads in the dark


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    # The duct's left hand: the launcher hand's plates in blue.
    write_json(os.path.join(out_dir, "launcher_hand_blue.material.json"),
               {"shader": "Standard", "color": [0.25, 0.4, 0.8, 1], "emission": [0.02, 0.035, 0.07],
                "mainTexture": "textures/models/plate.png"})
    # The power hand while it carries power: the same plates lit green from inside.
    write_json(os.path.join(out_dir, "power_hand_charged.material.json"),
               {"shader": "Standard", "color": [0.35, 0.9, 0.4, 1], "emission": [0.1, 0.6, 0.15],
                "mainTexture": "textures/models/plate.png"})
    for name, (make, colour, glow) in MODELS.items():
        t = make()
        tris = t.body.triangles() + t.glow.triangles()
        if tris > BUDGET:
            raise SystemExit("%s has %d triangles, over the budget of %d" % (name, tris, BUDGET))
        rig.write(t.body, os.path.join(out_dir, name + ".gltf"))
        rig.write(t.glow, os.path.join(out_dir, name + "_glow.gltf"))
        write_json(os.path.join(out_dir, name + ".material.json"),
                   {"shader": "Standard", "color": list(colour) + [1], "emission": [c * SHEEN for c in colour],
                    "mainTexture": "textures/models/plate.png"})
        write_json(os.path.join(out_dir, name + "_glow.material.json"),
                   {"shader": "Unlit", "color": list(glow) + [1], "emission": list(glow)})
        write_json(os.path.join(out_dir, name + ".controller.json"), controller(name, [n for n, _ in t.body.clips]))
        if name == "power_hand":
            # The duct's green hand also flexes as a whole on its own key: its
            # older clip keeps the base layer, the model's clips a layer of their own.
            flex = controller(name, [n for n, _ in t.body.clips])
            hand_layer = dict(flex["layers"][0], name="Hand")
            flex["layers"] = [{"name": "Base Layer", "entry": "Idle", "states": [
                {"name": "Idle", "clip": "handlauncher/duct/green_hand_idle.anim.json"},
                {"name": "GreenHand", "clip": "handlauncher/duct/green_hand_flex.anim.json"}],
                "transitions": [{"from": "GreenHand", "to": "Idle", "hasExitTime": True, "exitTime": 1}]}, hand_layer]
            write_json(os.path.join(out_dir, "power_hand_flex.controller.json"), flex)
        print("%-15s %4d triangles, clips %s" % (name, tris, ", ".join(n for n, _ in t.body.clips)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/player/models")
