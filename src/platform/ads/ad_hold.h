#pragma once
// Moments a full-screen ad must not break into: a death beat, a jumpscare, a code
// being typed on a keypad, a cut scene. Whoever runs such a moment holds ads off, either
// until it lets go (Push/Pop) or for a stretch of real time (HoldFor, extended by each
// call). A hold belongs to an object and ends with it, so a scene that unloads in the
// middle of a scare never leaves ads blocked. The ad controller asks Held() before it
// shows anything and keeps the request until the moment has passed.
//
// While a full-screen ad is up the game is paused: BeginFullscreenAd stops game time and
// every sound, EndFullscreenAd puts both back as they were before the ad.

#include <vector>

#include "platform/core/object.h"

class World;

class AdHold {
 public:
  void Push(Object* owner);
  void Pop(Object* owner);
  void HoldFor(Object* owner, double seconds);  // seconds of real time from now
  void Release(Object* owner);                  // ends every hold of the owner
  bool Held();
  int holders();  // live owners holding now

  // The ad overlay's pause.
  void BeginFullscreenAd();
  void EndFullscreenAd();
  bool fullscreenAdShowing() const { return adPause_.active; }

 private:
  friend AdHold& AdHoldOf(World& world);
  struct Hold {
    Ref<Object> owner;
    int count = 0;     // Push minus Pop
    double until = 0;  // real time a timed hold lasts to
  };
  Hold* Find(Object* owner);
  void Prune();
  double Now() const;

  World* world_ = nullptr;
  std::vector<Hold> holds_;
  struct {
    bool active = false;
    float timeScale = 1;
    bool audioPaused = false;
  } adPause_;
};

AdHold& AdHoldOf(World& world);
