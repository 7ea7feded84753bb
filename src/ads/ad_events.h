#pragma once
// The level's line to the ad scheduler, which lives on the title's object that survives
// loads (a level's own event lists cannot reach it). Placed once in a level: when the
// level starts it marks play started and asks for the level-start interstitial; the
// level's events call LevelWin, LevelLoss, StartPlay and EndPlay. Without a scheduler
// (a level started on its own) each call does nothing.

#include "platform/core/component.h"

class AdManager;
class Registry;

class AdEvents : public Behaviour {
 public:
  bool levelStartOnStart = true;

  void Start() override;

  void LevelStart();
  void LevelWin();
  void LevelLoss();
  void StartPlay();
  void EndPlay();

 private:
  AdManager* Scheduler();
};

void RegisterAdEvents(Registry& r);
