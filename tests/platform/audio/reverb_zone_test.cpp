#include "platform/audio/reverb_zone.h"

#include "audio_fixture.h"

namespace {

class Reverb : public AudioTest {
 protected:
  void SetUp() override {
    ears = tw().Create("Camera");
    ears->AddComponent<AudioListener>();
    Zone("Hall", ReverbPreset::Hall, {0, 0, 0}, {40, 10, 40});
    Zone("Hall/Corridor", ReverbPreset::Corridor, {10, 0, 0}, {4, 3, 4});
    Zone("Vent", ReverbPreset::Vent, {100, 0, 0}, {2, 1, 6});
  }
  ReverbZone* Zone(const std::string& name, ReverbPreset preset, Vector3 at, Vector3 size) {
    GameObject* go = tw().Create(name);
    go->transform()->SetPosition(at);
    auto* z = go->AddComponent<ReverbZone>();
    z->preset = preset;
    z->size = size;
    return z;
  }
  void ListenerAt(Vector3 at) {
    ears->transform()->SetPosition(at);
    tw().Step();
  }
  GameObject* ears = nullptr;
};

// The listener's zone sets the preset: the smallest of overlapping zones wins,
// outside all of them it is dry, and each change is logged once and dumped.
TEST_F(Reverb, TheListenersZoneSetsThePreset) {
  const struct {
    Vector3 at;
    ReverbPreset preset;
    const char* zone;
  } walk[] = {
      {{60, 0, 0}, ReverbPreset::Dry, nullptr},
      {{0, 0, 0}, ReverbPreset::Hall, "Hall"},
      {{10.5f, 1, -1}, ReverbPreset::Corridor, "Hall/Corridor"},
      {{10, 0, 5}, ReverbPreset::Hall, "Hall"},
      {{100, 0, 2.9f}, ReverbPreset::Vent, "Vent"},
      {{100, 0, 3.1f}, ReverbPreset::Dry, nullptr},
      {{101.1f, 0, 0}, ReverbPreset::Dry, nullptr},
      {{100, 0.6f, 0}, ReverbPreset::Dry, nullptr},
      {{99.1f, -0.4f, -2.9f}, ReverbPreset::Vent, "Vent"},
  };
  for (const auto& w : walk) {
    ListenerAt(w.at);
    EXPECT_EQ(System().reverb(), w.preset) << w.at.x << "," << w.at.z;
    const nlohmann::json d = System().Dump()["reverb"];
    EXPECT_EQ(d["zone"], w.zone ? nlohmann::json(w.zone) : nlohmann::json()) << w.at.x << "," << w.at.z;
  }
  EXPECT_EQ(tw().LogCount("Reverb: Hall"), 2);
  EXPECT_EQ(tw().LogCount("Reverb: Corridor (Hall/Corridor)"), 1);
  tw().Step(5);
  EXPECT_EQ(tw().LogCount("Reverb: "), 6) << "a listener standing still changes nothing";

  // A zone that goes leaves the listener dry from the next frame.
  ListenerAt({100, 0, 0});
  tw().world().Destroy(tw().world().Find("Vent"));
  tw().Step();
  ListenerAt({100, 0, 0});
  EXPECT_EQ(System().reverb(), ReverbPreset::Dry);
}

// Through the real mix: a click in the hall rings on after it ends; the same
// click outside any zone is gone.
TEST_F(Reverb, AHallRingsOnAfterTheSoundEnds) {
  std::string error;
  if (!System().OpenLoopback(22050, error)) GTEST_SKIP() << error;
  auto tail = [&](Vector3 at) {
    ListenerAt(at);
    AudioSource* s = Source();
    s->clip = Clip("audio/click.wav");
    s->Play();
    std::vector<int16_t> pcm(2 * 2205);
    for (int i = 0; i < 3; ++i) {
      tw().Step();
      System().RenderSamples(pcm.data(), 2205);
    }
    s->Stop();
    tw().Step();
    double energy = 0;
    for (int i = 0; i < 4; ++i) {
      System().RenderSamples(pcm.data(), 2205);
      for (int16_t v : pcm) energy += double(v) * v;
    }
    tw().world().Destroy(s->gameObject());
    tw().Step();
    for (int i = 0; i < 40; ++i) System().RenderSamples(pcm.data(), 2205);  // let any tail die
    return energy;
  };
  const double dry = tail({60, 0, 0});
  const double hall = tail({0, 0, 0});
  EXPECT_GT(hall, dry * 100 + 1e6);
}

}  // namespace
