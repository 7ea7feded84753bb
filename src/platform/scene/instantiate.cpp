/*
 * Copies a live object or template with its whole subtree, carrying component fields over as JSON
 * through the registry's writers and readers. CloneStaged lists the source tree, makes a bare copy
 * of each object, links the copies and only then transfers the fields, so that references can be
 * turned towards the copies. Its result is staged: owned by the caller's list and not yet known to
 * the world. CloneObjectTree goes on from there, setting name, pose and scene, handing the copies
 * to the world and activating them.
 */
#include "platform/scene/instantiate.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/codec.h"
#include "platform/reflect/registry.h"
#include "platform/scene/scene_manager.h"

using Json = nlohmann::json;

namespace {

// Lists a parent before its children and siblings in order. CloneStaged depends on this: the root
// is entry 0, and linking in list order keeps the order of siblings.
void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
  out.push_back(go);
  for (Transform* c : go->transform()->children()) CollectTree(c->gameObject(), out);
}

// Copies the settings fields of one component (run-time state starts fresh).
void CopyFields(const Component* src, Component* dst, WriteContext& wctx, LoadContext& lctx, World& world) {
  const ClassInfo* info = Registry::Default().FindByType(typeid(*src));
  if (!info) return;
  for (const ClassInfo* c : info->Chain()) {
    if (!c->cast) continue;
    const void* from = c->cast(const_cast<Component*>(src));
    void* to = c->cast(dst);
    if (!from || !to) continue;
    for (const auto& f : c->fields) {
      // The value travels as JSON from source to copy, so a field lacking either a reader or a
      // writer is left at the new component's default.
      if (f.runtime || !f.read || !f.write) continue;
      try {
        f.read(to, f.write(from, wctx), lctx);
      } catch (const FieldError& e) {
        world.log().Warning("Instantiate: " + src->Path() + ": " + info->name + "." + f.name + ": " + e.what());
      }
    }
  }
}

}  // namespace

// Appends to out and order instead of replacing them, so one builder can stage many instances in
// the same lists. out owns the copies; order holds plain pointers in the same sequence.
GameObject* CloneStaged(World& world, GameObject* src, std::vector<std::unique_ptr<GameObject>>& out,
                        std::vector<GameObject*>& order) {
  std::vector<GameObject*> sources;
  CollectTree(src, sources);
  // Maps a source object to its position, which is also the position of its copy because both
  // lists grow in step.
  std::unordered_map<const GameObject*, size_t> index;
  for (size_t i = 0; i < sources.size(); ++i) index[sources[i]] = i;

  std::vector<GameObject*> copies;
  std::vector<std::pair<const Component*, Component*>> pairs;
  for (GameObject* s : sources) {
    auto owned = std::make_unique<GameObject>(s->name);
    GameObject* g = owned.get();
    g->world_ = &world;
    g->transform()->world_ = &world;
    g->tag = s->tag;
    g->layer = s->layer;
    g->isStatic = s->isStatic;
    g->activeSelf_ = s->activeSelf();
    // A derived transform has to be swapped in before the pose is set and the pair is recorded,
    // since both must reach the transform the copy ends up with.
    if (typeid(*s->transform()) != typeid(Transform)) {
      const ClassInfo* ti = Registry::Default().FindByType(typeid(*s->transform()));
      if (ti && ti->create) {
        std::unique_ptr<Object> t = ti->create();
        g->ReplaceTransform(std::unique_ptr<Transform>(static_cast<Transform*>(t.release())));
      }
    }
    g->transform()->SetLocalPosition(s->transform()->localPosition());
    g->transform()->SetLocalRotation(s->transform()->localRotation());
    g->transform()->SetLocalScale(s->transform()->localScale());
    if (typeid(*s->transform()) != typeid(Transform)) pairs.push_back({s->transform(), g->transform()});
    for (const auto& c : s->components()) {
      // The transform is itself in the component list and was handled above; a component already
      // marked for destruction is not copied.
      if (c.get() == s->transform() || c->destroyRequested()) continue;
      const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
      if (!info || !info->create) {
        world.log().Error("Instantiate: " + s->Path() + ": cannot copy an unregistered component " + c->TypeName());
        continue;
      }
      std::unique_ptr<Object> made = info->create();
      auto* comp = static_cast<Component*>(made.release());
      // The cast of the copy relies on info->create making the same class as the source, which was
      // just found to be a Behaviour.
      if (auto* sb = dynamic_cast<Behaviour*>(c.get())) static_cast<Behaviour*>(comp)->enabled_ = sb->enabled();
      g->AttachComponent(comp);
      g->components_.push_back(std::unique_ptr<Component>(comp));
      pairs.push_back({c.get(), comp});
    }
    copies.push_back(g);
    out.push_back(std::move(owned));
    order.push_back(g);
  }
  // Starts at 1 because the root's copy gets no parent here. With sources A, B, C and C under B, i
  // = 2 finds B at index 1 and hangs copies[2] under copies[1].
  for (size_t i = 1; i < sources.size(); ++i) {
    Transform* parent = sources[i]->transform()->parent();
    Transform* copyParent = copies[index[parent->gameObject()]]->transform();
    copies[i]->transform()->parent_ = copyParent;
    copyParent->children_.push_back(copies[i]->transform());
  }

  // References into the copied tree go to the copy; others stay.
  std::vector<const Object*> externals;
  WriteContext wctx;
  wctx.mode = WriteContext::Mode::Clone;
  wctx.world = &world;
  // Writes a target in the tree as its index and any other as a slot in externals. In a tree of
  // three, a pointer to the second object or one of its components gives {"ref": 1}; the first
  // pointer leading outside gives {"live": 0}. A null target takes the second way too and comes
  // back as null.
  wctx.writeRef = [&](const Object* target) -> Json {
    const GameObject* go = dynamic_cast<const GameObject*>(target);
    if (!go)
      if (auto* c = dynamic_cast<const Component*>(target)) go = c->gameObject();
    if (go)
      if (auto it = index.find(go); it != index.end()) return Json{{"ref", static_cast<long long>(it->second)}};
    externals.push_back(target);
    return Json{{"live", static_cast<long long>(externals.size() - 1)}};
  };
  LoadContext lctx;
  lctx.world = &world;
  lctx.file = "Instantiate";
  lctx.resolveObject = [&](const Json& refJson, std::string& error) -> GameObject* {
    size_t i = refJson["ref"].get<size_t>();
    if (i >= copies.size()) {
      error = "bad copy index";
      return nullptr;
    }
    return copies[i];
  };
  lctx.resolveLive = [&](const Json& refJson) -> Object* {
    size_t i = refJson["live"].get<size_t>();
    return i < externals.size() ? const_cast<Object*>(externals[i]) : nullptr;
  };
  // Runs last because a field may refer to an object that comes later in the tree, so every copy
  // must exist by now.
  for (auto& [from, to] : pairs) CopyFields(from, to, wctx, lctx, world);
  return copies.front();
}

GameObject* CloneObjectTree(World& world, GameObject* src, Transform* parent) {
  std::vector<std::unique_ptr<GameObject>> owned;
  std::vector<GameObject*> order;
  Vector3 worldPos = src->transform()->position();
  Quaternion worldRot = src->transform()->rotation();
  GameObject* root = CloneStaged(world, src, owned, order);
  int scene = world.scenes().activeSceneHandle();
  root->name = src->name + "(Clone)";
  // Without a parent, local and world pose are the same, so world values go into the local
  // setters. An original at local x 2 under an unrotated, unscaled parent at x 10 gives a copy at
  // x 12. With a parent, the local pose copied from the source stands.
  if (!parent) {
    // A copy made without a parent keeps the original's world pose.
    root->transform()->SetLocalPosition(worldPos);
    root->transform()->SetLocalRotation(worldRot);
    root->transform()->SetLocalScale(src->transform()->lossyScale());
  }
  for (GameObject* go : order) go->sceneHandle_ = scene;
  world.AdoptStaged(order, owned);
  // The copy is hung under its parent after the world has adopted it but before ActivateTree, so
  // it wakes in its final place.
  if (parent) {
    world.BeginBuild();
    root->transform()->SetParent(parent, false);
    world.EndBuild();
  }
  world.ActivateTree(root);
  return root;
}
