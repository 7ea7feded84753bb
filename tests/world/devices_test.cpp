// Every behaviour the game registers has a place a player can meet it: a level, or one of
// the device rooms under Extras. The rooms themselves are played through the game command:
// each captioned behaviour is there, awake, and quiet for ten seconds of idle play.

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
const std::vector<std::string> kRooms = {"Devices", "Devices2"};

// Behaviours that cannot stand in a scene on their own, each with why.
const std::set<std::string> kCannotStandAlone = {
    // Put up by the game itself over whatever scene is open.
    "SaveNoticeOverlay",
    // The player rig adds it to the player's body when the level starts.
    "PlayerHaptics",
    // Bases that the placed behaviours derive from.
    "SceneChanger",
    "TriggerVolume",
    // Made at run time by their owners: the patrolling soldier builds its radar, and its
    // shots and the dead remove themselves through the timer.
    "Tarnel.Kestra.Enemy.EnemyRadar",
    "Tarnel.Kestra.Enemy.TimedDestroy",
    // Writes the campaign's unlocks by build index; campaign levels finish through their
    // directors, and a showcase must not open campaign levels.
    "LevelComplete",
    // Read their camera's screen size once and force the resolution: harmless on a phone,
    // but in a desktop window they resize it.
    "AjustarCamara",
};

// Behaviours not placed yet. Each one here is a gap a curious player cannot try; the list
// should only ever shrink.
const std::set<std::string> kNotYetPlaced = {
    // Parts of the other player rigs (the touch sticks, the rigidbody players, the hand sway).
    "sound", "MyJoystick", "JoyStick", "FixedTouchField", "MyPlayer", "PlayerControl", "PlayerMotor", "PlayerInventory",
    "HandsSmooth",
    // Monsters and their helpers.
    "Tarnel.Kestra.Waypoint.WaypointCreator", "TargetTrigger", "EnemyAiTutorial",
    // It turns every static renderer of its scene to shadows only: it needs a room of its own.
    "MobileMapOptimization",
    // Phone settings, menus and scene changers.
    "MotionBlurMobile", "OpenByRaycastedSprite", "ThemedUI", "Changeecenedemo", "NewBehaviourScript1", "ChangeLevel",
    "DUCS", "Restartduct", "SCRIPY", "GoToDaycare", "cvna", "res", "ObjectAppearAndReset", "QRL_Script",
    // Doors, items and activators.
    "AnimatedDoor", "Casset1", "TakeItem", "ANIMA"};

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
    const fs::path out = dir / (scene + ".dump.json");
    std::string cmd = game.string() + " --headless --assets " + kAssets.string() + " --scene " + scene +
                      " --size 1280x720 --frames " + std::to_string(frames) + " --prefs-dir " +
                      (dir / "prefs").string() + " --dump " + out.string();
    if (!input.is_null()) {
      const fs::path script = dir / "input.json";
      std::ofstream(script) << input.dump();
      cmd += " --input " + script.string();
    }
    const CommandRun run = RunCommand(cmd);
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadJson(out);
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
    ASSERT_GE(names.size(), 5u);
    const Json dump = Play(room, 600);
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["scene"], room) << "nothing in the room sent the player elsewhere";
    EXPECT_GE(dump["time"].get<double>(), 9.9);
    for (const std::string& name : names) {
      const Json* o = WithComponent(dump, name);
      ASSERT_NE(o, nullptr) << name << " is captioned but missing";
      EXPECT_TRUE((*o)["activeInHierarchy"].get<bool>()) << name;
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

}  // namespace
