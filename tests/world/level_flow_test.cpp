/*
 * Checks how finished levels are remembered and how scenes get changed. The first half puts
 * LevelComplete beside a menu window, writes unlock keys through the preferences or through its
 * own calls, and compares the window's locks. The second half notes scene names through a
 * sceneLoaded callback while triggers, collisions, button calls and timers ask for scenes. A
 * requested load is carried out by a following step, so the tests step before they read the
 * outcome. The struct tables make a new TestWorld for each row, so that no preference or loaded
 * scene carries over to the next.
 */
#include "world/level_flow.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "menus/menu_window.h"
#include "platform/engine/application.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/prefs.h"
#include "platform/scene/scene_manager.h"
#include "world_test.h"

namespace {

using LevelList = WorldTest;

// A level window of n elements, each locked as given, with a LevelComplete beside it.
LevelComplete* LevelWindow(TestWorld& tw, std::vector<bool> locked, bool withWindow = true) {
  GameObject* go = tw.Create("Levels");
  if (withWindow) {
    auto* w = go->AddComponent<MenuWindow>();
    for (bool l : locked) {
      MenuElement e;
      e.locked = l;
      w->Elements.push_back(e);
    }
  }
  // The window is not assigned to levelWindow here: LevelComplete has to find it on its own
  // object, so callers step the world before they read the locks.
  return go->AddComponent<LevelComplete>();
}

// Reads the locks through the component's own levelWindow instead of the game object. A window
// that was not found therefore gives an empty list, which fails against a row with elements and is
// the expected result for the row without a window.
std::vector<bool> Locks(LevelComplete* lc) {
  std::vector<bool> out;
  if (MenuWindow* w = lc->levelWindow.Get())
    for (const MenuElement& e : w->Elements) out.push_back(e.locked);
  return out;
}

TEST_F(LevelList, StoredKeysUnlockTheirElementsAndNothingElseEveryTimeTheListStarts) {
  struct Case {
    std::vector<int> keys;
    std::vector<bool> scene;     // locks as the scene set them
    std::vector<bool> expected;  // after start
  };
  const Case cases[] = {
      {{1, 3}, {true, true, true}, {true, false, true}},  // the key of level 3 has no element
      {{}, {false, true}, {false, true}},                 // the scene's open first level stays open
      {{0, 1, 2}, {true, true}, {false, false}},
      {{12},
       std::vector<bool>(13, true),
       [] {
         std::vector<bool> v(13, true);
         v[12] = false;
         return v;
       }()},  // "UnlockLevel12", not "UnlockLevel1"
  };
  for (const Case& c : cases) {
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    // The keys have to be stored before LevelComplete is added, since the list looks at them when
    // it starts.
    for (int k : c.keys) world().prefs().SetInt(LevelComplete::KeyFor(k), 1);
    // The second pass adds another list with its scene locks to the same world and preferences. It
    // gives the same result only if reading a key leaves it in place.
    for (int run = 0; run < 2; ++run) {  // the menu scene loaded again
      LevelComplete* lc = LevelWindow(*tw, c.scene);
      tw->Step();
      EXPECT_EQ(Locks(lc), c.expected) << "run " << run << ", " << c.keys.size() << " keys";
    }
  }
}

// UnlockLevel(i) writes the key of i, while CompleteLevel(i) writes the key of i + 1.
// CompleteLevel(0) thus stores "UnlockLevel1" and opens element 1, giving {true, false, true}. An
// index of -1 has to be refused before the one is added, because -1 + 1 = 0 would otherwise open a
// real element.
TEST_F(LevelList, FinishingOrUnlockingWritesTheKeyAndUnlocksTheElementOnScreen) {
  struct Case {
    bool complete;
    int index;
    bool window;
    const char* key;  // nullptr: nothing written
    std::vector<bool> expected;
  };
  const Case cases[] = {
      {true, 0, true, "UnlockLevel1", {true, false, true}},
      {false, 0, true, "UnlockLevel0", {false, true, true}},
      {true, 2, true, "UnlockLevel3", {true, true, true}},  // the last level: one past the list
      {false, 2, true, "UnlockLevel2", {true, true, false}},
      {true, -1, true, nullptr, {true, true, true}},
      {false, -1, true, nullptr, {true, true, true}},
      {true, 0, false, "UnlockLevel1", {}},  // in a level scene: only the key
  };
  for (const Case& c : cases) {
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    LevelComplete* lc = LevelWindow(*tw, {true, true, true}, c.window);
    tw->Step();
    if (c.complete)
      lc->CompleteLevel(c.index);
    else
      lc->UnlockLevel(c.index);
    SCOPED_TRACE(std::string(c.complete ? "CompleteLevel(" : "UnlockLevel(") + std::to_string(c.index) + ")");
    EXPECT_EQ(Locks(lc), c.expected);
    // The whole store is dumped, so a stray second key fails the size check as surely as a missing
    // one fails the lookup.
    nlohmann::json stored = world().prefs().ToJson();
    if (c.key) {
      EXPECT_EQ(stored.size(), 1u);
      EXPECT_EQ(world().prefs().GetInt(c.key, 0), 1);
    } else {
      EXPECT_TRUE(stored.empty()) << stored.dump();
      EXPECT_TRUE(tw->Logged("names no level"));
    }
  }
}

// Finished in one run, saved by the scene change (or a pause) and never by hand: a fresh
// world on the same preferences folder opens the next level in its list.
TEST_F(LevelList, AnUnlockSurvivesTheGameBeingKilledAfterTheSceneChangeOrAPause) {
  for (bool byPause : {false, true}) {
    // The process id and the suffix keep parallel test runs and the two rounds of this loop in
    // separate folders.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("level_unlock_" + std::to_string(::getpid()) + (byPause ? "_p" : "_s"));
    // A folder left by an earlier process with the same id could already hold an unlock and make
    // the test pass for nothing.
    std::filesystem::remove_all(dir);
    {
      WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
      o.prefsDir = dir.string();
      TestWorld run(o);
      // No window, as in a level scene: the preferences file is the one thing that can carry the
      // unlock over.
      LevelComplete* lc = LevelWindow(run, {}, false);
      run.Step();
      lc->CompleteLevel(0);
      if (byPause)
        run->SetPaused(true);
      else
        run->scenes().LoadScene("SampleScene");
      run.Step();
      // The process dies here: no quit, no further save.
      std::filesystem::copy_file(dir / "prefs.json", dir / "kept.json");
    }
    // The rename replaces whatever stood in prefs.json after the first world was torn down, so the
    // next world reads just what was on disk at the moment of the kill.
    std::filesystem::rename(dir / "kept.json", dir / "prefs.json");
    WorldOptions o = TestWorld::Options(GAME_ASSETS_DIR);
    o.prefsDir = dir.string();
    TestWorld fresh(o);
    // Element 0 is open in the scene and element 1 is locked. CompleteLevel(0) stored the key of
    // 1, so {false, true, true} must become {false, false, true}.
    LevelComplete* list = LevelWindow(fresh, {false, true, true});
    fresh.Step();
    EXPECT_EQ(Locks(list), (std::vector<bool>{false, false, true})) << (byPause ? "pause" : "scene change");
    std::filesystem::remove_all(dir);
  }
}

// --- Scene changers ---------------------------------------------------------------------

class SceneChangers : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    Fresh();
  }
  // Replaces the world and starts the record over. The callback is added after "Exit" has loaded,
  // so that first scene never appears in the record, and the clear drops names from the previous
  // world.
  void Fresh() {
    tw = std::make_unique<TestWorld>(std::string(GAME_FIXTURES_DIR) + "/world/assets");
    tw->LoadSceneFile("Exit");
    loaded.clear();
    world().scenes().sceneLoaded.push_back([this](const Scene& s) { loaded.push_back(s.name); });
  }
  // Gives the last scene loaded since Fresh, or "" when there was none, which lets a table row
  // write "" for an exit that must not react.
  std::string Loaded() { return loaded.empty() ? "" : loaded.back(); }
  std::vector<std::string> loaded;
};

TEST_F(SceneChangers, EachExitLoadsOnlyForWhatItWaitsFor) {
  enum How { Trigger, Bump };
  struct Case {
    const char* behaviour;
    const char* walkerTag;
    bool isChosen;  // the walker is the behaviour's objetoDeseado
    How how;
    const char* loads;  // "" for nothing
  };
  const Case cases[] = {
      {"Changeecenedemo", "Player", false, Trigger, "Daycare"},
      {"Changeecenedemo", "Untagged", false, Trigger, ""},
      {"NewBehaviourScript1", "Player", false, Trigger, "Daycare"},
      {"NewBehaviourScript1", "Enemy", false, Trigger, ""},
      {"ChangeLevel", "Player", false, Bump, "Daycare"},
      {"ChangeLevel", "Untagged", false, Bump, ""},
      {"ChangeLevelOnCollision", "Player", false, Bump, "Daycare"},
      {"ChangeLevelOnCollision", "Enemy", false, Bump, ""},
      {"DUCS", "Player", false, Trigger, ""},  // a player that is not the chosen object
      {"DUCS", "Untagged", true, Trigger, "duct"},
      {"Restartduct", "Player", false, Trigger, ""},
      {"Restartduct", "Untagged", true, Trigger, "duct"},
      {"SCRIPY", "Player", false, Trigger, ""},
      {"SCRIPY", "Player", true, Trigger, "chasis"},
      {"GoToDaycare", "Player", false, Trigger, ""},
      {"GoToDaycare", "DaycarePass", false, Trigger, "Daycare"},
  };
  for (const Case& c : cases) {
    Fresh();
    SCOPED_TRACE(std::string(c.behaviour) + " / " + c.walkerTag + (c.isChosen ? " (chosen)" : ""));
    Collider* walker = Walker("Walker", c.walkerTag);
    GameObject* exit = tw->Create("Exit");
    auto* changer = static_cast<Behaviour*>(exit->AddComponent(c.behaviour));
    ASSERT_NE(changer, nullptr);
    // Each cast sets its field only on a behaviour of that type. The names "duct" and "chasis" are
    // assigned nowhere in this test, so the rows expecting them check destinations that the
    // classes bring along.
    if (auto* t = dynamic_cast<Changeecenedemo*>(changer)) t->nombreDeEscenaDestino = "Daycare";
    if (auto* t = dynamic_cast<ChangeLevel*>(changer)) t->levelName = "Daycare";
    // For a walker that is not the chosen one the field stays null, and a null must not count as a
    // match even for an object tagged Player.
    if (auto* t = dynamic_cast<ArrivalSceneChanger*>(changer))
      t->objetoDeseado = c.isChosen ? walker->gameObject() : nullptr;
    if (c.how == Trigger) {
      // The handlers are called directly, so the result depends on the tag or the chosen object
      // and not on shapes touching.
      changer->OnTriggerEnter(walker);
    } else {
      Collision hit;
      hit.collider = walker;
      hit.gameObject = walker->gameObject();
      changer->OnCollisionEnter(hit);
    }
    tw->Step();
    EXPECT_EQ(Loaded(), c.loads);
  }
}

TEST_F(SceneChangers, OnlyScenesOfTheBuildListLoad) {
  auto* button = tw->Create("Button")->AddComponent<QuorlenChangeSceneByNameWithButton>();
  for (const char* bad : {"", "Nowhere", "scenes/duct.scene.json", "../assets/scenes/duct"}) {
    button->LoadScene(bad);
    tw->Step();
    EXPECT_EQ(Loaded(), "") << bad;
  }
  // One message for each of the four refused names. File paths are refused too, even when they
  // point at a scene by its file.
  EXPECT_EQ(tw->LogCount("in the build list; staying here"), 4);
  auto* named = tw->Create("Named")->AddComponent<ChangeScene>();
  named->sceneName = "chasis";
  named->LoadScene();
  tw->Step();
  EXPECT_EQ(Loaded(), "chasis");
  auto* fp = tw->Create("FP")->AddComponent<FP_Button2>();
  fp->sceneName = "duct";
  fp->ChangeScene();
  tw->Step();
  EXPECT_EQ(Loaded(), "duct");
}

TEST_F(SceneChangers, TimedChangesWaitTheirTime) {
  // cvna waits waitTime; res always waits three seconds whatever secondsLeft says.
  auto* delayed = tw->Create("Delayed")->AddComponent<cvna>();
  delayed->sceneToLoad = "duct";
  delayed->waitTime = 1.5f;
  // The two steps straddle the limit: 1.4 s is short of 1.5 s, and 1.4 + 0.2 = 1.6 s is past it.
  tw->StepSeconds(1.4);
  EXPECT_EQ(Loaded(), "");
  tw->StepSeconds(0.2);
  EXPECT_EQ(Loaded(), "duct");

  Fresh();
  auto* countdown = tw->Create("Countdown")->AddComponent<res>();
  countdown->secondsLeft = 10;
  tw->Step();
  EXPECT_TRUE(countdown->loadingStarted);
  EXPECT_EQ(countdown->secondsLeft, 3);
  tw->StepSeconds(2.9);
  EXPECT_EQ(Loaded(), "");
  // The counter falls once a second, 3, 2, 1, so just under three seconds it still shows 1.
  EXPECT_EQ(countdown->secondsLeft, 1);
  tw->StepSeconds(0.2);
  EXPECT_EQ(Loaded(), "SampleScene");

  // Shown after appearDelay (on the first frame for 0), the level restarts 3 s later.
  for (float delay : {0.0f, 1.0f}) {
    Fresh();
    world().scenes().LoadSceneNow("duct");
    // The direct load of "duct" was recorded as well. Without this clear the last check would pass
    // on that entry, with no restart at all.
    loaded.clear();
    GameObject* ghost = tw->Create("Ghost");
    ghost->SetActive(false);
    auto* appear = tw->Create("Appear")->AddComponent<ObjectAppearAndReset>();
    appear->objectToAppear = ghost;
    appear->appearDelay = delay;
    tw->Step();
    EXPECT_EQ(ghost->activeSelf(), delay == 0) << delay;
    // For a delay of 1 this reaches about 1.1 s, with the ghost shown at 1 s. The next 2.8 s end
    // near 3.9 s, before the restart due at 4 s, and the final 0.2 s cross it.
    tw->StepSeconds(delay + 0.1);
    ghost->SetActive(false);  // shown once per load: hidden again, it stays hidden
    tw->StepSeconds(2.8);
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_EQ(Loaded(), "") << delay;
    tw->StepSeconds(0.2);
    EXPECT_EQ(Loaded(), "duct") << "the active scene starts again";
  }
}

TEST_F(SceneChangers, TheLinkButtonHidesItsWindowAndOpensOnlyWebAddresses) {
  GameObject* window = tw->Create("PressPlay");
  auto* qrl = tw->Create("Links")->AddComponent<QRL_Script>();
  qrl->pressPlayWindow = window;
  tw->Step();
  // The window goes away on the first step, before any link is pressed.
  EXPECT_FALSE(window->activeSelf());
  for (const char* url : {"https://example.com/game", "file:///etc/passwd", "javascript:alert(1)", "http://x.org"})
    qrl->MysteriousFunction(url);
  // Comparing the full list checks both the filter and the order: the file and javascript
  // addresses leave no entry, while http passes as well as https.
  EXPECT_EQ(ApplicationOf(world()).openedUrls(),
            (std::vector<std::string>{"https://example.com/game", "http://x.org"}));
}

}  // namespace
