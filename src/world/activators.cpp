/*
 * Small, independent scene behaviours that switch objects, materials, sounds, pushes and videos in
 * answer to time, keys, touches or calls. Most follow one pattern: Start puts the scene in its
 * resting state, Update or a callback waits for the cue, and a public method does the work. Those
 * public methods are mostly registered as operations too, so they can run at moments Update didn't
 * choose and have to hold up on their own. The behaviours share no state, except that
 * ObjectActivator drives a Pillar.
 */
#include "world/activators.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/engine/application.h"
#include "platform/input/input.h"
#include "platform/input/keycode_codec.h"
#include "platform/math/vector2.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/selectables.h"
#include "platform/video/video_player.h"

// --- Timed -------------------------------------------------------------------------

void ActivarObjetoYSonido::Start() { objetoAActivar->SetActive(false); }

void ActivarObjetoYSonido::Update() {
  // Counted from the scene's load: a level reached later still waits its own seconds.
  if (!objetoActivado && time().timeSinceLevelLoad >= tiempoParaActivar) ActivarObjetoYReproducirSonido();
}

// Raising `objetoActivado` is what makes the timer fire once. Called by name before the deadline,
// this also uses up the timed activation.
void ActivarObjetoYSonido::ActivarObjetoYReproducirSonido() {
  objetoAActivar->SetActive(true);
  if (AudioSource* s = audioSource.Get()) s->Play();
  objetoActivado = true;
}

void tvnB::Start() {
  objeto->SetActive(false);
  if (Button* b = botonActivacion.Get()) {
    // The button keeps the listener, so it holds a Ref and checks it at each click instead of
    // capturing `this`, which may be gone by then.
    Ref<tvnB> self(this);
    b->AddListener([self] {
      if (tvnB* t = self.Get()) t->ToggleObjeto();
    });
  }
}

void tvnB::Update() {
  // Reaching the deadline while shown shows it again and moves the deadline on.
  if (objetoActivo && time().time >= temporizador) ActivarObjeto();
}

// Goes by `objetoActivo`, not by the object's real state. If other code hides the object, the next
// press only clears the flag and a second one shows it.
void tvnB::ToggleObjeto() {
  if (objetoActivo)
    DesactivarObjeto();
  else
    ActivarObjeto();
}

void tvnB::ActivarObjeto() {
  objeto->SetActive(true);
  objetoActivo = true;
  // With `tiempoEspera` at 5, showing at 12 s sets 17; Update then calls this again at 17 and sets
  // 22, so only a toggle hides the object.
  temporizador = static_cast<float>(time().time) + tiempoEspera;
}

// The deadline needs no reset, since Update tests `objetoActivo` first and the next showing sets a
// new one.
void tvnB::DesactivarObjeto() {
  objeto->SetActive(false);
  objetoActivo = false;
}

// --- Keys --------------------------------------------------------------------------

void ANIMA::Start() {
  if (!animator.Get()) log().Error("ANIMA: no hay ningún Animator asignado al script.");
}

void ANIMA::Update() {
  // Fires once per press, not while the key is held. The animator needs a trigger parameter with
  // exactly this name.
  if (input().GetKeyDown(KeyCode::Space)) animator->SetTrigger("Activar");
}

// Without a renderer or materials the behaviour logs the reason and disables itself, so it doesn't
// go on polling the key. Otherwise the current material is applied at once, before any key press.
void MaterialChanger::Start() {
  if (!targetRenderer.Get()) {
    log().Error("No se ha asignado un Renderer al MaterialChanger.");
    SetEnabled(false);
    return;
  }
  if (materials.empty()) {
    log().Error("No se han asignado Materiales al MaterialChanger.");
    SetEnabled(false);
    return;
  }
  Apply();
}

void MaterialChanger::Update() {
  if (input().GetKeyDown(changeMaterialKey)) ChangeMaterial();
}

void MaterialChanger::ChangeMaterial() {
  // Repeats Start's check because this is also callable by name, and the remainder below can't be
  // taken by zero.
  if (materials.empty()) return;
  const int n = static_cast<int>(materials.size());
  // Steps forward and wraps: with 3 materials, index 2 goes to 0. The extra `+ n` is for negative
  // indices, as C++ keeps the sign of a remainder: from -5, -4 % 3 is -1, which becomes 2.
  currentMaterialIndex = ((currentMaterialIndex + 1) % n + n) % n;
  Apply();
}

// Needs a non-empty list, which both callers check; the fallback index 0 would otherwise be out of
// range too.
void MaterialChanger::Apply() {
  const int n = static_cast<int>(materials.size());
  if (currentMaterialIndex < 0 || currentMaterialIndex >= n) {
    log().Warning("MaterialChanger on " + Path() + ": currentMaterialIndex " + std::to_string(currentMaterialIndex) +
                  " is outside the " + std::to_string(n) + " materials; starting from 0");
    currentMaterialIndex = 0;
  }
  RendererBase* target = targetRenderer.Get();
  if (!target) return;
  // Only the first slot changes, so a renderer with several materials keeps the others.
  if (target->materials.empty())
    target->materials.push_back(materials[currentMaterialIndex]);
  else
    target->materials[0] = materials[currentMaterialIndex];
}

void ObjectController::Start() {
  // Overwrites whatever was set for `contador` and `audioSource`: counting begins at zero, and the
  // sound comes from this object's own source.
  contador = 0;
  audioSource = GetComponent<AudioSource>();
}

void ObjectController::Update() {
  if (!input().GetKeyDown(KeyCode::Space)) return;
  // Equality makes the swap happen once: presses 1 to 4 only count, the fifth swaps, and the sixth
  // and later ones fall out here again.
  if (++contador != 5) return;
  objetoActivo->SetActive(false);
  for (const Ref<GameObject>& o : objetosNuevos) {
    if (GameObject* go = o.Get()) go->SetActive(true);
    // Played once per entry of the list, so with an empty list the old object goes in silence.
    ReproducirSonido();
  }
}

void ObjectController::ReproducirSonido() {
  AudioSource* s = audioSource.Get();
  AudioClip* clip = sonidoActivacion.Get();
  if (s && clip) s->PlayOneShot(clip);
}

// --- Touch -------------------------------------------------------------------------

void Pillar::ActivatePillar() {
  // Only the flag and the log change; whatever should react to the pillar has to read
  // `isActivated`.
  isActivated = true;
  log().Debug("¡Pilar activado!");
}

void Pillar::DeactivatePillar() {
  isActivated = false;
  log().Debug("¡Pilar desactivado!");
}

void ObjectActivator::Update() {
  const auto& touches = input().touches();
  if (touches.empty()) return;
  // Only the first touch counts; other fingers are ignored while it is down.
  const Touch& t = touches.front();
  if (t.phase != TouchPhase::Began && t.phase != TouchPhase::Ended) return;
  Camera* cam = MainCamera(world());
  auto* shape = GetComponent<Collider2D>();
  if (!cam || !shape) return;
  // The screen point is carried into the world and its z dropped, since the collider test is in
  // 2D.
  Vector3 p = cam->ScreenToWorldPoint(Vector3(t.position.x, t.position.y, 0));
  if (!shape->OverlapPoint(Vector2(p.x, p.y))) return;
  // A tap that begins and ends here toggles twice, as the levels expect.
  Pillar* pillar = targetPillar.Get();
  if (!pillar) return;
  if (pillar->isActivated)
    pillar->DeactivatePillar();
  else
    pillar->ActivatePillar();
}

// --- Controls and events -----------------------------------------------------------

void ButtonPushController::OnButtonPress() {
  // Taken once at the press, in world space, so turning during the push doesn't bend its
  // direction. The push lasts until OnButtonRelease clears `isPushing`.
  pushDirection = transform()->forward();
  isPushing = true;
}

void ButtonPushController::Update() {
  if (!isPushing) return;
  // A force per rendered frame: the body sums every frame's push until its next step.
  if (auto* body = GetComponent<Rigidbody>()) body->AddForce(pushDirection * pushForce, ForceMode::Force);
}

void desactivar::DeactivateObject() { objectToDeactivate->SetActive(false); }

// Replaces any assigned `mySourse` with this object's own source.
void EventSound::Start() { mySourse = GetComponent<AudioSource>(); }

// With no source or no clip the event passes in silence.
void EventSound::VoidEventSound() {
  AudioSource* s = mySourse.Get();
  AudioClip* clip = myClip.Get();
  if (s && clip) s->PlayOneShot(clip);
}

void VideoPlayerScript::Start() {
  VideoPlayer* player = videoPlayer.Get();
  if (!player) return;
  Ref<VideoPlayerScript> self(this);
  // Subscribed before Play, so the end can't come unheard. The player may outlive this behaviour,
  // hence the Ref checked inside.
  player->OnLoopPointReached([self](VideoPlayer* source) {
    if (VideoPlayerScript* s = self.Get()) s->OnVideoEnd(source);
  });
  // The player refuses (and logs) a file that is missing or broken; nothing else happens.
  player->url = ApplicationOf(world()).dataPath() + "/video.mp4";
  player->Play();
}

// Removes the object that carries this script, which needn't be the one that carries the player.
void VideoPlayerScript::OnVideoEnd(VideoPlayer*) { Destroy(gameObject()); }

void VideoTrigger::OnTriggerEnter(Collider* other) {
  // Nothing remembers an earlier visit: each entry of a collider tagged "Player" calls Play again.
  if (other && other->CompareTag("Player")) videoPlayer->Play();
}

// Makes the behaviours' fields and operations available by name. The strings are the contract with
// whatever stores or calls them, so a member may be renamed in C++ but its string must stay.
void RegisterActivators(Registry& r) {
  r.Class<ActivarObjetoYSonido, Behaviour>("ActivarObjetoYSonido")
      .Field("objetoAActivar", &ActivarObjetoYSonido::objetoAActivar)
      .Field("audioSource", &ActivarObjetoYSonido::audioSource)
      .Field("tiempoParaActivar", &ActivarObjetoYSonido::tiempoParaActivar)
      .Field("objetoActivado", &ActivarObjetoYSonido::objetoActivado)
      .Op("ActivarObjetoYReproducirSonido", &ActivarObjetoYSonido::ActivarObjetoYReproducirSonido);
  r.Class<tvnB, Behaviour>("tvnB")
      .Field("objeto", &tvnB::objeto)
      .Field("tiempoEspera", &tvnB::tiempoEspera)
      .Field("botonActivacion", &tvnB::botonActivacion)
      .Field("objetoActivo", &tvnB::objetoActivo)
      .Field("temporizador", &tvnB::temporizador)
      .Op("ToggleObjeto", &tvnB::ToggleObjeto)
      .Op("ActivarObjeto", &tvnB::ActivarObjeto)
      .Op("DesactivarObjeto", &tvnB::DesactivarObjeto);
  r.Class<ANIMA, Behaviour>("ANIMA").Field("animator", &ANIMA::animator);
  r.Class<MaterialChanger, Behaviour>("MaterialChanger")
      .Field("targetRenderer", &MaterialChanger::targetRenderer)
      .Field("materials", &MaterialChanger::materials)
      .Field("changeMaterialKey", &MaterialChanger::changeMaterialKey)
      .Field("currentMaterialIndex", &MaterialChanger::currentMaterialIndex)
      .Op("ChangeMaterial", &MaterialChanger::ChangeMaterial);
  // Start resets `contador` and `audioSource`, so values given to these two beforehand don't last.
  r.Class<ObjectController, Behaviour>("ObjectController")
      .Field("objetoActivo", &ObjectController::objetoActivo)
      .Field("objetosNuevos", &ObjectController::objetosNuevos)
      .Field("sonidoActivacion", &ObjectController::sonidoActivacion)
      .Field("audioSource", &ObjectController::audioSource)
      .Field("contador", &ObjectController::contador)
      .Op("ReproducirSonido", &ObjectController::ReproducirSonido);
  r.Class<Pillar, Behaviour>("Pillar")
      .Field("isActivated", &Pillar::isActivated)
      .Op("ActivatePillar", &Pillar::ActivatePillar)
      .Op("DeactivatePillar", &Pillar::DeactivatePillar);
  r.Class<ObjectActivator, Behaviour>("ObjectActivator").Field("targetPillar", &ObjectActivator::targetPillar);
  // One-way, unlike Pillar: its operation sets the flag and none clears it.
  r.Class<ActivatorObject, Behaviour>("ActivatorObject")
      .Field("isActivated", &ActivatorObject::isActivated)
      .Op("ActivatePillar", &ActivatorObject::ActivatePillar);
  r.Class<ButtonPushController, Behaviour>("ButtonPushController")
      .Field("pushForce", &ButtonPushController::pushForce)
      .Field("isPushing", &ButtonPushController::isPushing)
      .Field("pushDirection", &ButtonPushController::pushDirection)
      .Op("OnButtonPress", &ButtonPushController::OnButtonPress)
      .Op("OnButtonRelease", &ButtonPushController::OnButtonRelease);
  r.Class<desactivar, Behaviour>("desactivar")
      .Field("objectToDeactivate", &desactivar::objectToDeactivate)
      .Op("DeactivateObject", &desactivar::DeactivateObject);
  r.Class<EventSound, Behaviour>("EventSound")
      .Field("mySourse", &EventSound::mySourse)
      .Field("myClip", &EventSound::myClip)
      .Op("VoidEventSound", &EventSound::VoidEventSound);
  r.Class<VideoPlayerScript, Behaviour>("VideoPlayerScript").Field("videoPlayer", &VideoPlayerScript::videoPlayer);
  r.Class<VideoTrigger, Behaviour>("VideoTrigger").Field("videoPlayer", &VideoTrigger::videoPlayer);
}
