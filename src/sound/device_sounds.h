#pragma once
// The sounds of the level's machinery, each on an object of its own beside the
// device it speaks for, reading the device's state the way the dump does so
// the devices need not know about sound:
//
//   KeypadSound      the pad's verdict: `Verdict()`, called by the enter key's
//                    event list after the keypad has judged the code, plays
//                    the accept chime when the display reads `acceptText`
//                    ("Correct"), else the deny buzz.
//   LockedDoorSound  a locked door rattles when it is used: each use of the
//                    door's use prompt (its Usable) while the prompt reads
//                    `lockedPrompt` ("Need a key!").
//   LiftSound        a lift: the start clunk and the motor loop when it sets
//                    off, the stop clunk when it comes to rest. It moves when
//                    `lift` moves, or, for a lift that is the way out of a
//                    level, from the frame the flag `runWhen` of `lift` turns
//                    true (the level director's "finished").
//
// Each needs an AudioSource beside it.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "sound/motion_meter.h"

class AudioClip;
class AudioSource;
class GameObject;
class Registry;
class Text;

class KeypadSound : public Behaviour {
 public:
  Ref<Text> display;
  std::string acceptText = "Correct";
  Ref<AudioClip> acceptClip;
  Ref<AudioClip> denyClip;

  void Verdict();
};

class LockedDoorSound : public Behaviour {
 public:
  Ref<GameObject> door;
  std::string lockedPrompt = "Need a key!";
  Ref<AudioClip> rattle;

  void LateUpdate() override;
  int rattles() const { return rattles_; }

 private:
  friend void RegisterSoundClasses(Registry& r);
  int uses_ = -1;  // the door's use count last frame; -1 before the first look
  int rattles_ = 0;
};

class LiftSound : public Behaviour {
 public:
  Ref<GameObject> lift;
  std::string runWhen;       // a flag of `lift`; empty: the lift runs while it moves
  float moveSpeed = 0.1f;    // m/s; slower counts as at rest
  float teleportSpeed = 20;  // m/s: faster is a reset, not a ride
  Ref<AudioClip> startClip;
  Ref<AudioClip> motorClip;  // looped while it runs
  Ref<AudioClip> stopClip;

  void Start() override;
  void LateUpdate() override;
  bool running() const { return running_; }

 private:
  friend void RegisterSoundClasses(Registry& r);
  bool Runs();
  void SetRunning(bool on);

  Ref<AudioSource> source_;
  MotionMeter meter_;
  bool running_ = false;
};
