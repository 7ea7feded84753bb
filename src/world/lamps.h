#pragma once
// Lamps with a life of their own. LampFlicker makes a failing tube or bulb
// waver, now and then drop out for a moment, or (with a pulse) beat like an
// emergency light; SwingingLight sways the object it sits on — a bulb on its
// cord — about one axis. Each draws from its own generator, seeded by the
// run's seed and the object's path, so a run replays exactly and a lamp never
// moves another behaviour's random draws. The scene gives LampFlicker the
// light (default: the one on its object) and, if it glows, the bulb's
// renderer, whose emission follows the light.

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/random.h"
#include "platform/math/vector3.h"

class Light;
class Material;
class MeshRenderer;
class Registry;

class LampFlicker : public Behaviour {
 public:
  Ref<Light> lamp;
  Ref<MeshRenderer> bulb;      // optional: its emission dims with the light
  float flickerDepth = 0.35f;  // how far below full the light wavers, 0..1
  float flickerRate = 9;       // new wavering levels a second
  float dropoutChance = 0.1f;  // chance a second of going dark for a moment
  float dropoutTime = 0.12f;   // seconds a dropout lasts
  float pulsePeriod = 0;       // seconds of one slow beat; 0: no beat

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The light's share of full brightness this frame, 0..1.
  float level() const { return level_; }

 private:
  friend void RegisterLamps(Registry& r);
  Random random_;
  Ref<Material> glow_;  // the bulb's own copy of its material, freed with the lamp
  float fullIntensity = 1;
  Color fullEmission = Color(0, 0, 0, 1);
  float from_ = 1, to_ = 1, step_ = 0;  // wavering between two levels
  float dark_ = 0;                      // seconds of dropout left
  float clock_ = 0;
  float level_ = 1;
};

class SwingingLight : public Behaviour {
 public:
  float amplitude = 14;  // degrees either side of rest
  float period = 2.8f;   // seconds of a full swing
  Vector3 axis = Vector3(0, 0, 1);

  void Start() override;
  void Update() override;

 private:
  friend void RegisterLamps(Registry& r);
  Quaternion rest;
  float phase = 0;  // seconds into the swing at the start
  float clock_ = 0;
};

// A generator for one object of one run: the run's seed mixed with the object's path.
uint64_t LampSeed(uint64_t runSeed, const std::string& path);

void RegisterLamps(Registry& r);
