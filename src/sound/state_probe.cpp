/*
 * Looks up one named value on an object, trying its components in order and then its animator; the
 * first match wins.
 */
#include "sound/state_probe.h"

#include <typeinfo>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

std::optional<Json> ReadState(World& world, const GameObject* object, const std::string& name) {
  if (!object || name.empty()) return std::nullopt;
  const Registry& r = world.registry();
  for (const auto& c : object->components()) {
    const ClassInfo* info = r.FindByType(typeid(*c));
    if (!info) continue;
    const FieldInfo* f = info->FindField(name);
    // A field that can't be written out doesn't end the search; a later component may still have
    // the name.
    if (!f || !f->write) continue;
    WriteContext ctx;
    ctx.world = &world;
    return f->write(info->Self(c.get()), ctx);
  }
  // HasParameter is asked first, so a missing parameter gives nothing rather than false.
  if (Animator* a = object->GetComponent<Animator>(); a && a->HasParameter(name)) return Json(a->GetBool(name));
  return std::nullopt;
}
