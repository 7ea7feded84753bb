#pragma once
// Plays a rigged model's death and holds its last pose. A brain that dies by
// switching its animator off (Enemy's ragdoll death) leaves a model without
// rigid bodies frozen mid-stride; this sits on the model beside an Animator
// that stays off while the brain lives, and when the brain's animator goes
// off it switches its own on in the death state. The scene gives it the
// brain's animator; the model's own controller names the death state.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Animator;
class Registry;

class DeathClip : public Behaviour {
 public:
  Ref<Animator> brain;          // the animator the dying brain switches off
  std::string state = "Death";  // the model's own state that plays once and holds

  void Start() override;
  void Update() override;

 private:
  friend void RegisterDeathClip(Registry& r);
  Ref<Animator> own;
  bool played = false;
  bool watching = false;  // the brain's animator was on: its going off means death
};

void RegisterDeathClip(Registry& r);
