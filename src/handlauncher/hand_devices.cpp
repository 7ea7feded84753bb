/*
 * Most of these devices turn a trigger contact into events, animator parameters, sounds or
 * activated objects, and they differ in how they recognise the visitor. ActionerHand looks for a
 * GrabHands component, DoorZT4Demo compares the object's name, and purplehandvexhook, SoundTrigger
 * and Agarrable compare its tag. ActionerHand spreads its work over several calls: the trigger
 * callbacks flip `Actioning`, Update moves the progress and fires hooks, and FixedUpdate clamps
 * the result. ForceBodyOnHand and TestComplete wait for their registered operations to be called.
 */
#include "handlauncher/hand_devices.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/anim/animator.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/codec.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"

// The hook types read and write as plain event lists.
template <class T>
struct HookCodec {
  static void Read(T& out, const nlohmann::json& v, LoadContext& ctx) { codec_detail::ReadEventList(out, v, ctx); }
  static nlohmann::json Write(const T& in, WriteContext& ctx) { return codec_detail::WriteEventList(in, ctx); }
};
// A specialisation for EventList would not match a class derived from it, so each hook type has
// its own, inheriting Read and Write and adding just its type name.
template <>
struct Codec<OnCompleteEvent> : HookCodec<OnCompleteEvent> {
  static std::string TypeName() { return "OnCompleteEvent"; }
};
template <>
struct Codec<OnExitHandEvent> : HookCodec<OnExitHandEvent> {
  static std::string TypeName() { return "OnExitHandEvent"; }
};
template <>
struct Codec<OnEnterHandEvent> : HookCodec<OnEnterHandEvent> {
  static std::string TypeName() { return "OnEnterHandEvent"; }
};
template <>
struct Codec<OnStayHand> : HookCodec<OnStayHand> {
  static std::string TypeName() { return "OnStayHand"; }
};

// --- ActionerHand ------------------------------------------------------------------

bool ActionerHand::Accepts(Collider* other) const {
  // A collider without GrabHands is refused even when RequireHand is Booth; Booth only lifts the
  // comparison of the hand's own value.
  const GrabHands* h = other->GetComponent<GrabHands>();
  return h && (RequireHand == Hands::Booth || h->hand == RequireHand);
}

void ActionerHand::OnTriggerEnter(Collider* other) {
  if (!Accepts(other)) return;
  // The hook runs before the flag changes, so an enter listener still reads actioning() as false,
  // and an exit listener still reads it as true.
  m_OnEnter.Invoke();
  Actioning = true;
}

void ActionerHand::OnTriggerExit(Collider* other) {
  if (!Accepts(other)) return;
  m_OnExitHand.Invoke();
  Actioning = false;
}

void ActionerHand::Update() {
  if (Actioning) {
    m_OnStayHand.Invoke();
    // With the defaults of 5 per second and a MaxProgress of 100, a hand has to stay for 20
    // seconds.
    CurrentMount += IncreiseAmount * time().deltaTime;
    // Fires in every frame a hand stays in a completed device: the physics
    // step clamps the progress back and the next frame tops it up again.
    if (CurrentMount >= MaxProgress) m_OnComplete.Invoke();
  } else {
    // Leaving only clears the flag; the progress is dropped here, in the next update, and the bar
    // below empties in that same frame.
    CurrentMount = 0;
  }
  // MaxProgress has to be above zero for this ratio. It can slightly exceed 1 until the next
  // physics step clamps the progress: 100.1 of 100 gives 1.001.
  if (Image* bar = ProgressBar.Get()) bar->SetFillAmount(CurrentMount / MaxProgress);
}

void ActionerHand::FixedUpdate() { CurrentMount = Mathf::Clamp(CurrentMount, 0.0f, MaxProgress); }

// --- ForceBodyOnHand -------------------------------------------------------------------

void ForceBodyOnHand::GoItemTake() {
  // Both methods use `player` without a check, so it must be set before either is called.
  Transform* body = player.operator->();
  const Vector3 here = transform()->position();
  if (Vector3::Distance(body->position(), here) <= 0.5f) return;
  // Meant to be called every frame, since each call covers a share of the remaining distance. At
  // speed 3 and a 0.1 s frame the share is 0.3: 10 units shrink to 7, then to 4.9, until 0.5 or
  // less is left. The clamp stops a long frame from overshooting.
  body->SetPosition(Vector3::Lerp(body->position(), here, Mathf::Clamp(TranslateSpeed * time().deltaTime, 0.0f, 1.0f)));
  // Walls must not stop the pull.
  if (auto* capsule = body->GetComponent<CharacterController>()) capsule->SetEnabled(false);
}

// GoItemTake leaves the capsule disabled even after the body has arrived, so a pull must be
// followed by this call to restore collisions.
void ForceBodyOnHand::OnEndTake() {
  if (auto* capsule = player->GetComponent<CharacterController>()) capsule->SetEnabled(true);
}

// --- TestComplete ------------------------------------------------------------------------

void TestComplete::CompleteProgress() { log().Debug("<color=red>complete hand progress</color>"); }
void TestComplete::OnEnterHand() { log().Debug("<color=red>Hand enter</color>"); }
void TestComplete::OnExitHand() { log().Debug("<color=red>Hand exit</color>"); }

// --- DoorZT4Demo ---------------------------------------------------------------------------

void DoorZT4Demo::Scan(bool on) {
  // The flag is set even when no animator is given, so Update goes on watching for the hand and
  // the later switch-off still takes place.
  isInsideTrigger = on;
  if (Animator* a = doorAnimator.Get())
    a->SetBool("scan", on);
  else
    log().Error("DoorZT4Demo on " + Path() + ": doorAnimator is not set; the door cannot open");
}

void DoorZT4Demo::OnTriggerEnter(Collider* other) {
  if (other->gameObject()->name == targetName) Scan(true);
}

void DoorZT4Demo::OnTriggerExit(Collider* other) {
  if (other->gameObject()->name == targetName) Scan(false);
}

// Polls only while the flag is on, so a lost hand causes one switch-off. The sphere is separate
// from the trigger volume and should reach at least as far: a hand that touches the trigger but
// lies outside triggerZoneRadius turns the scan off at the next update, and only a new enter event
// turns it on again.
void DoorZT4Demo::Update() {
  if (!isInsideTrigger) return;
  // A hand switched off or moved away sends no leave event: look for it.
  for (Collider* c : physics().OverlapSphere(transform()->position(), triggerZoneRadius))
    if (c->gameObject()->name == targetName) return;
  Scan(false);
}

// Nothing in this class calls this; it is reached through the operation registered as "PlaySound".
void DoorZT4Demo::PlaySound() { audioSource->PlayOneShot(openDoorSound, 30); }

// --- purplehandvexhook -------------------------------------------------------------------------

void purplehandvexhook::OnTriggerEnter(Collider* other) {
  if (other->gameObject()->tag != "PushTrigger") return;
  if (auto* rb = GetComponent<Rigidbody>()) {
    // The push is horizontal and of equal strength at any distance. An offset of (3, 2, 4) loses
    // its height, becomes (0.6, 0, 0.8) and with pushForce 10 gives an impulse of (6, 0, 8). When
    // one object is straight above the other no direction is left, and the zero vector avoids
    // dividing by a tiny length.
    Vector3 away = transform()->position() - other->transform()->position();
    away.y = 0;
    away = away.Magnitude() > 0.00001f ? away.Normalized() : Vector3::zero;
    rb->AddForce(away * pushForce, ForceMode::Impulse);
  }
  // The hand is revealed even when this object has no rigidbody to push.
  if (GameObject* hand = vexhookHand.Get()) hand->SetActive(true);
}

// --- HandsGreen -----------------------------------------------------------------------------------

void HandsGreen::Start() {
  anim = GetComponent<Animator>();
  aSource = GetComponent<AudioSource>();
}

void HandsGreen::Update() {
  if (!input().GetMouseButtonDown(1)) return;
  Animator* a = anim.Get();
  if (!a) return;
  // The animation does not need the sound.
  if (AudioSource* s = aSource.Get()) s->Play();
  // The final 0 starts the state from its beginning, so a press during the animation restarts it.
  a->Play("GreenHand", -1, 0);
}

// --- SoundTrigger ------------------------------------------------------------------------------------

void SoundTrigger::Start() {
  audioSource = GetComponent<AudioSource>();
  // Adding a source when the object has none leaves the clip as the one thing the scene must
  // supply.
  if (!audioSource.Get()) audioSource = gameObject()->AddComponent<AudioSource>();
}

void SoundTrigger::OnTriggerEnter(Collider* other) {
  if (other->gameObject()->tag != "Grab") return;
  AudioSource* source = audioSource.Get();
  AudioClip* clip = sound.Get();
  if (!source || !clip) {
    log().Warning("AudioSource or Sound is missing!");
    return;
  }
  // Assigned at each touch, so a `sound` changed during play is used from the next touch on.
  source->clip = sound;
  source->Play();
}

// --- Agarrable -----------------------------------------------------------------------------------------

void Agarrable::OnTriggerEnter(Collider* other) {
  if (activado || other->gameObject()->tag != "Player") return;
  // Set before `enemigo` is checked, so a trap without an enemy is spent as well and reports its
  // error once.
  activado = true;
  if (GameObject* enemy = enemigo.Get())
    enemy->SetActive(true);
  else
    log().Error("Agarrable on " + Path() + ": enemigo is not set; nothing wakes");
  if (AudioClip* clip = sonido.Get()) AudioSource::PlayClipAtPoint(world(), clip, transform()->position());
}

// --- registration ----------------------------------------------------------------------------------------

void RegisterHandDevices(Registry& r) {
  RegisterRopeHands(r);  // the hands the devices recognise
  r.Class<ActionerHand, Behaviour>("ActionerHand")
      .Field("MaxProgress", &ActionerHand::MaxProgress)
      .Field("IncreiseAmount", &ActionerHand::IncreiseAmount)
      .Field("RequireHand", &ActionerHand::RequireHand)
      .Field("CurrentMount", &ActionerHand::CurrentMount)
      .Field("ProgressBar", &ActionerHand::ProgressBar)
      .RunTime("Actioning", &ActionerHand::Actioning)
      .Field("m_OnComplete", &ActionerHand::m_OnComplete)
      .Field("m_OnExitHand", &ActionerHand::m_OnExitHand)
      .Field("m_OnEnter", &ActionerHand::m_OnEnter)
      .Field("m_OnStayHand", &ActionerHand::m_OnStayHand);
  // Op publishes a method under a name that other objects' event lists can use, so a changed
  // string here also concerns the scenes that call it.
  r.Class<ForceBodyOnHand, Behaviour>("ForceBodyOnHand")
      .Field("player", &ForceBodyOnHand::player)
      .Field("TranslateSpeed", &ForceBodyOnHand::TranslateSpeed)
      .Op("GoItemTake", &ForceBodyOnHand::GoItemTake)
      .Op("OnEndTake", &ForceBodyOnHand::OnEndTake);
  r.Class<TestComplete, Behaviour>("TestComplete")
      .Op("CompleteProgress", &TestComplete::CompleteProgress)
      .Op("OnEnterHand", &TestComplete::OnEnterHand)
      .Op("OnExitHand", &TestComplete::OnExitHand);
  r.Class<DoorZT4Demo, Behaviour>("DoorZT4Demo")
      .Field("targetName", &DoorZT4Demo::targetName)
      .Field("doorAnimator", &DoorZT4Demo::doorAnimator)
      .Field("triggerZoneRadius", &DoorZT4Demo::triggerZoneRadius)
      .Field("audioSource", &DoorZT4Demo::audioSource)
      .Field("openDoorSound", &DoorZT4Demo::openDoorSound)
      .RunTime("isInsideTrigger", &DoorZT4Demo::isInsideTrigger)
      .Op("PlaySound", &DoorZT4Demo::PlaySound);
  r.Class<purplehandvexhook, Behaviour>("purplehandvexhook")
      .Field("pushForce", &purplehandvexhook::pushForce)
      .Field("vexhookHand", &purplehandvexhook::vexhookHand);
  r.Class<HandsGreen, Behaviour>("HandsGreen")
      .RunTime("anim", &HandsGreen::anim)
      .Field("aSource", &HandsGreen::aSource);
  r.Class<SoundTrigger, Behaviour>("SoundTrigger")
      .Field("triggerObject", &SoundTrigger::triggerObject)
      .Field("sound", &SoundTrigger::sound)
      .RunTime("audioSource", &SoundTrigger::audioSource);
  r.Class<Agarrable, Behaviour>("Agarrable")
      .Field("enemigo", &Agarrable::enemigo)
      .Field("sonido", &Agarrable::sonido)
      .RunTime("activado", &Agarrable::activado);
}
