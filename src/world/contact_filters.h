#pragma once
// Who may set off a level device: the tests every volume, door and exit uses on the
// collider or body that touched it.

#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

// The collider's object carries the tag.
inline bool HasTag(const Collider* other, std::string_view tag) { return other && other->CompareTag(tag); }
inline bool IsPlayer(const Collider* other) { return HasTag(other, "Player"); }

// The collider belongs to exactly this scene object (an unset or destroyed one matches nothing).
inline bool IsObject(const Collider* other, const Ref<GameObject>& chosen) {
  GameObject* go = chosen.Get();
  return other && go && other->gameObject() == go;
}

// The other side of a collision: its body's object when it has one, else its collider's.
inline GameObject* OtherObject(const Collision& c) {
  if (c.rigidbody) return c.rigidbody->gameObject();
  return c.gameObject;
}
inline bool IsPlayer(const Collision& c) {
  GameObject* go = OtherObject(c);
  return go && go->CompareTag("Player");
}
