/*
 * Watches other objects each frame and sets animator triggers when they change, so the model
 * follows events without being told of them. Start records how the hand, light, reload indicator
 * and counter begin; Update compares each with what was last seen and stores the new state.
 * FollowHand does the same for a travelling hand, using flight_ to remember which part of the trip
 * it is on. Each source is optional.
 */
#include "player/held_model.h"

#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"
#include "platform/reflect/registry.h"
#include "platform/render/light.h"

namespace {
constexpr int kRestFrames = 2;  // frames under restSpeed before a hand out counts as holding
}

void HeldModel::Start() {
  animator_ = GetComponentInParent<Animator>();
  if (!animator_.Get()) log().Warning("HeldModel on " + Path() + ": no Animator to play its clips");
  if (Transform* h = hand.Get()) {
    home_ = h->parent();
    // Kept relative to the parent, so the home point moves along with the body.
    homeLocal_ = h->localPosition();
    lastPosition_ = h->position();
  }
  if (Light* l = light.Get()) lightWasOn_ = l->enabled();
  if (GameObject* shown = reloadShown.Get()) reloadWasShown_ = shown->activeInHierarchy();
  counting_ = counter.Get() && !counterField.empty();
  // The first reading is only a baseline and triggers nothing. If it fails, counting stays off.
  if (counting_ && !ReadCount(lastCount_)) {
    log().Warning("HeldModel on " + Path() + ": " + counter->name + " has no number field \"" + counterField + "\"");
    counting_ = false;
  }
}

// Searches the holder's components, each from its own class up through its bases, for a field
// named counterField. The first match decides, even if it is not a number; out is left unchanged
// on failure.
bool HeldModel::ReadCount(float& out) const {
  GameObject* holder = counter.Get();
  if (!holder) return false;
  const Registry& registry = Registry::Default();
  for (const auto& c : holder->components()) {
    for (const ClassInfo* k = registry.FindByType(typeid(*c)); k; k = k->base) {
      if (!counterComponent.empty() && k->name != counterComponent) continue;
      for (const FieldInfo& f : k->fields) {
        if (f.name != counterField || !f.write) continue;
        WriteContext ctx;
        // Going through JSON lets whole-number and fractional fields be read alike.
        const nlohmann::json value = f.write(k->Self(c.get()), ctx);
        if (!value.is_number()) return false;
        out = value.get<float>();
        return true;
      }
    }
  }
  return false;
}

void HeldModel::Play(const char* trigger) {
  if (Animator* a = animator_.Get()) a->SetTrigger(trigger);
}

void HeldModel::Update() {
  if (hand.Get()) FollowHand(time().deltaTime);
  if (counting_) {
    float count = lastCount_;
    if (ReadCount(count) && count != lastCount_) {
      // Going from 6 to 5 plays Fire, from 0 to 6 Reload. A drop of several within one frame plays
      // Fire once.
      Play(count < lastCount_ ? "Fire" : "Reload");
      lastCount_ = count;
    }
  }
  // Either change counts as a shot, the light going on or going off.
  if (Light* l = light.Get(); l && l->enabled() != lightWasOn_) {
    lightWasOn_ = l->enabled();
    Play("Fire");
  }
  if (GameObject* indicator = reloadShown.Get()) {
    const bool now = indicator->activeInHierarchy();
    // The reload goes round again for as long as the launcher is reloading.
    if (now && animator_.Get() && (!reloadWasShown_ || animator_->GetCurrentAnimatorStateInfo(0).IsName("Idle")))
      Play("Reload");
    reloadWasShown_ = now;
  }
}

void HeldModel::FollowHand(float dt) {
  Transform* h = hand.Get();
  const Vector3 position = h->position();
  // A hand without a parent has its own position as home, so it always counts as being there.
  const Vector3 home = home_.Get() ? home_->TransformPoint(homeLocal_) : position;
  const float away = Vector3::Distance(position, home);
  const Vector3 moved = position - lastPosition_;
  lastPosition_ = position;
  const float speed = dt > 0 ? moved.Magnitude() / dt : 0;

  if (away < leaveDistance) {
    // Snapped home without travelling back (let go and put back at once): it
    // still opens the way a retract ends.
    if (flight_ == HandFlight::Out || flight_ == HandFlight::Held) Play("Retract");
    flight_ = HandFlight::Home;
    restFrames_ = 0;
    return;
  }
  // The first frame away from home only starts the flight; rest and return are judged from the
  // next frame on.
  if (flight_ == HandFlight::Home) {
    flight_ = HandFlight::Out;
    restFrames_ = 0;
    Play("Fire");
    return;
  }
  // With no time passed the speed is 0, which would otherwise count as a frame at rest.
  if (dt <= 0) return;
  // Heading home: the hand itself travels towards where it belongs (a body
  // pulled up to a held hand closes the gap too, but the hand stays put).
  const bool homeward = speed >= restSpeed && Vector3::Dot(moved, home - position) > 0.7f * moved.Magnitude() * away;
  // The 0.7 above is the cosine of about 46 degrees, so the hand must move roughly towards home.
  // Once Back, it stays so until it is within leaveDistance.
  if (homeward && flight_ != HandFlight::Back) {
    flight_ = HandFlight::Back;
    Play("Retract");
    return;
  }
  if (flight_ == HandFlight::Out) {
    // One fast frame starts the count again, so the slow frames must follow each other.
    restFrames_ = speed < restSpeed ? restFrames_ + 1 : 0;
    if (restFrames_ >= kRestFrames) {
      flight_ = HandFlight::Held;
      Play("Grab");
    }
  }
}

void RegisterHeldModel(Registry& r) {
  r.Class<HeldModel, Behaviour>("HeldModel")
      .Field("hand", &HeldModel::hand)
      .Field("light", &HeldModel::light)
      .Field("reloadShown", &HeldModel::reloadShown)
      .Field("counter", &HeldModel::counter)
      .Field("counterComponent", &HeldModel::counterComponent)
      .Field("counterField", &HeldModel::counterField)
      .Field("leaveDistance", &HeldModel::leaveDistance)
      .Field("restSpeed", &HeldModel::restSpeed)
      .RunTime("flight", &HeldModel::flight_)
      .RunTime("restFrames", &HeldModel::restFrames_);
}
