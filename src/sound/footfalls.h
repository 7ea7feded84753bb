#pragma once
// Footsteps of something that walks: an object of its own that follows the
// walker and puts down a step, in 3D, each stride while it moves.
// How fast it goes is read from where it is frame after frame, so one
// behaviour serves a navigation agent, a rolling body, a scripted mover, and a
// player whose controller has no steps of its own (put it under the player,
// so captions know the steps for the player's own). Slower than
// `walkSpeed` it stands (no steps); from `runSpeed` on it runs: longer
// strides, harder steps. A jump faster than `teleportSpeed`
// (a respawn, a reset to a checkpoint) is not walked.
//
// The steps take turns through `clips`; the object needs an AudioSource.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "sound/motion_meter.h"

class AudioClip;
class AudioSource;
class GameObject;
class Registry;

class Footfalls : public Behaviour {
 public:
  Ref<GameObject> walker;
  std::vector<Ref<AudioClip>> clips;
  float walkSpeed = 0.4f;   // m/s
  float runSpeed = 3.5f;    // m/s
  float walkStride = 0.9f;  // metres between steps
  float runStride = 1.4f;
  float walkVolume = 0.7f;
  float runVolume = 1;
  float teleportSpeed = 20;  // m/s

  void Start() override;
  void LateUpdate() override;

  float speed() const { return meter_.speed; }
  bool moving() const { return meter_.speed >= walkSpeed; }
  bool running() const { return meter_.speed >= runSpeed; }
  int steps() const { return steps_; }

 private:
  friend void RegisterSoundClasses(Registry& r);
  void Step();

  Ref<AudioSource> source_;
  MotionMeter meter_;
  float travelled_ = 0;  // metres since the last step
  int steps_ = 0;
};
