/*
 * Trigger contacts drive the pick-ups here, and a used one is hidden or marked spent rather than
 * destroyed. Collectable and Coins receive the contact themselves, the first filtering by layer
 * and the second by tag. Experience runs the other way: PlayerXP receives the contact, then reads,
 * flags and hides the XPObject it touched.
 */
#include "world/collectables.h"

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/math/quaternion.h"
#include "platform/physics/collider.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"

void Collectable::OnTriggerEnter(Collider* other) {
  if (other && playerLayer.Contains(other->gameObject()->layer)) Collect();
}

// The layer test sits in OnTriggerEnter, so a direct call collects whatever the layer.
void Collectable::Collect() {
  const Vector3 at = transform()->position();
  if (GameObject* effect = collectedEffect.Get()) Instantiate(effect, at, Quaternion());
  // Played in the world, so it goes on after the pick-up is hidden.
  if (AudioClip* clip = collectedSound.Get()) AudioSource::PlayClipAtPoint(world(), clip, at);
  gameObject()->SetActive(false);
  if (GameObject* model = newModel.Get()) model->SetActive(true);
}

void Coins::OnTriggerEnter(Collider* other) {
  // The flag makes the swap one-way: later contacts, or an instance that starts with activado
  // true, do nothing.
  if (activado || !other || !other->CompareTag("Player")) return;
  activado = true;
  objetoActivo->SetActive(true);
  objetoInactivo->SetActive(false);
  if (AudioClip* clip = sonido.Get()) AudioSource::PlayClipAtPoint(world(), clip, transform()->position());
}

// Hides the pick-up without adding experience or setting isActivated; PlayerXP does both before
// calling it.
void XPObject::ActivateObject() { gameObject()->SetActive(false); }

void PlayerXP::OnTriggerEnter(Collider* other) {
  XPObject* pickup = other ? other->GetComponent<XPObject>() : nullptr;
  // With xp at 0 and xpValue at 10, a first contact gives 10 and a repeat stops here, leaving 10.
  if (!pickup || pickup->isActivated) return;
  xp += pickup->xpValue;
  // Counted and hidden before the display is touched: a scene without its text still
  // counts each pick-up once.
  pickup->isActivated = true;
  pickup->ActivateObject();
  xpText->text = "XP: " + std::to_string(xp);
}

void RegisterCollectables(Registry& r) {
  // collectedEffect is registered as a template because Collect instantiates it at the pick-up's
  // position.
  r.Class<Collectable, Behaviour>("Collectable")
      .Field("collectedEffect", &Collectable::collectedEffect, ObjectTemplate())
      .Field("collectedSound", &Collectable::collectedSound)
      .Field("newModel", &Collectable::newModel)
      .Field("playerLayer", &Collectable::playerLayer)
      .Op("Collect", &Collectable::Collect);
  r.Class<Coins, Behaviour>("Coins")
      .Field("objetoActivo", &Coins::objetoActivo)
      .Field("objetoInactivo", &Coins::objetoInactivo)
      .Field("sonido", &Coins::sonido)
      .Field("activado", &Coins::activado);
  r.Class<XPObject, Behaviour>("XPObject")
      .Field("xpValue", &XPObject::xpValue)
      .Field("isActivated", &XPObject::isActivated)
      .Op("ActivateObject", &XPObject::ActivateObject);
  r.Class<PlayerXP, Behaviour>("PlayerXP").Field("xpText", &PlayerXP::xpText).Field("xp", &PlayerXP::xp);
}
