"""Rigged low-poly models written as glTF 2.0 (.gltf + .bin), by code.

Everything is built in the game's own axes (left-handed, +y up, +z the
model's forward) and mirrored to glTF's right-handed axes on writing. Output
depends only on the inputs: the same model writes the same bytes.
"""

import json
import math
import struct

# --- small vector helpers ----------------------------------------------------


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    n = math.sqrt(dot(a, a))
    return (0.0, 1.0, 0.0) if n < 1e-9 else mul(a, 1.0 / n)


def lerp(a, b, t):
    return add(a, mul(sub(b, a), t))


def quat_axis(axis, deg):
    """A rotation of deg degrees about an axis of the game's axes, (x, y, z, w)."""
    ax = norm(axis)
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return (ax[0] * s, ax[1] * s, ax[2] * s, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def euler(x=0.0, y=0.0, z=0.0):
    """Degrees about x, then y, then z of the parent (pitch, yaw, roll)."""
    return quat_mul(quat_axis((0, 0, 1), z), quat_mul(quat_axis((0, 1, 0), y), quat_axis((1, 0, 0), x)))


# --- the model ---------------------------------------------------------------

UV_SCALE = 3.0


class Model:
    def __init__(self, name):
        self.name = name
        self.joints = []  # (name, parent index, rest offset from the parent)
        self.positions, self.normals, self.uvs = [], [], []
        self.vjoints, self.vweights = [], []
        self.clips = []  # (name, [(joint, "rotation"|"translation", times, values, step)])
        self.once = set()

    def joint(self, name, parent, offset):
        pi = -1 if parent is None else self.index(parent)
        self.joints.append((name, pi, tuple(float(v) for v in offset)))
        return name

    def index(self, name):
        for i, j in enumerate(self.joints):
            if j[0] == name:
                return i
        raise KeyError(name)

    def rest(self, name):
        """Where a joint stands at rest, in model space."""
        i = self.index(name)
        p = (0.0, 0.0, 0.0)
        while i >= 0:
            p = add(p, self.joints[i][2])
            i = self.joints[i][1]
        return p

    def triangles(self):
        return len(self.positions) // 3

    # Faces are flat-shaded triangles; `inside` is a point behind the face,
    # so every face turns outwards whatever order its corners came in.
    def tri(self, a, b, c, inside, influences):
        n = norm(cross(sub(b, a), sub(c, a)))
        centre = mul(add(add(a, b), c), 1.0 / 3.0)
        if dot(n, sub(centre, inside)) < 0:
            b, c = c, b
            n = mul(n, -1.0)
        # Textures are projected along the face's main axis, UV_SCALE repeats a metre.
        axis = max(range(3), key=lambda i: abs(n[i]))
        u_axis, v_axis = [i for i in range(3) if i != axis]
        uv_of = lambda p: (round(p[u_axis] * UV_SCALE, 5), round(p[v_axis] * UV_SCALE, 5))
        # Our front faces wind so that cross(b - a, c - a) points inwards.
        for p in (a, c, b):
            uv = uv_of(p)
            self.positions.append(p)
            self.normals.append(n)
            self.uvs.append(uv)
            js, ws = influences(p)
            self.vjoints.append(js)
            self.vweights.append(ws)

    def clip(self, name, tracks, once=False):
        """A clip; once: it plays through and holds its last pose (attacks, deaths)."""
        self.clips.append((name, tracks))
        if once:
            self.once.add(name)


def rigid(joint_index):
    return lambda p: ((joint_index or 0, 0, 0, 0), (1.0, 0.0, 0.0, 0.0))


def _joint(m, name):
    """A part's joint index; None (no joint) on an unrigged model."""
    return None if name is None else m.index(name)


def blend(ja, jb, a, b):
    """Weights sliding from joint ja at point a to joint jb at point b."""
    axis = sub(b, a)
    length2 = max(dot(axis, axis), 1e-9)

    def f(p):
        t = min(1.0, max(0.0, dot(sub(p, a), axis) / length2))
        t = min(1.0, max(0.0, (t - 0.25) / 0.5))
        if t <= 0.0:
            return (ja, 0, 0, 0), (1.0, 0.0, 0.0, 0.0)
        if t >= 1.0:
            return (jb, 0, 0, 0), (1.0, 0.0, 0.0, 0.0)
        return (ja, jb, 0, 0), (1.0 - t, t, 0.0, 0.0)

    return f


def limb(m, a, b, ra, rb, sides, ja, jb=None, twist=0.0):
    """A tapered prism from a (radius ra) to b (radius rb), bending from ja to jb."""
    inf = rigid(_joint(m, ja)) if jb is None else blend(m.index(ja), m.index(jb), a, b)
    axis = norm(sub(b, a))
    side = norm(cross(axis, (0.0, 0.0, 1.0) if abs(axis[2]) < 0.9 else (1.0, 0.0, 0.0)))
    up = cross(axis, side)
    rings = []
    for centre, r in ((a, ra), (b, rb)):
        ring = []
        for i in range(sides):
            ang = 2 * math.pi * i / sides + twist
            ring.append(add(centre, add(mul(side, math.cos(ang) * r), mul(up, math.sin(ang) * r))))
        rings.append(ring)
    mid = lerp(a, b, 0.5)
    for i in range(sides):
        k = (i + 1) % sides
        p0, p1, q0, q1 = rings[0][i], rings[0][k], rings[1][i], rings[1][k]
        m.tri(p0, p1, q1, mid, inf)
        m.tri(p0, q1, q0, mid, inf)
    for centre, ring, inward in ((a, rings[0], lerp(a, b, 0.1)), (b, rings[1], lerp(a, b, 0.9))):
        for i in range(1, sides - 1):
            m.tri(ring[0], ring[i], ring[i + 1], inward, inf)


def blob(m, centre, radii, joint, seg=8, rings=5, squash=None):
    """An ellipsoid (optionally pushed out of shape by squash(dir) -> scale)."""
    inf = rigid(_joint(m, joint))
    pts = []
    for r in range(rings + 1):
        phi = math.pi * r / rings
        row = []
        for i in range(seg):
            th = 2 * math.pi * i / seg
            d = (math.sin(phi) * math.cos(th), math.cos(phi), math.sin(phi) * math.sin(th))
            s = squash(d) if squash else 1.0
            row.append(add(centre, (d[0] * radii[0] * s, d[1] * radii[1] * s, d[2] * radii[2] * s)))
        pts.append(row)
    for r in range(rings):
        for i in range(seg):
            k = (i + 1) % seg
            if r > 0:
                m.tri(pts[r][i], pts[r][k], pts[r + 1][k], centre, inf)
            if r < rings - 1:
                m.tri(pts[r][i], pts[r + 1][k], pts[r + 1][i], centre, inf)


def box(m, centre, size, joint):
    inf = rigid(_joint(m, joint))
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    c = [add(centre, (sx * hx, sy * hy, sz * hz)) for sx in (-1, 1) for sy in (-1, 1) for sz in (-1, 1)]
    for q in ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)):
        m.tri(c[q[0]], c[q[1]], c[q[2]], centre, inf)
        m.tri(c[q[0]], c[q[2]], c[q[3]], centre, inf)


# --- clips -------------------------------------------------------------------


def sampled(joint, length, keys, fn, path="rotation"):
    """A track of keys+1 evenly spaced samples of fn(phase in [0, 1])."""
    times, values = [], []
    for k in range(keys + 1):
        t = k / keys
        times.append(round(length * t, 6))
        values.append(fn(t))
    return (joint, path, times, values, False)


# --- writing -----------------------------------------------------------------


def _mirror_point(p):
    return (p[0], p[1], -p[2])


def _mirror_quat(q):
    return (-q[0], -q[1], q[2], q[3])


def _f32(v):
    """The float a file reader will see, so JSON and binary agree."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


class _Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views, self.accessors = [], []

    def add(self, fmt, rows, gltf_type, component, target=None, minmax=False):
        while len(self.data) % 4:
            self.data.append(0)
        start = len(self.data)
        for row in rows:
            self.data += struct.pack("<" + fmt, *row)
        view = {"buffer": 0, "byteOffset": start, "byteLength": len(self.data) - start}
        if target:
            view["target"] = target
        self.views.append(view)
        acc = {"bufferView": len(self.views) - 1, "componentType": component, "count": len(rows), "type": gltf_type}
        if minmax:
            acc["min"] = [_f32(min(r[i] for r in rows)) for i in range(len(rows[0]))]
            acc["max"] = [_f32(max(r[i] for r in rows)) for i in range(len(rows[0]))]
        self.accessors.append(acc)
        return len(self.accessors) - 1


def write(model, gltf_path, material_name=None):
    """Writes model as gltf_path and its .bin beside it (a model without
    joints is written as a plain, unrigged mesh)."""
    if not model.joints:
        return _write_static(model, gltf_path)
    buf = _Buffer()
    FLOAT, UBYTE, USHORT = 5126, 5121, 5123
    pos = buf.add("3f", [_mirror_point(p) for p in model.positions], "VEC3", FLOAT, 34962, minmax=True)
    nrm = buf.add("3f", [_mirror_point(n) for n in model.normals], "VEC3", FLOAT, 34962)
    uv = buf.add("2f", model.uvs, "VEC2", FLOAT, 34962)
    jts = buf.add("4B", model.vjoints, "VEC4", UBYTE, 34962)
    wts = buf.add("4f", model.vweights, "VEC4", FLOAT, 34962)
    ibms = []
    for name, _, _ in model.joints:
        r = _mirror_point(model.rest(name))
        ibms.append((1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -r[0], -r[1], -r[2], 1))
    ibm = buf.add("16f", ibms, "MAT4", FLOAT)

    nodes = [{"name": model.name, "mesh": 0, "skin": 0}]
    for i, (name, parent, offset) in enumerate(model.joints):
        node = {"name": name}
        t = _mirror_point(offset)
        if any(t):
            node["translation"] = [_f32(v) for v in t]
        children = [1 + k for k, j in enumerate(model.joints) if j[1] == i]
        if children:
            node["children"] = children
        nodes.append(node)
    roots = [1 + i for i, j in enumerate(model.joints) if j[1] < 0]

    animations = []
    for clip_name, tracks in model.clips:
        samplers, channels = [], []
        for joint, path, times, values, step in tracks:
            t_acc = buf.add("f", [(t,) for t in times], "SCALAR", FLOAT, minmax=True)
            if path == "rotation":
                v_acc = buf.add("4f", [_mirror_quat(q) for q in values], "VEC4", FLOAT)
            else:
                v_acc = buf.add("3f", [_mirror_point(v) for v in values], "VEC3", FLOAT)
            samplers.append({"input": t_acc, "output": v_acc, "interpolation": "STEP" if step else "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": 1 + model.index(joint), "path": path}})
        anim = {"name": clip_name, "samplers": samplers, "channels": channels}
        if clip_name in model.once:
            anim["extras"] = {"loop": False}
        animations.append(anim)

    bin_name = gltf_path.rsplit("/", 1)[-1].rsplit(".", 1)[0] + ".bin"
    doc = {
        "asset": {"version": "2.0", "generator": "tools/art"},
        "scene": 0,
        "scenes": [{"nodes": [0] + roots}],
        "nodes": nodes,
        "meshes": [{"name": model.name, "primitives": [{
            "attributes": {"POSITION": pos, "NORMAL": nrm, "TEXCOORD_0": uv, "JOINTS_0": jts, "WEIGHTS_0": wts},
            "mode": 4}]}],
        "skins": [{"joints": [1 + i for i in range(len(model.joints))], "inverseBindMatrices": ibm}],
        "animations": animations,
        "accessors": buf.accessors,
        "bufferViews": buf.views,
        "buffers": [{"uri": bin_name, "byteLength": len(buf.data)}],
    }
    if material_name:
        doc["meshes"][0]["extras"] = {"material": material_name}
    with open(gltf_path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")
    with open(gltf_path.rsplit(".", 1)[0] + ".bin", "wb") as f:
        f.write(bytes(buf.data))


def _write_static(model, gltf_path):
    buf = _Buffer()
    FLOAT = 5126
    pos = buf.add("3f", [_mirror_point(p) for p in model.positions], "VEC3", FLOAT, 34962, minmax=True)
    nrm = buf.add("3f", [_mirror_point(n) for n in model.normals], "VEC3", FLOAT, 34962)
    uv = buf.add("2f", model.uvs, "VEC2", FLOAT, 34962)
    bin_name = gltf_path.rsplit("/", 1)[-1].rsplit(".", 1)[0] + ".bin"
    doc = {
        "asset": {"version": "2.0", "generator": "tools/art"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": model.name, "mesh": 0}],
        "meshes": [{"name": model.name, "primitives": [
            {"attributes": {"POSITION": pos, "NORMAL": nrm, "TEXCOORD_0": uv}, "mode": 4}]}],
        "accessors": buf.accessors,
        "bufferViews": buf.views,
        "buffers": [{"uri": bin_name, "byteLength": len(buf.data)}],
    }
    with open(gltf_path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")
    with open(gltf_path.rsplit(".", 1)[0] + ".bin", "wb") as f:
        f.write(bytes(buf.data))
