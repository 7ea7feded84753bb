#pragma once
// Small behaviours that make something happen without a trigger volume: after a time
// (ActivarObjetoYSonido, tvnB), on a key (ANIMA, MaterialChanger, ObjectController), on a
// touch of a 2D object (ObjectActivator and its Pillar), from a control or an animation
// event (ButtonPushController, desactivar, EventSound, ActivatorObject), and the video
// players (VideoPlayerScript plays "/video.mp4" from the data folder, VideoTrigger starts
// a player when the player walks in).

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/input/keycode.h"
#include "platform/math/vector3.h"

class Animator;
class AudioClip;
class AudioSource;
class Button;
class Material;
class Registry;
class RendererBase;
class VideoPlayer;

class ActivarObjetoYSonido : public Behaviour {
 public:
  Ref<GameObject> objetoAActivar;
  Ref<AudioSource> audioSource;  // optional
  float tiempoParaActivar = 3;   // seconds of running time
  bool objetoActivado = false;

  void Start() override;
  void Update() override;
  void ActivarObjetoYReproducirSonido();
};

class tvnB : public Behaviour {
 public:
  Ref<GameObject> objeto;
  float tiempoEspera = 5;  // seconds
  Ref<Button> botonActivacion;
  bool objetoActivo = false;
  float temporizador = 0;  // a point in running time

  void Start() override;
  void Update() override;
  void ToggleObjeto();
  void ActivarObjeto();
  void DesactivarObjeto();
};

class ANIMA : public Behaviour {
 public:
  Ref<Animator> animator;

  void Start() override;
  void Update() override;
};

class MaterialChanger : public Behaviour {
 public:
  Ref<RendererBase> targetRenderer;
  std::vector<Ref<Material>> materials;
  KeyCode changeMaterialKey = KeyCode::Space;
  int currentMaterialIndex = 0;

  void Start() override;
  void Update() override;
  void ChangeMaterial();

 private:
  void Apply();
};

class ObjectController : public Behaviour {
 public:
  Ref<GameObject> objetoActivo;
  std::vector<Ref<GameObject>> objetosNuevos;
  Ref<AudioClip> sonidoActivacion;  // optional
  Ref<AudioSource> audioSource;
  int contador = 0;

  void Start() override;
  void Update() override;
  void ReproducirSonido();
};

class Pillar : public Behaviour {
 public:
  bool isActivated = false;

  void ActivatePillar();
  void DeactivatePillar();
};

// Toggles its pillar when the first touch begins or ends on this object's 2D collider.
class ObjectActivator : public Behaviour {
 public:
  Ref<Pillar> targetPillar;

  void Update() override;
};

class ActivatorObject : public Behaviour {
 public:
  bool isActivated = false;

  void ActivatePillar() { isActivated = true; }
};

// Pushes its rigid body along the forward direction it had when the button went down.
class ButtonPushController : public Behaviour {
 public:
  float pushForce = 10;
  bool isPushing = false;
  Vector3 pushDirection;

  void Update() override;
  void OnButtonPress();
  void OnButtonRelease() { isPushing = false; }
};

class desactivar : public Behaviour {
 public:
  Ref<GameObject> objectToDeactivate;

  void DeactivateObject();
};

class EventSound : public Behaviour {
 public:
  Ref<AudioSource> mySourse;
  Ref<AudioClip> myClip;

  void Start() override;
  void VoidEventSound();
};

class VideoPlayerScript : public Behaviour {
 public:
  Ref<VideoPlayer> videoPlayer;

  void Start() override;
  void OnVideoEnd(VideoPlayer* source);
};

class VideoTrigger : public Behaviour {
 public:
  Ref<VideoPlayer> videoPlayer;

  void OnTriggerEnter(Collider* other) override;
};

void RegisterActivators(Registry& r);
