/*
 * Publishes the basic object types to the registry, so that data can set their properties and call
 * their operations by name. Operations with a plain setter bind the member directly; the rest use
 * small lambdas that unpack the Arg or ignore it. The FirstRun check lets a repeated call return
 * without registering again.
 */
#include "platform/core/core_classes.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

namespace {
bool GetActive(const GameObject& g) { return g.activeSelf(); }
}  // namespace

void RegisterCoreClasses(Registry& r) {
  if (!r.FirstRun(RegisterCoreClasses)) return;
  // SetActiveToggle flips the object's own flag, whatever its parents' state. SendMessage takes
  // the operation's name as its text argument and sends it without an argument of its own.
  r.Class<GameObject>("GameObject")
      .Op("SetActive", &GameObject::SetActive)
      .OpFn("SetActiveToggle", ArgKind::None, [](GameObject& g, const Arg&) { g.SetActive(!GetActive(g)); })
      .OpFn("SendMessage", ArgKind::String,
            [](GameObject& g, const Arg& a) { g.SendMessage(reflect_detail::ArgToString(a)); })
      .OpFn("Destroy", ArgKind::None, [](GameObject& g, const Arg&) { g.world().Destroy(&g); });
  r.Class<Component>("Component");
  r.Class<Transform, Component>("Transform")
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
      .OpFn("DetachChildren", ArgKind::None, [](Transform& t, const Arg&) { t.DetachChildren(); })
      .OpFn("SetAsLastSibling", ArgKind::None, [](Transform& t, const Arg&) { t.SetAsLastSibling(); })
      .OpFn("SetAsFirstSibling", ArgKind::None, [](Transform& t, const Arg&) { t.SetAsFirstSibling(); })
      .OpFn("SetParent", ArgKind::Object, [](Transform& t, const Arg& a) {
        // The argument is a GameObject, while SetParent needs its transform. A null object becomes
        // a null parent.
        GameObject* p = reflect_detail::ArgToObjectAs<GameObject>(a);
        t.SetParent(p ? p->transform() : nullptr);
      });
  // CancelInvoke is overloaded, and the lambda selects the form that cancels everything.
  r.Class<Behaviour, Component>("Behaviour")
      .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
      .Op("set_enabled", &Behaviour::SetEnabled)
      .OpFn("CancelInvoke", ArgKind::None, [](Behaviour& b, const Arg&) { b.CancelInvoke(); })
      .OpFn("StopAllCoroutines", ArgKind::None, [](Behaviour& b, const Arg&) { b.StopAllCoroutines(); })
      // "enabled" as an event operation: {"method": "enabled", "arg": false}.
      .Op("enabled", &Behaviour::SetEnabled);
}
