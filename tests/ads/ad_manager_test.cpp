#include "ads_test.h"

namespace {

using Scheduler = AdsTest;

const std::vector<std::string> kMiddle = {"1a2b3c4d5e6f7081", "29f8e7d6c5b4a392", "3c4d5e6f708192a3"};

TEST_F(Scheduler, AsksAtStartFiveSecondsLaterAndThenEverySixtyToNinetySecondsWhilePlaying) {
  network->settings().closeAfter = 1;
  // A unit of every middle slot is always ready, so each request shows and can be timed.
  auto& shown = Spy(Inter().OnAdDisplayedEvent);
  AdController* c = MakeController();
  AdManager* m = MakeScheduler(c, kMiddle);
  tw->Step();
  m->startPlay();  // the rig's scene is no level: play as if one were running
  Seconds(4.4);
  // At start nothing was loaded yet (the SDK was still starting): that request showed nothing.
  EXPECT_TRUE(shown.empty());
  Seconds(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NEAR(shown[0], 5.0, 0.15);
  Seconds(600);
  ASSERT_GE(shown.size(), 7u);
  for (size_t i = 2; i < shown.size(); ++i) {
    EXPECT_GE(shown[i] - shown[i - 1], 60 - 0.15) << i;
    EXPECT_LE(shown[i] - shown[i - 1], 90 + 0.15) << i;
  }
  // Not playing: the timer stops; playing again after the deadline passed: a request at once.
  m->endPlaying();
  size_t before = shown.size();
  Seconds(200);
  EXPECT_EQ(shown.size(), before);
  m->startPlay();
  Seconds(0.2);
  EXPECT_EQ(shown.size(), before + 1);
}

TEST_F(Scheduler, WithoutTimedAdsOnlyTheTwoStartUpRequestsAreMade) {
  network->settings().latency = 0;
  AdController* c = MakeController();
  MakeScheduler(c, kMiddle, false);
  // Ready before the scheduler's start: give the SDK its frame first.
  auto& shown = Spy(Inter().OnAdDisplayedEvent);
  network->settings().closeAfter = 1;
  Seconds(400);
  EXPECT_EQ(shown.size(), 1u) << "the start-up request found nothing loaded; the one 5 s later showed";
}

TEST_F(Scheduler, MiddleUnitsNeverRepeatAndTheFirstPickIsNeverTheFirstUnit) {
  GameObject* go = tw->Create("R");
  auto* rotator = go->AddComponent<AdDataRotator>();
  rotator->interRotatedData = kMiddle;
  tw->Step();
  int last = rotator->lastIndex;
  for (int i = 0; i < 200; ++i) {
    std::string unit = rotator->getMiddleInterData();
    if (i == 0) {
      EXPECT_NE(rotator->lastIndex, 0);
    }
    EXPECT_NE(rotator->lastIndex, last) << "pick " << i;
    EXPECT_EQ(unit, kMiddle[rotator->lastIndex]);
    last = rotator->lastIndex;
  }
  EXPECT_TRUE(tw->Logged("current Ad Placement Index2"));
  // Short lists: one unit is returned as it is; none keeps the controller's unit.
  rotator->interRotatedData = {"1a2b3c4d5e6f7081"};
  EXPECT_EQ(rotator->getMiddleInterData(), "1a2b3c4d5e6f7081");
  rotator->interRotatedData.clear();
  EXPECT_EQ(rotator->getMiddleInterData(), "");
  EXPECT_TRUE(tw->Logged("no middle interstitial units"));
}

TEST_F(Scheduler, LevelOperationsSwitchToTheirUnitBeforeShowing) {
  AdController* c = MakeController();
  AdManager* m = MakeScheduler(c, kMiddle, false);
  Seconds(1);
  struct Case {
    void (AdManager::*op)();
    const char* unit;
  };
  for (Case k : {Case{&AdManager::showLevelStartInter, "5d6e7f8091a2b3c4"},
                 Case{&AdManager::showLevelWinInter, "6e7f8091a2b3c4d5"},
                 Case{&AdManager::showLevelLooseInter, "7f8091a2b3c4d5e6"}}) {
    (m->*k.op)();
    EXPECT_EQ(c->currentInterstitialUnit(), k.unit);
    // Nothing of that unit was loaded: nothing shows now, the next load is for it.
    EXPECT_FALSE(network->showing());
  }
}

TEST_F(Scheduler, AnHourWithAFailingUnitAndTimedAdsStaysBounded) {
  network->settings().fill = 0;
  AdController* c = MakeController();
  AdManager* m = MakeScheduler(c, kMiddle);
  m->adsClamp = Vector2(5, 10);  // many timed requests, each also asking for a rewarded interstitial
  tw->dt = 0.5f;
  int maxPending = 0;
  for (int minute = 0; minute < 60; ++minute) {
    Seconds(60);
    maxPending = std::max(maxPending, network->pendingEvents());
    EXPECT_LE(static_cast<int>(c->IsInvoking("LoadInterstitial")) + static_cast<int>(c->IsInvoking("LoadRewardedAd")) +
                  static_cast<int>(c->IsInvoking("LoadRewardedInterstitialAd")),
              3);
  }
  EXPECT_LE(maxPending, 3) << "one load per format in flight at most";
  // Three formats retrying every 64 s for an hour, plus one load per timed request at most.
  EXPECT_LT(network->loadsRequested(), 3 * 3600 / 64 + 3600 / 5 + 50);
}

TEST_F(Scheduler, BadSettingsAreLoggedAndSafe) {
  AdController* c = MakeController();
  AdManager* m = MakeScheduler(c, kMiddle);
  m->adsClamp = Vector2(0, 0);
  Seconds(3);
  EXPECT_FALSE(m->useTimedAds);
  EXPECT_TRUE(tw->Logged("timed ads are off"));

  GameObject* lone = tw->Create("Lone");
  world().Destroy(c->gameObject());
  tw->Step();
  auto* orphan = lone->AddComponent<AdManager>();
  tw->Step();
  EXPECT_FALSE(orphan->enabled());
  EXPECT_TRUE(tw->Logged("ad scheduling is off"));
}

TEST_F(Scheduler, ASecondSchedulerRemovesItsObject) {
  AdController* c = MakeController();
  MakeScheduler(c, kMiddle, false);
  tw->Step();
  GameObject* second = tw->Create("Second");
  second->AddComponent<AdManager>();
  tw->Step();
  EXPECT_EQ(world().Find("Second"), nullptr);
  EXPECT_EQ(world().FindObjectsOfType<AdManager>().size(), 1u);
}

}  // namespace

namespace {

TEST_F(AdsTest, ALevelsAdEventsReachTheSchedulerThatSurvivedTheLoad) {
  AdController* c = MakeController();
  AdManager* m = MakeScheduler(c, kMiddle, false);
  tw->Step();
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [{"id": 1, "name": "Ads", "components": [{"component": "AdEvents"}]}]})",
                                "Level"));
  tw->Step(2);
  EXPECT_EQ(c->currentInterstitialUnit(), "5d6e7f8091a2b3c4") << "the level-start unit";
  EXPECT_TRUE(m->isPlaying());
  auto* events = world().Find("Ads")->GetComponent<AdEvents>();
  events->LevelWin();
  EXPECT_EQ(c->currentInterstitialUnit(), "6e7f8091a2b3c4d5");
  EXPECT_FALSE(m->isPlaying());
  events->StartPlay();
  events->LevelLoss();
  EXPECT_EQ(c->currentInterstitialUnit(), "7f8091a2b3c4d5e6");
  EXPECT_FALSE(m->isPlaying());
}

TEST_F(AdsTest, AdEventsWithoutASchedulerDoNothing) {
  ASSERT_TRUE(tw->LoadSceneJson(R"({"objects": [{"id": 1, "name": "Ads", "components": [{"component": "AdEvents"}]}]})",
                                "Level"));
  tw->Step(2);
  world().Find("Ads")->GetComponent<AdEvents>()->LevelWin();
  for (const auto& line : world().log().lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

}  // namespace
