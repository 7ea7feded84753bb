#pragma once
// A monster's voice: an object of its own that follows the monster and speaks
// for it in 3D. It reads the monster's state by name, the way the inspector
// does (a flag of one of its behaviours, or a bool of its animator), so one
// voice serves every kind of monster without the monsters knowing of it:
//
//   idle loop    while the monster lives
//   alert        when the `alertWhen` flag turns true (it saw or chases you), or,
//                for a monster that always hunts, when `player` comes within
//                `alertRange` metres of it
//   attack       when the `attackWhen` flag turns true
//   hurt         when the number in `healthField` falls
//   death        when that number reaches 0, or the monster is gone
//
// A flag that the monster does not have is said once in the log and ignored.

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/reflect/registry.h"

class AudioClip;
class AudioSource;
class GameObject;
class Transform;

class MonsterVoice : public Behaviour {
 public:
  Ref<GameObject> monster;
  std::string alertWhen;    // e.g. "isChasing", "isFollowing", "Chase"
  std::string attackWhen;   // e.g. "isAttacking"
  std::string healthField;  // e.g. "health", "healthPoints"; empty: no hurt or death by health
  Ref<Transform> player;
  float alertRange = 0;  // metres; 0: only the alert flag counts
  Ref<AudioClip> idleClip;
  Ref<AudioClip> alertClip;
  Ref<AudioClip> attackClip;
  Ref<AudioClip> hurtClip;
  Ref<AudioClip> deathClip;
  float alertCooldown = 3;  // seconds before an alert may sound again
  bool chases = true;       // its alert counts as a chase for the chase music (not for one that flees)

  void Start() override;
  void Update() override;

  // The monster is on to the player (its alert flag is up) and alive.
  bool alerted() const { return alerted_ && !dead_; }
  bool chasing() const { return chases && alerted(); }
  bool dead() const { return dead_; }

 private:
  friend void RegisterSoundClasses(Registry& r);
  // The named state of the monster: a field of one of its components, or a
  // parameter of its animator; nothing if it has neither.
  std::optional<Json> State(const std::string& name) const;
  bool Flag(const std::string& name);
  void Say(AudioClip* clip);
  void Die();

  Ref<AudioSource> source_;
  bool alerted_ = false;
  bool attacking_ = false;
  bool dead_ = false;
  bool seen_ = false;  // the monster was there once
  std::optional<double> health_;
  double lastAlert_ = -1e9;
};
