/*
 * Turns a running world into one JSON document. DumpWorld writes the global values, lets each
 * system add keys of its own, then walks the hierarchy from the root objects and appends one entry
 * per object by way of DumpObject. DumpObject looks up each component's class in the registry and
 * reads its registered fields through a WriteContext in Dump mode. Both entry points hold the
 * world's log for as long as they read.
 */
#include "platform/scene/dump.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registry.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_manager.h"

using Json = nlohmann::json;

namespace {
Json V3(const Vector3& v) { return {v.x, v.y, v.z}; }

// A dump reads the game and must not change it: whatever a getter would log
// while being read is refused (and no once-only line is spent on it).
class HoldLog {
 public:
  // Holds nest: DumpWorld keeps one while each DumpObject call takes and releases its own, so the
  // two calls must stay paired.
  explicit HoldLog(Log& log) : log_(log) { log_.Hold(); }
  ~HoldLog() { log_.Release(); }

 private:
  Log& log_;
};

// Writes a flat list, parent before children; the nesting shows only in each entry's "path".
void DumpTree(World& world, GameObject* go, Json& out) {
  out.push_back(DumpObject(world, go));
  for (Transform* c : go->transform()->children()) DumpTree(world, c->gameObject(), out);
}

// All classes of the chain write into one object, so if two of them register the same field name,
// the one later in the chain is kept.
Json DumpFields(const Object* obj, const ClassInfo* info, WriteContext& ctx) {
  Json fields = Json::object();
  for (const ClassInfo* c : info->Chain()) {
    if (!c->cast) continue;
    const void* self = c->cast(const_cast<Object*>(obj));
    if (!self) continue;
    for (const auto& f : c->fields) {
      if (!f.write) continue;
      // A getter that throws costs only its own field: the error text takes the place of the value
      // and the dump goes on.
      try {
        fields[f.name] = f.write(self, ctx);
      } catch (const std::exception& e) {
        fields[f.name] = std::string("<error: ") + e.what() + ">";
      }
    }
  }
  return fields;
}
}  // namespace

Json DumpObject(World& world, GameObject* go) {
  HoldLog hold(world.log());
  WriteContext ctx;
  ctx.mode = WriteContext::Mode::Dump;
  ctx.world = &world;
  Transform* t = go->transform();
  Json o;
  o["path"] = go->Path();
  o["name"] = go->name;
  o["tag"] = go->tag;
  std::string layer = world.project().LayerToName(go->layer);
  // An unnamed layer is written as its number: with the default names, layer 5 gives "UI" and
  // layer 3 gives 3.
  o["layer"] = layer.empty() ? Json(go->layer) : Json(layer);
  o["active"] = go->activeSelf();
  o["activeInHierarchy"] = go->activeInHierarchy();
  o["static"] = go->isStatic;
  o["position"] = V3(t->position());
  o["rotation"] = V3(t->eulerAngles());
  o["localPosition"] = V3(t->localPosition());
  o["localRotation"] = V3(t->localEulerAngles());
  o["localScale"] = V3(t->localScale());
  // Only a transform of a derived class gets a "rect"; for a plain one the pose above is enough.
  if (typeid(*t) != typeid(Transform))
    if (const ClassInfo* ti = Registry::Default().FindByType(typeid(*t))) o["rect"] = DumpFields(t, ti, ctx);
  Json comps = Json::array();
  for (const auto& c : go->components()) {
    if (c.get() == t) continue;
    const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
    // An unregistered component is still listed, with its type name but without fields.
    Json cj = info ? DumpFields(c.get(), info, ctx) : Json::object();
    // "type" names the class; a field of that name (a light's type) moves
    // under "fields" so neither is lost.
    if (cj.contains("type")) {
      cj["fields"] = Json{{"type", cj["type"]}};
      cj.erase("type");
    }
    cj["type"] = info ? info->name : c->TypeName();
    cj["component"] = cj["type"];
    auto* b = dynamic_cast<Behaviour*>(c.get());
    // A component that is not a Behaviour has no switch of its own and is reported as enabled.
    cj["enabled"] = b ? b->enabled() : true;
    comps.push_back(std::move(cj));
  }
  o["components"] = std::move(comps);
  return o;
}

Json DumpWorld(World& world) {
  HoldLog hold(world.log());
  Json d;
  Scene s = world.scenes().GetActiveScene();
  d["scene"] = s.name;
  d["buildIndex"] = s.buildIndex;
  d["frame"] = world.time().frameCount;
  d["time"] = world.time().time;
  d["realtime"] = world.time().realtimeSinceStartup;
  d["timeScale"] = world.time().timeScale;
  d["prefs"] = world.prefs().ToJson();
  Json log = Json::array();
  for (const auto& l : world.log().lines())
    log.push_back({{"level", LogLevelName(l.level)}, {"text", l.text}, {"frame", l.frame}});
  d["log"] = std::move(log);
  if (world.log().dropped() > 0) d["logDropped"] = world.log().dropped();  // older lines than these
  d["sounds"] = Json::array();
  d["quit"] = world.quitRequested();
  // System keys land at the top level and replace what is already there, such as the empty
  // "sounds" list, which stays when no system writes that key. "objects" is set afterwards and so
  // cannot be replaced.
  for (const auto& sys : world.systems()) {
    Json extra = sys->Dump();
    if (extra.is_object())
      for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
  }
  Json objects = Json::array();
  for (GameObject* root : world.RootObjects()) DumpTree(world, root, objects);
  d["objects"] = std::move(objects);
  return d;
}
