/*
 * Passes a level's events on to the ad scheduler, looked up again on each call so that no
 * reference is held. Win and loss leave the playing state before they ask for their ad, so the
 * timer is already stopped.
 */
#include "ads/ad_events.h"

#include "ads/ad_manager.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

AdManager* AdEvents::Scheduler() {
  AdManager* m = AdManager::Instance(world());
  // A scheduler that switched itself off (no controller) asks for nothing.
  return m && m->isActiveAndEnabled() ? m : nullptr;
}

void AdEvents::Start() {
  if (!levelStartOnStart) return;
  if (AdManager* m = Scheduler()) m->LevelStarted();
}

// Asks for the ad on each call, unlike Start, which goes through LevelStarted and so gets one ad
// per scene load.
void AdEvents::LevelStart() {
  if (AdManager* m = Scheduler()) m->showLevelStartInter();
}
void AdEvents::LevelWin() {
  if (AdManager* m = Scheduler()) {
    m->endPlaying();
    m->showLevelWinInter();
  }
}
void AdEvents::LevelLoss() {
  if (AdManager* m = Scheduler()) {
    m->endPlaying();
    m->showLevelLooseInter();
  }
}
void AdEvents::StartPlay() {
  if (AdManager* m = Scheduler()) m->startPlay();
}
void AdEvents::EndPlay() {
  if (AdManager* m = Scheduler()) m->endPlaying();
}

void RegisterAdEvents(Registry& r) {
  r.Class<AdEvents, Behaviour>("AdEvents")
      .Field("levelStartOnStart", &AdEvents::levelStartOnStart)
      .Op("LevelStart", &AdEvents::LevelStart)
      .Op("LevelWin", &AdEvents::LevelWin)
      .Op("LevelLoss", &AdEvents::LevelLoss)
      .Op("StartPlay", &AdEvents::StartPlay)
      .Op("EndPlay", &AdEvents::EndPlay);
}
