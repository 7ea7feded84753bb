/*
 * Loads scenes from fixture files and from JSON text into a TestWorld, then checks the built
 * objects, the references between them and the log. The parameterised tests put one broken piece
 * into a small scene and expect a log line while the rest still loads. Others change scenes while
 * the world runs, and there the number of steps matters, because a requested load is seen only
 * after stepping. The last groups compare the world's dump with what was loaded, and load a scene
 * from inside a component's Update.
 */
#include <gtest/gtest.h>

#include "../core/spy.h"
#include "platform/input/keycode.h"
#include "platform/nav/nav_classes.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/render/render_classes.h"
#include "platform/scene/dump.h"
#include "platform/scene/scene_manager.h"

namespace {

// GAME_FIXTURES_DIR has to be a string literal, because the compiler joins it with the text that
// follows.
const std::string kAssets = GAME_FIXTURES_DIR "/scene/assets";

// GoogleTest builds a new fixture for each test, so no scene or log line in tw carries over from
// one test to the next. The class registry does carry over, as it belongs to the process.
class Scenes : public ::testing::Test {
 protected:
  // tw is a member and so is built before SetUp runs. A test that needs a world made after a
  // registration has to build its own, as DumpingChangesNothingInTheLog does.
  void SetUp() override { RegisterSpyClasses(); }
  TestWorld tw{kAssets};
};

TEST_F(Scenes, SceneFileBuildsObjectsFieldsAndReferences) {
  ASSERT_TRUE(tw.LoadSceneFile("First"));
  GameObject* player = tw->Find("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->layer, 8);
  auto* h = player->GetComponent<Holder>();
  ASSERT_NE(h, nullptr);
  GameObject* crate = tw->Find("Crate A");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(h->target.Get(), crate);
  // The reference is to a Transform while the scene names an object, so this also checks that the
  // loader picks the component the field's type asks for.
  EXPECT_EQ(h->targetTransform.Get(), tw->Find("Player/Camera")->transform());
  EXPECT_EQ(h->spy.Get(), player->GetComponent<Spy>());
  EXPECT_EQ(h->list.size(), 2u);
  // Bits 0 and 8 give 1 + 256 = 257. The dump test further down reads the same mask back as the
  // layers Default and Handle.
  EXPECT_EQ(h->mask.value, (1 << 0) | (1 << 8));
  EXPECT_EQ(h->key, KeyCode::LeftShift);
  EXPECT_EQ(h->offset, Vector3(1, 2, 3));
  ASSERT_NE(h->prefab.Get(), nullptr);
  // The field holds the shared template itself, not an instance of it, so loading the scene must
  // not place it in the world.
  EXPECT_TRUE(h->prefab->isTemplate());
  // The prefab instance: its overrides applied, its own references point inside it.
  EXPECT_FLOAT_EQ(crate->GetComponent<Spy>()->speed, 4);
  EXPECT_EQ(crate->GetComponent<Holder>()->target.Get(), crate->transform()->Find("Lid")->gameObject());
  EXPECT_EQ(crate->transform()->Find("Lid")->localScale(), Vector3(2, 2, 2));
  // Scene events call operations by name.
  h->Fire();
  // The file gives this counter 2, as the dump test shows, so 7 can only come from Fire. The same
  // call also switches the crate off.
  EXPECT_EQ(player->GetComponent<Spy>()->counter, 7);
  EXPECT_FALSE(crate->activeSelf());
  EXPECT_FALSE(tw.Logged("warning"));
  // The check above looks for a word in the text; this one looks at the level, and so catches an
  // error line that does not contain that word.
  for (const auto& l : tw.log().lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

// An instance adds components inside itself: their fields are read from the
// scene, overridden by inner path, and the scene refers to them by path.
TEST_F(Scenes, PrefabInstanceAddsComponentsInsideIt) {
  // The keys of addComponents are paths inside the prefab, and "" is its root. "Lid:Spy" in fields
  // names an inner object and a component type. The prefab's Lid has no Spy, so the overrides must
  // be applied after the additions, or speed 9 would find nothing to set.
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [
    {"id": 1, "prefab": "prefabs/crate.prefab.json", "name": "Crate",
     "addComponents": {"Lid": [{"component": "Spy", "label": "lid", "counter": 3}],
                       "": [{"component": "Spy", "label": "second"}]},
     "fields": {"Lid:Spy": {"speed": 9}}},
    {"id": 2, "name": "User", "components": [
      {"component": "Holder", "spy": {"ref": 1, "path": "Lid"}, "target": {"ref": 1, "path": "Lid"}}]}
  ]})"));
  GameObject* lid = tw->Find("Crate/Lid");
  ASSERT_NE(lid, nullptr);
  auto* spy = lid->GetComponent<Spy>();
  ASSERT_NE(spy, nullptr);
  EXPECT_EQ(spy->label, "lid");
  EXPECT_EQ(spy->counter, 3);
  EXPECT_FLOAT_EQ(spy->speed, 9);
  auto* holder = tw->Find("User")->GetComponent<Holder>();
  EXPECT_EQ(holder->spy.Get(), spy);
  EXPECT_EQ(holder->target.Get(), lid);
  // Added to the root after the prefab's own: the first Spy is still the prefab's.
  GameObject* crate = tw->Find("Crate");
  EXPECT_EQ(crate->GetComponent<Spy>()->label, "crate");
  int spies = 0;
  // Each comparison adds 0 or 1. The two expected are the prefab's own Spy, labelled "crate", and
  // the added "second".
  for (const auto& c : crate->components()) spies += dynamic_cast<Spy*>(c.get()) != nullptr;
  EXPECT_EQ(spies, 2);
  EXPECT_FALSE(tw.Logged("warning"));
  // The template itself gained nothing.
  GameObject* copy = tw->Instantiate(tw->assets().LoadPrefab("prefabs/crate.prefab.json"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->transform()->Find("Lid")->gameObject()->GetComponent<Spy>(), nullptr);
}

// A variant drops a component of its prefab before anything wakes: a
// reference to the object then finds the next one of the type, and the
// prefab's own references to the dropped one read as none.
TEST_F(Scenes, PrefabInstanceRemovesComponentsOfItsPrefab) {
  // The root's Spy is removed and another added in the same instance. The removal must hit only
  // the prefab's own Spy, which the label "variant" proves below.
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [
    {"id": 1, "prefab": "prefabs/crate.prefab.json", "name": "Crate",
     "removeComponents": {"": ["Spy"]},
     "addComponents": {"": [{"component": "Spy", "label": "variant"}]}},
    {"id": 2, "name": "User", "components": [{"component": "Holder", "spy": {"ref": 1}}]}
  ]})"));
  GameObject* crate = tw->Find("Crate");
  ASSERT_NE(crate, nullptr);
  int spies = 0;
  for (const auto& c : crate->components()) spies += dynamic_cast<Spy*>(c.get()) != nullptr;
  EXPECT_EQ(spies, 1);
  EXPECT_EQ(crate->GetComponent<Spy>()->label, "variant");
  EXPECT_EQ(tw->Find("User")->GetComponent<Holder>()->spy.Get(), crate->GetComponent<Spy>());
  // The prefab's Holder pointed at the removed Spy. It must read as none and not slide over to the
  // added Spy, although that one has the same type and sits on the same object.
  EXPECT_EQ(crate->GetComponent<Holder>()->spy.Get(), nullptr);
  EXPECT_FALSE(tw.Logged("warning"));
  // The template keeps what it had.
  EXPECT_EQ(tw->assets().LoadPrefab("prefabs/crate.prefab.json")->GetComponent<Spy>()->label, "crate");
}

TEST_F(Scenes, AwakeRunsAfterTheWholeSceneIsBuilt) {
  ASSERT_TRUE(tw.LoadSceneFile("First"));
  // Awake of the player saw its label from the file (fields are read first).
  EXPECT_NE(SpyCalls(tw.world()).find("player.Awake"), std::string::npos);
  // rfind with position 0 can match only at the very start, so this asks that the recorded calls
  // do not begin with "spy.", without searching the rest.
  EXPECT_EQ(SpyCalls(tw.world()).rfind("spy.", 0), std::string::npos);
}

TEST_F(Scenes, InstantiateRemapsInternalReferencesAndKeepsExternalOnes) {
  ASSERT_TRUE(tw.LoadSceneFile("First"));
  GameObject* player = tw->Find("Player");
  GameObject* copy = tw->Instantiate(player);
  ASSERT_NE(copy, nullptr);
  // The suffix keeps the copy apart from its source, so a Find for "Player" still has one plain
  // match by name.
  EXPECT_EQ(copy->name, "Player(Clone)");
  auto* h = copy->GetComponent<Holder>();
  EXPECT_EQ(h->spy.Get(), copy->GetComponent<Spy>());                      // inside: the copy's own
  EXPECT_EQ(h->targetTransform.Get(), copy->transform()->Find("Camera"));  // inside, a child
  EXPECT_EQ(h->target.Get(), tw->Find("Crate A"));                         // outside: unchanged
  // Targets inside scene events are remapped like ordinary reference fields: the entry aimed at
  // the player now aims at the copy. Otherwise firing the copy's event would act on the original.
  EXPECT_EQ(h->onFire.entries[0].target.Get(), copy);
  EXPECT_EQ(h->hits, 0);  // run-time state starts fresh
  EXPECT_LT(Vector3::Distance(copy->transform()->position(), player->transform()->position()), 1e-5f);
  // From a template.
  GameObject* crate = tw->Instantiate(player->GetComponent<Holder>()->prefab.Get());
  EXPECT_TRUE(crate->activeInHierarchy());
  EXPECT_FALSE(crate->isTemplate());
  // The same remapping holds when the source is a template: the instance's Holder points at its
  // own Lid, not at the template's.
  EXPECT_EQ(crate->GetComponent<Holder>()->target.Get(), crate->transform()->Find("Lid")->gameObject());
}

TEST_F(Scenes, LoadIsDeferredFirstRequestWinsAndBadTargetsAreIgnored) {
  ASSERT_TRUE(tw.LoadSceneFile("First"));
  // Makes four requests in a single Update. "Nowhere" and 42 are refused with a log line and must
  // not take the place of a good request. "Second" is then the first valid one, and the later 0,
  // which is the build index of First, must lose to it.
  struct Loader : Behaviour {
    void Update() override {
      if (time().frameCount != 1) return;
      scenes().LoadScene("Nowhere");
      scenes().LoadScene(42);
      scenes().LoadScene("Second");
      scenes().LoadScene(0);
      loadedDuringFrame = scenes().GetActiveScene().name;
    }
    std::string loadedDuringFrame;
  };
  // A Ref notices when its object is destroyed and then tests false; a plain pointer would dangle
  // once First is unloaded.
  Ref<GameObject> player(tw->Find("Player"));
  auto* l = player->AddComponent<Loader>();
  tw.Step(2);
  EXPECT_EQ(l == nullptr, false);
  EXPECT_EQ(tw->scenes().GetActiveScene().name, "Second");
  // First has build index 0, so 1 also shows that loading by name fills in the index.
  EXPECT_EQ(tw->scenes().GetActiveScene().buildIndex, 1);
  EXPECT_FALSE(player);
  EXPECT_TRUE(tw.Logged("Scene 'Nowhere' couldn't be loaded"));
  EXPECT_TRUE(tw.Logged("invalid scene build index 42"));
}

TEST_F(Scenes, SurvivorsKeepAcrossLoads) {
  ASSERT_TRUE(tw.LoadSceneFile("First"));
  GameObject* keeper = tw.Create("Keeper");
  tw->DontDestroyOnLoad(keeper);
  Ref<GameObject> k(keeper);
  // Player gone and Marker present prove that the load took place. Without them the keeper's
  // survival would say nothing.
  tw->scenes().LoadScene("Second");
  tw.Step();
  EXPECT_TRUE(k);
  EXPECT_EQ(tw->Find("Player"), nullptr);
  EXPECT_NE(tw->Find("Marker"), nullptr);
}

// A level plays the same whether it was loaded first or after another scene:
// its first frame does not inherit a part-step left in the fixed clock.
TEST_F(Scenes, ALoadedSceneStartsItsFixedStepsInPhaseWithItsFirstFrame) {
  ASSERT_TRUE(tw.LoadSceneFile("First"));
  for (int i = 0; i < 4; ++i) tw.Step();  // 4/60 s: 3 steps of 0.02 s and a part-step left
  tw->scenes().LoadScene("Second");
  // The loop has an upper bound, so a load that never happens ends at the ASSERT below and does
  // not hang the test.
  for (int i = 0; i < 5 && tw->scenes().GetActiveScene().name != "Second"; ++i) tw.Step();
  ASSERT_EQ(tw->scenes().GetActiveScene().name, "Second");
  // Taken after the load, since fixedTime itself need not restart with a scene. If a part-step of,
  // say, 0.0067 s were carried over, the next 0.0167 s would make 0.0233 s and run a step one
  // frame too early. Starting from nothing, the first frame runs none and the second reaches
  // 0.0333 s, which holds one step of 0.02 s.
  const double loaded = tw->time().fixedTime;
  tw.Step();  // 1/60 s is less than a step
  EXPECT_DOUBLE_EQ(tw->time().fixedTime, loaded);
  tw.Step();  // 2/60 s holds one
  EXPECT_NEAR(tw->time().fixedTime, loaded + 0.02, 1e-6);
}

TEST_F(Scenes, BackgroundLoadSpreadsOverFramesAndHoldsAtNinetyPercent) {
  ASSERT_TRUE(tw.LoadSceneFile("First"));
  auto op = tw->scenes().LoadSceneAsync("Big");
  // Set before the first step, so the load may prepare the scene but not switch to it. Progress
  // then stops at 0.9 and isDone stays false, however many frames pass.
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 20; ++i) {
    tw.Step();
    progress.push_back(op->progress());
  }
  EXPECT_FALSE(op->isDone());
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  // Index 2 is the third frame. A load that did all its work in one frame would already read 0.9
  // here.
  EXPECT_LT(progress[2], 0.9f);  // 300 objects take several frames
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
  EXPECT_NE(tw->Find("Player"), nullptr);  // still the old scene
  op->allowSceneActivation = true;
  // One step is enough, because the 20 frames before it have finished the preparation and only the
  // switch is left.
  tw.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(tw->scenes().GetActiveScene().name, "Big");
  EXPECT_NE(tw->Find("Obj300"), nullptr);
}

// One piece of damaged scene data. objects is pasted into the scene's list, and logged is the part
// of the line that must appear.
struct BadCase {
  const char* name;
  const char* objects;
  const char* logged;
};

// Scenes already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class BadData : public Scenes, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadData, IsLoggedAndTheRestLoads) {
  // The damaged entry comes first and the good one last, so a loader that gave up at the damage
  // would never reach Survivor. The pasted text must not end in a comma and must leave id 99 free.
  // For "not an object" the list becomes 17 followed by Survivor.
  std::string json = std::string(R"({"objects": [)") + GetParam().objects +
                     R"(, {"id": 99, "name": "Survivor", "components": [{"component": "Spy"}]}]})";
  // The load still reports success: damage to one entry is a matter for the log, not a failed
  // load.
  ASSERT_TRUE(tw.LoadSceneJson(json));
  EXPECT_TRUE(tw.Logged(GetParam().logged)) << GetParam().name;
  EXPECT_NE(tw->Find("Survivor"), nullptr);
  // Runs frames over what was built from the damaged entry, so trouble that shows only in an
  // update comes out too.
  tw.Step(2);
}

// Many of the expected texts include the place, such as "Box/Lid: Spy.nope", so a message that
// names the wrong object fails. The empty path of the prefab's root is written as "(root)" in
// them. The layer 2147483648 is one more than a 32-bit int can hold.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BadData,
    ::testing::Values(
        BadCase{"unknown type", R"({"id": 1, "name": "A", "components": [{"component": "NoSuchThing"}]})",
                "unknown component type \"NoSuchThing\""},
        BadCase{"unknown field", R"({"id": 1, "name": "A", "components": [{"component": "Spy", "nope": 1}]})",
                "A: Spy.nope: unknown field"},
        BadCase{"wrong value type", R"({"id": 1, "name": "A", "components": [{"component": "Spy", "counter": "x"}]})",
                "Spy.counter: expected an integer"},
        BadCase{"dangling ref",
                R"({"id": 1, "name": "A", "components": [{"component": "Holder", "target": {"ref": 77}}]})",
                "dangling reference to id 77"},
        BadCase{"asset leaves assets",
                R"({"id": 1, "name": "A", "components": [{"component": "Holder", "prefab": "../../etc/passwd"}]})",
                "the path leaves the assets folder"},
        BadCase{"absolute asset",
                R"({"id": 1, "name": "A", "components": [{"component": "Holder", "prefab": "/etc/passwd"}]})",
                "absolute paths are not allowed"},
        BadCase{"missing prefab", R"({"id": 1, "prefab": "prefabs/none.prefab.json"})", "missing prefab"},
        BadCase{"run-time field", R"({"id": 1, "name": "A", "components": [{"component": "Holder", "hits": 3}]})",
                "is a run-time field"},
        BadCase{"bad parent", R"({"id": 1, "name": "A", "parent": 55})", "dangling reference to id 55"},
        BadCase{"bad pose", R"({"id": 1, "name": "A", "position": [1, "b", 3]})", "position: expected a Vector3"},
        BadCase{"unknown layer", R"({"id": 1, "name": "A", "layer": "Nope"})", "unknown layer \"Nope\""},
        BadCase{"not an object", R"(17)", "expected an object"},
        BadCase{"name a number", R"({"id": 1, "name": 5})", "name: expected a text"},
        BadCase{"parent a fraction", R"({"id": 1, "name": "A", "parent": 1.5})", "a reference needs an integer id"},
        BadCase{"parent an empty object", R"({"id": 1, "name": "A", "parent": {}})", "a reference needs an integer id"},
        BadCase{"own parent", R"({"id": 1, "name": "A", "parent": 1})", "A: parent: would make a cycle"},
        BadCase{"colour of texts",
                R"({"id": 1, "name": "A", "components": [{"component": "Holder", "tint": {"r": "x"}}]})",
                "A: Holder.tint"},
        BadCase{"added to a missing inner object",
                R"({"id": 1, "name": "Box", "prefab": "prefabs/crate.prefab.json",
                    "addComponents": {"Hinge": [{"component": "Spy"}]}})",
                "Box: addComponents.Hinge: the prefab has no \"Hinge\""},
        BadCase{"added component of an unknown type",
                R"({"id": 1, "name": "Box", "prefab": "prefabs/crate.prefab.json",
                    "addComponents": {"Lid": [{"component": "NoSuchThing"}]}})",
                "Box: addComponents.Lid: unknown component type \"NoSuchThing\""},
        BadCase{"added component with a bad field",
                R"({"id": 1, "name": "Box", "prefab": "prefabs/crate.prefab.json",
                    "addComponents": {"Lid": [{"component": "Spy", "nope": 1}]}})",
                "Box/Lid: Spy.nope: unknown field"},
        BadCase{"added components not a list",
                R"({"id": 1, "name": "Box", "prefab": "prefabs/crate.prefab.json", "addComponents": {"Lid": 3}})",
                "Box: addComponents.Lid: expected a list of components"},
        BadCase{"added components outside a prefab",
                R"({"id": 1, "name": "Box", "addComponents": {"": [{"component": "Spy"}]}})",
                "only a prefab instance adds components"},
        BadCase{"removed from a missing inner object",
                R"({"id": 1, "name": "Box", "prefab": "prefabs/crate.prefab.json",
                    "removeComponents": {"Hinge": ["Spy"]}})",
                "Box: removeComponents.Hinge: the prefab has no \"Hinge\""},
        BadCase{
            "removed component it does not have",
            R"({"id": 1, "name": "Box", "prefab": "prefabs/crate.prefab.json", "removeComponents": {"Lid": ["Spy"]}})",
            "Box: removeComponents.Lid: the prefab has no component \"Spy\" there"},
        BadCase{
            "removed transform",
            R"({"id": 1, "name": "Box", "prefab": "prefabs/crate.prefab.json", "removeComponents": {"": ["Transform"]}})",
            "Box: removeComponents.(root): an object keeps its Transform"},
        BadCase{"removed components not a list",
                R"({"id": 1, "name": "Box", "prefab": "prefabs/crate.prefab.json", "removeComponents": {"": "Spy"}})",
                "Box: removeComponents.(root): expected a list of component types"},
        BadCase{"removed components outside a prefab", R"({"id": 1, "name": "Box", "removeComponents": {"": ["Spy"]}})",
                "only a prefab instance removes components"},
        BadCase{"layer past int", R"({"id": 1, "name": "A", "layer": 2147483648})", "expected a layer name or index"}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores here, so "run-time field" becomes
      // run_time_field. Two names that differ only in punctuation would clash. The cast is needed
      // because isalnum is undefined for a negative char.
      std::string n = info.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// A value a field refuses: the line names the file, the object, the component
// and the key, and the field keeps the value it was made with.
struct BadValue {
  const char* name;
  const char* component;
  const char* key;
  // Pasted into the JSON without quotes, so numbers, lists and objects work as they stand and a
  // text would have to bring its own quotes.
  const char* value;
  const char* logged;
};

class BadValues : public Scenes, public ::testing::WithParamInterface<BadValue> {
 protected:
  // The override replaces the base version, so it has to call it to keep the spy classes. The
  // render and nav classes are added because some cases use Light, Camera and NavMeshAgent.
  void SetUp() override {
    Scenes::SetUp();
    RegisterRenderClasses(Registry::Default());
    RegisterNavClasses(Registry::Default());
  }
};

TEST_P(BadValues, AreLoggedWithTheirPlaceAndTheFieldKeepsItsDefault) {
  const BadValue& c = GetParam();
  // Thing is a child of Room so that the log has to give a path and not just a name. The first
  // case yields a component {"component": "Spy", "speed": 1e308}.
  std::string json = std::string(R"({"objects": [{"id": 1, "name": "Room"}, {"id": 2, "name": "Thing", "parent": 1,
      "components": [{"component": ")") +
                     c.component + R"(", ")" + c.key + R"(": )" + c.value + "}]}]}";
  ASSERT_TRUE(tw.LoadSceneJson(json, "Cellar"));
  // For that first case the line begins "Cellar: Room/Thing: Spy.speed: expected a finite number",
  // where Cellar is the scene name given to the load above.
  std::string line = std::string("Cellar: Room/Thing: ") + c.component + "." + c.key + ": " + c.logged;
  // Gathers the whole log for the failure message only; the check itself does not use it.
  std::string all;
  for (const auto& l : tw.log().lines()) all += l.text + "\n";
  EXPECT_TRUE(tw.Logged(line)) << line << "\n" << all;

  const ClassInfo* info = Registry::Default().Find(c.component);
  ASSERT_NE(info, nullptr);
  const FieldInfo* field = info->FindField(c.key);
  ASSERT_NE(field, nullptr);
  Component* loaded = nullptr;
  // Picks the component that the class info accepts as its own type, leaving out the Transform
  // that the object has anyway.
  for (const auto& comp : tw->Find("Room/Thing")->components())
    if (info->Self(comp.get()) && comp.get() != tw->Find("Room/Thing")->transform()) loaded = comp.get();
  ASSERT_NE(loaded, nullptr);
  // A newly made component supplies the default. Comparing both through the field's own writer
  // lets one test serve floats, masks, vectors and enums without spelling out any default value.
  std::unique_ptr<Component> fresh = Registry::Default().Create(c.component);
  WriteContext wc;
  EXPECT_EQ(field->write(info->Self(loaded), wc), field->write(info->Self(fresh.get()), wc));
  tw.Step(2);
}

// Several numbers are valid JSON but too large for the field. 1e308 fits a double and not a float.
// 8589934592 is 2 to the 33rd and 1099511627776 is 2 to the 40th; cut to 32 bits both would become
// 0, which looks like a good value, so the range has to be checked before narrowing.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BadValues,
    ::testing::Values(BadValue{"float overflow", "Spy", "speed", "1e308", "expected a finite number"},
                      BadValue{"int past 32 bits", "Spy", "counter", "2147483648", "expected an integer from"},
                      BadValue{"int as a huge float", "Spy", "counter", "1e300", "expected an integer from"},
                      BadValue{"int with a fraction", "Spy", "counter", "2.5", "expected an integer"},
                      BadValue{"key past int", "Holder", "key", "1099511627776", "expected an integer from 0"},
                      BadValue{"mask past 32 bits", "Holder", "mask", "8589934592", "expected an integer from"},
                      BadValue{"over-long vector", "Holder", "offset", "[1, 2, 3, 4]", "expected a Vector3 of 3"},
                      BadValue{"vector overflow", "Holder", "offset", "[1, 1e39, 3]", "expected a finite number"},
                      BadValue{"colour of texts", "Holder", "tint", R"({"r": "x"})", "expected a Color"},
                      BadValue{"enum past its members", "Light", "type", "99", "expected a member of LightType"},
                      BadValue{"field of view", "Camera", "fieldOfView", "1000", "expected a value from 1 to 179"},
                      BadValue{"negative intensity", "Light", "intensity", "-5", "expected a value at least 0"},
                      BadValue{"negative light range", "Light", "range", "-1", "expected a value at least 0"},
                      BadValue{"negative agent radius", "NavMeshAgent", "radius", "-0.5",
                               "expected a value at least 0, got -0.5"},
                      BadValue{"negative agent speed", "NavMeshAgent", "speed", "-2", "expected a value at least 0"}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST_F(Scenes, ZeroScaleIsKeptButLogged) {
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [{"id": 1, "name": "Flat", "scale": [1, 0, 1]},
      {"id": 2, "name": "Mirrored", "scale": [-1, 1, 1]}]})",
                               "Cellar"));
  EXPECT_EQ(tw->Find("Flat")->transform()->localScale(), Vector3(1, 0, 1));
  EXPECT_EQ(tw.LogCount("Cellar: Flat: scale: a zero scale"), 1);
  // Counts the shorter text over the whole log. The total of 1 shows that Mirrored, whose scale is
  // negative but not zero, is accepted without a line.
  EXPECT_EQ(tw.LogCount("zero scale"), 1);
}

TEST_F(Scenes, BrokenFileIsAFailedLoadNotACrash) {
  EXPECT_FALSE(tw.LoadSceneJson("{ not json"));
  // This text is valid JSON but has no "objects" list, which also counts as a failed load and not
  // as an empty scene.
  EXPECT_FALSE(tw.LoadSceneJson(R"({"things": []})"));
  EXPECT_TRUE(tw.Logged("not valid JSON"));
  // Nesting this deep would overflow the stack of any recursive copy.
  const std::string deep =
      R"({"objects": [{"id": 1, "comment": )" + std::string(200000, '[') + std::string(200000, ']') + "}]}";
  EXPECT_FALSE(tw.LoadSceneJson(deep));
  EXPECT_TRUE(tw.Logged("nested deeper than"));
  // A build index too large for an int is just an unknown scene.
  EXPECT_FALSE(tw->scenes().LoadSceneNow("99999999999"));
  EXPECT_TRUE(tw.Logged("Scene '99999999999' couldn't be loaded"));
}

// Writes a scene of one chain of objects named L0, L1 and so on, where L0 has no parent. Chain(3,
// true) lists L2 under 1, then L1 under 0, then L0, so each parent is named before it has been
// listed.
std::string Chain(int length, bool reversed) {
  // Object i's parent is i-1, listed before it or (reversed) after it.
  std::string json = R"({"objects": [)";
  for (int k = 0; k < length; ++k) {
    const int i = reversed ? length - 1 - k : k;
    if (k) json += ",";
    json += "{\"id\": " + std::to_string(i) + ", \"name\": \"L" + std::to_string(i) + "\"";
    if (i) json += ", \"parent\": " + std::to_string(i - 1);
    json += "}";
  }
  return json + "]}";
}

// Counts the ancestors, so an object at the top has depth 0 and L999 at the end of a full chain
// has 999.
int Depth(GameObject* go) {
  int depth = 0;
  for (Transform* t = go->transform()->parent(); t; t = t->parent()) ++depth;
  return depth;
}

TEST_F(Scenes, HierarchiesAreLinkedInAnyOrderAndCyclesAndOverDeepChainsAreCut) {
  // Both orders must give the same tree, so linking cannot rely on a parent being listed before
  // its child.
  for (bool reversed : {false, true}) {
    ASSERT_TRUE(tw.LoadSceneJson(Chain(1000, reversed)));
    GameObject* last = nullptr;
    for (GameObject* go : tw->AllObjects())
      if (go->name == "L999") last = go;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Depth(last), 999) << reversed;
    EXPECT_FALSE(tw.Logged("parent:")) << reversed;
  }
  // One more level than allowed: that object stays at the top, the rest hold.
  ASSERT_TRUE(tw.LoadSceneJson(Chain(1002, true)));
  // L1001 would have 1001 ancestors, one over the limit, so exactly one link is refused. A line
  // for each object below the cut would show here as a higher count.
  EXPECT_EQ(tw.LogCount("nested deeper than 1000 levels"), 1);

  // A, B and C form a ring and D hangs from C. Refusing any one link of the ring leaves a single
  // root with the other three below it, so one root among four objects is right whichever link is
  // cut.
  ASSERT_TRUE(tw.LoadSceneJson(R"({"objects": [{"id": 1, "name": "A", "parent": 3},
      {"id": 2, "name": "B", "parent": 1}, {"id": 3, "name": "C", "parent": 2}, {"id": 4, "name": "D", "parent": 3}]})"));
  EXPECT_EQ(tw.LogCount("would make a cycle"), 1);
  int roots = 0;
  for (GameObject* go : tw->AllObjects()) roots += go->transform()->parent() == nullptr ? 1 : 0;
  EXPECT_EQ(roots, 1);
  // AllObjects covers the whole world, so 4 also shows that the long chain loaded before is gone.
  EXPECT_EQ(tw->AllObjects().size(), 4u);
}

// A state reader that complains, as a getter guarding its own misuse does.
class Grumbler : public Behaviour {
 public:
  // Once writes the line for a key a single time. If a dump were to use up that one time, the
  // game's own later call would stay silent, and the test below looks for just that.
  float Mood() const {
    world_->log().Once("grumbler", LogLevel::Error, "asked for my mood");
    return 1;
  }
};

TEST_F(Scenes, DumpingChangesNothingInTheLog) {
  RegisterNavClasses(Registry::Default());
  // The default registry outlives the test, so the flag keeps a repeated run in the same process
  // from registering the class again.
  static bool registered = false;
  if (!registered) Registry::Default().Class<Grumbler, Behaviour>("Grumbler").ReadOnly("mood", &Grumbler::Mood);
  registered = true;
  TestWorld w{kAssets};  // made after the registration so it has navigation
  GameObject* crawler = w.Create("Crawler");
  crawler->AddComponent<NavMeshAgent>();  // no mesh under it: a dormant agent
  auto* grumbler = w.Create("Grumbler")->AddComponent<Grumbler>();
  w.Step(2);
  // Taken after two steps, so lines written while the objects start up are not blamed on the dump.
  const size_t before = w.log().lines().size();

  nlohmann::json d = DumpWorld(w.world());
  EXPECT_EQ(w.log().lines().size(), before);
  // Engine state reads quietly; only the test's own grumbler tried to log.
  EXPECT_EQ(w.log().refusedWhileHeld(), 1);
  // Points into d, which has to stay unchanged while the pointer is in use. Index 0 is the
  // component the test itself added.
  const nlohmann::json* agent = nullptr;
  for (const auto& o : d["objects"])
    if (o["path"] == "Crawler") agent = &o["components"][0];
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ((*agent)["remainingDistance"], 0);
  // The once-only line was not spent by the dump: the game's own call still writes it.
  grumbler->Mood();
  EXPECT_EQ(w.LogCount("asked for my mood"), 1);
}

TEST_F(Scenes, DumpWritesEveryRegisteredFieldAndRoundTripsThroughTheLoader) {
  ASSERT_TRUE(tw.LoadSceneFile("First"));
  nlohmann::json d = DumpWorld(tw.world());
  EXPECT_EQ(d["scene"], "First");
  EXPECT_EQ(d["buildIndex"], 0);
  const nlohmann::json* player = nullptr;
  for (const auto& o : d["objects"])
    if (o["path"] == "Player") player = &o;
  ASSERT_NE(player, nullptr);
  // The same layer reads as 8 in the live object; the dump writes the name.
  EXPECT_EQ((*player)["layer"], "Handle");
  const auto& holder = (*player)["components"][1];
  EXPECT_EQ(holder["type"], "Holder");
  // References come out as object paths, the key as its enum name, the mask as a list of layer
  // names and the prefab by its name, so a dump can be read without ids.
  EXPECT_EQ(holder["target"], "Crate A");
  EXPECT_EQ(holder["targetTransform"], "Player/Camera");
  EXPECT_EQ(holder["mask"], nlohmann::json::array({"Default", "Handle"}));
  EXPECT_EQ(holder["key"], "LeftShift");
  EXPECT_EQ(holder["hits"], 0);
  EXPECT_EQ(holder["prefab"], "Crate");
  // The settings written by the dump read back into an equal component.
  GameObject* fresh = tw.Create("Fresh");
  auto* spy = fresh->AddComponent<Spy>();
  const ClassInfo* info = Registry::Default().Find("Spy");
  LoadContext ctx;
  ctx.world = &tw.world();
  // Goes through the dumped keys of the player's Spy. A key that is no registered field, such as
  // "type", finds no FieldInfo and is skipped. Run-time fields are skipped because they are dumped
  // as state but are not settings to load.
  for (const auto& [k, v] : (*player)["components"][0].items()) {
    const FieldInfo* f = info->FindField(k);
    if (f && !f->runtime) f->read(static_cast<Spy*>(spy), v, ctx);
  }
  EXPECT_EQ(spy->label, "player");
  EXPECT_EQ(spy->counter, 2);
}

}  // namespace

namespace {

// A scene loaded at once from inside Update frees nothing the frame loop
// still walks; the old scene's objects go at the frame's end.
TEST_F(Scenes, ImmediateLoadFromUpdateIsSafe) {
  // Jumper sits on the player, so the object whose Update is running belongs to the very scene
  // being replaced. The flag limits it to one load.
  struct Jumper : Behaviour {
    void Update() override {
      if (!done) {
        done = true;
        scenes().LoadSceneNow("Second");
      }
    }
    bool done = false;
  };
  ASSERT_TRUE(tw.LoadSceneFile("First"));
  tw->Find("Player")->AddComponent<Jumper>();
  // The first step makes the jump; the other two run the new scene after the old objects are due
  // to be gone.
  tw.Step(3);
  EXPECT_EQ(tw->scenes().GetActiveScene().name, "Second");
  EXPECT_EQ(tw->Find("Player"), nullptr);
  EXPECT_NE(tw->Find("Marker"), nullptr);
}

}  // namespace
