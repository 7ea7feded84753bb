/*
 * Fires a scene event list: entries are resolved to an object and run by name through its world,
 * then code listeners get the fired argument.
 */
#include "platform/reflect/event_list.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"

void EventList::AddListener(std::function<void()> fn) {
  listeners_.push_back([fn = std::move(fn)](const Arg&) { fn(); });
}

void EventList::AddListener(std::function<void(const Arg&)> fn) { listeners_.push_back(std::move(fn)); }

void EventList::Invoke(const Arg& dynamicArg) const {
  // Copy: a listener may change the list it was called from.
  std::vector<EventEntry> entries_copy = entries;
  for (const auto& e : entries_copy) {
    GameObject* go = e.target.Get();
    if (!go) continue;  // the scene linked an object that is gone
    World& w = go->world();
    Arg arg = e.hasArg ? (e.objectArg ? Arg(e.objectArg.Get()) : e.arg) : dynamicArg;
    Object* target = go;
    if (e.component != "GameObject") {
      target = go->GetComponent(e.component);
      if (!target) {
        w.log().Warning(go->Path() + ": event target has no " + e.component + " for " + e.method);
        continue;
      }
    }
    w.CallOperation(target, e.method, arg);
  }
  // Copied after the scene entries have run, so a listener added by one of them still runs in this
  // firing, while one added by a listener waits for the next.
  auto listeners = listeners_;
  for (const auto& l : listeners) l(dynamicArg);
}
