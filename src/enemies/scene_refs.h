#pragma once
// A scene link that a behaviour cannot do without. When the level left it
// unset, or its object is gone, the behaviour says so once and waits for it.

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

template <class T>
T* Needed(const Behaviour& b, const Ref<T>& ref, const char* field) {
  if (T* p = ref.Get()) return p;
  b.log().Once(Str("needed-ref:", b.GetInstanceID(), ":", field), LogLevel::Warning,
               Str(b.Path(), ": ", b.TypeName(), " has no '", field, "' (unset in the scene, or gone); it waits"));
  return nullptr;
}
