/*
 * Checks how classes, records and systems are registered and what worlds then do with them. Frame
 * callbacks are counted on components whose overrides call the base, come from an unregistered
 * base, or are private. Other tests use registries of their own to show that a registration
 * function runs once per registry, that a world gets the systems its registry has when it is made,
 * and that a class cannot be registered twice.
 */
#include "platform/reflect/registration.h"

#include <gtest/gtest.h>

#include "platform/core/core_classes.h"
#include "platform/engine/engine_world.h"
#include "platform/testing/test_world.h"

namespace {

// Counts every frame callback it gets, each override calling the base first.
class CallsBase : public Behaviour {
 public:
  int updates = 0, fixedUpdates = 0, lateUpdates = 0;
  void Update() override {
    Behaviour::Update();
    ++updates;
  }
  void FixedUpdate() override {
    Behaviour::FixedUpdate();
    ++fixedUpdates;
  }
  void LateUpdate() override {
    Behaviour::LateUpdate();
    ++lateUpdates;
  }
};

// An unregistered C++ base that overrides Update for its subclasses.
class Ticking : public Behaviour {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};
// Registered below with Behaviour as its base, so the registry never hears of Ticking, whose
// Update must still run.
class InheritsTicking : public Ticking {};

// Overrides out of sight of the engine.
class PrivateUpdate : public Behaviour {
 public:
  int ticks = 0;

 private:
  void Update() override { ++ticks; }
};

void RegisterCallbackClasses(Registry& r) {
  RegisterCoreClasses(r);
  // The guard is keyed by this function, so later calls on the same registry stop here and don't
  // register the classes twice.
  if (!r.FirstRun(RegisterCallbackClasses)) return;
  r.Class<CallsBase, Behaviour>("CallsBase");
  r.Class<InheritsTicking, Behaviour>("InheritsTicking");
}

class Callbacks : public ::testing::Test {
 protected:
  // The member world is built before this body runs, so the classes are added after the world
  // exists and are found when a component is added by name.
  Callbacks() { RegisterCallbackClasses(Registry::Default()); }
  TestWorld tw;
};

TEST_F(Callbacks, OverrideThatCallsTheBaseKeepsBeingCalled) {
  tw.dt = 0.02f;  // one fixed step per frame
  auto* made = tw.Create("Made")->AddComponent<CallsBase>();
  // One component is made by type and one by registered name, as the two ways must find the same
  // overrides.
  auto* byName = static_cast<CallsBase*>(tw.Create("ByName")->AddComponent("CallsBase"));
  ASSERT_NE(byName, nullptr);
  tw.Step(4);
  for (CallsBase* b : {made, byName}) {
    EXPECT_EQ(b->updates, 4);
    EXPECT_EQ(b->fixedUpdates, 4);
    EXPECT_EQ(b->lateUpdates, 4);
  }
}

TEST_F(Callbacks, OverridesInAnUnregisteredBaseOrPrivateAreCalled) {
  auto* inherited = tw.Create("A")->AddComponent<InheritsTicking>();
  auto* byName = static_cast<InheritsTicking*>(tw.Create("B")->AddComponent("InheritsTicking"));
  // This class is not registered at all; adding by type is enough for its private Update to be
  // called.
  auto* hidden = tw.Create("C")->AddComponent<PrivateUpdate>();
  tw.Step(3);
  EXPECT_EQ(inherited->ticks, 3);
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->ticks, 3);
  EXPECT_EQ(hidden->ticks, 3);
}

// --- registration state lives on the registry ------------------------------

struct Counted {
  int value = 0;
};

class Probe : public WorldSystem {
 public:
  using WorldSystem::WorldSystem;
};

int gRuns = 0;
void RegisterCounted(Registry& r) {
  if (!r.FirstRun(RegisterCounted)) return;
  // Counts only the runs that get past the guard, which is what the test below measures.
  ++gRuns;
  r.Record<Counted>("Counted").Field("value", &Counted::value);
  r.System<Probe>("Probe", 500);
}

TEST(Registration, EachRegistryRunsARegistrationOnceAndGivesItsWorldsItsSystems) {
  // The counter is global, so it is reset in case the test runs more than once in a process.
  gRuns = 0;
  Registry a, b;
  RegisterCoreClasses(a);
  RegisterCoreClasses(b);
  RegisterCounted(a);
  RegisterCounted(a);
  EXPECT_EQ(gRuns, 1);
  ASSERT_NE(a.Find("Counted"), nullptr);
  EXPECT_EQ(a.Find("Counted")->fields.size(), 1u);  // not registered twice
  EXPECT_EQ(b.Find("Counted"), nullptr);            // the other registry never saw it

  WorldOptions withProbe = TestWorld::Options();
  withProbe.registry = &a;
  WorldOptions without = TestWorld::Options();
  without.registry = &b;
  // The worlds point at the registries, which are declared earlier and so are destroyed after
  // them.
  World first(withProbe, MakeEngineServices), second(without, MakeEngineServices);
  EXPECT_NE(first.Get<Probe>(), nullptr);
  EXPECT_EQ(second.Get<Probe>(), nullptr);

  RegisterCounted(b);
  EXPECT_EQ(gRuns, 2);
  // Made from the same options as the second world, but after the registration, so this one has
  // the system.
  World third(without, MakeEngineServices);
  EXPECT_NE(third.Get<Probe>(), nullptr);
}

TEST(Registration, AClassRegisteredTwiceIsRefused) {
  struct Twice : Behaviour {
    int a = 0, b = 0;
  };
  struct Other : Behaviour {};
  for (bool strict : {true, false}) {
    SCOPED_TRACE(strict ? "strict" : "lenient");
    Registry r;
    r.strict = strict;
    RegisterCoreClasses(r);
    r.Class<Twice, Behaviour>("Twice").Field("a", &Twice::a);
    // Names a different field from the first registration, so a second one that got through would
    // show in the field list.
    auto again = [&] { r.Class<Twice, Behaviour>("Twice").Field("b", &Twice::b); };
    auto sameName = [&] { r.Class<Other, Behaviour>("Twice"); };
    // A strict registry throws on a duplicate; a lenient one carries on. In both cases the first
    // registration must stay as it was.
    if (strict) {
      EXPECT_THROW(again(), DuplicateClassError);
      EXPECT_THROW(sameName(), DuplicateClassError);
    } else {
      again();
      sameName();
    }
    const ClassInfo* info = r.Find("Twice");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->type, std::type_index(typeid(Twice)));  // the first one stays
    ASSERT_EQ(info->fields.size(), 1u);
    EXPECT_EQ(info->fields[0].name, "a");
    // A type refused for its name can't be found by its type either.
    EXPECT_EQ(r.FindByType(typeid(Other)), nullptr);
  }
}

}  // namespace
