"""What the scene generators share: the object list being written and the helpers that
add plain objects, boxes and trigger volumes to it."""

objs = []


def obj(id, name, pos=None, comps=None, **kw):
    o = {"id": id, "name": name}
    if pos is not None:
        o["position"] = pos
    o.update(kw)
    o["components"] = comps or []
    objs.append(o)
    return o


def box(id, name, pos, scale, mat, collider=True, static=True, extra=None, **kw):
    comps = [{"component": "MeshFilter", "mesh": "builtin/cube"},
             {"component": "MeshRenderer", "materials": [mat]}]
    if collider:
        comps.append({"component": "BoxCollider"})
    return obj(id, name, pos, comps + (extra or []), scale=scale, static=static, **kw)


def volume(size, center=(0, 0, 0)):
    return {"component": "BoxCollider", "isTrigger": True, "size": list(size), "center": list(center)}
