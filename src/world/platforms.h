#pragma once
// Things that move the player or fill the level: the moving platform that carries
// whoever stands on it, teleports by position and by scene, the button spawner with
// its cool-down, the random pillar spawner and the two object selectors.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/vector3.h"

class Button;
class Registry;
class Transform;

// A platform on a timed cycle: wait tiempoEnZona, travel to the control point at
// velocidad, wait tiempoEsperaEnDestino, then jump back to the control point's mirror
// image through the start (so later trips cover twice the distance). A "Player" that
// enters its trigger volume rides as its child until it leaves: until the last of its
// colliders inside has gone out (a rider's feet may lift off while its body stays in).
class PlataformaMovil : public Behaviour {
 public:
  float tiempoEnZona = 3;           // seconds
  float tiempoEsperaEnDestino = 2;  // seconds
  float velocidad = 1;              // units per second
  Ref<Transform> puntoDeControl;
  Vector3 posicionInicial;
  Vector3 posicionDestino;
  bool enZona = false;
  bool llegoADestino = false;
  float tiempoPasado = 0;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

 private:
  std::vector<Ref<Collider>> ridersInside_;  // the "Player" colliders now inside
};

// Moves whatever carries the entering "Player" collider to the destination.
class Chipichipi : public Behaviour {
 public:
  Ref<Transform> teleportDestination;

  void OnTriggerEnter(Collider* other) override;
  void TeleportPlayer(Transform* playerTransform);
};

// Moves the object tagged "Player" to destino when called from a control or event.
class TeleportFromKindlery : public Behaviour {
 public:
  Ref<Transform> destino;

  void TeleportPlayer();
};

// Loads the scene of build index sceneIndex when the player walks in.
class Teleport : public Behaviour {
 public:
  int sceneIndex = 0;

  void OnTriggerEnter(Collider* other) override;
};

// A button that makes a random object at the spawn point, then rests for a random
// minInterval..maxInterval seconds.
class ObjectGenerator : public Behaviour {
 public:
  std::vector<Ref<GameObject>> objectPrefabs;
  Ref<Transform> spawnPoint;
  Ref<Button> generateButton;
  float minInterval = 1;
  float maxInterval = 5;
  float nextGenerateTime = 0;  // running time at which the button works again

  void Start() override;
  void Update() override;
  void GenerateObject();
  void SetNextGenerateTime();
};

// Random pillars at every spawn point at start, and again on each of the first
// maxIterations entries of a "YourObjectTag" collider; then the volume switches off.
class select : public Behaviour {
 public:
  std::vector<Ref<GameObject>> pillarPrefabs;
  std::vector<Ref<Transform>> spawnPoints;
  int maxIterations = 5;
  int currentIteration = 0;

  void Start() override;
  void OnTriggerEnter(Collider* other) override;
  void SpawnRandomPillars();
};

// Shows the next object of the list on each click of its button.
class SELECTA : public Behaviour {
 public:
  std::vector<Ref<GameObject>> objetos;
  Ref<Button> boton;
  int indiceActual = 0;

  void Start() override;
  void ActivarDesactivarObjetos();
};

class ObjectCustomization : public Behaviour {
 public:
  Ref<GameObject> objectToActivate;
  Ref<GameObject> objectToDeactivate;

  void ActivateObjectAndDeactivateOther();
};

void RegisterPlatforms(Registry& r);
