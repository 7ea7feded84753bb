/*
 * Reacts to colliders that enter, stay in or leave trigger volumes. TriggerVolume takes the three
 * contact calls, asks a filter whether the collider counts, and hands it on to Entered, Staying or
 * Left. Derived classes override a filter or these hooks, while ColliderDetection replaces the
 * enter and exit calls themselves. The effects switch objects, lights, animations and sounds, and
 * flags or counters kept in fields limit how often some of them run.
 */
#include "world/triggers.h"

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/math/random.h"
#include "platform/physics/collider.h"
#include "platform/reflect/registration.h"
#include "platform/render/light.h"
#include "platform/ui/graphic.h"
#include "world/contact_filters.h"

bool TriggerVolume::Admits(const Collider* other) const { return IsPlayer(other); }

void TriggerVolume::OnTriggerEnter(Collider* other) {
  if (Admits(other)) Entered(other);
}
void TriggerVolume::OnTriggerStay(Collider* other) {
  if (Admits(other)) Staying(other);
}
// Leaving has a filter of its own, so a volume can react to a collider it would not admit.
void TriggerVolume::OnTriggerExit(Collider* other) {
  if (AdmitsLeaving(other)) Left(other);
}

// --- The configurable volume ----------------------------------------------------------

void UniversalTrigger::Start() {
  // The box is made a trigger at run time, so one authored as solid works too. Without a box there
  // is only the log line.
  auto* box = GetComponent<BoxCollider>();
  if (!box) {
    log().Error("UniversalTrigger on " + Path() + ": needs a BoxCollider to be a trigger volume");
    return;
  }
  box->SetIsTrigger(true);
}

void UniversalTrigger::InteractionTrigger() {
  // Each case uses only its own references, so the fields of the other two types may stay empty.
  switch (triggerType) {
    case TriggerType::triggerButton:
      button->SetEnabled(true);
      break;
    case TriggerType::triggerAnimation:
      myAnim->Play(animationName);
      break;
    case TriggerType::triggerSound:
      mySource->PlayOneShot(myClip);
      break;
  }
  Spent();
}

void UniversalTrigger::Spent() {
  if (destroy) Destroy(gameObject());
}

// Anything leaving hides the button, not only the player.
void UniversalTrigger::Left(Collider*) {
  // Checked because a volume of the animation or sound type may have no button, and leaving calls
  // this for them too.
  if (Image* b = button.Get()) b->SetEnabled(false);
}

// --- Single-purpose volumes -------------------------------------------------------------

void Activate1::Entered(Collider*) {
  // The flag guards this path only: a direct call of ActivateObjects works at any time and also
  // sets the flag, so later entries do nothing.
  if (!isActivated) ActivateObjects();
}

void Activate1::ActivateObjects() {
  for (const Ref<GameObject>& o : objectsToActivate)
    if (GameObject* go = o.Get()) go->SetActive(true);
  isActivated = true;
}

// Overrides the contact call itself, so the log line is written for any collider, before the
// player test. The sign shows on every entry of the player; the audio source and the enemy are
// switched on only at the first.
void ColliderDetection::OnTriggerEnter(Collider* other) {
  log().Debug("I'm the trigger, someone has enter");
  if (!IsPlayer(other)) return;
  signObject->SetActive(true);
  if (activated) return;
  activated = true;
  audioSource->SetEnabled(true);
  enemy->SetActive(true);
}

void ColliderDetection::OnTriggerExit(Collider* other) {
  log().Debug("I'm the trigger, someone has left");
  if (IsPlayer(other)) signObject->SetActive(false);
}

// Set again on each stay call, so an object switched off elsewhere comes back while the player is
// inside.
void triggerplayerxd::Staying(Collider*) {
  monstr->SetActive(true);
  objetoAparecer->SetActive(true);
}

// Replaces the player test, so the "Player" tag sets off nothing here.
bool TriggerDesactivarObjeto::Admits(const Collider* other) const { return HasTag(other, "ObjetoQueActiva"); }

void TriggerDesactivarObjeto::Entered(Collider*) { objetoADesactivar->SetActive(false); }

bool Tiggeanim::Admits(const Collider* other) const { return IsObject(other, playerModel); }

void Tiggeanim::Entered(Collider*) {
  isPlayerTriggered = true;
  ActivateObject();
}

void Tiggeanim::Left(Collider*) {
  isPlayerTriggered = false;
  DeactivateObject();
}

void Tiggeanim::PlayClip(const Ref<AudioClip>& clip) {
  // Both clips share one source, so the clip is stored before each Play. A missing source or clip
  // just means silence; the object is still shown or hidden.
  AudioSource* source = activationAudioSource.Get();
  if (!source || !clip.Get()) return;
  source->clip = clip;
  source->Play();
}

void Tiggeanim::ActivateObject() {
  GameObject* go = objectToActivate.Get();
  // Without an object to show there is no sound and no timed call either.
  if (!go) return;
  go->SetActive(true);
  PlayClip(activateClip);
  // Shown for three seconds, or until the player leaves; both hide it.
  Invoke("DeactivateObject", 3);
}

// Called from Left and, by name, from the timed call in ActivateObject, so renaming it means
// changing that string too.
void Tiggeanim::DeactivateObject() {
  GameObject* go = objectToActivate.Get();
  if (!go) return;
  go->SetActive(false);
  PlayClip(deactivateClip);
}

void triggeranimation::Entered(Collider*) { Obj->GetComponent<Animation>()->Play(NameAnimation); }

// The name is fixed here, unlike NameAnimation above, so what anim plays must be called exactly
// this.
void TriggerAnimation::Entered(Collider*) { anim->Play("NombreDeLaAnimacion"); }

// modelToActivate is the object that sets the volume off; nothing here activates it.
bool TriggerLightController::Admits(const Collider* other) const { return IsObject(other, modelToActivate); }

void TriggerLightController::Entered(Collider*) {
  // With maxLightChanges 3, counts 0, 1 and 2 each go on to pick a light and the fourth entry is
  // ignored. An empty list uses up a turn too.
  if (currentLightChangeCount >= maxLightChanges) return;
  ActivateRandomLight();
  currentLightChangeCount++;
}

void TriggerLightController::ActivateRandomLight() {
  if (lights.empty()) return;
  // Clears the last pick first, so at most one light of the list is on afterwards.
  DeactivateLight();
  int pick = random().Range(0, static_cast<int>(lights.size()));
  if (Light* l = lights[pick].Get()) l->SetEnabled(true);
  Invoke("DeactivateLight", 1);
}

// The pick is not remembered, so the whole list is switched off.
void TriggerLightController::DeactivateLight() {
  for (const Ref<Light>& l : lights)
    if (Light* light = l.Get()) light->SetEnabled(false);
}

void TriggerSoundManager::Start() {
  // Replaces any source set in the field with the one on this object. Stop then keeps it silent
  // until an entry.
  audioSource = GetComponent<AudioSource>();
  if (AudioSource* s = audioSource.Get()) {
    s->playOnAwake = false;
    s->Stop();
  }
}

void TriggerSoundManager::Entered(Collider*) {
  if (hasPlayed || voiceLines.empty()) return;
  const int n = static_cast<int>(voiceLines.size());
  if (currentIndex < 0 || currentIndex >= n) {
    log().Warning("TriggerSoundManager on " + Path() + ": currentIndex " + std::to_string(currentIndex) +
                  " is outside the " + std::to_string(n) + " voice lines; nothing plays");
    return;
  }
  audioSource->clip = voiceLines[currentIndex];
  audioSource->Play();
  hasPlayed = true;
  // With four lines and index 3, the last line plays and the index wraps to 0. Nothing here clears
  // hasPlayed, so further entries stay silent.
  currentIndex = (currentIndex + 1) % n;
}

void FirstTriggerSound::Start() { audio = GetComponent<AudioSource>(); }

// Anything walking in sets it off, not only the player.
void FirstTriggerSound::Entered(Collider*) {
  if (alreadyPlayed) return;
  audio->PlayOneShot(SoundToPlay, Volume);
  alreadyPlayed = true;
}

void RegisterTriggers(Registry& r) {
  // The base class and the enum are registered before the entries that use them.
  r.Class<TriggerVolume, Behaviour>("TriggerVolume");
  r.Enum<TriggerType>();
  r.Class<UniversalTrigger, TriggerVolume>("UniversalTrigger")
      .Field("triggerType", &UniversalTrigger::triggerType)
      .Field("button", &UniversalTrigger::button)
      .Field("myAnim", &UniversalTrigger::myAnim)
      .Field("animationName", &UniversalTrigger::animationName)
      .Field("mySource", &UniversalTrigger::mySource)
      .Field("myClip", &UniversalTrigger::myClip)
      .Field("destroy", &UniversalTrigger::destroy)
      .Op("InteractionTrigger", &UniversalTrigger::InteractionTrigger);
  r.Class<Activate1, TriggerVolume>("Activate1")
      .Field("objectsToActivate", &Activate1::objectsToActivate)
      .Field("isActivated", &Activate1::isActivated)
      .Op("ActivateObjects", &Activate1::ActivateObjects);
  r.Class<ColliderDetection, TriggerVolume>("ColliderDetection")
      .Field("audioSource", &ColliderDetection::audioSource)
      .Field("enemy", &ColliderDetection::enemy)
      .Field("signObject", &ColliderDetection::signObject)
      .Field("activated", &ColliderDetection::activated);
  r.Class<triggerplayerxd, TriggerVolume>("triggerplayerxd")
      .Field("monstr", &triggerplayerxd::monstr)
      .Field("objetoAparecer", &triggerplayerxd::objetoAparecer);
  r.Class<TriggerDesactivarObjeto, TriggerVolume>("TriggerDesactivarObjeto")
      .Field("objetoADesactivar", &TriggerDesactivarObjeto::objetoADesactivar);
  r.Class<Tiggeanim, TriggerVolume>("Tiggeanim")
      .Field("objectToActivate", &Tiggeanim::objectToActivate)
      .Field("playerModel", &Tiggeanim::playerModel)
      .Field("activationAudioSource", &Tiggeanim::activationAudioSource)
      .Field("activateClip", &Tiggeanim::activateClip)
      .Field("deactivateClip", &Tiggeanim::deactivateClip)
      .Field("isPlayerTriggered", &Tiggeanim::isPlayerTriggered)
      .Op("ActivateObject", &Tiggeanim::ActivateObject)
      .Op("DeactivateObject", &Tiggeanim::DeactivateObject);
  r.Class<triggeranimation, TriggerVolume>("triggeranimation")
      .Field("Obj", &triggeranimation::Obj)
      .Field("NameAnimation", &triggeranimation::NameAnimation);
  r.Class<TriggerAnimation, TriggerVolume>("TriggerAnimation").Field("anim", &TriggerAnimation::anim);
  r.Class<TriggerLightController, TriggerVolume>("TriggerLightController")
      .Field("lights", &TriggerLightController::lights)
      .Field("maxLightChanges", &TriggerLightController::maxLightChanges)
      .Field("modelToActivate", &TriggerLightController::modelToActivate)
      .Field("currentLightChangeCount", &TriggerLightController::currentLightChangeCount)
      .Op("ActivateRandomLight", &TriggerLightController::ActivateRandomLight)
      .Op("DeactivateLight", &TriggerLightController::DeactivateLight);
  r.Class<TriggerSoundManager, TriggerVolume>("TriggerSoundManager")
      .Field("voiceLines", &TriggerSoundManager::voiceLines)
      .Field("audioSource", &TriggerSoundManager::audioSource)
      .Field("currentIndex", &TriggerSoundManager::currentIndex)
      .Field("hasPlayed", &TriggerSoundManager::hasPlayed);
  r.Class<FirstTriggerSound, TriggerVolume>("FirstTriggerSound")
      .Field("audio", &FirstTriggerSound::audio)
      .Field("Volume", &FirstTriggerSound::Volume)
      .Field("SoundToPlay", &FirstTriggerSound::SoundToPlay)
      .Field("alreadyPlayed", &FirstTriggerSound::alreadyPlayed);
}
