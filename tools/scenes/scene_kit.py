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


def hide_box(o):
    """A box that stays as the collider of a model drawn in its place: its renderer is off."""
    next(c for c in o["components"] if c["component"] == "MeshRenderer")["enabled"] = False
    return o


def crate_models(first_id, boxes):
    """The crate model inside each of the boxes, one id each from first_id."""
    for i, parent in enumerate(boxes):
        objs.append({"id": first_id + i, "name": "Crate%dModel" % i, "parent": parent, "position": [0, -0.5, 0],
                     "static": False,
                     "components": [{"component": "MeshFilter", "mesh": "world/models/crate.gltf"},
                                    {"component": "MeshRenderer", "materials": ["world/models/crate.material.json"]}]})


def monster_model(oid, kind, name, parent, position=None, upright=False, controller=None, position_first=False):
    """The rigged model of a monster (enemies/models/KIND) drawn in place of its greybox
    body under parent, id oid, with its eyes as oid + 1."""
    skinned = {"component": "SkinnedMesh"}
    if upright:
        skinned["upright"] = True
    comps = [{"component": "MeshFilter", "mesh": "enemies/models/%s.gltf" % kind},
             {"component": "MeshRenderer", "materials": ["enemies/models/%s.material.json" % kind]}, skinned]
    if controller:
        comps.append({"component": "Animator", "controller": controller})
    o = {"id": oid, "name": name + "Model", "parent": parent, "static": False}
    if position is not None and position_first:
        o["position"] = position
    o["components"] = comps
    if position is not None and not position_first:
        o["position"] = position
    objs.append(o)
    objs.append({"id": oid + 1, "name": name + "Eyes", "parent": oid, "static": False, "components": [
        {"component": "MeshFilter", "mesh": "enemies/models/%s_eyes.gltf" % kind},
        {"component": "MeshRenderer", "shadowCastingMode": "Off",
         "materials": ["enemies/models/%s_eyes.material.json" % kind]},
        {"component": "SkinnedMesh"}]})
