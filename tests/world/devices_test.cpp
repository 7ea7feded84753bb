// Every behaviour the game registers has a place a player can meet it: a level, or one of
// the device rooms under Extras. The rooms themselves are played through the game command:
// each captioned behaviour is there, awake (or asleep until its switch is used), and quiet
// for ten seconds of idle play; then each device is tried as a player would, by keys, pad
// or touch, and the dump or the log shows it did what its caption says.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/register_all.h"
#include "platform/ads/ads_classes.h"
#include "platform/anim/anim_classes.h"
#include "platform/audio/audio_classes.h"
#include "platform/core/core_classes.h"
#include "platform/engine/application.h"
#include "platform/gui/gui_classes.h"
#include "platform/nav/nav_classes.h"
#include "platform/physics/physics_classes.h"
#include "platform/reflect/registry.h"
#include "platform/render/render_classes.h"
#include "platform/testing/command_run.h"
#include "platform/ui/ui_classes.h"
#include "platform/video/video_classes.h"
#include "world/placeholders.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const fs::path kAssets = GAME_ASSETS_DIR;
const std::vector<std::string> kRooms = {"Devices", "Devices2", "Devices3", "Players", "PhoneSettings"};

// Behaviours that cannot stand in a scene on their own, each with why.
const std::set<std::string> kCannotStandAlone = {
    // Put up by the game itself over whatever scene is open.
    "SaveNoticeOverlay",
    // The player rig adds it to the player's body when the level starts.
    "PlayerHaptics",
    // Bases that the placed behaviours derive from; the themed base skins nothing itself
    // (the title's buttons carry ThemedUIElement).
    "SceneChanger",
    "TriggerVolume",
    "ThemedUI",
    // Made at run time by their owners: the patrolling soldier builds its radar, and its
    // shots and the dead remove themselves through the timer.
    "Tarnel.Kestra.Enemy.EnemyRadar",
    "Tarnel.Kestra.Enemy.TimedDestroy",
    // Writes the campaign's unlocks by build index; campaign levels finish through their
    // directors, and a showcase must not open campaign levels.
    "LevelComplete",
    // Each loads one fixed campaign level ("duct", "chasis", "Daycare") the moment its object
    // arrives: from a room that opens a level the player has not unlocked, and inside the
    // campaign it would skip the level director's completion, unlock and beat.
    "DUCS",
    "Restartduct",
    "SCRIPY",
    "GoToDaycare",
    // Rides on a rope hand (GrabHands), which only the duct's own rig carries; the one player
    // of the rooms has none, and the duct's playthroughs aim its hands at its own devices.
    "TakeItem",
    // Read their camera's screen size once and force the resolution: harmless on a phone,
    // but in a desktop window they resize it.
    "AjustarCamara",
};

// Behaviours not placed yet. Each one here is a gap a curious player cannot try; the list
// should only ever shrink.
const std::set<std::string> kNotYetPlaced = {};

// Captioned behaviours that sleep on a switched-off object until the player uses their
// switch: each changes the scene a few seconds after it wakes.
const std::set<std::string> kWokenBySwitch = {"cvna", "res", "ObjectAppearAndReset"};

Json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(in, nullptr, false);
}

// Every component named by a scene and by whatever asset files it points at (prefabs,
// and the prefabs those spawn).
void CollectComponents(const Json& v, std::set<std::string>& used, std::set<std::string>& seen) {
  if (v.is_object()) {
    if (auto c = v.find("component"); c != v.end() && c->is_string()) used.insert(c->get<std::string>());
    for (const auto& [key, item] : v.items()) CollectComponents(item, used, seen);
  } else if (v.is_array()) {
    for (const auto& item : v) CollectComponents(item, used, seen);
  } else if (v.is_string()) {
    const std::string path = v.get<std::string>();
    if (path.size() > 5 && path.ends_with(".json") && seen.insert(path).second && fs::exists(kAssets / path))
      CollectComponents(ReadJson(kAssets / path), used, seen);
  }
}

std::set<std::string> ComponentsInShippedScenes() {
  std::set<std::string> used, seen;
  const Json project = ReadJson(kAssets / "project.json");
  for (const auto& scene : project["scenes"]) {
    seen.insert(scene.get<std::string>());
    CollectComponents(ReadJson(kAssets / scene.get<std::string>()), used, seen);
  }
  return used;
}

std::set<std::string> ComponentNames(const Registry& r) {
  std::set<std::string> names;
  for (const auto& c : r.classes())
    if (c->isComponent && c->create) names.insert(c->name);
  return names;
}

TEST(ShippedScenes, EveryGameBehaviourPlaysInOne) {
  Registry game, engine, placeholders;
  RegisterAllClasses(game);
  // What the engine layer registers is no game behaviour.
  for (Registry* r : {&engine, &placeholders}) {
    RegisterCoreClasses(*r);
    RegisterApplicationClasses(*r);
    RegisterPhysicsClasses(*r);
    RegisterRenderClasses(*r);
    RegisterAudioClasses(*r);
    RegisterAnimClasses(*r);
    RegisterGuiClasses(*r);
    RegisterUiClasses(*r);
    RegisterNavClasses(*r);
    RegisterVideoClasses(*r);
    RegisterPlatformAdsClasses(*r);
  }
  // The empty placeholders stay out of levels on purpose.
  RegisterPlaceholders(placeholders);
  const std::set<std::string> engineNames = ComponentNames(engine), placeholderNames = ComponentNames(placeholders);
  const std::set<std::string> used = ComponentsInShippedScenes();
  ASSERT_TRUE(used.contains("FirstPersonController")) << "the scan found the scenes";

  std::set<std::string> behaviours = ComponentNames(game);
  for (const auto& name : behaviours) {
    if (engineNames.contains(name) || placeholderNames.contains(name)) continue;
    const bool excused = kCannotStandAlone.contains(name) || kNotYetPlaced.contains(name);
    if (used.contains(name))
      EXPECT_FALSE(excused) << name << " is placed now: take it off the list";
    else
      EXPECT_TRUE(excused) << name << " is registered but plays in no shipped scene";
  }
  for (const auto* list : {&kCannotStandAlone, &kNotYetPlaced})
    for (const auto& name : *list) EXPECT_TRUE(behaviours.contains(name)) << name << " is no registered behaviour";
}

// The rooms as the game command plays them, headless, with fresh preferences.
class DeviceRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    game = fs::path(GAME_BIN_DIR) / "game";
    if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
    dir = fs::temp_directory_path() / ("device_room_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  Json Play(const std::string& scene, int frames, const Json& input = nullptr) {
    return PlayAndDump(scene, frames, input, {}).back();
  }

  // The dumps at the given frames, then the one at the end. `scene` is a name of the build
  // or a scene file.
  std::vector<Json> PlayAndDump(const std::string& scene, int frames, const Json& input, const std::vector<int>& at) {
    const std::string stem = fs::path(scene).stem().string();
    std::string cmd = game.string() + " --headless --assets " + kAssets.string() + " --scene " + scene +
                      " --size 1280x720 --frames " + std::to_string(frames) + " --prefs-dir " +
                      (dir / "prefs").string();
    std::vector<fs::path> outs;
    for (int frame : at) {
      outs.push_back(dir / (stem + "." + std::to_string(frame) + ".dump.json"));
      cmd += " --dump " + outs.back().string() + "@" + std::to_string(frame);
    }
    outs.push_back(dir / (stem + ".dump.json"));
    cmd += " --dump " + outs.back().string();
    if (!input.is_null()) {
      const fs::path script = dir / "input.json";
      std::ofstream(script) << input.dump();
      cmd += " --input " + script.string();
    }
    const CommandRun run = RunCommand(cmd);
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<Json> dumps;
    for (const fs::path& out : outs) dumps.push_back(ReadJson(out));
    return dumps;
  }

  // A copy of the room with the player standing `back` metres south of the bay whose
  // caption names `behaviour`, facing it: the walk there is the same every time and not
  // what a test is about.
  std::string AtBay(const std::string& room, const std::string& behaviour, float back = 2.4f) {
    Json scene = ReadJson(kAssets / "scenes" / (room + ".scene.json"));
    Json bay;
    for (const auto& o : scene["objects"])
      if (o.value("name", "") == "Caption " + behaviour) bay = o["position"];
    EXPECT_FALSE(bay.is_null()) << "no caption for " << behaviour << " in " << room;
    if (bay.is_null()) return room;
    for (auto& o : scene["objects"])
      if (o.value("name", "") == "Player")
        o["position"] = {bay[0].get<float>(), 1.0f, bay[2].get<float>() - 2.0f - back};
    const fs::path copy = dir / room / (room + ".scene.json");
    fs::create_directories(copy.parent_path());
    std::ofstream(copy) << scene.dump();
    return copy.string();
  }

  fs::path game, dir;
};

// The behaviours a room's captions name: the first line, several joined by " + ".
std::vector<std::string> CaptionedBehaviours(const std::string& room) {
  std::vector<std::string> names;
  const Json scene = ReadJson(kAssets / "scenes" / (room + ".scene.json"));
  for (const auto& o : scene["objects"]) {
    if (!o.value("name", "").starts_with("Caption ")) continue;
    const std::string text = o["components"][0]["text"].get<std::string>();
    std::string first = text.substr(0, text.find('\n'));
    for (size_t at; (at = first.find(" + ")) != std::string::npos; first = first.substr(at + 3))
      names.push_back(first.substr(0, at));
    names.push_back(first);
  }
  return names;
}

const Json* WithComponent(const Json& dump, const std::string& type) {
  for (const auto& o : dump["objects"])
    for (const auto& c : o["components"])
      if (c.value("type", "") == type) return &o;
  return nullptr;
}

TEST_F(DeviceRoom, EveryCaptionedBehaviourIsThereAwakeAndQuietForTenSeconds) {
  for (const std::string& room : kRooms) {
    SCOPED_TRACE(room);
    const std::vector<std::string> names = CaptionedBehaviours(room);
    ASSERT_GE(names.size(), 2u);
    const Json dump = Play(room, 600);
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["scene"], room) << "nothing in the room sent the player elsewhere";
    EXPECT_GE(dump["time"].get<double>(), 9.9);
    for (const std::string& name : names) {
      const Json* o = WithComponent(dump, name);
      ASSERT_NE(o, nullptr) << name << " is captioned but missing";
      EXPECT_EQ((*o)["activeInHierarchy"].get<bool>(), !kWokenBySwitch.contains(name)) << name;
      for (const auto& c : (*o)["components"])
        if (c["type"] == name) EXPECT_TRUE(c.value("enabled", true)) << name;
    }
    for (const auto& line : dump["log"]) EXPECT_NE(line["level"], "error") << line["text"];
  }
}

const Json* Named(const Json& dump, const std::string& name) {
  for (const auto& o : dump["objects"])
    if (o["name"] == name) return &o;
  return nullptr;
}

float Distance(const Json& a, const Json& b) {
  float sum = 0;
  for (int i : {0, 2}) sum += std::pow(a[i].get<float>() - b[i].get<float>(), 2.0f);
  return std::sqrt(sum);
}

// Left alone, the chasers of the second room come for the player standing at the door.
TEST_F(DeviceRoom, TheChasersComeForAnIdlePlayer) {
  const Json scene = ReadJson(kAssets / "scenes/Devices2.scene.json");
  std::map<std::string, Json> start;
  for (const auto& o : scene["objects"]) start[o.value("name", "")] = o.value("position", Json::array({0, 0, 0}));
  const Json dump = Play("Devices2", 600);
  ASSERT_TRUE(dump.is_object());
  const Json* player = nullptr;
  for (const auto& o : dump["objects"])
    if (o["name"] == "Player") player = &o;
  ASSERT_NE(player, nullptr);
  for (const char* chaser : {"bollo", "IAenemy", "online"}) {
    const Json* now = WithComponent(dump, chaser);
    ASSERT_NE(now, nullptr) << chaser;
    EXPECT_LT(Distance((*now)["position"], (*player)["position"]) + 1.0f,
              Distance(start[chaser], (*player)["position"]))
        << chaser << " stayed where it was";
  }
}

Json Tap(int frame, int x, int y) {
  return Json::array({{{"frame", frame}, {"touch", {{"id", 0}, {"phase", "began"}, {"position", {x, y}}}}},
                      {{"frame", frame + 3}, {"touch", {{"id", 0}, {"phase", "ended"}, {"position", {x, y}}}}}});
}

// The first room's creatures: EN sleeps until the player walks up to it; PRO keeps about
// three steps from the player whether it stands or walks.
TEST_F(DeviceRoom, TheFirstRoomsCreaturesAnswerAPlayerWhoWalksUp) {
  const Json walk =
      Json::array({{{"frame", 10}, {"key", "w"}, {"down", true}}, {{"frame", 200}, {"key", "w"}, {"down", false}}});
  for (const bool walks : {false, true}) {
    SCOPED_TRACE(walks ? "walking up" : "standing");
    const Json dump = Play("Devices", 300, walks ? walk : Json());
    ASSERT_TRUE(dump.is_object());
    const Json* player = Named(dump, "Player");
    ASSERT_NE(player, nullptr);
    const Json& en = (*Named(dump, "EN"))["position"];
    if (walks)
      EXPECT_LT(Distance(en, (*player)["position"]), 1.5f) << "EN came for the player";
    else
      EXPECT_LT(Distance(en, Json::array({0, 1, 4})), 0.1f) << "EN slept";
    EXPECT_NEAR(Distance((*Named(dump, "PRO"))["position"], (*player)["position"]), 3.0f, 0.6f);
  }
}

// The second room's buttons and keys, used as a player would.
TEST_F(DeviceRoom, TheButtonsAndKeysOfTheSecondRoomDoWhatTheirCaptionsSay) {
  Json input = Json::array();
  for (const Json& e : Tap(30, 150, 60)) input.push_back(e);  // "Hide the box"
  for (const Json& e : Tap(60, 390, 60)) input.push_back(e);  // "Play the chime"
  for (int i = 0; i < 5; ++i) {
    input.push_back({{"frame", 90 + 10 * i}, {"key", "space"}, {"down", true}});
    input.push_back({{"frame", 94 + 10 * i}, {"key", "space"}, {"down", false}});
  }
  const Json dump = Play("Devices2", 160, input);
  ASSERT_TRUE(dump.is_object());
  ASSERT_NE(Named(dump, "HiddenBox"), nullptr);
  EXPECT_FALSE((*Named(dump, "HiddenBox"))["active"].get<bool>());
  EXPECT_FALSE((*Named(dump, "RedBlock"))["active"].get<bool>()) << "five presses swap the blocks";
  EXPECT_TRUE((*Named(dump, "GreenBlock"))["active"].get<bool>());
  int chimes = 0;
  for (const auto& s : dump["sounds"]) chimes += s["clip"] == "audio/door_open.wav";
  EXPECT_EQ(chimes, 2) << "one from the chime button, one from the fifth press";
}

// Both ways out of the second room, and they unlock nothing of the campaign.
TEST_F(DeviceRoom, TheSecondRoomsButtonsLeadBackToTheTitleAndTheFirstRoom) {
  for (const auto& [x, scene] : std::vector<std::pair<int, std::string>>{{890, "Title"}, {1130, "Devices"}}) {
    const Json dump = Play("Devices2", 90, Tap(30, x, 60));
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["scene"], scene);
    for (const auto& [key, value] : dump["prefs"].items()) EXPECT_FALSE(key.starts_with("UnlockLevel")) << key;
  }
}

// --- The third room: doors, tapes, switches and ways out ------------------------------

Json Press(int frame, const std::string& key, int frames = 4) {
  return Json::array(
      {{{"frame", frame}, {"key", key}, {"down", true}}, {{"frame", frame + frames}, {"key", key}, {"down", false}}});
}

Json PadPress(int frame, const std::string& button) {
  return Json::array({{{"frame", frame}, {"joystickButton", button}, {"down", true}},
                      {{"frame", frame + 4}, {"joystickButton", button}, {"down", false}}});
}

Json Joined(std::initializer_list<Json> parts) {
  Json all = Json::array();
  for (const Json& part : parts)
    for (const Json& e : part) all.push_back(e);
  return all;
}

const Json& Component(const Json& object, const std::string& type) {
  static const Json none;
  for (const auto& c : object["components"])
    if (c.value("type", "") == type) return c;
  return none;
}

const Json& Field(const Json& dump, const std::string& object, const std::string& type, const std::string& field) {
  static const Json none;
  const Json* o = Named(dump, object);
  if (!o) return none;
  const Json& c = Component(*o, type);
  return c.is_object() && c.contains(field) ? c[field] : none;
}

bool Logged(const Json& dump, const std::string& text) {
  for (const auto& line : dump["log"])
    if (line["text"].get<std::string>().find(text) != std::string::npos) return true;
  return false;
}

TEST_F(DeviceRoom, TheDoorOpensAndClosesOnUse) {
  const std::vector<Json> dumps =
      PlayAndDump(AtBay("Devices3", "AnimatedDoor"), 200, Joined({Press(30, "e"), Press(120, "e")}), {100});
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_TRUE(Field(dumps[0], "AnimatedDoor", "AnimatedDoor", "doorOpen").get<bool>()) << "opened by E";
  EXPECT_EQ(Field(dumps[0], "AnimatedDoor", "Animator", "currentStates")[0], "Open");
  EXPECT_FALSE(Field(dumps[1], "AnimatedDoor", "AnimatedDoor", "doorOpen").get<bool>()) << "closed again";
  EXPECT_EQ(Field(dumps[1], "AnimatedDoor", "Animator", "currentStates")[0], "Close");
}

// The tape plays once the player steps on its plate and is gone after its six seconds.
TEST_F(DeviceRoom, TheTapePlaysOnThePlateAndEnds) {
  const std::vector<Json> dumps = PlayAndDump(AtBay("Devices3", "Casset1"), 500, Press(20, "w", 20), {10, 120});
  ASSERT_EQ(dumps.size(), 3u);
  ASSERT_NE(Named(dumps[0], "TapeVideo"), nullptr);
  EXPECT_FALSE((*Named(dumps[0], "TapeVideo"))["active"].get<bool>()) << "off until the plate";
  EXPECT_TRUE((*Named(dumps[1], "TapeVideo"))["active"].get<bool>()) << "playing while on the plate";
  EXPECT_EQ(Named(dumps[2], "TapeVideo"), nullptr) << "gone six seconds later";
}

// Space opens the lid; the pad's A and the touch Jump button press Space too.
TEST_F(DeviceRoom, AJumpOpensTheChestsLid) {
  const Json touchJump = Joined({Tap(20, 900, 300), Tap(40, 1205, 74)});
  for (const Json& jump : {Json(), Press(30, "space"), PadPress(30, "a"), touchJump}) {
    SCOPED_TRACE(jump.dump());
    const Json dump = Play(AtBay("Devices3", "ANIMA"), 100, jump);
    EXPECT_EQ(Field(dump, "ANIMA", "Animator", "currentStates")[0], jump.is_null() ? "Closed" : "Opening");
  }
}

// A tap or a click on the note opens its window and pauses; one beside it opens nothing.
TEST_F(DeviceRoom, ATapOrAClickOnTheNoteOpensItsWindow) {
  const Json click = Json::array({{{"frame", 25}, {"mousePosition", {640, 360}}},
                                  {{"frame", 30}, {"mouseButton", 0}, {"down", true}},
                                  {{"frame", 33}, {"mouseButton", 0}, {"down", false}}});
  for (const Json& use : {Tap(30, 640, 360), click}) {
    SCOPED_TRACE(use.dump());
    const Json dump = Play(AtBay("Devices3", "OpenByRaycastedSprite"), 60, use);
    EXPECT_EQ(dump["timeScale"], 0) << "the note pauses the game";
    EXPECT_TRUE(Field(dump, "NoteWindow", "MenuWindow", "enabled").get<bool>()) << "the note shows";
  }
  const Json missed = Play(AtBay("Devices3", "OpenByRaycastedSprite"), 60, Tap(30, 200, 600));
  EXPECT_EQ(missed["timeScale"], 1);
  EXPECT_FALSE(Field(missed, "NoteWindow", "MenuWindow", "enabled").get<bool>());
}

// The doorways and the door lead to the other rooms, never into the campaign.
TEST_F(DeviceRoom, TheWaysOutLeadToTheOtherRooms) {
  const Json walk = Press(10, "w", 150);
  for (const auto& [behaviour, scene] : std::vector<std::pair<std::string, std::string>>{
           {"Changeecenedemo", "Devices"}, {"NewBehaviourScript1", "Devices2"}, {"ChangeLevel", "Players"}}) {
    SCOPED_TRACE(behaviour);
    const Json dump = Play(AtBay("Devices3", behaviour), 200, walk);
    EXPECT_EQ(dump["scene"], scene);
  }
}

// The timed changers wake on their switches, by each input, and go where their captions say
// when their time is up; none unlocks a campaign level.
TEST_F(DeviceRoom, TheSwitchesWakeTheTimedChangers) {
  const Json touchUse = Joined({Tap(20, 900, 300), Tap(40, 1205, 201)});
  struct Case {
    std::string behaviour;
    Json use;
    int wakes, goes;
    std::string scene;
  };
  for (const Case& c : std::vector<Case>{{"cvna", Press(30, "e"), 40, 30 + 125, "Title"},
                                         {"res", PadPress(30, "x"), 40, 30 + 185, "SampleScene"},
                                         {"res", touchUse, 50, 40 + 185, "SampleScene"}}) {
    SCOPED_TRACE(c.behaviour + " " + c.use.dump());
    const std::vector<Json> dumps =
        PlayAndDump(AtBay("Devices3", c.behaviour), c.goes + 20, c.use, {c.wakes, c.goes - 20});
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_TRUE((*WithComponent(dumps[0], c.behaviour))["active"].get<bool>()) << "woken";
    EXPECT_EQ(dumps[1]["scene"], "Devices3") << "not yet";
    EXPECT_EQ(dumps[2]["scene"], c.scene);
    for (const auto& [key, value] : dumps[2]["prefs"].items()) EXPECT_FALSE(key.starts_with("UnlockLevel")) << key;
  }
}

// Something appears a second after the switch, and three seconds later the room starts over.
TEST_F(DeviceRoom, TheApparitionShowsAndTheRoomStartsOver) {
  const Json use =
      Json::array({{{"frame", 20},
                    {"call", {{"object", "ObjectAppearAndResetSwitch"}, {"component", "Usable"}, {"method", "Use"}}}}});
  const std::vector<Json> dumps = PlayAndDump("Devices3", 320, use, {50, 150});
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_FALSE((*Named(dumps[0], "Apparition"))["active"].get<bool>()) << "not before its second";
  EXPECT_TRUE((*Named(dumps[1], "Apparition"))["active"].get<bool>());
  EXPECT_EQ(dumps[2]["scene"], "Devices3");
  EXPECT_FALSE((*Named(dumps[2], "Apparition"))["active"].get<bool>()) << "the room started over";
  EXPECT_FALSE((*Named(dumps[2], "ObjectAppearAndReset"))["active"].get<bool>());
}

TEST_F(DeviceRoom, TheSignHidesItsWindowAndOpensThePage) {
  const Json dump = Play(AtBay("Devices3", "QRL_Script"), 60, Press(30, "e"));
  EXPECT_FALSE((*Named(dump, "PressPlayWindow"))["active"].get<bool>());
  EXPECT_TRUE(Logged(dump, "Application.OpenURL (headless, not opened): https://"));
}

// Stepping on the plate hands the patroller a third post, once.
TEST_F(DeviceRoom, ThePlateGivesThePatrollerAThirdPost) {
  const Json idle = Play(AtBay("Devices3", "TargetTrigger", 4.5f), 60);
  EXPECT_EQ(Field(idle, "Patroller", "Enemy", "targets").size(), 2u);
  const Json dump = Play(AtBay("Devices3", "TargetTrigger", 4.5f), 120, Press(10, "w", 30));
  EXPECT_EQ(Field(dump, "Patroller", "Enemy", "targets").size(), 3u);
  EXPECT_EQ(Named(dump, "TargetTrigger"), nullptr) << "the plate is used up";
}

// Near its pen it sees the player and lobs balls; far off it only patrols.
TEST_F(DeviceRoom, TheTutorialEnemyLobsBallsAtAPlayerInRange) {
  auto balls = [](const Json& dump) {
    int n = 0;
    for (const auto& o : dump["objects"]) n += o["name"].get<std::string>().starts_with("SoftBall") && o["active"];
    return n;
  };
  const Json near = Play(AtBay("Devices3", "EnemyAiTutorial"), 240);
  EXPECT_TRUE(Field(near, "EnemyAiTutorial", "EnemyAiTutorial", "playerInSightRange").get<bool>());
  EXPECT_GE(balls(near), 1);
  const Json far = Play("Devices3", 240);
  EXPECT_FALSE(Field(far, "EnemyAiTutorial", "EnemyAiTutorial", "playerInSightRange").get<bool>());
  EXPECT_EQ(balls(far), 0);
}

TEST_F(DeviceRoom, EachUseOfTheSwitchAddsAWaypoint) {
  const Json dump = Play(AtBay("Devices3", "Tarnel.Kestra.Waypoint.WaypointCreator"), 120,
                         Joined({PadPress(30, "x"), PadPress(60, "x")}));
  int points = 0;
  for (const auto& o : dump["objects"]) points += o["path"].get<std::string>().starts_with("PatrolRig/waypoint");
  EXPECT_EQ(points, 2);
}

// Escape pauses in every room, as in every level.
TEST_F(DeviceRoom, EveryRoomPausesOnEscape) {
  for (const std::string& room : kRooms) {
    const Json dump = Play(room, 60, Press(30, "escape"));
    EXPECT_EQ(dump["timeScale"], 0) << room;
  }
}

// --- The players' room and the phone-settings room ------------------------------------

float X(const Json& dump, const std::string& object) { return (*Named(dump, object))["position"][0].get<float>(); }

// The other bodies mirror the walk of the player's keys or pad, each inside its own pad.
TEST_F(DeviceRoom, TheOtherPlayerBodiesWalkWithTheKeysAndThePad) {
  const Json scene = ReadJson(kAssets / "scenes/Players.scene.json");
  std::map<std::string, float> start;
  for (const auto& o : scene["objects"]) start[o.value("name", "")] = o.value("position", Json::array({0, 0, 0}))[0];
  const Json pad = Json::array(
      {{{"frame", 10}, {"joystickAxis", 0}, {"value", 1.0}}, {{"frame", 100}, {"joystickAxis", 0}, {"value", 0.0}}});
  for (const Json& walk : {Press(10, "d", 90), pad}) {
    SCOPED_TRACE(walk.dump());
    const std::vector<Json> dumps = PlayAndDump("Players", 130, walk, {60});
    ASSERT_EQ(dumps.size(), 2u);
    const Json &walking = dumps[0], &dump = dumps[1];
    for (const char* body : {"MyPlayer", "PlayerControl", "PlayerMotor"}) {
      EXPECT_GT(X(dump, body), start[body] + 0.5f) << body << " walked east";
      EXPECT_LT(X(dump, body), start["Caption " + std::string(body)] + 2.0f) << body << " stayed on its pad";
    }
    EXPECT_NEAR((*Named(dump, "PlayerMotor"))["position"][1].get<float>(), 1.0f, 0.05f) << "no gravity, no climbing";
    EXPECT_TRUE(Logged(dump, "I'm the Player, I enter to a trigger")) << "PlayerControl reached its gate";
    const float tilt = (*Named(walking, "HandsSmooth"))["localRotation"][2].get<float>();
    EXPECT_GT(std::min(tilt, 360 - tilt), 3.0f) << "the hands leaned into the walk";
  }
}

// The screen's sticks and strip follow a finger while it is down and rest once it is up;
// the Click button clicks and works the flashlight.
TEST_F(DeviceRoom, TheOnScreenPiecesFollowTheFinger) {
  auto drag = [](int frame, std::vector<int> from, std::vector<int> to, int up) {
    return Json::array({{{"frame", frame}, {"touch", {{"id", 0}, {"phase", "began"}, {"position", from}}}},
                        {{"frame", frame + 2}, {"touch", {{"id", 0}, {"phase", "moved"}, {"position", to}}}},
                        {{"frame", up}, {"touch", {{"id", 0}, {"phase", "ended"}, {"position", to}}}}});
  };
  const Json input = Joined({drag(10, {320, 140}, {400, 140}, 80), drag(90, {640, 150}, {700, 150}, 100),
                             drag(110, {600, 650}, {640, 650}, 120), Tap(130, 860, 110)});
  const std::vector<Json> dumps = PlayAndDump("Players", 150, input, {9, 50, 95, 112});
  ASSERT_EQ(dumps.size(), 5u);
  const Json &before = dumps[0], &end = dumps[4];
  EXPECT_GT(Field(dumps[1], "MyJoystick", "MyJoystick", "inputVector")[0].get<float>(), 0.5f);
  EXPECT_GT(X(dumps[1], "MyPlayer"), X(before, "MyPlayer") + 0.5f) << "MyPlayer follows MyJoystick";
  EXPECT_GT(Field(dumps[2], "JoyStick", "JoyStick", "InputDirection")[0].get<float>(), 0.5f);
  EXPECT_TRUE(Field(dumps[3], "FixedTouchField", "FixedTouchField", "Pressed").get<bool>());
  EXPECT_EQ(Field(dumps[3], "FixedTouchField", "FixedTouchField", "TouchDist"), Json::array({40.0, 0.0}));
  EXPECT_EQ(Field(end, "MyJoystick", "MyJoystick", "inputVector"), Json::array({0.0, 0.0, 0.0}));
  EXPECT_EQ(Field(end, "JoyStick", "JoyStick", "InputDirection"), Json::array({0.0, 0.0, 0.0}));
  EXPECT_EQ(Field(end, "FixedTouchField", "FixedTouchField", "TouchDist"), Json::array({0.0, 0.0}));
  int clicks = 0;
  for (const auto& sound : end["sounds"]) clicks += sound["clip"] == "audio/ui_click.wav";
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(Field(before, "Flashlight", "Light", "enabled").get<bool>());
  EXPECT_TRUE(Field(end, "Flashlight", "Light", "enabled").get<bool>()) << "Click pressed F";
}

// The optimisation leaves the static statues only their shadows and switches the barrier
// off, so the player walks through where it stood; the blur is on the player's camera.
TEST_F(DeviceRoom, ThePhoneRoomIsOptimisedForAWeakPhone) {
  const Json dump = Play("PhoneSettings", 200, Press(10, "w", 180));
  ASSERT_TRUE(dump.is_object());
  for (const char* statue : {"StatueWest", "StatueEast"})
    EXPECT_EQ(Field(dump, statue, "MeshRenderer", "shadowCastingMode"), "ShadowsOnly") << statue;
  EXPECT_EQ(Field(dump, "Floor", "MeshRenderer", "shadowCastingMode"), "On") << "the room itself stays";
  EXPECT_FALSE(Field(dump, "InvisibleBarrier", "BoxCollider", "enabled").get<bool>());
  const float barrier = (*Named(dump, "InvisibleBarrier"))["position"][2].get<float>();
  EXPECT_GT((*Named(dump, "Player"))["position"][2].get<float>(), barrier + 1) << "walked through";
  EXPECT_TRUE(Field(dump, "Main Camera", "MotionBlurMobile", "enabled").get<bool>());
}

// Each new room has a doorway back to the third device room behind the player's start.
TEST_F(DeviceRoom, TheNewRoomsLeadBackToTheThirdRoom) {
  for (const char* room : {"Players", "PhoneSettings"}) {
    const Json dump = Play(room, 150, Press(10, "s", 120));
    EXPECT_EQ(dump["scene"], "Devices3") << room;
  }
}

}  // namespace
