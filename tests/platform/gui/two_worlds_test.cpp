// Two worlds in one process share nothing mutable: run side by side, frame
// for frame, each ends exactly as it ends when run alone.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_classes.h"
#include "platform/input/input.h"
#include "platform/render/effects.h"
#include "platform/render/render_classes.h"
#include "platform/scene/dump.h"
#include "platform/testing/test_world.h"

namespace {

// Draws tinted controls on its own layer and logs what it sees, so the
// interface pass and the instance ids leave their marks in the dump.
class PassProbe : public Behaviour {
 public:
  void Start() override { log().Info("probe id " + std::to_string(GetInstanceID())); }
  void OnGUI() override {
    if (!(GUI::color == Color::white) || !(GUI::depth == 0)) log().Error("a pass began with another pass's look");
    GUI::color = Color(1, 0.2f, 0.2f, 1);
    GUI::depth = 3;
    GUI::Label(Rect(10, 10, 200, 30), "Hello " + std::to_string(time().frameCount));
    if (GUI::Button(Rect(10, 50, 100, 30), "Go")) log().Info("clicked at frame " + std::to_string(time().frameCount));
    GUI::SetNextControlName("name");
    GUI::TextField(Rect(10, 90, 100, 30), "text");
  }
};

struct ProbeRun {
  std::unique_ptr<TestWorld> tw;
  int frame = 0;
  int clickFrame = 0;

  ProbeRun(const std::string& assets, int click, float emission) : clickFrame(click) {
    RegisterRenderClasses(Registry::Default());
    RegisterGuiClasses(Registry::Default());
    tw = std::make_unique<TestWorld>(assets);
    tw->Create("Probe")->AddComponent<PassProbe>();
    for (int i = 0; i < 2; ++i) {
      auto* ps = tw->Create("Sparks " + std::to_string(i))->AddComponent<ParticleSystem>();
      ps->emissionRate = emission;
      ps->transform()->SetLocalPosition(Vector3(static_cast<float>(i), 1, 0));
    }
  }
  void Step() {
    tw->input().QueueMousePosition(Vector2(50, 720 - 65));
    if (frame == clickFrame) tw->input().QueueMouseButton(0, true);
    if (frame == clickFrame + 2) tw->input().QueueMouseButton(0, false);
    if (frame == clickFrame + 4) tw->Key(KeyCode::Space, true);
    tw->Step();
    ++frame;
  }
  // The dump, with where every particle is (the dump keeps only counts).
  nlohmann::json Dump() {
    nlohmann::json d = DumpWorld(tw->world());
    for (auto* ps : tw->world().FindObjectsOfType<ParticleSystem>())
      for (const auto& p : ps->particles()) d["particles"].push_back({p.position.x, p.position.y, p.position.z});
    return d;
  }
};

constexpr int kFrames = 90;

TEST(TwoWorlds, SteppedInterleavedEachEndsAsWhenRunAlone) {
  const std::string withFont = GAME_ASSETS_DIR;
  const std::string withoutFont = GAME_FIXTURES_DIR "/scene/assets";
  auto alone = [&](const std::string& assets, int click, float emission) {
    ProbeRun r(assets, click, emission);
    for (int i = 0; i < kFrames; ++i) r.Step();
    return r.Dump();
  };
  const nlohmann::json a = alone(withFont, 10, 30);
  const nlohmann::json b = alone(withoutFont, 25, 45);
  ASSERT_FALSE(a["particles"].empty());
  ASSERT_NE(a["particles"], b["particles"]);

  ProbeRun ra(withFont, 10, 30), rb(withoutFont, 25, 45);
  for (int i = 0; i < kFrames; ++i) {
    ra.Step();
    rb.Step();
  }
  EXPECT_EQ(ra.Dump(), a);
  EXPECT_EQ(rb.Dump(), b);
  // Each world draws with its own assets' font: the one without a font file
  // says so even though the other has built its font already.
  EXPECT_TRUE(rb.tw->Logged("using the built-in font"));
  EXPECT_FALSE(ra.tw->Logged("using the built-in font"));
  EXPECT_TRUE(ra.tw->Logged("clicked at frame 12"));
  EXPECT_FALSE(ra.tw->Logged("another pass's look"));
}

}  // namespace
