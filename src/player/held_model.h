#pragma once
// Plays a held model's own clips from what its hand or tool does, through the
// Animator on the model (player/models/NAME.controller.json): the triggers
// "Fire", "Grab", "Retract" and "Reload" each play their clip once and fall
// back to the idle loop.
//
//   A hand on a cable (`hand` set): Fire as it leaves its home, Grab when it
//   comes to rest away from home (it stays shut while it holds), Retract when
//   it travels back home or is put back there at once. Home is
//   where the hand stood under its parent at start, so it follows the view
//   while the hand is out.
//   A tool with rounds (`counter` and `counterField`, a number field of a
//   component on the counter object, e.g. the gun's "quantityPatron"): Fire
//   when the count drops, Reload when it rises, so a dry trigger pull plays
//   nothing. Reload also goes round while `reloadShown` is up (a launcher
//   reloading by itself).
//   A flashlight (`light` set): Fire, the switch's click, whenever the light
//   goes on or off.
//
// It only watches: the hands' and tools' own behaviours keep every rule.

#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/math/vector3.h"
#include "platform/reflect/enum_names.h"

class Animator;
class Light;
class Registry;

// Where a hand on a cable is: at home, flying out, at rest away from home, or
// on its way back.
enum class HandFlight { Home, Out, Held, Back };
GAME_ENUM_NAMES(HandFlight, Home, Out, Held, Back)

class HeldModel : public Behaviour {
 public:
  Ref<Transform> hand;
  Ref<Light> light;
  Ref<GameObject> reloadShown;
  Ref<GameObject> counter;
  std::string counterComponent;  // registered class name; empty: the first component with the field
  std::string counterField;
  float leaveDistance = 0.08f;  // metres from home before a hand counts as out
  float restSpeed = 0.05f;      // metres per second under which a hand out has come to rest

  void Start() override;
  void Update() override;
  HandFlight flight() const { return flight_; }

 private:
  friend void RegisterHeldModel(Registry& r);
  Ref<Animator> animator_;
  Ref<Transform> home_;
  Vector3 homeLocal_;
  Vector3 lastPosition_;
  HandFlight flight_ = HandFlight::Home;
  int restFrames_ = 0;
  bool lightWasOn_ = false;
  bool reloadWasShown_ = false;
  float lastCount_ = 0;
  bool counting_ = false;

  void Play(const char* trigger);
  void FollowHand(float dt);
  bool ReadCount(float& out) const;
};

void RegisterHeldModel(Registry& r);
