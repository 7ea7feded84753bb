#include "sound/scare_sting.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/testing/command_run.h"
#include "sound_test.h"
#include "world/jumpscares.h"

namespace {

// A player looking along +x with its camera, a monster hidden behind them, the
// scare volumes of the game that show or remove it, and a sting watching it.
class ScareStingTest : public SoundTest {
 protected:
  void Build(bool onGone) {
    Json player = Obj(1, "Player", {0, 0, 0}, Json::array({{{"component", "CapsuleCollider"}}}));
    player["tag"] = "Player";
    player["rotation"] = {0, 90, 0};
    Json eye = Obj(2, "Eye", {0, 1.6f, 0}, Json::array({{{"component", "Camera"}}}));
    eye["tag"] = "MainCamera";
    eye["parent"] = 1;
    Json monster = Obj(3, "Monster", {-6, 0, 0});
    monster["active"] = onGone;
    const Json scare = {{"component", "ScareSting"}, {"monster", Ref(3)},   {"sting", "audio/stinger_1.wav"},
                        {"onGone", onGone},          {"intoView", !onGone}, {"shakeTime", 0.5},
                        {"flashTime", 0.5}};
    const Json volume = {{"component", onGone ? "ScreamerDestroy" : "ScreamerActive"}, {"monstr", Ref(3)}};
    const Json source = {{"component", "AudioSource"}, {"playOnAwake", false}};
    const Json light = {{"component", "Light"}, {"intensity", 0}};
    ASSERT_TRUE(Load({player, eye, monster, Obj(4, "Volume", {0, 0, 0}, Json::array({volume})),
                      Obj(5, "Sting", {0, -50, 0}, Json::array({source, light, scare}))}));
    tw->Step(3);
    sting = Find("Sting")->GetComponent<ScareSting>();
    eyeStart = Find("Player/Eye")->transform()->localPosition();
  }
  void PlayerStays() {
    Collider* c = Find("Player")->GetComponent<Collider>();
    if (auto* a = Find("Volume")->GetComponent<ScreamerActive>()) a->OnTriggerStay(c);
    if (auto* d = Find("Volume")->GetComponent<ScreamerDestroy>()) d->OnTriggerStay(c);
  }
  float Flash() { return Find("Sting")->GetComponent<Light>()->intensity; }
  float Jolt() { return (Find("Player/Eye")->transform()->localPosition() - eyeStart).Magnitude(); }

  ScareSting* sting = nullptr;
  Vector3 eyeStart;
};

// The monster that pops up behind the player is stood in front of their eyes,
// and the sting, the jolt and the flash all come on the same frame, then
// settle; staying in the volume does not scare again.
TEST_F(ScareStingTest, APopUpLandsInViewWithSoundShakeAndFlashAtOnce) {
  Build(false);
  EXPECT_TRUE(Started("Sting").empty());
  EXPECT_EQ(Flash(), 0);
  PlayerStays();
  tw->Step();
  EXPECT_TRUE(sting->fired());
  EXPECT_THAT(Started("Sting"), ::testing::ElementsAre("audio/stinger_1.wav"));
  EXPECT_GT(Flash(), 1);
  EXPECT_GT(Jolt(), 0.01f);
  const Vector3 m = Find("Monster")->transform()->position();
  EXPECT_NEAR(m.x, 2.2f, 1e-3) << "in front of the eyes";
  EXPECT_NEAR(m.z, 0, 1e-3);

  for (int i = 0; i < 40; ++i) {
    PlayerStays();
    tw->Step();
  }
  EXPECT_EQ(Flash(), 0);
  EXPECT_EQ(Jolt(), 0) << "the camera is back where it was";
  EXPECT_EQ(Started("Sting").size(), 1u);
}

TEST_F(ScareStingTest, AMonsterThatVanishesStingsAsItGoes) {
  Build(true);
  tw->Step(5);
  EXPECT_FALSE(sting->fired());
  PlayerStays();
  tw->Step(2);
  EXPECT_TRUE(sting->fired());
  EXPECT_THAT(Started("Sting"), ::testing::ElementsAre("audio/stinger_1.wav"));
}

// The warehouse's toy, as shipped: three seconds after the player reaches it,
// it turns into the scare, which stands before their eyes with its sting.
TEST_F(ScareStingTest, TheWarehouseToyTurnsIntoAScareBeforeTheEyes) {
  ASSERT_TRUE(tw->LoadSceneFile("Warehouse"));
  tw->Step(2);
  Find("Player")->transform()->SetPosition(Find("ToyVolume")->transform()->position());
  tw->StepSeconds(2.5);
  auto* toy = Find("ToySting")->GetComponent<ScareSting>();
  EXPECT_FALSE(toy->fired()) << "not before its third second";
  tw->StepSeconds(1);
  EXPECT_TRUE(toy->fired());
  EXPECT_THAT(Started("ToySting"), ::testing::ElementsAre("audio/stinger_2.wav"));
  GameObject* scare = Find("ToyScare(Clone)");
  ASSERT_NE(scare, nullptr);
  Transform* eye = MainCamera(world())->transform();
  Vector3 to = scare->transform()->position() - eye->position();
  to.y = 0;
  Vector3 ahead = eye->forward();
  ahead.y = 0;
  EXPECT_NEAR(to.Magnitude(), 2.2f, 0.3f);
  EXPECT_GT(Vector3::Dot(to.Normalized(), ahead.Normalized()), 0.9f) << "straight ahead";
}

// The doors testbed as the game runs it: the apparition shows, and on that
// frame its sting is heard at full weight and the ghost stands in front of
// the player's eyes.
TEST(DoorsTestbedScare, TheApparitionLandsWithItsStingInView) {
  namespace fs = std::filesystem;
  const fs::path game = fs::path(GAME_BIN_DIR) / "game";
  if (!fs::exists(game)) GTEST_SKIP() << "no game binary at " << game;
  const fs::path dir = fs::temp_directory_path() / ("doors_scare_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path input = dir / "input.json";
  std::ofstream(input) << R"([{"frame": 5, "call": {"object": "Apparition", "component": "Tiggeanim",
                              "method": "ActivateObject"}}])";
  const fs::path dump = dir / "dump.json";
  const CommandRun run =
      RunCommand(game.string() + " --headless --assets " GAME_ASSETS_DIR " --prefs-dir " + dir.string() +
                 " --scene DoorsTestbed --frames 20 --input " + input.string() + " --dump " + dump.string());
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream file(dump);
  const nlohmann::json d = nlohmann::json::parse(file, nullptr, false);
  ASSERT_FALSE(d.is_discarded()) << run.output;
  int stings = 0;
  for (const auto& s : d["sounds"]) {
    if (s["clip"] != "audio/stinger_2.wav") continue;
    ++stings;
    EXPECT_EQ(s["source"], "ApparitionSting");
    EXPECT_EQ(s["frame"], 5);
    EXPECT_GE(s["gain"].get<float>(), 1) << "a sting is not a whisper";
  }
  EXPECT_EQ(stings, 1);
  Vector3 ghost, player;
  for (const auto& o : d["objects"]) {
    const auto& p = o["position"];
    if (o["path"] == "Ghost") ghost = Vector3(p[0], p[1], p[2]);
    if (o["path"] == "Player") player = Vector3(p[0], p[1], p[2]);
  }
  EXPECT_LT(Vector3::Distance(ghost, player), 3.5f) << "the ghost is right there";
  fs::remove_all(dir);
}

}  // namespace
