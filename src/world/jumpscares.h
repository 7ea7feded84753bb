#pragma once
// Scare moments: a monster that pops up (ScreamerActive) or goes (ScreamerDestroy)
// while the player stands in a volume, a toy replaced by a scare object a few seconds
// after the player arrives (destroyatoy), and a voice line with its subtitle shortly
// after the object appears (ZorvaAudio).

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

class AudioSource;
class Registry;

class ScreamerActive : public Behaviour {
 public:
  Ref<GameObject> monstr;

  void OnTriggerStay(Collider* other) override;
};

class ScreamerDestroy : public Behaviour {
 public:
  Ref<GameObject> monstr;

  void OnTriggerStay(Collider* other) override;
};

class destroyatoy : public Behaviour {
 public:
  Ref<GameObject> objetoAparecer;
  Ref<GameObject> screamerObjeto;  // template
  float tiempoDestruccion = 3;     // seconds
  bool hasActivated = false;

  void OnTriggerStay(Collider* other) override;
  Routine ActivateScreamer();
};

class ZorvaAudio : public Behaviour {
 public:
  Ref<AudioSource> Zorva;
  Ref<GameObject> Sub;

  void Awake() override;
  Routine Fade();
};

void RegisterJumpscares(Registry& r);
