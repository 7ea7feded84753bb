"""Builds every monster as a rigged, animated low-poly model.

    python3 tools/art/creatures.py [OUT_DIR]   (default assets/enemies/models)

Each kind gets KIND.gltf/.bin (the body), KIND_eyes.gltf/.bin (its eyes,
bound to the same joints, drawn with an emissive material so they read in
the dark) and the clips idle, walk, run, attack, hurt and death. Every kind
stays under BUDGET triangles, body and eyes together.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from rig import euler  # noqa: E402

BUDGET = 3000  # triangles per creature, for a phone
CLIPS = ("idle", "walk", "run", "attack", "hurt", "death")


def S(t, cycles=1.0, offset=0.0):
    return math.sin(2 * math.pi * (t * cycles + offset))


def ease(t):
    t = min(1.0, max(0.0, t))
    return t * t * (3 - 2 * t)


# --- two-legged kinds ---------------------------------------------------------


class Biped:
    """A two-legged, two-armed body from proportions.

    p: hip (hip height), spine, chest, neck, head (radius), shoulder (half
    width), arm, fore, thigh, shin, hipw (half width), lean (forward lean of
    the spine, 0..1), girth (torso radius), limb (limb radius), neckfwd.
    """

    def __init__(self, name, **p):
        self.p = p
        self.body = rig.Model(name)
        self.eyes = rig.Model(name + "_eyes")
        for m in (self.body, self.eyes):
            self.skeleton(m)

    def skeleton(self, m):
        p = self.p
        lean = p.get("lean", 0.0)
        m.joint("Hips", None, (0, p["hip"], 0))
        m.joint("Spine", "Hips", (0, p["spine"] * math.cos(lean * 0.6), p["spine"] * math.sin(lean * 0.6)))
        m.joint("Chest", "Spine", (0, p["chest"] * math.cos(lean), p["chest"] * math.sin(lean)))
        m.joint("Neck", "Chest", (0, p["neck"], p.get("neckfwd", 0.0)))
        m.joint("Head", "Neck", (0, p["head"] * 0.8, p["head"] * 0.2))
        for side, sx in (("L", -1), ("R", 1)):
            m.joint("UpperArm" + side, "Chest", (sx * p["shoulder"], -p["chest"] * 0.1, 0))
            m.joint("Forearm" + side, "UpperArm" + side, (sx * 0.02, -p["arm"], 0))
            m.joint("Hand" + side, "Forearm" + side, (0, -p["fore"], 0))
            m.joint("Thigh" + side, "Hips", (sx * p["hipw"], -0.05, 0))
            m.joint("Shin" + side, "Thigh" + side, (0, -p["thigh"], 0.02))
            m.joint("Foot" + side, "Shin" + side, (0, -p["shin"] + 0.04, 0))

    def r(self, j):
        return self.body.rest(j)

    def limbs(self, sides=6):
        m, p, r = self.body, self.p, self.r
        lr = p.get("limb", 0.06)
        for s in ("L", "R"):
            rig.limb(m, r("UpperArm" + s), r("Forearm" + s), lr * 1.2, lr, sides, "UpperArm" + s, "Forearm" + s)
            rig.limb(m, r("Forearm" + s), r("Hand" + s), lr, lr * 0.7, sides, "Forearm" + s, "Hand" + s)
            rig.limb(m, r("Thigh" + s), r("Shin" + s), lr * 1.5, lr * 1.1, sides, "Thigh" + s, "Shin" + s)
            rig.limb(m, r("Shin" + s), r("Foot" + s), lr * 1.1, lr * 0.8, sides, "Shin" + s, "Foot" + s)

    def claws(self, length, count=3, spread=0.05):
        m, r = self.body, self.r
        for s, sx in (("L", -1), ("R", 1)):
            h = r("Hand" + s)
            for k in range(count):
                off = (k - (count - 1) / 2) * spread
                tip = rig.add(h, (sx * 0.02 + off, -length, length * 0.35))
                rig.limb(m, rig.add(h, (off, 0, 0)), tip, 0.018, 0.004, 4, "Hand" + s)

    def feet(self, length=0.22):
        m, r = self.body, self.r
        for s in ("L", "R"):
            f = r("Foot" + s)
            rig.box(m, rig.add(f, (0, -0.02, length * 0.35)), (0.1, 0.05, length), "Foot" + s)

    def torso(self, seg=8, rings=5, squash=None):
        m, p, r = self.body, self.p, self.r
        g = p.get("girth", 0.18)
        rig.blob(m, rig.lerp(r("Hips"), r("Spine"), 0.5), (g * 1.1, p["spine"] * 0.7, g * 0.8), "Hips", seg, rings)
        rig.blob(m, rig.lerp(r("Spine"), r("Neck"), 0.5), (g * 1.3, p["chest"] * 0.65, g * 0.9), "Chest", seg, rings,
                 squash)
        rig.limb(m, r("Neck"), r("Head"), g * 0.35, g * 0.3, 6, "Neck", "Head")

    def eye_pair(self, spread, up, fwd, size, joint="Head", count=2):
        centre = self.r(joint)
        for k in range(count):
            x = (k - (count - 1) / 2) * spread
            rig.blob(self.eyes, rig.add(centre, (x, up, fwd)), (size, size * 0.8, size * 0.6), joint, 6, 3)

    def clips(self, walk_len=1.0, run_len=0.6, stride=28, arm_swing=22, attack="claw", heavy=0.0):
        p = self.p
        hip = p["hip"]
        m_list = (self.body, self.eyes)

        def tracks(length, keys, pose, hips_offset=None):
            out = []
            joints = [j[0] for j in self.body.joints]
            for j in joints:
                if any(pose(0.0 + k / keys).get(j) is not None for k in range(keys + 1)):
                    out.append(rig.sampled(j, length, keys, lambda t, j=j: euler(*pose(t).get(j, (0, 0, 0)))))
            if hips_offset:
                out.append(rig.sampled("Hips", length, keys, lambda t: rig.add((0, hip, 0), hips_offset(t)),
                                       "translation"))
            return out

        def gait(t, amp, arm, bend, lean):
            return {
                "ThighL": (-amp * S(t), 0, 0), "ThighR": (amp * S(t), 0, 0),
                "ShinL": (bend * max(0, S(t, 1, 0.25)), 0, 0), "ShinR": (bend * max(0, -S(t, 1, 0.25)), 0, 0),
                "UpperArmL": (arm * S(t), 0, 0), "UpperArmR": (-arm * S(t), 0, 0),
                "ForearmL": (-10 - arm * 0.4, 0, 0), "ForearmR": (-10 - arm * 0.4, 0, 0),
                "Spine": (lean, 4 * S(t), 0), "Chest": (lean * 0.5, -6 * S(t), 2 * S(t)),
                "Head": (-lean * 0.8, 3 * S(t, 2), 0),
            }

        idle = lambda t: {"Chest": (3 * S(t), 0, 1.5 * S(t, 1, 0.3)), "Head": (-2 + 4 * S(t, 1, 0.2), 6 * S(t), 0),
                          "Spine": (2 + 2 * S(t), 0, 0), "UpperArmL": (3 * S(t), 0, -4), "UpperArmR": (3 * S(t), 0, 4),
                          "ForearmL": (-6, 0, 0), "ForearmR": (-6, 0, 0)}
        walk = lambda t: gait(t, stride, arm_swing, 35, 6 + heavy * 6)
        run = lambda t: gait(t, stride * 1.6, arm_swing * 1.8, 70, 18 + heavy * 4)

        def attack_pose(t):
            wind, strike = ease(t / 0.4), ease((t - 0.4) / 0.25)
            back = ease((t - 0.75) / 0.25)
            up = -150 * wind + 130 * strike
            up *= 1 - back
            lean = (-12 * wind + 35 * strike) * (1 - back)
            pose = {"UpperArmL": (up, 0, -10 * wind), "UpperArmR": (up, 0, 10 * wind),
                    "ForearmL": (-30 * wind * (1 - back), 0, 0), "ForearmR": (-30 * wind * (1 - back), 0, 0),
                    "Spine": (lean * 0.5, 0, 0), "Chest": (lean * 0.5, 0, 0), "Head": (-lean * 0.4, 0, 0)}
            if attack == "bite":
                pose["Neck"] = (40 * strike * (1 - back) - 20 * wind, 0, 0)
            return pose

        def hurt(t):
            k = math.sin(math.pi * min(1.0, t / 0.9))
            return {"Spine": (-18 * k, 0, 6 * k), "Chest": (-14 * k, 8 * k, 0), "Head": (-25 * k, -15 * k, 0),
                    "UpperArmL": (-30 * k, 0, -25 * k), "UpperArmR": (-30 * k, 0, 25 * k)}

        def death(t):
            buckle, fall = ease(t / 0.35), ease((t - 0.25) / 0.6)
            return {"Hips": (84 * fall, 0, 6 * fall), "ThighL": (-40 * buckle * (1 - fall), 0, 0),
                    "ThighR": (-50 * buckle * (1 - fall), 0, 0), "ShinL": (60 * buckle * (1 - fall), 0, 0),
                    "ShinR": (70 * buckle * (1 - fall), 0, 0), "Head": (20 * fall, 30 * fall, 0),
                    "UpperArmL": (-40 * fall, 0, -50 * fall), "UpperArmR": (-20 * fall, 0, 60 * fall)}

        def death_drop(t):
            buckle, fall = ease(t / 0.35), ease((t - 0.25) / 0.6)
            low = hip * 0.25 * buckle * (1 - fall)
            return (0, -low - (hip - p.get("girth", 0.18)) * fall, 0)

        bob = lambda amt: (lambda t: (0, amt * abs(S(t)) - amt * 0.5, 0))
        for m in m_list:
            m.clip("idle", tracks(2.4, 12, idle))
            m.clip("walk", tracks(walk_len, 16, walk, bob(0.05)))
            m.clip("run", tracks(run_len, 16, run, bob(0.09)))
            m.clip("attack", tracks(1.0, 20, attack_pose), once=True)
            m.clip("hurt", tracks(0.45, 8, hurt), once=True)
            m.clip("death", tracks(1.4, 20, death, death_drop), once=True)


def spindra():
    b = Biped("spindra", hip=1.25, spine=0.3, chest=0.45, neck=0.2, head=0.16, shoulder=0.2, arm=0.75, fore=0.7,
              thigh=0.65, shin=0.62, hipw=0.1, lean=0.45, girth=0.12, limb=0.035, neckfwd=0.12)
    b.torso(squash=lambda d: 1.0 + 0.25 * max(0.0, -d[2]))  # a ridge of spine on its back
    b.limbs()
    b.claws(0.28, 3, 0.035)
    rig.blob(b.body, rig.add(b.r("Head"), (0, 0.02, 0.05)), (0.1, 0.2, 0.13), "Head", 8, 5)  # a long skull
    b.feet(0.12)
    b.eye_pair(0.07, 0.04, 0.16, 0.022)
    b.clips(walk_len=1.4, run_len=0.7, stride=34, arm_swing=14)
    return b


def stalker():
    b = Biped("stalker", hip=0.95, spine=0.3, chest=0.38, neck=0.35, head=0.15, shoulder=0.22, arm=0.45, fore=0.45,
              thigh=0.5, shin=0.48, hipw=0.12, lean=0.9, girth=0.16, limb=0.05, neckfwd=0.25)
    b.torso()
    b.limbs()
    b.claws(0.2, 4, 0.03)
    rig.blob(b.body, rig.add(b.r("Head"), (0, 0, 0.08)), (0.12, 0.1, 0.2), "Head", 8, 5)  # a snout held low
    for k in range(5):  # quills down the back
        base = rig.lerp(b.r("Spine"), b.r("Neck"), k / 5)
        rig.limb(b.body, rig.add(base, (0, 0.1, -0.12)), rig.add(base, (0, 0.3, -0.3)), 0.025, 0.003, 4, "Chest")
    b.feet(0.18)
    b.eye_pair(0.05, 0.03, 0.24, 0.018, count=4)
    b.clips(walk_len=1.2, run_len=0.55, stride=30, arm_swing=10, attack="bite")
    return b


def brute():
    b = Biped("brute", hip=0.85, spine=0.35, chest=0.5, neck=0.08, head=0.17, shoulder=0.45, arm=0.55, fore=0.55,
              thigh=0.42, shin=0.42, hipw=0.2, lean=0.35, girth=0.34, limb=0.11, neckfwd=0.15)
    b.torso(seg=10, rings=6, squash=lambda d: 1.0 + 0.35 * max(0.0, d[1]))  # a hump of shoulders
    b.limbs(sides=7)
    for s in ("L", "R"):  # fists like hammers
        rig.blob(b.body, b.r("Hand" + s), (0.14, 0.16, 0.14), "Hand" + s, 7, 4)
        rig.blob(b.body, b.r("UpperArm" + s), (0.2, 0.18, 0.2), "UpperArm" + s, 7, 4)
    rig.blob(b.body, rig.add(b.r("Head"), (0, -0.03, 0.04)), (0.17, 0.14, 0.16), "Head", 8, 5)
    b.feet(0.3)
    b.eye_pair(0.12, 0.02, 0.15, 0.025)
    b.clips(walk_len=1.5, run_len=0.8, stride=22, arm_swing=26, heavy=1.0)
    return b


def sleeper():
    b = Biped("sleeper", hip=0.95, spine=0.28, chest=0.35, neck=0.14, head=0.13, shoulder=0.17, arm=0.38, fore=0.36,
              thigh=0.48, shin=0.45, hipw=0.09, lean=0.2, girth=0.11, limb=0.035, neckfwd=0.1)
    b.torso(squash=lambda d: 1.0 + 0.08 * math.sin(d[1] * 18.0))  # ribs under the skin
    b.limbs()
    rig.blob(b.body, rig.add(b.r("Head"), (0, -0.02, 0.03)), (0.12, 0.15, 0.13), "Head", 8, 5)
    # A hanging gown that falls from the shoulders.
    rig.limb(b.body, rig.add(b.r("Chest"), (0, 0.2, 0)), rig.add(b.r("Hips"), (0, -0.35, 0)), 0.2, 0.3, 8, "Chest",
             "Hips")
    b.feet(0.16)
    b.eye_pair(0.06, 0.0, 0.12, 0.02)
    b.clips(walk_len=1.8, run_len=0.8, stride=18, arm_swing=6)
    return b


def doll():
    b = Biped("doll", hip=0.42, spine=0.14, chest=0.16, neck=0.06, head=0.2, shoulder=0.13, arm=0.18, fore=0.16,
              thigh=0.2, shin=0.19, hipw=0.07, lean=0.0, girth=0.12, limb=0.04)
    b.torso()
    b.limbs(sides=5)
    rig.blob(b.body, rig.add(b.r("Head"), (0, 0.08, 0)), (0.2, 0.21, 0.19), "Head", 10, 6)  # a big porcelain head
    rig.limb(b.body, rig.add(b.r("Chest"), (0, 0.05, 0)), rig.add(b.r("Hips"), (0, -0.2, 0)), 0.1, 0.22, 8, "Chest",
             "Hips")  # the dress
    b.feet(0.08)
    b.eye_pair(0.09, 0.1, 0.18, 0.035)
    b.clips(walk_len=0.9, run_len=0.45, stride=30, arm_swing=30)
    return b


def runner():
    b = Biped("runner", hip=0.9, spine=0.28, chest=0.34, neck=0.16, head=0.13, shoulder=0.18, arm=0.4, fore=0.38,
              thigh=0.45, shin=0.5, hipw=0.1, lean=0.7, girth=0.13, limb=0.045, neckfwd=0.08)
    b.torso()
    b.limbs()
    # A jaw that hangs open.
    rig.blob(b.body, rig.add(b.r("Head"), (0, 0.02, 0)), (0.11, 0.12, 0.14), "Head", 8, 5)
    rig.limb(b.body, rig.add(b.r("Head"), (0, -0.05, 0.05)), rig.add(b.r("Head"), (0, -0.2, 0.16)), 0.06, 0.03, 5,
             "Head")
    b.claws(0.12, 2, 0.04)
    b.feet(0.2)
    b.eye_pair(0.07, 0.04, 0.11, 0.02)
    b.clips(walk_len=0.9, run_len=0.42, stride=36, arm_swing=34)
    return b


def chassis():
    """The configurable guards: a machine in a man's shape, all plates and pistons."""
    b = Biped("chassis", hip=0.9, spine=0.25, chest=0.4, neck=0.1, head=0.14, shoulder=0.28, arm=0.38, fore=0.38,
              thigh=0.45, shin=0.42, hipw=0.13, lean=0.05, girth=0.2, limb=0.05)
    m, r = b.body, b.r
    rig.box(m, rig.lerp(r("Spine"), r("Neck"), 0.5), (0.5, 0.42, 0.3), "Chest")
    rig.box(m, rig.lerp(r("Hips"), r("Spine"), 0.5), (0.34, 0.24, 0.24), "Hips")
    rig.limb(m, r("Hips"), r("Chest"), 0.06, 0.06, 6, "Hips", "Chest")
    rig.box(m, rig.add(r("Head"), (0, 0.02, 0)), (0.24, 0.22, 0.26), "Head")
    rig.limb(m, r("Neck"), r("Head"), 0.05, 0.05, 6, "Neck", "Head")
    for s in ("L", "R"):
        rig.box(m, rig.lerp(r("UpperArm" + s), r("Forearm" + s), 0.4), (0.12, 0.3, 0.12), "UpperArm" + s)
        rig.box(m, rig.lerp(r("Forearm" + s), r("Hand" + s), 0.5), (0.1, 0.34, 0.1), "Forearm" + s)
        rig.box(m, r("Hand" + s), (0.1, 0.1, 0.12), "Hand" + s)
        rig.box(m, rig.lerp(r("Thigh" + s), r("Shin" + s), 0.5), (0.14, 0.4, 0.16), "Thigh" + s)
        rig.box(m, rig.lerp(r("Shin" + s), r("Foot" + s), 0.5), (0.12, 0.38, 0.14), "Shin" + s)
        rig.box(m, rig.add(r("UpperArm" + s), (0, 0.05, 0)), (0.18, 0.1, 0.2), "UpperArm" + s)  # pauldron
    b.feet(0.26)
    rig.box(b.eyes, rig.add(r("Head"), (0, 0.04, 0.135)), (0.18, 0.035, 0.01), "Head")  # the visor slit
    b.clips(walk_len=1.1, run_len=0.6, stride=26, arm_swing=18)
    return b


# --- many-legged kinds --------------------------------------------------------


class Crawler:
    """A low body on pairs of legs, with a mouth in front."""

    def __init__(self, name, pairs, length, width, height, leg, segments=3, tail=0.0, head=0.14):
        self.name, self.pairs, self.length, self.width = name, pairs, length, width
        self.height, self.leg, self.segments, self.tail, self.head = height, leg, segments, tail, head
        self.body = rig.Model(name)
        self.eyes = rig.Model(name + "_eyes")
        for m in (self.body, self.eyes):
            self.skeleton(m)

    def skeleton(self, m):
        seg = self.length / self.segments
        m.joint("Body", None, (0, self.height, 0))
        m.joint("Front", "Body", (0, 0.02, seg))
        m.joint("Head", "Front", (0, 0.03, seg * 0.8))
        prev = "Body"
        for k in range(1, self.segments):
            m.joint("Back%d" % k, prev, (0, 0, -seg))
            prev = "Back%d" % k
        self.last = prev
        if self.tail:
            m.joint("Tail", prev, (0, 0, -seg * 0.7))
        for i in range(self.pairs):
            at = self.leg_base(i)
            for side, sx in (("L", -1), ("R", 1)):
                m.joint("Leg%d%s" % (i, side), at, (sx * self.width * 0.8, 0, 0))
                m.joint("Knee%d%s" % (i, side), "Leg%d%s" % (i, side), (sx * self.leg * 0.6, self.leg * 0.35, 0))
                m.joint("Claw%d%s" % (i, side), "Knee%d%s" % (i, side),
                        (sx * self.leg * 0.25, -self.height - self.leg * 0.35, 0))

    def leg_base(self, i):
        names = ["Front", "Body"] + ["Back%d" % k for k in range(1, self.segments)]
        return names[min(len(names) - 1, int(i * len(names) / self.pairs))]

    def build(self, girth=1.0, spikes=0):
        m = self.body
        r = m.rest
        seg = self.length / self.segments
        for j in ["Front", "Body"] + ["Back%d" % k for k in range(1, self.segments)]:
            rig.blob(m, r(j), (self.width * girth, self.width * 0.6 * girth, seg * 0.75), j, 8, 5)
        rig.blob(m, r("Head"), (self.head * 1.1, self.head * 0.8, self.head), "Head", 8, 5)
        if self.tail:
            rig.limb(m, r(self.last), rig.add(r("Tail"), (0, 0.1, -self.tail)), self.width * 0.4, 0.01, 6, self.last,
                     "Tail")
        for k in range(spikes):
            j = ["Front", "Body"][k % 2]
            base = rig.add(r(j), ((k - spikes / 2) * 0.06, self.width * 0.45, 0))
            rig.limb(m, base, rig.add(base, (0, 0.18, -0.1)), 0.03, 0.004, 4, j)
        for i in range(self.pairs):
            for s in ("L", "R"):
                leg, knee, claw = "Leg%d%s" % (i, s), "Knee%d%s" % (i, s), "Claw%d%s" % (i, s)
                rig.limb(m, r(leg), r(knee), 0.045, 0.035, 5, leg, knee)
                rig.limb(m, r(knee), r(claw), 0.035, 0.006, 5, knee, claw)

    def eye_row(self, count, spread, size):
        for k in range(count):
            x = (k - (count - 1) / 2) * spread
            up = 0.03 * (1 - abs(x) / max(spread * count, 1e-6))
            rig.blob(self.eyes, rig.add(self.body.rest("Head"), (x, self.head * 0.35 + up, self.head * 0.85)),
                     (size, size, size * 0.6), "Head", 6, 3)

    def clips(self, walk_len=0.8, run_len=0.45):
        h = self.height

        def legs(t, swing, lift):
            pose = {}
            for i in range(self.pairs):
                for s, sx in (("L", -1), ("R", 1)):
                    phase = (i + (0 if s == "L" else 1)) % 2 * 0.5
                    pose["Leg%d%s" % (i, s)] = (0, swing * S(t, 1, phase) * -sx, lift * max(0, S(t, 1, phase + 0.25)) * sx)
            return pose

        def idle(t):
            p = legs(t, 2, 3)
            p["Head"] = (6 * S(t), 10 * S(t, 1, 0.3), 0)
            p["Front"] = (2 * S(t), 0, 0)
            return p

        def walk(t):
            p = legs(t, 22, 18)
            p["Body"] = (0, 5 * S(t), 2 * S(t, 2))
            return p

        def run(t):
            p = legs(t, 34, 28)
            p["Body"] = (4 * S(t, 2), 7 * S(t), 0)
            p["Front"] = (-6 * S(t, 2), 0, 0)
            return p

        def attack(t):
            rear, lunge, back = ease(t / 0.35), ease((t - 0.35) / 0.2), ease((t - 0.7) / 0.3)
            k = (1 - back)
            return {"Front": ((-35 * rear + 55 * lunge) * k, 0, 0), "Head": ((-20 * rear + 30 * lunge) * k, 0, 0),
                    "Leg0L": (0, 0, -40 * rear * k), "Leg0R": (0, 0, 40 * rear * k)}

        def hurt(t):
            k = math.sin(math.pi * min(1.0, t / 0.9))
            return {"Body": (0, 0, 14 * k), "Front": (-20 * k, 10 * k, 0), "Head": (-15 * k, 0, 0)}

        def death(t):
            f = ease(t / 0.8)
            p = {"Body": (0, 0, 170 * ease((t - 0.2) / 0.8))}
            for i in range(self.pairs):
                for s, sx in (("L", -1), ("R", 1)):
                    p["Knee%d%s" % (i, s)] = (0, 0, -60 * f * sx)
            return p

        def tracks(length, keys, pose, drop=None):
            out = []
            for name, _, _ in self.body.joints:
                if any(pose(k / keys).get(name) is not None for k in range(keys + 1)):
                    out.append(rig.sampled(name, length, keys, lambda t, n=name: euler(*pose(t).get(n, (0, 0, 0)))))
            if drop:
                out.append(rig.sampled("Body", length, keys, lambda t: (0, h + drop(t), 0), "translation"))
            return out

        for m in (self.body, self.eyes):
            m.clip("idle", tracks(2.0, 12, idle, lambda t: 0.02 * S(t)))
            m.clip("walk", tracks(walk_len, 16, walk, lambda t: 0.03 * abs(S(t, 2))))
            m.clip("run", tracks(run_len, 16, run, lambda t: 0.06 * abs(S(t, 2))))
            m.clip("attack", tracks(0.9, 18, attack), once=True)
            m.clip("hurt", tracks(0.4, 8, hurt), once=True)
            m.clip("death", tracks(1.2, 16, death, lambda t: (self.width * 0.6 - h) * ease(t / 0.6)), once=True)


def crawler():
    c = Crawler("crawler", pairs=3, length=0.9, width=0.24, height=0.32, leg=0.42, segments=3)
    c.build(girth=1.1, spikes=0)
    c.eye_row(5, 0.045, 0.018)
    c.clips(walk_len=0.7, run_len=0.4)
    return c


def chaser():
    """The hounds that hunt in packs: four legs, a long tail, ridged back."""
    c = Crawler("chaser", pairs=2, length=0.8, width=0.17, height=0.55, leg=0.35, segments=2, tail=0.4, head=0.13)
    c.build(girth=0.95, spikes=6)
    c.eye_row(2, 0.09, 0.02)
    c.clips(walk_len=0.8, run_len=0.38)
    return c


def fleer():
    """The day care's scuttler: a pale toy-sized thing on four pairs of thin legs that runs from light."""
    c = Crawler("fleer", pairs=4, length=0.5, width=0.1, height=0.16, leg=0.26, segments=3, tail=0.15, head=0.08)
    c.build(girth=1.0, spikes=0)
    c.eye_row(4, 0.03, 0.012)
    c.clips(walk_len=0.45, run_len=0.22)
    return c


# Body colour and emission, eye colour: each kind its own, all dim until lit.
LOOKS = {
    "spindra": ((0.55, 0.52, 0.5), (0.02, 0.02, 0.02), (0.85, 0.95, 1.0)),
    "crawler": ((0.42, 0.12, 0.1), (0.05, 0.0, 0.0), (1.0, 0.75, 0.1)),
    "stalker": ((0.16, 0.17, 0.15), (0.0, 0.0, 0.0), (0.4, 1.0, 0.3)),
    "brute": ((0.35, 0.24, 0.2), (0.02, 0.0, 0.0), (1.0, 0.15, 0.05)),
    "sleeper": ((0.7, 0.68, 0.62), (0.03, 0.03, 0.03), (0.6, 0.3, 1.0)),
    "doll": ((0.88, 0.8, 0.74), (0.04, 0.03, 0.03), (0.95, 0.08, 0.06)),
    "runner": ((0.3, 0.1, 0.12), (0.03, 0.0, 0.0), (1.0, 0.9, 0.8)),
    "chassis": ((0.32, 0.34, 0.36), (0.0, 0.0, 0.0), (1.0, 0.1, 0.05)),
    "chaser": ((0.22, 0.16, 0.14), (0.0, 0.0, 0.0), (1.0, 0.45, 0.0)),
    "fleer": ((0.62, 0.6, 0.52), (0.02, 0.02, 0.015), (0.55, 1.0, 0.95)),
}


# The surface of each kind (tools/art/textures.py).
SKINS = {"spindra": "hide", "crawler": "flesh", "stalker": "hide", "brute": "flesh", "sleeper": "hide",
         "doll": "porcelain", "runner": "flesh", "chassis": "plate", "chaser": "hide",
         "fleer": "porcelain"}


def write_json(path, doc):
    import json
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")


def controller(kind, speed_default=0.0):
    """Six states, one per clip: Speed picks idle, walk or run; the triggers the rest.

    A monster that never stops hunting gets a Speed that starts at a run, a
    slow stalker one that starts at a walk."""
    clip = lambda name: "enemies/models/%s.gltf#%s" % (kind, name)
    speed = lambda mode, v: {"parameter": "Speed", "mode": mode, "threshold": v}
    return {
        "parameters": [{"name": "Speed", "type": "Float", "default": speed_default}, {"name": "Attack", "type": "Trigger"},
                       {"name": "Hurt", "type": "Trigger"}, {"name": "Die", "type": "Trigger"}],
        "layers": [{"name": "Base Layer", "entry": "Idle", "states": [
            {"name": "Idle", "clip": clip("idle")}, {"name": "Walk", "clip": clip("walk")},
            {"name": "Run", "clip": clip("run")}, {"name": "Attack", "clip": clip("attack"), "loop": False},
            {"name": "Hurt", "clip": clip("hurt"), "loop": False}, {"name": "Death", "clip": clip("death"), "loop": False}],
            "transitions": [
                {"from": "Idle", "to": "Walk", "duration": 0.2, "conditions": [speed("Greater", 0.1)]},
                {"from": "Walk", "to": "Idle", "duration": 0.2, "conditions": [speed("Less", 0.1)]},
                {"from": "Walk", "to": "Run", "duration": 0.2, "conditions": [speed("Greater", 2.5)]},
                {"from": "Run", "to": "Walk", "duration": 0.2, "conditions": [speed("Less", 2.5)]},
                {"from": "Attack", "to": "Idle", "duration": 0.15, "hasExitTime": True, "exitTime": 1},
                {"from": "Hurt", "to": "Idle", "duration": 0.1, "hasExitTime": True, "exitTime": 1},
                {"from": "Any State", "to": "Attack", "duration": 0.1, "conditions": [{"parameter": "Attack", "mode": "If"}]},
                {"from": "Any State", "to": "Hurt", "duration": 0.05, "conditions": [{"parameter": "Hurt", "mode": "If"}]},
                {"from": "Any State", "to": "Death", "duration": 0.1, "canTransitionToSelf": False,
                 "conditions": [{"parameter": "Die", "mode": "If"}]}]}]}


KINDS = {"spindra": spindra, "crawler": crawler, "stalker": stalker, "brute": brute, "sleeper": sleeper,
         "doll": doll, "runner": runner, "chassis": chassis, "chaser": chaser,
         "fleer": fleer}


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for kind, make in KINDS.items():
        c = make()
        tris = c.body.triangles() + c.eyes.triangles()
        if tris > BUDGET:
            raise SystemExit("%s has %d triangles, over the budget of %d" % (kind, tris, BUDGET))
        names = [n for n, _ in c.body.clips]
        assert tuple(names) == CLIPS, (kind, names)
        rig.write(c.body, os.path.join(out_dir, kind + ".gltf"))
        rig.write(c.eyes, os.path.join(out_dir, kind + "_eyes.gltf"))
        body, glow, eye = LOOKS[kind]
        write_json(os.path.join(out_dir, kind + ".material.json"),
                   {"shader": "Standard", "color": list(body) + [1], "emission": list(glow),
                    "mainTexture": "textures/models/%s.png" % SKINS[kind]})
        write_json(os.path.join(out_dir, kind + "_eyes.material.json"),
                   {"shader": "Unlit", "color": list(eye) + [1], "emission": list(eye)})
        write_json(os.path.join(out_dir, kind + ".controller.json"), controller(kind))
        write_json(os.path.join(out_dir, kind + "_chase.controller.json"), controller(kind, 3.0))
        write_json(os.path.join(out_dir, kind + "_walk.controller.json"), controller(kind, 1.0))
        print("%-8s %4d triangles, %2d joints" % (kind, tris, len(c.body.joints)))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/enemies/models")
