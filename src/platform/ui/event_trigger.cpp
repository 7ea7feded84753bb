#include "platform/ui/event_system.h"

void EventTrigger::AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn) {
  EventTriggerEntry e;
  e.eventID = type;
  e.listeners.push_back(std::move(fn));
  triggers.push_back(std::move(e));
}

void EventTrigger::Fire(EventTriggerType type, const PointerEventData& data) {
  // Copy what will run: a listener may add entries to this trigger.
  std::vector<EventTriggerEntry> entries = triggers;
  for (const auto& e : entries) {
    if (e.eventID != type) continue;
    e.callback.Invoke();
    for (const auto& l : e.listeners) l(data);
  }
}
