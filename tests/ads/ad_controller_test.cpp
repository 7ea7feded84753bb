/*
 * Drives an AdController against the test ad network in a headless world and judges it by its log
 * lines, its retry count and the network's state. Settings such as fill or displayFailure decide
 * how the network answers, and stepping the world delivers the answers. The fixture sets latency
 * to 0, so an answer comes at the next 0.1 s frame. Checks made with no step after a call
 * therefore see only what happened inside that call.
 */
#include "ads_test.h"
#include "platform/input/input.h"

namespace {

using Controller = AdsTest;

TEST_F(Controller, FailedLoadsBackOffFromTwoToSixtyFourSecondsAndASuccessResets) {
  network->settings().fill = 0;
  // The spy is attached before the controller exists, so the very first failure is recorded too.
  auto& failures = Spy(Inter().OnAdLoadFailedEvent);
  AdController* c = MakeController();
  c->setMidInterAdUnitId("1a2b3c4d5e6f7081");
  // Seven waits add up to 190 s and separate eight failures, at about 0, 2, 6, 14, 30, 62, 126 and
  // 190 s; the extra second absorbs frame delays.
  Seconds(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
  ASSERT_GE(failures.size(), 8u);
  const double expected[] = {2, 4, 8, 16, 32, 64, 64};
  // Each retry fires on a 0.1 s frame and is answered a frame later, so the gaps run slightly over
  // the nominal wait.
  for (size_t i = 0; i < 7; ++i) EXPECT_NEAR(failures[i + 1] - failures[i], expected[i], 0.25) << "retry " << i + 1;
  EXPECT_TRUE(tw->Logged("Interstitial failed to load with error code: NoFill"));
  EXPECT_GE(c->interstitialRetryAttempt, 7);

  // The network fills again: the next retry loads, the count resets, and a later failure waits 2 s.
  network->settings().fill = 1;
  auto& loads = Spy(Inter().OnAdLoadedEvent);
  // The wait running now is the capped 64 s, so 65 s is just enough for one more retry.
  Seconds(65);
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(c->interstitialRetryAttempt, 0);
  EXPECT_TRUE(tw->Logged("Interstitial loaded"));
  // Fill goes off while the loaded ad is still held, so that ad can show but the reload after it
  // fails.
  network->settings().fill = 0;
  size_t before = failures.size();
  c->ShowInterstitial();  // consumes the loaded ad; dismissal reloads
  // Counted on the real-time clock because game time stands still while the ad is up; the extra
  // 0.3 s lets the reload fail.
  RealSeconds(network->settings().closeAfter + 0.3);
  ASSERT_EQ(failures.size(), before + 1);
  // 2.3 s tells a reset count from a kept one: a wait of 4 s or more would not have ended yet.
  Seconds(2.3);
  EXPECT_EQ(failures.size(), before + 2) << "the first retry after a success waits 2 s";
}

TEST_F(Controller, DisplayFailuresAndDismissalsReloadAtOnceWithoutCountingAsLoadFailures) {
  AdController* c = MakeController();
  c->setMidInterAdUnitId("1a2b3c4d5e6f7081");
  Seconds(0.5);
  ASSERT_TRUE(network->IsAdReady(FullscreenAdFormat::Interstitial, "1a2b3c4d5e6f7081"));
  // A marker value: a reload counted as a load failure would make it 4, and a successful load
  // would make it 0.
  c->interstitialRetryAttempt = 3;

  network->settings().displayFailure = 1;
  int loadsBefore = network->loadsRequested();
  c->ShowInterstitial();
  EXPECT_TRUE(tw->Logged("Interstitial failed to display with error code: Unspecified"));
  EXPECT_EQ(network->loadsRequested(), loadsBefore + 1) << "a new load starts at once";
  EXPECT_EQ(c->interstitialRetryAttempt, 3);

  network->settings().displayFailure = 0;
  tw->Step();  // the new ad arrives (and resets the count, as any successful load does)
  c->interstitialRetryAttempt = 3;
  c->ShowInterstitial();
  ASSERT_TRUE(network->showing());
  // Read again after the ad is up, so the difference below covers the dismissal alone.
  loadsBefore = network->loadsRequested();
  network->CloseShowingAd();
  EXPECT_TRUE(tw->Logged("Interstitial dismissed"));
  EXPECT_EQ(network->loadsRequested(), loadsBefore + 1);
  // No frame has passed since the close, so the new load is still unanswered and cannot have reset
  // the count.
  EXPECT_EQ(c->interstitialRetryAttempt, 3);
}

TEST_F(Controller, ARetryLoadsTheUnitChosenWhileItWaited) {
  network->settings().adUnits = {"1a2b3c4d5e6f7081"};
  AdController* c = MakeController();
  c->setMidInterAdUnitId("ffffffffffffffff");  // unknown to the network
  Seconds(0.5);
  EXPECT_TRUE(tw->Logged("Interstitial failed to load with error code: InvalidAdUnitId"));
  c->setMidInterAdUnitId("1a2b3c4d5e6f7081");
  // The first load fails at about 0 s and its retry is due 2 s later, so by 3 s it has run with
  // the unit set in between.
  Seconds(2.5);
  EXPECT_TRUE(network->IsAdReady(FullscreenAdFormat::Interstitial, "1a2b3c4d5e6f7081"));
  // An ad of the old unit does not show for the new one, and no request is made for it.
  c->setMidInterAdUnitId("29f8e7d6c5b4a392");
  c->ShowInterstitial();
  EXPECT_FALSE(network->showing());
}

TEST_F(Controller, StartUpInitialisesOnceAndSetsUpEveryFormatOnce) {
  AdController* c = MakeController("Title Ads");
  c->setMidInterAdUnitId("1a2b3c4d5e6f7081");
  Seconds(0.5);
  EXPECT_EQ(c->gameObject()->name, "AdController");
  EXPECT_EQ(tw->LogCount("KELDA SDK Initialized"), 1);
  EXPECT_TRUE(tw->Logged("Rewarded ad loaded"));
  EXPECT_TRUE(tw->Logged("Banner ad loaded"));
  EXPECT_TRUE(tw->Logged("MRec ad loaded"));
  // The placeholder rewarded-interstitial unit is not a real unit.
  EXPECT_TRUE(tw->Logged("Rewarded interstitial ad failed to load with error code: InvalidAdUnitId"));
  // Setting a format up again subscribes nothing twice: each later event logs one line.
  struct Case {
    void (AdController::*setUp)();
    const char* line;
  };
  for (Case k : {Case{&AdController::InitializeInterstitialAds, "Interstitial loaded"},
                 Case{&AdController::InitializeRewardedAds, "Rewarded ad loaded"},
                 Case{&AdController::InitializeBannerAds, "Banner ad loaded"},
                 Case{&AdController::InitializeMRecAds, "MRec ad loaded"}}) {
    (c->*k.setUp)();
    Seconds(0.3);
    // Taken once the first call's load has been answered, so only the second call is measured: a
    // doubled handler would add 2 lines, not 1.
    int before = tw->LogCount(k.line);
    (c->*k.setUp)();
    Seconds(0.3);
    EXPECT_EQ(tw->LogCount(k.line), before + 1) << k.line;
  }
  // So does the SDK's initialised event when the SDK starts again.
  network->OnSdkInitializedEvent.Invoke(SdkConfiguration{true, "ZZ"});
  EXPECT_EQ(tw->LogCount("KELDA SDK Initialized"), 2);
  // The banner is black and at the top centre; the rectangle at the bottom centre.
  ASSERT_EQ(network->views().size(), 2u);
  // Views keep their creation order, banner first. There are still two, although start-up and the
  // loop set up each format three times in all.
  EXPECT_EQ(network->views()[0].position, AdViewPosition::TopCenter);
  EXPECT_EQ(network->views()[0].background, Color(0, 0, 0, 1));
  EXPECT_EQ(network->views()[1].position, AdViewPosition::BottomCenter);
  c->showbanner();
  EXPECT_TRUE(network->views()[0].visible);
  c->hidebanner();
  EXPECT_FALSE(network->views()[0].visible);
}

TEST_F(Controller, RewardsOnlyLogAndTheKeyIsNeverWrittenOut) {
  // A long run of one letter cannot turn up in the log or the dump by chance, so a match would
  // mean the key itself was written.
  network->settings().sdkKey = std::string(86, 'k');
  AdController* c = MakeController();
  Seconds(0.5);
  c->ShowRewardedAd();
  ASSERT_TRUE(network->showing());
  network->CloseShowingAd();
  EXPECT_TRUE(tw->Logged("Rewarded ad displayed"));
  EXPECT_TRUE(tw->Logged("Rewarded ad received reward"));
  EXPECT_TRUE(tw->Logged("Rewarded ad dismissed"));
  for (const auto& line : world().log().lines()) EXPECT_EQ(line.text.find(std::string(86, 'k')), std::string::npos);
  // Nothing of the key reaches the state dump either.
  EXPECT_EQ(DumpWorld(world()).dump().find(std::string(86, 'k')), std::string::npos);
}

TEST_F(Controller, AMissingOrMalformedKeyIsReportedWithoutItsValue) {
  network->settings().sdkKey = "short-secret";
  MakeController();
  Seconds(1);
  // The report has to name the problem without quoting the key, and start-up must stop there, so
  // no initialised line follows.
  EXPECT_TRUE(tw->Logged("the SDK key is malformed"));
  EXPECT_FALSE(tw->Logged("short-secret"));
  EXPECT_FALSE(tw->Logged("KELDA SDK Initialized"));
}

TEST_F(Controller, ASecondControllerTakesItselfAwayAndTheInstanceIsReplacedOnceGone) {
  AdController* first = MakeController("A");
  // The first controller gets a frame of its own before the second is created, so it already holds
  // the instance when they meet.
  tw->Step();
  MakeController("B");
  tw->Step();
  EXPECT_EQ(world().FindObjectsOfType<AdController>().size(), 1u);
  EXPECT_EQ(AdController::Instance(world()), first);
  world().Destroy(first->gameObject());
  // The destroyed object needs this frame to go; only then can the next controller take over the
  // instance.
  tw->Step();
  AdController* next = MakeController("C");
  tw->Step();
  EXPECT_EQ(AdController::Instance(world()), next);
}

TEST_F(Controller, AFullScreenAdTakesTheInputUntilItCloses) {
  // Far longer than the test keeps the ad up, so it is the tap that closes it and not the timer.
  network->settings().closeAfter = 10;
  AdController* c = MakeController();
  c->setMidInterAdUnitId("1a2b3c4d5e6f7081");
  Seconds(0.5);
  c->ShowInterstitial();
  ASSERT_TRUE(network->showing());
  tw->Key(KeyCode::W, true);
  tw->Step();
  EXPECT_FALSE(world().input().GetKey(KeyCode::W)) << "the game does not see keys under the ad";
  Seconds(0.6);
  world().input().QueueMouseButton(0, true);  // the viewer taps to close
  tw->Step();
  // Press and release go into separate frames, so the tap is seen as a full click.
  world().input().QueueMouseButton(0, false);
  tw->Step();
  EXPECT_FALSE(network->showing());
  // W has been down since the ad was up, so it is released for a frame and pressed anew to give
  // the game a fresh key press.
  tw->Key(KeyCode::W, false);
  tw->Step();
  tw->Key(KeyCode::W, true);
  tw->Step();
  EXPECT_TRUE(world().input().GetKey(KeyCode::W));
}

}  // namespace
