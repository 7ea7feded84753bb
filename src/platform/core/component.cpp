/*
 * Forwards what game code asks of a component to the world or the game object that holds it. Calls
 * such as time and Find dereference those pointers directly, so they work only once the component
 * is attached, not in a constructor. Routines, delayed calls and watches are handed to the world
 * together with the behaviour's own pointer. The state changed here is the enabled flag and the
 * run flags.
 */
#include "platform/core/component.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

Time& Component::time() const { return world_->time(); }
Input& Component::input() const { return world_->input(); }
Prefs& Component::prefs() const { return world_->prefs(); }
Log& Component::log() const { return world_->log(); }
Random& Component::random() const { return world_->random(); }
SceneManager& Component::scenes() const { return world_->scenes(); }

void Component::SendMessage(const std::string& operation, const Arg& arg) const {
  world_->SendMessage(gameObject_, operation, arg);
}
void Component::BroadcastMessage(const std::string& operation, const Arg& arg) const {
  world_->BroadcastMessage(gameObject_, operation, arg);
}

GameObject* Component::Find(std::string_view nameOrPath) const { return world_->Find(nameOrPath); }
GameObject* Component::FindWithTag(std::string_view t) const { return world_->FindWithTag(t); }
std::vector<GameObject*> Component::FindGameObjectsWithTag(std::string_view t) const {
  return world_->FindGameObjectsWithTag(t);
}
GameObject* Component::Instantiate(GameObject* original) const { return world_->Instantiate(original); }
GameObject* Component::Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation) const {
  if (!original) return nullptr;
  GameObject* copy = world_->Instantiate(original);
  // The pose is set after the world has made the copy, so code that runs during that call does not
  // see it yet.
  if (copy) copy->transform()->SetPositionAndRotation(position, rotation);
  return copy;
}
GameObject* Component::Instantiate(GameObject* original, Transform* parent) const {
  return world_->Instantiate(original, parent);
}
void Component::Destroy(Object* target, float delay) const { world_->Destroy(target, delay); }
void Component::DontDestroyOnLoad(GameObject* target) const { world_->DontDestroyOnLoad(target); }
// A component with no object yet gives its own name, so it can still be logged.
std::string Component::Path() const { return gameObject_ ? gameObject_->Path() : name; }

// Changes one bit and leaves those for callbacks the class does not override: flags of 1 become 17
// once the behaviour is both active and started, and return to 1 when it is disabled.
void Behaviour::RefreshRunnable() {
  if (activeAndEnabled_ && started_)
    runFlags_ |= kRunnableBit;
  else
    runFlags_ &= ~kRunnableBit;
  // Counts calls, not real changes: it goes up even when the bit stays the same.
  if (world_) ++world_->behaviourStateChanges_;
}

void Behaviour::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // The flag is written first, so the world's handler reads the new value. Before attachment only
  // the flag is kept and nobody is told.
  if (world_ && gameObject_) world_->OnBehaviourEnabledChanged(this);
}

Coroutine Behaviour::StartCoroutine(Routine routine) { return world_->StartRoutine(this, std::move(routine)); }

Coroutine Behaviour::StartCoroutine(const std::string& operation, const Arg& arg) {
  // The routine registers itself under its operation name.
  world_->CallOperation(this, operation, arg);
  // This empty handle does not identify the routine, so one started by name has to be stopped by
  // name.
  return Coroutine{};
}

void Behaviour::StopCoroutine(Coroutine routine) { world_->StopRoutine(this, routine.id); }
void Behaviour::StopCoroutine(const std::string& operation) { world_->StopRoutines(this, operation); }
void Behaviour::StopAllCoroutines() { world_->StopRoutines(this); }

// A rate of -1 marks a call made once; InvokeRepeating passes its rate in the same place, so -1
// there would mean the same.
void Behaviour::Invoke(const std::string& operation, float delay) { world_->AddInvoke(this, operation, delay, -1); }
void Behaviour::InvokeRepeating(const std::string& operation, float delay, float repeatRate) {
  world_->AddInvoke(this, operation, delay, repeatRate);
}
void Behaviour::CancelInvoke() { world_->CancelInvokes(this); }
void Behaviour::CancelInvoke(const std::string& operation) { world_->CancelInvokes(this, operation); }
bool Behaviour::IsInvoking() const { return world_->HasInvoke(this); }
bool Behaviour::IsInvoking(const std::string& operation) const { return world_->HasInvoke(this, operation); }
void Behaviour::WatchDestroy(GameObject* target) { world_->WatchDestroy(this, target); }
void Behaviour::UnwatchDestroy(GameObject* target) { world_->UnwatchDestroy(this, target); }
