/*
 * Drives the scares from trigger-stay callbacks and coroutines. While the player is in a volume, a
 * monster is shown or removed, or a toy is swapped for a scare object after a delay; each of these
 * paths also asks the shared ad hold to keep ads away, with the behaviour itself as the key.
 * ZorvaAudio needs no volume: its Awake starts a timed voice line and subtitle.
 */
#include "world/jumpscares.h"

#include "platform/ads/ad_hold.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/reflect/registration.h"
#include "player/haptics.h"

namespace {
bool IsPlayer(const Collider* c) { return c && c->CompareTag("Player"); }
constexpr double kScareAdHold = 3;  // seconds after a scare before an ad may show
}  // namespace

void ScreamerActive::OnTriggerStay(Collider* other) {
  if (!IsPlayer(other)) return;
  AdHoldOf(world()).HoldFor(this, kScareAdHold);
  // Stay callbacks repeat while the player remains, so the buzz depends on the monster still being
  // hidden. It has to come before SetActive, or the test would already see it shown.
  if (!monstr->activeSelf()) Buzz(*this, 1.0f, 0.5f);
  monstr->SetActive(true);
}

void ScreamerDestroy::OnTriggerStay(Collider* other) {
  if (!IsPlayer(other)) return;
  AdHoldOf(world()).HoldFor(this, kScareAdHold);
  // Once gone, later steps find nothing to act on.
  GameObject* m = monstr.Get();
  if (!m) return;
  m->SetActive(false);
  Destroy(m);
}

void destroyatoy::OnTriggerStay(Collider* other) {
  if (hasActivated || !IsPlayer(other)) return;
  hasActivated = true;
  // The hold covers the wait as well as the scare: with the default delay of 3 it asks for 3 + 3 =
  // 6 seconds.
  AdHoldOf(world()).HoldFor(this, tiempoDestruccion + kScareAdHold);
  StartCoroutine(ActivateScreamer());
}

Routine destroyatoy::ActivateScreamer() {
  co_await WaitForSeconds(tiempoDestruccion);
  Destroy(objetoAparecer.Get());
  // The scare appears at this behaviour's own position and rotation, not the toy's.
  if (GameObject* scare = screamerObjeto.Get()) Instantiate(scare, transform()->position(), transform()->rotation());
}

void ZorvaAudio::Awake() { StartCoroutine(Fade()); }

Routine ZorvaAudio::Fade() {
  co_await WaitForSeconds(1);
  // Without its voice the line has nothing to subtitle.
  AudioSource* voice = Zorva.Get();
  if (!voice) co_return;
  voice->Play();
  if (GameObject* sub = Sub.Get()) sub->SetActive(true);
  co_await WaitForSeconds(3);
  // Looked up again because the subtitle may have gone during the wait.
  if (GameObject* sub = Sub.Get()) sub->SetActive(false);
}

void RegisterJumpscares(Registry& r) {
  r.Class<ScreamerActive, Behaviour>("ScreamerActive").Field("monstr", &ScreamerActive::monstr);
  r.Class<ScreamerDestroy, Behaviour>("ScreamerDestroy").Field("monstr", &ScreamerDestroy::monstr);
  r.Class<destroyatoy, Behaviour>("destroyatoy")
      .Field("objetoAparecer", &destroyatoy::objetoAparecer)
      .Field("screamerObjeto", &destroyatoy::screamerObjeto, ObjectTemplate())
      .Field("tiempoDestruccion", &destroyatoy::tiempoDestruccion)
      .Field("hasActivated", &destroyatoy::hasActivated)
      .Op("ActivateScreamer", &destroyatoy::ActivateScreamer);
  r.Class<ZorvaAudio, Behaviour>("ZorvaAudio")
      .Field("Zorva", &ZorvaAudio::Zorva)
      .Field("Sub", &ZorvaAudio::Sub)
      .Op("Fade", &ZorvaAudio::Fade);
}
