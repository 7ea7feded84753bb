/*
 * Turns app events into calls on the world: pausing, saving prefs, telling the systems and
 * pressing Escape. Handle acts at once, and its flags make repeated events harmless. The back
 * button spans two calls, since Handle queues the key press and the next BeginFrame queues its
 * release.
 */
#include "platform/app/lifecycle.h"

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"

namespace {

struct Named {
  AppEvent event;
  const char* name;
};
// Read in both directions by the two lookups below. An event without a row could not be named in a
// script and would print as "?".
constexpr Named kNames[] = {
    {AppEvent::Background, "background"},
    {AppEvent::Foreground, "foreground"},
    {AppEvent::LowMemory, "lowMemory"},
    {AppEvent::Terminating, "terminating"},
    {AppEvent::Back, "back"},
    {AppEvent::ContextLost, "contextLost"},
};

}  // namespace

std::optional<AppEvent> AppEventNamed(const std::string& name) {
  for (const Named& n : kNames)
    if (name == n.name) return n.event;
  return std::nullopt;
}

const char* AppEventName(AppEvent event) {
  for (const Named& n : kNames)
    if (n.event == event) return n.name;
  return "?";
}

void AppLifecycle::Handle(AppEvent event) {
  switch (event) {
    case AppEvent::Background:
      // A repeated event stops here, so pausing and its log line happen once per move; after
      // termination both moves are ignored.
      if (background_ || terminated_) return;
      background_ = true;
      // Pausing tells every behaviour (the pause window opens), silences the
      // audio device and saves the prefs.
      world_.SetPaused(true);
      world_.log().Info("app: in the background: paused, prefs saved, sound off");
      return;
    case AppEvent::Foreground:
      if (!background_ || terminated_) return;
      background_ = false;
      // The game stays in its pause window; only the sound and the systems resume.
      world_.SetPaused(false);
      world_.log().Info("app: in the foreground again");
      return;
    case AppEvent::LowMemory:
      for (auto& s : world_.systems()) s->LowMemory();
      world_.log().Info("app: low memory: what can be made again was freed");
      return;
    case AppEvent::Terminating:
      if (terminated_) return;
      terminated_ = true;
      world_.prefs().Save();
      world_.log().Info("app: ended by the system: prefs saved");
      return;
    case AppEvent::Back:
      // Until BeginFrame releases the key, further back events are dropped, so two in one frame
      // make one press.
      if (backHeld_) return;
      world_.input().QueueKey(KeyCode::Escape, true);
      backHeld_ = true;
      return;
    case AppEvent::ContextLost:
      // The order matters: every system hears of the loss before a new context is made, and of the
      // return after that succeeded.
      for (auto& s : world_.systems()) s->GraphicsContextLost();
      // An unset remakeContext counts as success. If it returns false, GraphicsContextRestored is
      // skipped, as there is no context to rebuild in.
      if (remakeContext && !remakeContext()) {
        world_.log().Error("app: no new GPU context after the old one was lost; drawing nothing");
        return;
      }
      for (auto& s : world_.systems()) s->GraphicsContextRestored();
      world_.log().Info("app: the GPU context was lost and made again");
      return;
  }
}

void AppLifecycle::BeginFrame() {
  // The back button is a press: down for one frame, up the next.
  if (!backHeld_) return;
  world_.input().QueueKey(KeyCode::Escape, false);
  backHeld_ = false;
}
