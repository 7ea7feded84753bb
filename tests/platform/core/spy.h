/*
 * Test behaviours whose effects can be read back from the world they live in. The first writes its
 * lifecycle callbacks, as "label.Callback", into a log held as shared state of the world, so spies
 * in one world add to a single sequence and two worlds keep separate ones. The second carries
 * references, plain values and an event list. The register functions expose both to a registry by
 * name, and the helpers at the end read or clear the log between steps.
 */
#pragma once
// Test behaviours shared by the core and scene tests: a spy that records its
// callbacks, and a holder of references of every kind.

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/keycode_codec.h"
#include "platform/reflect/registration.h"
#include "platform/testing/test_world.h"

struct SpyLog {
  CallLog log;
};

class Spy : public Behaviour {
 public:
  std::string label = "spy";
  int counter = 0;
  float speed = 1.5f;

  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

  // Bump and Add write nothing to the log, so a test sees them only through counter; Say is the
  // one that leaves an entry.
  void Bump() { ++counter; }
  void Add(int n) { counter += n; }
  void Say(std::string s) { Note("Say:" + s); }
  // The log shows how far this routine has got: tick1 needs the next frame, and tick2 a further
  // half second of waiting after that.
  Routine Ticker() {
    Note("tick0");
    co_await NextFrame();
    Note("tick1");
    co_await WaitForSeconds(0.5);
    Note("tick2");
  }

  // The label is read at each call, so renaming a spy changes only its later entries.
  void Note(const std::string& what) { world().Shared<SpyLog>().log.Add(label + "." + what); }
};

class Holder : public Behaviour {
 public:
  Ref<GameObject> target;
  Ref<Transform> targetTransform;
  Ref<Spy> spy;
  Ref<GameObject> prefab;
  std::vector<Ref<GameObject>> list;
  EventList onFire;
  LayerMask mask;
  Color tint = Color(1, 1, 1, 1);
  Vector3 offset;
  KeyCode key = KeyCode::Space;
  int hits = 0;  // run-time

  void Fire() { onFire.Invoke(); }
  void Update() override {
    // Reaching through a dead reference is the case under test.
    if (spy.IsMissing()) spy->Bump();
  }
};

inline void RegisterSpyClasses(Registry& r) {
  // Without this guard a second fixture using the same registry would register both classes again.
  if (!r.FirstRun(RegisterSpyClasses)) return;
  r.Class<Spy, Behaviour>("Spy")
      .Field("label", &Spy::label)
      .Field("counter", &Spy::counter)
      .Field("speed", &Spy::speed)
      .Op("Bump", &Spy::Bump)
      .Op("Add", &Spy::Add)
      .Op("Say", &Spy::Say)
      .Op("Ticker", &Spy::Ticker);
  r.Class<Holder, Behaviour>("Holder")
      .Field("target", &Holder::target)
      .Field("targetTransform", &Holder::targetTransform)
      .Field("spy", &Holder::spy)
      .Field("prefab", &Holder::prefab)
      .Field("list", &Holder::list)
      .Field("onFire", &Holder::onFire)
      .Field("mask", &Holder::mask)
      .Field("tint", &Holder::tint)
      .Field("offset", &Holder::offset)
      .Field("key", &Holder::key)
      .RunTime("hits", &Holder::hits)
      .Op("Fire", &Holder::Fire);
}

inline void RegisterSpyClasses() { RegisterSpyClasses(Registry::Default()); }

inline std::string SpyCalls(World& w) { return w.Shared<SpyLog>().log.Joined(); }
inline void ClearSpyCalls(World& w) { w.Shared<SpyLog>().log.Clear(); }
