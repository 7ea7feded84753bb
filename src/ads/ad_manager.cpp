/*
 * Decides when an interstitial is asked for and which unit the controller holds at that moment.
 * Requests come from a timer in Update and from level events, which arrive as journal milestones
 * or as direct calls. currentGameState gates the timer only; scene changes, milestones and direct
 * calls all write it, and the last writer wins. Awake settles which scheduler is the world's one,
 * and Start finds the rotator and controller that the show methods then use unchecked.
 */
#include "ads/ad_manager.h"

#include <utility>

#include "ads/ad_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/milestones.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/math/random.h"
#include "platform/reflect/registration.h"
#include "platform/reflect/registry.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_manager.h"

namespace {
// One slot per world, so that Instance and the Awake of a later copy look at the same scheduler.
struct AdManagerShared {
  Ref<AdManager> instance;
};
}  // namespace

// --- AdDataRotator ------------------------------------------------------------------

int AdDataRotator::randomIndex(int start, int end) { return random().Range(start, end); }

// Draws again until the index differs from the last one. With three units and lastIndex 1, a draw
// of 1 is thrown away and a following 2 is kept and returned. While lastIndex is still 0, a list
// of several units cannot give unit 0 first.
std::string AdDataRotator::getMiddleInterData() {
  const int n = static_cast<int>(interRotatedData.size());
  // With fewer than two units no other index exists to draw: keep what there is.
  if (n == 0) {
    log().Warning("AdDataRotator: no middle interstitial units; the current unit stays");
    return "";
  }
  int index = 0;
  // A single unit must skip the loop: with lastIndex 0 it would draw 0 for ever.
  if (n > 1) {
    do index = randomIndex(0, n);
    while (index == lastIndex);
  }
  lastIndex = index;
  log().Info("current Ad Placement Index" + std::to_string(lastIndex));
  return interRotatedData[lastIndex];
}

// --- AdManager ----------------------------------------------------------------------

AdManager* AdManager::Instance(World& world) { return world.Shared<AdManagerShared>().instance.Get(); }

void AdManager::Awake() {
  auto& shared = world().Shared<AdManagerShared>();
  AdManager* current = shared.instance.Get();
  if (!current) {
    // The handler captures a Ref and not the bare pointer, so a scheduler that is gone when a
    // scene loads is simply passed over.
    shared.instance = this;
    // Before the new scene's objects start, so a level's own start announcement comes after.
    scenes().sceneLoaded.push_back([self = Ref<AdManager>(this)](const Scene& scene) {
      if (AdManager* m = self.Get()) m->SceneChanged(scene);
    });
  } else if (current != this) {
    // The object is not gone at once, so this flag keeps the copy's Start, Update and SceneChanged
    // from acting in the meantime.
    removed_ = true;
    world().Destroy(gameObject());
  }
}

float AdManager::RunningTime() const { return static_cast<float>(const_cast<AdManager*>(this)->time().time); }

void AdManager::Start() {
  if (removed_) return;
  // References set in the scene win; the search only fills in empty ones.
  if (!adRotator.Get()) adRotator = GetComponentInChildren<AdDataRotator>();
  if (!adController.Get()) adController = GetComponentInChildren<AdController>();
  if (!adRotator.Get() || !adController.Get()) {
    log().Error(std::string("AdManager on ") + gameObject()->Path() + ": no " +
                (adRotator.Get() ? "AdController" : "AdDataRotator") +
                " on the object or its children; ad scheduling is off");
    // Being disabled also makes AdEvents::Scheduler return null, so level events do not reach the
    // empty references.
    SetEnabled(false);
    return;
  }
  // Limits entered the wrong way round are put in order: (90, 60) becomes (60, 90). The test of
  // the maximum below relies on this.
  if (adsClamp.x > adsClamp.y) std::swap(adsClamp.x, adsClamp.y);
  if (useTimedAds && adsClamp.y <= 0) {
    // A zero interval would ask for an ad every frame.
    log().Warning("AdManager: adsClamp has no positive maximum; timed ads are off");
    useTimedAds = false;
  }
  offset = random().Range(adsClamp.x, adsClamp.y);
  currentGameState = GameState::Playing;
  // From here on the field holds the time the next timed ad is due, not the time of the last one.
  // With 0 from the scene, a start at 2 s and an offset of 75, the first is due at 77 s.
  lastTimeAdsShown = lastTimeAdsShown + RunningTime() + offset;
  // The unit has to be chosen before the first show, which uses whichever unit the controller
  // holds.
  UseMiddleUnit();
  adController->InitializeRewardedInterstitialAds();
  adController->ShowInterstitial();
  // The string must match the operation name registered at the end of this file.
  Invoke("firstGameInvoke", 5);
  // Replaces the provisional Playing state by what the active scene calls for. The journal is read
  // after it, so a level start already recorded there has the last word.
  SceneChanged(scenes().GetActiveScene());
  FollowTheGame();
}

// Milestones are read before the timer is tested, so a death or win seen in this frame already
// holds back a timed ad.
void AdManager::Update() {
  // A later title's copy lives one more frame: it must not replay the journal.
  if (removed_) return;
  FollowTheGame();
  if (!useTimedAds || currentGameState != GameState::Playing || !(RunningTime() > lastTimeAdsShown)) return;
  offset = random().Range(adsClamp.x, adsClamp.y);
  // The next interval counts from now, not from the missed due time, so a long menu stay does not
  // cause a burst. Due at 77 s but back in play at 200 s, the ad is asked for at once, and with an
  // offset of 70 the next is due at 270 s.
  lastTimeAdsShown = RunningTime() + offset;
  ShowAndRotate();
}

// A campaign array decides alone: an empty one makes no scene a level, and entries that are not
// strings are skipped. The fallback ignores sceneName and searches the world as it is now, so it
// only answers for what is currently loaded.
bool AdManager::IsLevel(const std::string& sceneName) {
  const nlohmann::json& campaign = world().project().raw.value("campaign", nlohmann::json());
  if (campaign.is_array()) {
    for (const auto& name : campaign)
      if (name.is_string() && name.get<std::string>() == sceneName) return true;
    return false;
  }
  return world().FindWithTag("Player") || world().Find("Player");
}

void AdManager::SceneChanged(const Scene& scene) {
  if (removed_) return;
  currentGameState = IsLevel(scene.name) ? GameState::Playing : GameState::End;
}

void AdManager::FollowTheGame() {
  MilestoneJournal& journal = Milestones(world());
  if (journal.lastSequence() == lastMilestone_) return;
  for (const Milestone& m : journal.Since(lastMilestone_)) {
    // The cursor moves on before the milestone is acted on, so each entry is handled once. Entries
    // apply in order: a completion followed by a level start in the same frame ends in Playing.
    lastMilestone_ = m.sequence;
    switch (m.kind) {
      case MilestoneKind::LevelStarted:
        LevelStarted();
        break;
      case MilestoneKind::LevelComplete:
        endPlaying();
        showLevelWinInter();
        break;
      case MilestoneKind::PlayerDied:
        endPlaying();
        showLevelLooseInter();
        break;
      // The end of the game stops timed ads but has no ad of its own.
      case MilestoneKind::GameComplete:
        endPlaying();
        break;
      case MilestoneKind::Checkpoint:
        break;
    }
  }
}

void AdManager::LevelStarted() {
  startPlay();
  // The level director and a level's own AdEvents may both announce the start.
  const int handle = scenes().activeSceneHandle();
  // Play state is set on each call, but the ad is tied to the scene handle. If two announcers both
  // report handle 7, the first stores it and the second returns here.
  if (handle == levelStartHandle_) return;
  levelStartHandle_ = handle;
  showLevelStartInter();
}

// An empty unit leaves the controller on the one it has.
void AdManager::UseMiddleUnit() {
  std::string unit = adRotator->getMiddleInterData();
  if (!unit.empty()) adController->setMidInterAdUnitId(unit);
}

// The show comes first because it uses the current unit. Choosing the next one straight afterwards
// gives that unit the whole interval to load.
void AdManager::ShowAndRotate() {
  adController->ShowInterstitial();
  UseMiddleUnit();
  adController->InitializeRewardedInterstitialAds();
}

// Here the unit is switched just before the show, so it may not be loaded yet; hence the show that
// waits, up to kLevelAdWait seconds.
void AdManager::ShowLevelUnit(const std::string& unit) {
  adController->setMidInterAdUnitId(unit);
  adController->InitializeRewardedInterstitialAds();
  adController->ShowInterstitialWhenReady(kLevelAdWait);
}

void AdManager::showMidInterAd() { ShowAndRotate(); }
void AdManager::showLevelStartInter() { ShowLevelUnit(adRotator->levelStartInter); }
void AdManager::showLevelWinInter() { ShowLevelUnit(adRotator->levelWinInter); }
void AdManager::showLevelLooseInter() { ShowLevelUnit(adRotator->levelLooseInter); }
// Not a plain getter: each call draws a new unit and moves the rotator's lastIndex.
std::string AdManager::getMiddleInterData() { return adRotator->getMiddleInterData(); }
std::string AdManager::getLevelStartInterData() { return adRotator->getLevelStartInter(); }
std::string AdManager::getLevelWinInterData() { return adRotator->getLevelWinInter(); }
std::string AdManager::getLevelLooseInterData() { return adRotator->getLevelLooseInter(); }
void AdManager::firstGameInvoke() { adController->ShowInterstitial(); }

void RegisterAdManager(Registry& r) {
  r.Enum<GameState>();
  r.Class<AdDataRotator, Behaviour>("AdDataRotator")
      .Field("interRotatedData", &AdDataRotator::interRotatedData)
      .Field("levelStartInter", &AdDataRotator::levelStartInter)
      .Field("levelWinInter", &AdDataRotator::levelWinInter)
      .Field("levelLooseInter", &AdDataRotator::levelLooseInter)
      .Field("lastIndex", &AdDataRotator::lastIndex)
      .Op("getMiddleInterData", &AdDataRotator::getMiddleInterData)
      .Op("getLevelStartInter", &AdDataRotator::getLevelStartInter)
      .Op("getLevelWinInter", &AdDataRotator::getLevelWinInter)
      .Op("getLevelLooseInter", &AdDataRotator::getLevelLooseInter);
  r.Class<AdManager, Behaviour>("AdManager")
      .Field("adRotator", &AdManager::adRotator)
      .Field("adController", &AdManager::adController)
      .Field("useTimedAds", &AdManager::useTimedAds)
      .Field("adsClamp", &AdManager::adsClamp)
      .Field("offset", &AdManager::offset)
      .Field("lastTimeAdsShown", &AdManager::lastTimeAdsShown)
      .Field("currentGameState", &AdManager::currentGameState)
      .Op("startPlay", &AdManager::startPlay)
      .Op("endPlaying", &AdManager::endPlaying)
      .Op("isPlaying", &AdManager::isPlaying)
      .Op("showMidInterAd", &AdManager::showMidInterAd)
      .Op("showLevelStartInter", &AdManager::showLevelStartInter)
      .Op("showLevelWinInter", &AdManager::showLevelWinInter)
      .Op("showLevelLooseInter", &AdManager::showLevelLooseInter)
      .Op("getMiddleInterData", &AdManager::getMiddleInterData)
      .Op("getLevelStartInterData", &AdManager::getLevelStartInterData)
      .Op("getLevelWinInterData", &AdManager::getLevelWinInterData)
      .Op("getLevelLooseInterData", &AdManager::getLevelLooseInterData)
      .Op("firstGameInvoke", &AdManager::firstGameInvoke);
}
