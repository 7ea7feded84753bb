"""Builds the levels' props as low-poly textured models.

    python3 tools/art/props.py [OUT_DIR]   (default assets/world/models)

Each prop is PROP.gltf/.bin and PROP.material.json on a texture of
tools/art/textures.py. Sizes are in metres, standing on y 0 and centred on
x and z, so a prop replaces a box of the same size in place.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402
from creatures import write_json  # noqa: E402

BUDGET = 600  # triangles per prop


def crate():
    m = rig.Model("crate")
    rig.box(m, (0, 0.5, 0), (0.92, 0.92, 0.92), None)
    for y in (0.04, 0.96):  # the frame: rails top and bottom, posts at the corners
        for x in (-0.46, 0.46):
            rig.box(m, (x, y, 0), (0.1, 0.08, 1.0), None)
        for z in (-0.46, 0.46):
            rig.box(m, (0, y, z), (1.0, 0.08, 0.1), None)
    for x in (-0.46, 0.46):
        for z in (-0.46, 0.46):
            rig.box(m, (x, 0.5, z), (0.1, 1.0, 0.1), None)
    return m, "wood", (0.85, 0.8, 0.75)


def cot():
    m = rig.Model("cot")
    rig.box(m, (0, 0.42, 0), (0.8, 0.1, 1.9), None)  # mattress
    rig.box(m, (0, 0.5, -0.8), (0.55, 0.08, 0.3), None)  # pillow
    for x in (-0.42, 0.42):
        rig.limb(m, (x, 0.35, -0.95), (x, 0.35, 0.95), 0.025, 0.025, 6, None)  # side rails
        for z in (-0.9, 0.9):
            rig.limb(m, (x, 0.0, z), (x, 0.36, z), 0.02, 0.02, 6, None)  # legs
    return m, "concrete", (0.55, 0.6, 0.55)


def vent():
    m = rig.Model("vent")
    rig.box(m, (0, 0.3, 0), (0.7, 0.06, 0.6), None)  # frame, lying as on a wall or floor
    for k in range(6):
        z = -0.25 + k * 0.1
        rig.box(m, (0, 0.34, z), (0.62, 0.02, 0.035), None)  # slats
    for x in (-0.3, 0.3):
        for z in (-0.25, 0.25):
            rig.limb(m, (x, 0.33, z), (x, 0.345, z), 0.012, 0.012, 6, None)  # screws
    return m, "rust", (0.8, 0.8, 0.8)


def keypad():
    m = rig.Model("keypad")
    rig.box(m, (0, 0.0, 0.0), (0.14, 0.2, 0.03), None)
    rig.box(m, (0, 0.075, -0.018), (0.1, 0.03, 0.008), None)  # the display
    for row in range(4):
        for col in range(3):
            rig.box(m, (-0.035 + col * 0.035, 0.03 - row * 0.032, -0.02), (0.026, 0.024, 0.012), None)
    return m, "plate", (0.5, 0.5, 0.52)


def door():
    m = rig.Model("door")
    rig.box(m, (0, 1.0, 0), (1.0, 2.0, 0.08), None)
    for y in (0.55, 1.45):  # two sunken panels either side
        for z in (-0.045, 0.045):
            rig.box(m, (0, y, z), (0.7, 0.65, 0.02), None)
    for z in (-0.07, 0.07):
        rig.limb(m, (0.38, 1.0, z * 0.6), (0.38, 1.0, z * 1.6), 0.02, 0.02, 6, None)  # handle stems
        rig.box(m, (0.33, 1.0, z * 1.6), (0.14, 0.025, 0.025), None)
    rig.box(m, (0, 1.0, 0), (1.1, 2.1, 0.02), None)  # the frame's lip
    return m, "rust", (0.6, 0.62, 0.65)


PROPS = {"crate": crate, "cot": cot, "vent": vent, "keypad": keypad, "door": door}


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, make in PROPS.items():
        m, texture, colour = make()
        if m.triangles() > BUDGET:
            raise SystemExit("%s has %d triangles, over the budget of %d" % (name, m.triangles(), BUDGET))
        rig.write(m, os.path.join(out_dir, name + ".gltf"))
        write_json(os.path.join(out_dir, name + ".material.json"),
                   {"shader": "Standard", "color": list(colour) + [1], "mainTexture": "textures/models/%s.png" % texture})
        print("%-7s %4d triangles" % (name, m.triangles()))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/world/models")
