"""The small rigged model the engine's tests load: a bar of two joints."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402


def two_joint_bar():
    m = rig.Model("bar")
    m.joint("Root", None, (0, 0, 0))
    m.joint("Tip", "Root", (0, 1, 0))
    rig.limb(m, (0, 0, 0), (0, 2, 0), 0.1, 0.1, 4, "Root", "Tip")
    # "bend" turns the tip a quarter about z over a second; "snap" steps it halfway.
    m.clip("bend", [rig.sampled("Tip", 1.0, 2, lambda t: rig.quat_axis((0, 0, 1), 90 * t))])
    m.clip("snap", [("Tip", "rotation", [0.0, 0.5], [rig.quat_axis((0, 0, 1), 0), rig.quat_axis((0, 0, 1), 90)],
                     True)], once=True)
    return m


def main(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    rig.write(two_joint_bar(), os.path.join(out_dir, "skinned_bar.gltf"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "tests/fixtures/render")
