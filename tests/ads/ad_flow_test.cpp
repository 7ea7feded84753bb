// Ads as a player meets them: a full-screen ad pauses the game, scares and typed codes
// hold ads off, the scheduler follows the campaign's milestones, and a network that
// never answers does not stall the ads for good.

#include "ads_test.h"
#include "platform/ads/ad_hold.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/milestones.h"
#include "platform/core/time.h"
#include "platform/ui/graphic.h"
#include "world/keypad_and_items.h"

namespace {

const std::vector<std::string> kMiddle = {"1a2b3c4d5e6f7081", "29f8e7d6c5b4a392", "3c4d5e6f708192a3"};
constexpr const char* kLevelStart = "5d6e7f8091a2b3c4";
constexpr const char* kLevelWin = "6e7f8091a2b3c4d5";
constexpr const char* kLevelLoss = "7f8091a2b3c4d5e6";

class AdFlow : public AdsTest {
 protected:
  // Units shown, in order.
  std::vector<std::string>& ShownUnits() {
    units.clear();
    Inter().OnAdDisplayedEvent.Add([this](const std::string& unit, const AdInfo&) { units.push_back(unit); });
    return units;
  }
  void LoadLevel(const std::string& name = "Level") {
    ASSERT_TRUE(tw->LoadSceneJson(
        R"({"objects": [{"id": 1, "name": "Player", "tag": "Player"}, {"id": 2, "name": "Floor"}]})", name));
  }
  void LoadMenu() { ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [{"id": 1, "name": "Canvas"}]})", "Title")); }
  void Report(MilestoneKind kind, const std::string& name = "") { Milestones(world()).Report(world(), kind, name); }
  void CloseAd() {
    if (network->showing()) network->CloseShowingAd();
  }
  std::vector<std::string> units;
};

TEST_F(AdFlow, AFullScreenAdPausesTimeAndSoundAndPutsBothBackWhenItCloses) {
  network->settings().closeAfter = 2;
  AdController* c = MakeController();
  c->setMidInterAdUnitId(kMiddle[0]);
  GameObject* hum = tw->Create("Hum");
  auto* source = hum->AddComponent<AudioSource>();
  source->clip = world().assets().Add(AudioClip::Create("hum", 10 * 8000, 1, 8000));
  source->Play();
  world().time().timeScale = 0.5f;  // a slow-motion beat was running
  Seconds(0.5);
  ASSERT_TRUE(network->IsAdReady(FullscreenAdFormat::Interstitial, kMiddle[0]));

  c->ShowInterstitial();
  ASSERT_TRUE(network->showing());
  EXPECT_EQ(world().time().timeScale, 0);
  EXPECT_TRUE(AudioListener::pause(world()));
  const double gameTime = world().time().time;
  const float head = source->time();
  RealSeconds(1);
  EXPECT_EQ(world().time().time, gameTime) << "monsters do not move while the ad is up";
  EXPECT_FLOAT_EQ(source->time(), head) << "sounds hold while the ad is up";

  RealSeconds(1.2);
  ASSERT_FALSE(network->showing());
  EXPECT_EQ(world().time().timeScale, 0.5f);
  EXPECT_FALSE(AudioListener::pause(world()));
  RealSeconds(0.5);
  EXPECT_GT(source->time(), head);
}

TEST_F(AdFlow, AnAdWaitsWhileAScareADeathOrATypedCodeHoldsAdsOff) {
  network->settings().closeAfter = 1;
  AdController* c = MakeController();
  c->setMidInterAdUnitId(kMiddle[0]);
  Seconds(0.5);
  AdHold& hold = AdHoldOf(world());

  // A death beat: pushed and popped by the one who runs it.
  GameObject* beat = tw->Create("DeathBeat");
  hold.Push(beat);
  c->ShowInterstitial();
  Seconds(2);
  EXPECT_FALSE(network->showing());
  hold.Pop(beat);
  tw->Step();
  EXPECT_TRUE(network->showing()) << "the held request shows once the beat is over";
  CloseAd();
  Seconds(0.5);

  // A scene unloading in the middle of a scare does not keep ads blocked.
  GameObject* scare = tw->Create("Scare");
  hold.Push(scare);
  EXPECT_TRUE(hold.Held());
  world().Destroy(scare);
  tw->Step();
  EXPECT_FALSE(hold.Held());

  // Typing a code holds ads for a while after each digit; the right code lets go.
  GameObject* pad = tw->Create("Keypad");
  auto* display = tw->Create("Display")->AddComponent<Text>();
  auto* keypad = pad->AddComponent<Keypad>();
  keypad->Ans = display;
  keypad->Answer = "12";
  tw->Step();
  keypad->Number(1);
  EXPECT_TRUE(hold.Held());
  c->ShowInterstitial();
  Seconds(3);
  EXPECT_FALSE(network->showing());
  keypad->Number(2);
  keypad->Execute();
  EXPECT_FALSE(hold.Held());
  tw->Step();
  EXPECT_TRUE(network->showing());
  CloseAd();

  // A timed hold ends by itself.
  Seconds(0.5);
  hold.HoldFor(pad, 2);
  c->ShowInterstitial();
  RealSeconds(1.5);
  EXPECT_FALSE(network->showing());
  RealSeconds(1);
  EXPECT_TRUE(network->showing());
}

TEST_F(AdFlow, TheSchedulerShowsEachLevelAdFromTheCampaignsMilestones) {
  network->settings().latency = 0.5f;  // the shipped network: always fills, answers in half a second
  network->settings().closeAfter = 1;
  AdController* c = MakeController();
  AdManager* m = MakeScheduler(c, kMiddle);
  auto& shown = ShownUnits();
  Seconds(7);  // the two start-up requests
  CloseAd();
  EXPECT_FALSE(m->isPlaying()) << "the title is a menu";

  LoadLevel();
  shown.clear();
  tw->Step();
  EXPECT_TRUE(m->isPlaying());
  Report(MilestoneKind::LevelStarted, "Level");
  Seconds(2);
  ASSERT_EQ(shown.size(), 1u) << "the level-start unit was loaded after the switch and shown";
  EXPECT_EQ(shown[0], kLevelStart);
  CloseAd();

  Report(MilestoneKind::PlayerDied);
  Seconds(2);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], kLevelLoss);
  EXPECT_FALSE(m->isPlaying());
  CloseAd();

  // The retry straight after the loss ad: one ad between attempts, not two.
  LoadLevel();
  Report(MilestoneKind::LevelStarted, "Level");
  Seconds(2);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_TRUE(m->isPlaying());

  // Later, a new load of the level asks for its start ad again, once.
  RealSeconds(AdManager::kLevelAdSpacing);
  LoadLevel();
  Report(MilestoneKind::LevelStarted, "Level");
  m->LevelStarted();  // a level's own AdEvents announcing the same start
  Seconds(2);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2], kLevelStart);
  EXPECT_TRUE(m->isPlaying());
  CloseAd();

  Report(MilestoneKind::LevelComplete, "Level");
  Seconds(2);
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[3], kLevelWin);
  EXPECT_FALSE(m->isPlaying());
  CloseAd();
  // The next level straight after the win ad: no start ad on top of it.
  LoadLevel();
  Report(MilestoneKind::LevelStarted, "Level");
  Seconds(2);
  EXPECT_EQ(shown.size(), 4u);

  // Menus and the ending: no timed ad, however long the player stays.
  LoadMenu();
  Seconds(400);
  EXPECT_EQ(shown.size(), 4u);
  LoadLevel();
  Report(MilestoneKind::GameComplete);
  Seconds(400);
  EXPECT_EQ(shown.size(), 4u) << "the ending is no time for timed ads";
}

TEST_F(AdFlow, ALevelAdWhoseUnitNeverLoadsIsDroppedNotShownMinutesLater) {
  network->settings().latency = 0.5f;
  network->settings().closeAfter = 1;
  AdController* c = MakeController();
  AdManager* m = MakeScheduler(c, kMiddle, false);
  auto& shown = ShownUnits();
  Seconds(7);
  CloseAd();
  shown.clear();
  network->settings().mode = TestAdNetworkMode::Offline;
  LoadLevel();
  m->LevelStarted();
  RealSeconds(AdManager::kLevelAdWait + 1);
  EXPECT_FALSE(c->showPending()) << "given up after its wait";
  // The network comes back and the unit loads: the player is well into the level now.
  network->settings().mode = TestAdNetworkMode::Normal;
  Seconds(AdController::kLoadTimeout + 70);
  ASSERT_TRUE(network->IsAdReady(FullscreenAdFormat::Interstitial, kLevelStart));
  EXPECT_TRUE(shown.empty());
}

TEST_F(AdFlow, TimedAdsInALevelShowAtEverySlotAndEachSlotMovesToAnotherUnit) {
  network->settings().latency = 0.5f;
  network->settings().closeAfter = 1;
  AdController* c = MakeController();
  AdManager* m = MakeScheduler(c, kMiddle);
  auto& shown = ShownUnits();
  Seconds(7);
  CloseAd();
  LoadLevel();
  tw->Step();
  shown.clear();
  int slots = 0;
  float deadline = m->lastTimeAdsShown;
  std::string unit = c->currentInterstitialUnit();
  while (world().time().time < 400) {
    tw->Step();
    CloseAd();
    if (m->lastTimeAdsShown != deadline) {
      ++slots;
      deadline = m->lastTimeAdsShown;
      EXPECT_NE(c->currentInterstitialUnit(), unit) << "slot " << slots;
      unit = c->currentInterstitialUnit();
    }
  }
  ASSERT_GE(slots, 4);
  EXPECT_EQ(static_cast<int>(shown.size()), slots) << "every slot found its unit loaded";
}

TEST_F(AdFlow, ALoadTheNetworkNeverAnswersTimesOutAndIsRetried) {
  struct Case {
    TestAdNetworkMode mode;
    const char* logged;  // what the player's log shows
    double firstAnswer;  // seconds until the load is answered one way or the other
  };
  for (Case k : {Case{TestAdNetworkMode::Offline, "Interstitial failed to load with error code: NetworkTimeout",
                      AdController::kLoadTimeout},
                 Case{TestAdNetworkMode::Failing, "Interstitial failed to load with error code: NoFill", 0.1},
                 Case{TestAdNetworkMode::Slow, "Interstitial loaded", 5}}) {
    SCOPED_TRACE(TestAdNetworkModeName(k.mode));
    SetUp();
    network->settings().mode = k.mode;
    network->settings().slowLatency = 5;
    AdController* c = MakeController();
    auto& failures = Spy(Inter().OnAdLoadFailedEvent);
    c->setMidInterAdUnitId(kMiddle[0]);
    Seconds(k.firstAnswer - 0.5);
    EXPECT_FALSE(tw->Logged(k.logged));
    Seconds(1);
    EXPECT_TRUE(tw->Logged(k.logged));
    if (k.mode != TestAdNetworkMode::Slow) EXPECT_EQ(c->interstitialRetryAttempt, 1);
    const int loads = network->loadsRequested();
    Seconds(2.2);
    if (k.mode != TestAdNetworkMode::Slow) EXPECT_GT(network->loadsRequested(), loads) << "retried after 2 s";
    EXPECT_EQ(failures.size(), k.mode == TestAdNetworkMode::Failing ? 2u : 0u);
  }
}

TEST_F(AdFlow, TheRotationCanPickTheFirstUnitAndASingleUnitNeverSpins) {
  GameObject* go = tw->Create("R");
  auto* rotator = go->AddComponent<AdDataRotator>();
  rotator->interRotatedData = kMiddle;
  tw->Step();
  bool first = false;
  for (int i = 0; i < 50; ++i) first = first || rotator->getMiddleInterData() == kMiddle[0];
  EXPECT_TRUE(first) << "after another pick the first unit is as likely as any";

  auto* lone = tw->Create("Lone")->AddComponent<AdDataRotator>();
  lone->interRotatedData = {kMiddle[1]};
  tw->Step();
  ASSERT_EQ(lone->lastIndex, 0);
  EXPECT_EQ(lone->getMiddleInterData(), kMiddle[1]);
}

}  // namespace
