/*
 * Keeps one entry per owner for the moments that block ads, and pauses the game while an ad is up.
 * Entries are pruned whenever holds are changed or asked about, so no update per frame is needed.
 */
#include "platform/ads/ad_hold.h"

#include <algorithm>

#include "platform/audio/audio_listener.h"
#include "platform/core/time.h"
#include "platform/core/world.h"

AdHold& AdHoldOf(World& world) {
  AdHold& h = world.Shared<AdHold>();
  h.world_ = &world;
  return h;
}

double AdHold::Now() const { return world_ ? world_->time().realtimeSinceStartup : 0; }

AdHold::Hold* AdHold::Find(Object* owner) {
  for (Hold& h : holds_)
    if (h.owner.Get() == owner) return &h;
  return nullptr;
}

void AdHold::Prune() {
  const double now = Now();
  // An owner's counted and timed holds share an entry, which stays until both have run out.
  std::erase_if(holds_, [now](const Hold& h) { return !h.owner.Get() || (h.count <= 0 && h.until <= now); });
}

void AdHold::Push(Object* owner) {
  if (!owner) return;
  Prune();
  // Found only after Prune, because erasing moves entries and would leave the pointer wrong.
  Hold* h = Find(owner);
  if (!h) h = &holds_.emplace_back(Hold{Ref<Object>(owner)});
  ++h->count;
}

void AdHold::Pop(Object* owner) {
  if (Hold* h = Find(owner)) h->count = std::max(0, h->count - 1);
  Prune();
}

void AdHold::HoldFor(Object* owner, double seconds) {
  if (!owner || !(seconds > 0)) return;
  Prune();
  Hold* h = Find(owner);
  if (!h) h = &holds_.emplace_back(Hold{Ref<Object>(owner)});
  // A shorter call never cuts a hold: until 10, asked at 6 for 2 seconds, stays 10.
  h->until = std::max(h->until, Now() + seconds);
}

void AdHold::Release(Object* owner) {
  std::erase_if(holds_, [owner](const Hold& h) { return h.owner.Get() == owner; });
  Prune();
}

bool AdHold::Held() {
  Prune();
  return !holds_.empty();
}

int AdHold::holders() {
  Prune();
  return static_cast<int>(holds_.size());
}

void AdHold::BeginFullscreenAd() {
  // A second call must not save the already stopped time scale as the one to restore.
  if (adPause_.active || !world_) return;
  adPause_.active = true;
  adPause_.timeScale = world_->time().timeScale;
  adPause_.audioPaused = AudioListener::pause(*world_);
  world_->time().timeScale = 0;
  AudioListener::SetPause(*world_, true);
}

void AdHold::EndFullscreenAd() {
  if (!adPause_.active || !world_) return;
  adPause_.active = false;
  world_->time().timeScale = adPause_.timeScale;
  AudioListener::SetPause(*world_, adPause_.audioPaused);
}
