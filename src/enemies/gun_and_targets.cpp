#include "enemies/gun_and_targets.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "enemies/kestra/health_and_damage.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"

namespace {

// The patrolling Enemy brain on an object or its nearest ancestor.
Component* EnemyBrainAbove(GameObject* go) {
  // The walk starts at the hit object itself, so a collider on a child body part still finds the
  // brain higher up. A null object skips the loop.
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (Component* c = t->gameObject()->GetComponent("Enemy")) return c;
  return nullptr;
}

Target* TargetAbove(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (auto* target = t->gameObject()->GetComponent<Target>()) return target;
  return nullptr;
}

// What one pistol round takes off a target board.
constexpr float kShotDamage = 25;
constexpr float kShotRange = 10;

}  // namespace

void Gun::Start() {
  ShowCount();
  Camera* camera = MainCamera(world());
  mySource = camera ? camera->gameObject()->GetComponent<AudioSource>() : nullptr;
}

void Gun::ShowCount() {
  if (patronCounter) patronCounter->text = std::to_string(quantityPatron);
}

void Gun::Update() {
  if (!input().GetMouseButtonDown(0)) return;
  if (quantityPatron >= 1) {
    if (mySource && myClip) mySource->PlayOneShot(myClip);
    quantityPatron -= 1;
    // A round passes through trigger volumes (senses, pick-ups, zones): only
    // something solid stops it.
    if (physics().Raycast(transform()->position(), transform()->forward(), hit, kShotRange, kDefaultRaycastLayers,
                          QueryTriggerInteraction::Ignore) &&
        hit.collider)
      Strike(hit.collider->gameObject());
    if (quantityPatron > 0) {
      ShowCount();
      return;
    }
  }
  if (mySource && myClip1) mySource->PlayOneShot(myClip1);
  ShowCount();
}

void Gun::Strike(GameObject* struck) {
  if (struck->CompareTag("Enemy")) {
    // The patrolling walker dies of one round; a rig's body loses its rig's
    // damage value. Something tagged as an enemy with neither is just scenery.
    if (Component* brain = EnemyBrainAbove(struck))
      world().CallOperation(brain, "Death", {});
    else
      Tarnel::Kestra::HealthAndDamage::HitRigBody(struck);
    return;
  }
  if (Target* target = TargetAbove(struck)) target->TakeDamage(kShotDamage);
}

void Gun::AddCartridges(int count) {
  quantityPatron += count;
  ShowCount();
}

void EnemyDrop::OnTriggerEnter(Collider* other) {
  if (taken_ || !other) return;
  // Whatever part of the player walked in, the gun rides somewhere on it.
  GameObject* root = other->transform()->root()->gameObject();
  if (!root->CompareTag("Player")) return;
  taken_ = true;
  if (cartridges > 0)
    if (Gun* gun = root->GetComponentInChildren<Gun>(true)) gun->AddCartridges(cartridges);
  if (AudioClip* clip = pickupSound.Get()) AudioSource::PlayClipAtPoint(world(), clip, transform()->position());
  Destroy(gameObject());
}

void Target::TakeDamage(float amount) {
  health -= amount;
  // Zero already counts as dead: 50 health is gone after two hits of 25.
  if (health <= 0) Destroy(gameObject());
}

void TargetTrigger::OnTriggerEnter(Collider* other) {
  if (handedOver) return;
  Component* brain = enemy ? enemy->GetComponent("Enemy") : nullptr;
  const ClassInfo* type = brain ? Registry::Default().FindByType(typeid(*brain)) : nullptr;
  const FieldInfo* targets = type ? type->FindField("targets") : nullptr;
  if (!targets || !targets->read) {
    log().Warning(Path() + ": TargetTrigger has no Enemy with targets to hand its target to");
  } else if (target) {
    // Through the registry, so the trigger works with whichever brain the
    // scene gives it: write the list, add the target, read it back.
    std::vector<Object*> live;
    WriteContext out;
    out.mode = WriteContext::Mode::Clone;
    out.world = &world();
    // Each reference is written as its index in the live list, so the JSON can carry pointers to
    // running objects. After two written references, the new target becomes index 2.
    out.writeRef = [&live](const Object* o) {
      live.push_back(const_cast<Object*>(o));
      return nlohmann::json{{"live", live.size() - 1}};
    };
    void* self = targets->owner->Self(brain);
    nlohmann::json list = targets->write(self, out);
    if (!list.is_array()) list = nlohmann::json::array();
    live.push_back(target.Get());
    list.push_back({{"live", live.size() - 1}});
    LoadContext in;
    in.world = &world();
    in.objectPath = Path();
    in.component = "TargetTrigger";
    in.resolveLive = [&live](const nlohmann::json& j) -> Object* {
      // A missing index defaults to the list size, which the bounds test turns into null.
      const size_t i = j.value("live", live.size());
      return i < live.size() ? live[i] : nullptr;
    };
    targets->read(self, list, in);
  }
  // Set even when nothing was handed over, so the trigger reacts to one entry only.
  handedOver = true;
  Destroy(gameObject());
}

void RegisterGunAndTargets(Registry& r) {
  r.Class<Gun, Behaviour>("Gun")
      .Field("myClip", &Gun::myClip)
      .Field("myClip1", &Gun::myClip1)
      .RunTime("mySource", &Gun::mySource)
      .Field("quantityPatron", &Gun::quantityPatron)
      .Field("patronCounter", &Gun::patronCounter)
      .Op("AddCartridges", &Gun::AddCartridges);
  r.Class<Target, Behaviour>("Target").Field("health", &Target::health).Op("TakeDamage", &Target::TakeDamage);
  r.Class<TargetTrigger, Behaviour>("TargetTrigger")
      .Field("enemy", &TargetTrigger::enemy)
      .Field("target", &TargetTrigger::target);
  r.Class<TakeDamage, Behaviour>("TakeDamage");
  r.Class<EnemyDrop, Behaviour>("EnemyDrop")
      .Field("cartridges", &EnemyDrop::cartridges)
      .Field("pickupSound", &EnemyDrop::pickupSound);
}
