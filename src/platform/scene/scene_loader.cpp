/*
 * Builds game objects from the JSON of a scene or prefab in stages. ParseJson copies the object
 * list and indexes the ids, BuildSome creates objects and components, in portions if asked,
 * LinkParents ties the hierarchy once all objects exist, and ReadAllFields fills the components
 * when references can be resolved. Until the end everything is staged: owned_ owns the objects and
 * order_ lists them. Register then hands them to the world and activates them, KeepAsTemplate
 * hands them to the assets, and CheckTemplates only inspects them. Problems are logged and
 * counted, and building goes on past those of single objects.
 */
#include "platform/scene/scene_loader.h"

#include <tuple>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/json_limits.h"
#include "platform/core/world.h"
#include "platform/reflect/codec.h"
#include "platform/reflect/registry.h"
#include "platform/scene/instantiate.h"
#include "platform/scene/project_settings.h"

using Json = nlohmann::json;

// Stands for the element of objects_ at the same index. The Json pointers lead into objects_, so
// that array must not change once they are set. object stays null for an element that is not a
// JSON object.
struct SceneBuilder::Entry {
  const Json* json = nullptr;
  long long id = 0;
  bool hasId = false;
  GameObject* object = nullptr;                                // root of a prefab instance, or the object
  std::vector<std::pair<Component*, const Json*>> components;  // fields to read
  // Set only when the file writes "rect" and the RectTransform could be created.
  const Json* rect = nullptr;
  const Json* overrides = nullptr;  // prefab instance "fields"
  // Components a prefab instance adds to objects inside it, with the inner
  // path for messages.
  std::vector<std::tuple<Component*, const Json*, std::string>> added;
  std::string path;  // for messages
};

namespace {
// Any other key is reported by CreateObject but does not stop the object. "comment" is in the list
// so that notes in a file pass without a warning.
const char* kObjectKeys[] = {"id",       "name",       "tag",     "layer",         "active",          "static",
                             "position", "rotation",   "scale",   "parent",        "prefab",          "fields",
                             "rect",     "components", "comment", "addComponents", "removeComponents"};
bool IsObjectKey(const std::string& k) {
  for (const char* key : kObjectKeys)
    if (k == key) return true;
  return false;
}

// A scene or prefab holds at most this many objects, nested at most this deep.
constexpr size_t kMaxObjects = 200000;
// A top object has depth 0, so a chain linked by ids may hold 1001 entries from top to bottom.
constexpr int kMaxHierarchyDepth = 1000;
// Messages name an object by at most this many levels of its path.
constexpr int kMessagePathLevels = 12;

// Gives the default name for a missing or badly typed one without reporting it; CreateObject does
// that.
std::string NameOf(const Json& object) {
  auto it = object.find("name");
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string("GameObject");
}

// The object's path for messages: its last levels only, so that naming every
// object of a deep hierarchy stays linear.
std::string MessagePath(const GameObject* go) {
  std::string path = go->name;
  int levels = 1;
  for (Transform* p = go->transform()->parent(); p; p = p->parent()) {
    // levels counts the names in the path. When a thirteenth would be added, the walk stops and
    // returns ".../" and the twelve lowest names.
    if (++levels > kMessagePathLevels) return ".../" + path;
    path = p->gameObject()->name + "/" + path;
  }
  return path;
}

int DepthOf(const Transform* t) {
  int depth = 0;
  for (const Transform* p = t->parent(); p; p = p->parent()) ++depth;
  return depth;
}

// Levels below t, walked without recursion.
int HeightOf(const Transform* t) {
  // An object without children has height 0. LinkParents adds this to the depth of a new parent to
  // see how deep the moved tree would reach.
  int height = 0;
  std::vector<std::pair<const Transform*, int>> stack{{t, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    height = std::max(height, depth);
    for (const Transform* c : node->children()) stack.push_back({c, depth + 1});
  }
  return height;
}

// Components that live on the interface and are placed by a RectTransform.
bool HasInterfaceComponent(const Json& object) {
  // A class counts when it is one of these or derives from one; a base that is not registered is
  // skipped.
  static const char* const kInterfaceBases[] = {"Canvas",  "CanvasGroup", "GraphicRaycaster",
                                                "Graphic", "Selectable",  "VirtualJoystick"};
  const auto list = object.find("components");
  if (list == object.end() || !list->is_array()) return false;
  for (const Json& c : *list) {
    // Malformed entries and unknown types are passed over quietly, since CreateObject reports them
    // when it reads the same list.
    if (!c.is_object() || !c.contains("component") || !c["component"].is_string()) continue;
    const ClassInfo* info = Registry::Default().Find(c["component"].get<std::string>());
    if (!info) continue;
    for (const char* base : kInterfaceBases)
      if (const ClassInfo* b = Registry::Default().Find(base); b && info->IsA(b)) return true;
  }
  return false;
}
}  // namespace

SceneBuilder::SceneBuilder(World& world, std::string file, bool asTemplate)
    : world_(world), file_(std::move(file)), asTemplate_(asTemplate) {}

// Defined here because Entry is complete only in this file, and destroying the list of entries
// needs the complete type.
SceneBuilder::~SceneBuilder() = default;

// Empty parts are left out of the message, which otherwise reads file, object path, key, text.
// Refusals of a whole file do not come through here: they log an error and raise the count
// themselves.
void SceneBuilder::Problem(const std::string& objectPath, const std::string& key, const std::string& what) {
  ++problems_;
  std::string where = file_;
  if (!objectPath.empty()) where += ": " + objectPath;
  if (!key.empty()) where += ": " + key;
  world_.log().Warning(where + ": " + what);
}

bool SceneBuilder::Parse(const std::string& text) {
  Json j;
  std::string error;
  if (!json_limits::Parse(text, j, error)) {
    ++problems_;
    world_.log().Error(file_ + ": " + error);
    return false;
  }
  return ParseJson(j);
}

// Returns false only when the file as a whole cannot be used. Bad single entries are reported and
// the result is still true.
bool SceneBuilder::ParseJson(const Json& j) {
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
    ++problems_;
    world_.log().Error(file_ + ": expected {\"objects\": [...]}");
    return false;
  }
  if (j["objects"].size() > kMaxObjects) {
    ++problems_;
    world_.log().Error(file_ + ": more than " + std::to_string(kMaxObjects) + " objects");
    return false;
  }
  if (json_limits::TooDeep(j)) {
    ++problems_;
    world_.log().Error(file_ + ": nested deeper than " + std::to_string(json_limits::kMaxDepth) + " levels");
    return false;
  }
  // Copied because the entries keep pointers into the list, while the document given by Parse is a
  // local that is gone when it returns.
  objects_ = j["objects"];
  // Sized once and not grown afterwards; byId_ refers to entries by index.
  entries_.resize(objects_.size());
  for (size_t i = 0; i < objects_.size(); ++i) {
    Entry& e = entries_[i];
    e.json = &objects_[i];
    // Such an element keeps an empty path and no id; CreateObject reports it by its position, as
    // in "objects[3]".
    if (!e.json->is_object()) continue;
    e.path = NameOf(*e.json);
    if (auto it = e.json->find("id"); it != e.json->end()) {
      if (!it->is_number_integer()) {
        Problem(e.path, "id", "expected an integer");
        continue;
      }
      e.id = it->get<long long>();
      e.hasId = true;
      // emplace keeps the first holder of an id. The later object is still built, but references
      // to that id go to the first.
      if (!byId_.emplace(e.id, i).second) Problem(e.path, "id", "duplicate id " + std::to_string(e.id));
    }
  }
  return true;
}

// Makes the object, bare or as a copy of a prefab, then applies its own keys over it, so what the
// file writes wins over the prefab. Component fields are only remembered for ReadFields, because
// they may refer to objects not created yet. A bad key is reported and costs only itself.
void SceneBuilder::CreateObject(size_t index) {
  Entry& e = entries_[index];
  const Json& j = *e.json;
  if (!j.is_object()) {
    Problem("objects[" + std::to_string(index) + "]", "", "expected an object");
    return;
  }
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!IsObjectKey(it.key())) Problem(e.path, it.key(), "unknown object key");

  GameObject* go = nullptr;
  if (auto p = j.find("prefab"); p != j.end()) {
    GameObject* tmpl = p->is_string() ? world_.assets().LoadPrefab(p->get<std::string>()) : nullptr;
    if (!tmpl) {
      Problem(e.path, "prefab", "missing prefab " + p->dump());
    } else {
      // The whole instance goes into the shared owned_ and order_ lists, while the entry keeps
      // only its root. Objects further inside are reached by path.
      go = CloneStaged(world_, tmpl, owned_, order_);
      if (j.contains("fields")) e.overrides = &j["fields"];
    }
  }
  if (j.contains("addComponents") && !go) Problem(e.path, "addComponents", "only a prefab instance adds components");
  if (j.contains("removeComponents") && !go)
    Problem(e.path, "removeComponents", "only a prefab instance removes components");
  // Also taken when the prefab could not be loaded: an empty object stands in, so references to
  // its id resolve and its children keep their parent.
  if (!go) {
    auto owned = std::make_unique<GameObject>(NameOf(j));
    go = owned.get();
    go->world_ = &world_;
    go->transform()->world_ = &world_;
    owned_.push_back(std::move(owned));
    order_.push_back(go);
  }
  e.object = go;
  LoadContext ctx;
  ctx.world = &world_;
  ctx.file = file_;
  ctx.objectPath = e.path;

  if (auto n = j.find("name"); n != j.end()) {
    if (n->is_string())
      go->name = n->get<std::string>();
    else
      Problem(e.path, "name", "expected a text");
  }
  if (auto t = j.find("tag"); t != j.end()) {
    if (!t->is_string()) {
      Problem(e.path, "tag", "expected a text");
    } else {
      go->tag = t->get<std::string>();
      // An unknown tag is reported but stays on the object.
      if (!world_.project().HasTag(go->tag))
        Problem(e.path, "tag", "tag \"" + go->tag + "\" is not in the project's tags");
    }
  }
  if (auto l = j.find("layer"); l != j.end()) {
    // Takes an index from 0 to 31 or a layer name. Anything else leaves the layer the object
    // already has, which for an instance is the prefab's.
    if (auto index = json_limits::Int(*l, 0, 31)) {
      go->layer = static_cast<int>(*index);
    } else if (l->is_string()) {
      int layer = world_.project().NameToLayer(l->get<std::string>());
      if (layer < 0)
        Problem(e.path, "layer", "unknown layer \"" + l->get<std::string>() + "\"");
      else
        go->layer = layer;
    } else {
      Problem(e.path, "layer", "expected a layer name or index");
    }
  }
  if (auto a = j.find("active"); a != j.end()) {
    if (a->is_boolean())
      go->activeSelf_ = a->get<bool>();
    else
      Problem(e.path, "active", "expected true or false");
  }
  if (auto s = j.find("static"); s != j.end()) {
    if (s->is_boolean())
      go->isStatic = s->get<bool>();
    else
      Problem(e.path, "static", "expected true or false");
  }
  // Interface objects are always laid out by a RectTransform, written or not:
  // without one a canvas's children would be placed from the world origin.
  const auto r = j.find("rect");
  if (r != j.end() || HasInterfaceComponent(j)) {
    // Created by name through the registry, so a build without this class gets a message here. The
    // type is checked before release gives up ownership for the cast.
    std::unique_ptr<Component> rt = Registry::Default().Create("RectTransform");
    if (!rt || !dynamic_cast<Transform*>(rt.get())) {
      Problem(e.path, "rect", "this build has no RectTransform");
    } else {
      go->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(rt.release())));
      if (r != j.end()) e.rect = &*r;
    }
  }
  // Fetched only after a possible ReplaceTransform, since an earlier pointer would lead to the
  // transform that was replaced.
  Transform* t = go->transform();
  // An absent key keeps the pose already there, for an instance the prefab's. apply runs only
  // after a complete read, so a bad value changes nothing. The type of value picks the codec:
  // Vector3 or Quaternion.
  auto readPose = [&](const char* key, auto& value, auto apply) {
    auto it = j.find(key);
    if (it == j.end()) return;
    try {
      Codec<std::decay_t<decltype(value)>>::Read(value, *it, ctx);
      apply(value);
    } catch (const FieldError& err) {
      Problem(e.path, key, err.what());
    } catch (const std::exception& err) {
      Problem(e.path, key, std::string("unreadable value: ") + err.what());
    }
  };
  Vector3 pos = t->localPosition(), scale = t->localScale();
  Quaternion rot = t->localRotation();
  readPose("position", pos, [&](const Vector3& v) { t->localPosition_ = v; });
  readPose("rotation", rot, [&](const Quaternion& q) { t->localRotation_ = q; });
  readPose("scale", scale, [&](const Vector3& v) {
    // Kept as written (it hides the object), but it flattens colliders and lighting.
    if (v.x == 0 || v.y == 0 || v.z == 0) Problem(e.path, "scale", "a zero scale flattens the object");
    t->localScale_ = v;
  });

  if (auto c = j.find("components"); c != j.end()) {
    if (!c->is_array()) {
      Problem(e.path, "components", "expected a list");
    } else {
      for (const auto& cj : *c) {
        if (!cj.is_object() || !cj.contains("component") || !cj["component"].is_string()) {
          Problem(e.path, "components", "an entry needs \"component\": type name");
          continue;
        }
        std::string type = cj["component"].get<std::string>();
        // An object already has its one transform, so an entry of this type creates nothing and
        // its fields go to the existing one.
        if (type == "Transform" || type == "RectTransform") {
          e.components.push_back({go->transform(), &cj});
          continue;
        }
        const ClassInfo* info = Registry::Default().Find(type);
        // The registry may also hold classes that are not components; isComponent keeps those out.
        if (!info || !info->create || !info->isComponent) {
          Problem(e.path, "components", "unknown component type \"" + type + "\"");
          continue;
        }
        std::unique_ptr<Component> comp = Registry::Default().Create(type);
        // The plain pointer stays good after the move, because only ownership passes to
        // components_ and the component itself stays where it is.
        Component* raw = comp.get();
        go->AttachComponent(raw);
        go->components_.push_back(std::move(comp));
        e.components.push_back({raw, &cj});
      }
    }
  }
  // Removal comes first so that it sees only what the prefab and "components" brought. Otherwise a
  // removed type that the prefab lacks could take away a component just added.
  if (j.contains("prefab") && go != nullptr) {
    if (auto r = j.find("removeComponents"); r != j.end()) RemoveComponents(e, *r);
    if (auto a = j.find("addComponents"); a != j.end()) AddComponents(e, *a);
  }
}

// The object at an inner path of a prefab instance ("" is its root), or null
// with the problem told.
GameObject* SceneBuilder::InnerObject(Entry& e, const std::string& inner, const std::string& where) {
  if (inner.empty()) return e.object;
  // Works before LinkParents has run because CloneStaged has already linked the objects inside the
  // instance.
  Transform* t = e.object->transform()->Find(inner);
  if (!t) Problem(e.path, where, "the prefab has no \"" + inner + "\"");
  return t ? t->gameObject() : nullptr;
}

// "removeComponents": {"Inner/Path": ["Type", ...]}; "" is the instance's root.
// A variant drops what it does not use before anything wakes; each name takes
// the first component of exactly that type.
void SceneBuilder::RemoveComponents(Entry& e, const Json& remove) {
  if (!remove.is_object()) {
    Problem(e.path, "removeComponents", "expected {\"Child/Path\": [type, ...]}");
    return;
  }
  for (auto it = remove.begin(); it != remove.end(); ++it) {
    const std::string& inner = it.key();
    const std::string where = "removeComponents." + (inner.empty() ? std::string("(root)") : inner);
    GameObject* target = InnerObject(e, inner, where);
    if (!target) continue;
    if (!it.value().is_array()) {
      Problem(e.path, where, "expected a list of component types");
      continue;
    }
    for (const Json& name : it.value()) {
      // A value that is not a text becomes an empty type, finds nothing and ends in the message
      // below, which quotes it as written.
      const std::string type = name.is_string() ? name.get<std::string>() : std::string();
      if (type == "Transform" || type == "RectTransform") {
        Problem(e.path, where, "an object keeps its " + type);
        continue;
      }
      const ClassInfo* info = type.empty() ? nullptr : Registry::Default().Find(type);
      Component* found = nullptr;
      if (info)
        for (const auto& c : target->components())
          if (Registry::Default().FindByType(typeid(*c)) == info) {
            found = c.get();
            break;
          }
      if (!found) {
        Problem(e.path, where, "the prefab has no component " + name.dump() + " there");
        continue;
      }
      target->RemoveComponent(found);
    }
  }
}

// "addComponents": {"Inner/Path": [{"component": "Type", ...}]}; "" is the
// instance's root. Fields are read with the instance's other fields.
void SceneBuilder::AddComponents(Entry& e, const Json& add) {
  if (!add.is_object()) {
    Problem(e.path, "addComponents", "expected {\"Child/Path\": [{\"component\": type, ...}]}");
    return;
  }
  for (auto it = add.begin(); it != add.end(); ++it) {
    const std::string& inner = it.key();
    const std::string where = "addComponents." + (inner.empty() ? std::string("(root)") : inner);
    GameObject* target = InnerObject(e, inner, where);
    if (!target) continue;
    if (!it.value().is_array()) {
      Problem(e.path, where, "expected a list of components");
      continue;
    }
    for (const Json& cj : it.value()) {
      if (!cj.is_object() || !cj.contains("component") || !cj["component"].is_string()) {
        Problem(e.path, where, "an entry needs \"component\": type name");
        continue;
      }
      const std::string type = cj["component"].get<std::string>();
      const ClassInfo* info = Registry::Default().Find(type);
      // Transform types are refused here, as the target already has its transform; its fields can
      // be set through "fields" instead.
      if (!info || !info->create || !info->isComponent || type == "Transform" || type == "RectTransform") {
        Problem(e.path, where, "unknown component type \"" + type + "\"");
        continue;
      }
      std::unique_ptr<Component> comp = Registry::Default().Create(type);
      Component* raw = comp.get();
      target->AttachComponent(raw);
      target->components_.push_back(std::move(comp));
      // The inner path is kept so that ReadFields can name the object inside the instance and not
      // only its root.
      e.added.emplace_back(raw, &cj, inner);
    }
  }
}

// Creates up to maxObjects entries, or all that are left when it is 0 or less, and returns true
// once everything is created and linked. With 250 entries and steps of 100 it returns false,
// false, true. A prefab instance counts as one entry, whatever its size.
bool SceneBuilder::BuildSome(int maxObjects) {
  int built = 0;
  while (nextToCreate_ < entries_.size() && (maxObjects <= 0 || built < maxObjects)) {
    CreateObject(nextToCreate_++);
    ++built;
  }
  if (nextToCreate_ < entries_.size()) return false;
  // The flag lets finished builders be called again: a second linking would add each child to its
  // parent twice.
  if (!parentsLinked_) {
    parentsLinked_ = true;
    LinkParents();
  }
  return true;
}

// Parents named by id are checked all together before any is linked, so a
// cycle or an over-deep chain costs one pass over the entries however the
// file orders them. A parent reached by a path inside another object is
// linked afterwards, once the hierarchy it names exists.
void SceneBuilder::LinkParents() {
  // Leaves the local pose alone, so the position, rotation and scale in the file are relative to
  // the parent.
  auto link = [](Transform* child, Transform* parent) {
    child->parent_ = parent;
    parent->children_.push_back(child);
  };
  const size_t n = entries_.size();
  std::unordered_map<const GameObject*, size_t> entryOf;
  for (size_t i = 0; i < n; ++i)
    if (entries_[i].object) entryOf.emplace(entries_[i].object, i);

  // -1 means at the top. Links are first collected in these arrays and may still be dropped; no
  // transform is touched until the checks are done.
  std::vector<long long> parentEntry(n, -1);
  std::vector<GameObject*> parentObject(n, nullptr);
  std::vector<size_t> byPath;
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    if (!e.object) continue;
    auto it = e.json->find("parent");
    if (it == e.json->end() || it->is_null()) continue;
    const Json& p = *it;
    if (p.is_object() && p.contains("path")) {
      byPath.push_back(i);
      continue;
    }
    std::string error;
    // A plain integer is short for an object with only "ref": 7 means {"ref": 7}.
    GameObject* parent = p.is_number_integer() ? Resolve(Json{{"ref", p}}, error) : Resolve(p, error);
    if (!parent) {
      Problem(e.path, "parent", error.empty() ? "bad parent " + p.dump() : error);
      continue;
    }
    // References with a path were put aside above, so Resolve returned an entry's own object and
    // at() finds it.
    size_t owner = entryOf.at(parent);
    if (owner == i) {
      Problem(e.path, "parent", "would make a cycle");
      continue;
    }
    parentEntry[i] = static_cast<long long>(owner);
    parentObject[i] = parent;
  }

  // Depths from the top, each entry settled once; 0 = not yet, 1 = on the
  // walk, 2 = settled.
  std::vector<char> state(n, 0);
  std::vector<int> depth(n, 0);
  std::vector<size_t> walk;
  for (size_t i = 0; i < n; ++i) {
    if (state[i]) continue;
    walk.clear();
    long long cur = static_cast<long long>(i);
    // Climbs from parent to parent until it passes the top or meets an entry seen before. State 2
    // there means the rest of the way is already settled; state 1 means the walk has run into
    // itself.
    while (cur >= 0 && state[cur] == 0) {
      state[cur] = 1;
      walk.push_back(static_cast<size_t>(cur));
      cur = parentEntry[cur];
    }
    if (cur >= 0 && state[cur] == 1) {
      // Cuts the link that closes the cycle, on the last entry walked. If A names B, B names C and
      // C names A, the walk is A, B, C; C loses its parent and the depths become C 0, B 1, A 2.
      size_t closing = walk.back();
      Problem(entries_[closing].path, "parent", "would make a cycle");
      parentEntry[closing] = -1;
    }
    // Goes back from the top end of the walk, so a parent's depth is known before its child needs
    // it.
    for (auto w = walk.rbegin(); w != walk.rend(); ++w) {
      const size_t k = *w;
      int d = 0;
      if (parentEntry[k] >= 0) {
        d = depth[parentEntry[k]] + 1;
        if (d > kMaxHierarchyDepth) {
          Problem(entries_[k].path, "parent",
                  "nested deeper than " + std::to_string(kMaxHierarchyDepth) + " levels; kept at the top");
          // The entry that passes the limit becomes a top object, and those below it are counted
          // from there again.
          parentEntry[k] = -1;
          d = 0;
        }
      }
      depth[k] = d;
      state[k] = 2;
    }
  }
  // Links in file order, which gives siblings with id parents their order; children placed by a
  // path are appended after them.
  for (size_t i = 0; i < n; ++i)
    if (parentEntry[i] >= 0) link(entries_[i].object->transform(), parentObject[i]->transform());

  for (size_t i : byPath) {
    Entry& e = entries_[i];
    const Json& p = (*e.json)["parent"];
    std::string error;
    GameObject* parent = Resolve(p, error);
    if (!parent) {
      Problem(e.path, "parent", error.empty() ? "bad parent " + p.dump() : error);
      continue;
    }
    // Checked against the real hierarchy, which includes the links made earlier in this loop.
    if (parent == e.object || parent->transform()->IsChildOf(e.object->transform())) {
      Problem(e.path, "parent", "would make a cycle");
      continue;
    }
    // Adds the parent's depth, one for the new link and the levels that come along. A parent at
    // depth 600 takes a tree of height 399, which reaches 1000, but not one of height 400.
    if (DepthOf(parent->transform()) + 1 + HeightOf(e.object->transform()) > kMaxHierarchyDepth) {
      Problem(e.path, "parent",
              "nested deeper than " + std::to_string(kMaxHierarchyDepth) + " levels; kept at the top");
      continue;
    }
    link(e.object->transform(), parent->transform());
  }
  // Until now path held only the object's own name; messages from reading fields can show its
  // place in the hierarchy.
  for (Entry& e : entries_)
    if (e.object) e.path = MessagePath(e.object);
}

// Takes {"ref": id}, with an optional "path" to go down from that object. On failure it returns
// null and fills error, leaving it to the caller to report. An entry not created yet counts as
// dangling, so this is of use only after all objects are built.
GameObject* SceneBuilder::Resolve(const Json& refJson, std::string& error) {
  auto ref = refJson.is_object() ? refJson.find("ref") : refJson.end();
  if (!refJson.is_object() || ref == refJson.end() || !ref->is_number_integer()) {
    error = "a reference needs an integer id: " + refJson.dump();
    return nullptr;
  }
  const Json& r = *ref;
  if (!r.is_number_integer()) {
    error = "a reference needs an integer id: " + refJson.dump();
    return nullptr;
  }
  auto it = byId_.find(r.get<long long>());
  if (it == byId_.end() || !entries_[it->second].object) {
    error = "dangling reference to id " + r.dump();
    return nullptr;
  }
  GameObject* go = entries_[it->second].object;
  if (auto p = refJson.find("path"); p != refJson.end()) {
    if (!p->is_string()) {
      error = "a reference path must be a text";
      return nullptr;
    }
    // Follows the linked hierarchy, so a path through children attached by "parent" works only
    // after LinkParents has linked them.
    Transform* t = go->transform()->Find(p->get<std::string>());
    if (!t) {
      error = "no \"" + p->get<std::string>() + "\" inside id " + r.dump();
      return nullptr;
    }
    go = t->gameObject();
  }
  return go;
}

// Reads in a fixed order: "rect", the object's components, those added to an instance, then the
// "fields" overrides. Where two of them set the same field, the later one wins. Every object must
// be created and linked first, or references would fail to resolve.
void SceneBuilder::ReadFields(Entry& e) {
  if (!e.object) return;
  LoadContext ctx;
  ctx.world = &world_;
  ctx.file = file_;
  ctx.objectPath = e.path;
  ctx.resolveObject = [this](const Json& refJson, std::string& error) { return Resolve(refJson, error); };

  // A bad field is counted and skipped while the others are still read. skipComponentKey is set
  // for entries whose "component" key names their type and is not a field.
  auto readInto = [&](Component* c, const Json& fields, bool skipComponentKey) {
    const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
    if (!info) {
      Problem(e.path, "", "unregistered component");
      return;
    }
    ctx.component = info->name;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      if (skipComponentKey && it.key() == "component") continue;
      const FieldInfo* f = info->FindField(it.key());
      if (!f || !f->read) {
        ++problems_;
        ctx.Problem(it.key(), "unknown field");
        continue;
      }
      if (f->runtime) {
        ++problems_;
        ctx.Problem(it.key(), "is a run-time field and is not read from scenes");
        continue;
      }
      try {
        LoadContext::Within inside(ctx, it.key());
        // A field may be registered by a base class, so the component pointer is first turned into
        // one to the class that owns the field, as its reader expects.
        f->read(f->owner->Self(c), it.value(), ctx);
      } catch (const FieldError& err) {
        ++problems_;
        ctx.Problem(it.key(), err.what());
      } catch (const std::exception& err) {
        // A value of a shape the field's reader did not expect.
        ++problems_;
        ctx.Problem(it.key(), std::string("unreadable value: ") + err.what());
      }
    }
  };

  if (e.rect) {
    if (e.rect->is_object())
      readInto(e.object->transform(), *e.rect, false);
    else
      Problem(e.path, "rect", "expected an object");
  }
  for (auto& [c, j] : e.components) readInto(c, *j, true);
  if (!e.added.empty()) {
    const std::string rootPath = e.path;
    for (auto& [c, j, inner] : e.added) {
      // Messages about an added component name the object inside the instance; the root's path is
      // put back afterwards for the overrides.
      ctx.objectPath = inner.empty() ? rootPath : rootPath + "/" + inner;
      readInto(c, *j, true);
    }
    ctx.objectPath = rootPath;
  }
  if (e.overrides) {
    if (!e.overrides->is_object()) {
      Problem(e.path, "fields", "expected {\"Component\": {field: value}}");
    } else {
      for (auto it = e.overrides->begin(); it != e.overrides->end(); ++it) {
        // "Type" for the instance's root, "Child/Path:Type" inside it.
        std::string key = it.key();
        GameObject* target = e.object;
        std::string type = key;
        // Splits at the last colon, so object names may contain one themselves: "Arm/Hand:Light"
        // means type Light on the object at Arm/Hand.
        if (auto colon = key.rfind(':'); colon != std::string::npos) {
          Transform* t = e.object->transform()->Find(key.substr(0, colon));
          target = t ? t->gameObject() : nullptr;
          type = key.substr(colon + 1);
        }
        // "Transform" stands for whatever transform the object has, a RectTransform included.
        Component* c = target ? (type == "Transform" ? target->transform() : target->GetComponent(type)) : nullptr;
        if (!c) {
          Problem(e.path, "fields", "the prefab has no " + key);
          continue;
        }
        if (!it.value().is_object()) {
          Problem(e.path, "fields." + key, "expected an object of fields");
          continue;
        }
        readInto(c, it.value(), false);
      }
    }
  }
}

// Creates and links what is left before reading. The flag makes repeated calls harmless, so each
// way of finishing can start with this one.
void SceneBuilder::ReadAllFields() {
  BuildSome(0);
  if (fieldsRead_) return;
  for (Entry& e : entries_) ReadFields(e);
  fieldsRead_ = true;
}

// Creation counts for 0.8 and reading fields for 0.2: 50 of 100 entries give 0.4, all of them 0.8,
// and 1 is reached after the fields. An empty list stays at 0 until the reading step has run,
// which also avoids dividing by zero.
float SceneBuilder::progress() const {
  if (entries_.empty()) return fieldsRead_ ? 1.0f : 0.0f;
  float created = static_cast<float>(nextToCreate_) / static_cast<float>(entries_.size());
  return created * 0.8f + (fieldsRead_ ? 0.2f : 0.0f);
}

// Fields are read and the scene handle is set before the world adopts the objects, so they are
// complete when they wake. Everything is adopted before the first tree is activated.
std::vector<GameObject*> SceneBuilder::Register(int sceneHandle) {
  ReadAllFields();
  for (auto& owned : owned_) {
    GameObject* go = owned.get();
    go->sceneHandle_ = sceneHandle;
  }
  world_.AdoptStaged(order_, owned_);
  owned_.clear();
  std::vector<GameObject*> order = order_;
  // Only top objects are passed on, as ActivateTree works on a whole tree.
  for (GameObject* go : order)
    if (!go->transform()->parent()) world_.ActivateTree(go);
  return order;
}

// Marks every object as a template and gives all of them to the assets, without registering or
// activating any. The first object without a parent is returned, or null when the file made no
// objects.
GameObject* SceneBuilder::KeepAsTemplate() {
  ReadAllFields();
  GameObject* root = nullptr;
  for (GameObject* go : order_) {
    go->isTemplate_ = true;
    if (!root && !go->transform()->parent()) root = go;
  }
  for (auto& o : owned_) world_.assets().KeepTemplate(std::move(o));
  owned_.clear();
  return root;
}

// Looks for fields that name an object to be copied and reports those that point to a switched-off
// scene object, because CloneStaged copies the active flag. Prefab templates are exempt.
void SceneBuilder::CheckTemplates() {
  ReadAllFields();
  std::vector<const GameObject*> named;
  for (GameObject* go : order_)
    for (const auto& c : go->components()) {
      const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
      if (!info) continue;
      for (const ClassInfo* k : info->Chain())
        for (const FieldInfo& f : k->fields) {
          // Only fields that register this hook can name templates; it fills the list, which is
          // emptied before each field.
          if (!f.templates) continue;
          named.clear();
          f.templates(k->Self(c.get()), named);
          for (const GameObject* t : named)
            if (t && !t->isTemplate() && !t->activeSelf())
              Problem(go->Path(), info->name + "." + f.name,
                      "the template \"" + t->Path() +
                          "\" is an inactive scene object, so every copy comes out inactive; use a prefab");
        }
    }
}

// Returns null if the file cannot be read or parsed or holds no objects. Lesser problems are
// logged and still give a usable template.
GameObject* LoadPrefabTemplate(World& world, const std::string& path) {
  std::string text, error;
  if (!world.assets().reader().ReadText(path, text, error)) {
    world.log().Error("Could not load prefab \"" + path + "\": " + error);
    return nullptr;
  }
  SceneBuilder builder(world, path, true);
  if (!builder.Parse(text)) return nullptr;
  GameObject* root = builder.KeepAsTemplate();
  if (!root) world.log().Error(path + ": the prefab has no objects");
  return root;
}

// Returns the number of problems, 0 for none. The objects are built like templates but not handed
// on, so nothing is registered or activated and they go away with the builder.
int ValidateSceneFile(World& world, const std::string& path) {
  std::string text, error;
  if (!world.assets().reader().ReadText(path, text, error)) {
    world.log().Error(path + ": " + error);
    return 1;
  }
  SceneBuilder builder(world, path, true);
  // A file that failed to parse must not come back as 0, which would mean no problems.
  if (!builder.Parse(text)) return builder.problems() ? builder.problems() : 1;
  builder.CheckTemplates();
  return builder.problems();
}
