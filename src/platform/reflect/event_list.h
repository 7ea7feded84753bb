#pragma once
// A scene event list: operations on scene objects, set in the scene and fired
// by a behaviour (a button's onClick, a device's completion event). Entries
// without an argument of their own receive the argument the event is fired
// with (a slider's new value).

#include <functional>
#include <string>
#include <vector>

#include "platform/core/arg.h"
#include "platform/core/object.h"

class GameObject;

struct EventEntry {
  Ref<GameObject> target;
  std::string component;  // class name, or "GameObject"
  std::string method;
  Arg arg;                // value arguments
  Ref<Object> objectArg;  // an object argument, kept as a checked reference
  bool hasArg = false;
};

class EventList {
 public:
  std::vector<EventEntry> entries;

  void AddListener(std::function<void()> fn);
  void AddListener(std::function<void(const Arg&)> fn);
  void RemoveAllListeners() { listeners_.clear(); }
  int GetPersistentEventCount() const { return static_cast<int>(entries.size()); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  // Scene entries in order, then code listeners. An entry whose target is
  // gone is skipped; the rest still run.
  void Invoke(const Arg& dynamicArg = {}) const;

 private:
  std::vector<std::function<void(const Arg&)>> listeners_;
};
