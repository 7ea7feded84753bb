/*
 * Runs level objects from start and frame updates, trigger contacts and button clicks. Trigger
 * handlers test a tag first, then move, carry, spawn or load a scene. Both spawners draw through
 * SpawnRandom, which copies one template to a given transform. Timers, counters and positions live
 * in public fields that RegisterPlatforms lists by name, along with the methods it offers as
 * operations.
 */
#include "world/platforms.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/math/random.h"
#include "platform/physics/collider.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/selectables.h"

namespace {

bool IsPlayer(const Collider* c) { return c && c->CompareTag("Player"); }

// A copy of a random live template of the list, or null when the list has none.
GameObject* SpawnRandom(const Component& owner, const std::vector<Ref<GameObject>>& templates, const Transform& at) {
  if (templates.empty()) return nullptr;
  // The pick indexes the list directly, so Range has to leave out its upper bound: three templates
  // need 0, 1 or 2. An empty list has returned by now.
  int pick = owner.random().Range(0, static_cast<int>(templates.size()));
  GameObject* original = templates[pick].Get();
  if (!original) return nullptr;
  return owner.Instantiate(original, at.position(), at.rotation());
}

}  // namespace

// --- PlataformaMovil ---------------------------------------------------------------

void PlataformaMovil::Start() {
  // Both ends are read once, so a control point that moves later does not change the trip.
  posicionInicial = transform()->position();
  if (!puntoDeControl.Get()) {
    log().Error("El punto de control no está asignado en la plataforma.");
    return;
  }
  posicionDestino = puntoDeControl->position();
}

// Two flags make three phases: enZona false waits, enZona alone travels, and both true waits at
// the destination. Both waits share tiempoPasado, so it is cleared whenever a wait ends and again
// on arrival.
void PlataformaMovil::Update() {
  const float dt = time().deltaTime;
  if (!enZona) {
    tiempoPasado += dt;
    if (tiempoPasado >= tiempoEnZona) {
      enZona = true;
      tiempoPasado = 0;
    }
  } else if (!llegoADestino) {
    transform()->SetPosition(Vector3::MoveTowards(transform()->position(), posicionDestino, velocidad * dt));
    // This is a squared distance: 1e-10 stands for 0.00001 units. MoveTowards stops at the target
    // instead of passing it, so the last step meets the test.
    if ((transform()->position() - posicionDestino).SqrMagnitude() < 1e-10f) {
      llegoADestino = true;
      tiempoPasado = 0;
    }
  } else {
    tiempoPasado += dt;
    if (tiempoPasado >= tiempoEsperaEnDestino) {
      // With the start at 0 and the control point at 10, the jump goes to 0 + (0 - 10) = -10 and
      // the next trip is 20 units long. posicionInicial stays 0, so later jumps land on -10 too.
      tiempoPasado = 0;
      // The jump back lands on the control point's mirror image, not on the start: kept
      // as the levels were tuned with it.
      transform()->SetPosition(posicionInicial + (posicionInicial - posicionDestino));
      enZona = false;
      llegoADestino = false;
    }
  }
}

void PlataformaMovil::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other)) return;
  if (std::find(ridersInside_.begin(), ridersInside_.end(), Ref<Collider>(other)) == ridersInside_.end())
    ridersInside_.emplace_back(other);
  other->transform()->SetParent(transform());
}

void PlataformaMovil::OnTriggerExit(Collider* other) {
  if (!IsPlayer(other)) return;
  Transform* rider = other->transform();
  // Dead references go out together with the leaving collider, which lets the loop below use c
  // without a null check.
  std::erase_if(ridersInside_, [other](const Ref<Collider>& c) { return !c.Get() || c.Get() == other; });
  for (const Ref<Collider>& c : ridersInside_)
    if (c->transform() == rider) return;  // still standing in it with another collider
  // A rider that something else has reparented meanwhile is left where it is. Otherwise it goes to
  // the top level, not back to a parent it had before boarding.
  if (rider->parent() == transform()) rider->SetParent(nullptr);
}

// --- Teleports ---------------------------------------------------------------------

void Chipichipi::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other)) return;
  log().Debug("Player entered teleport trigger");
  TeleportPlayer(other->transform());
}

void Chipichipi::TeleportPlayer(Transform* playerTransform) {
  log().Debug("Teleporting player");
  if (playerTransform) playerTransform->SetPosition(teleportDestination->position());
}

// No collider is passed in, so the player is looked up by tag. A missing destination or player is
// logged and nothing moves.
void TeleportFromKindlery::TeleportPlayer() {
  if (!destino.Get()) {
    log().Error("No se ha asignado un destino para el teletransporte.");
    return;
  }
  GameObject* player = FindWithTag("Player");
  if (!player) {
    log().Error("No se pudo encontrar al jugador en la escena.");
    return;
  }
  player->transform()->SetPosition(destino->position());
}

void Teleport::OnTriggerEnter(Collider* other) {
  // An index outside the build list is logged by the scene manager and ignored.
  if (IsPlayer(other)) scenes().LoadScene(sceneIndex);
}

// --- Spawners ----------------------------------------------------------------------

void ObjectGenerator::Start() {
  if (Button* b = generateButton.Get()) {
    // The listener keeps a Ref instead of this, so a click after the generator is gone finds null
    // and does nothing.
    Ref<ObjectGenerator> self(this);
    b->AddListener([self] {
      if (ObjectGenerator* g = self.Get()) g->GenerateObject();
    });
  }
  // The first rest starts here, so the button is not ready at once: it takes 1 to 5 seconds with
  // the default intervals.
  SetNextGenerateTime();
}

// The cool-down is only the state of the button; GenerateObject itself does not look at
// nextGenerateTime.
void ObjectGenerator::Update() { generateButton->SetInteractable(time().time >= nextGenerateTime); }

void ObjectGenerator::GenerateObject() {
  SpawnRandom(*this, objectPrefabs, *spawnPoint);
  SetNextGenerateTime();
}

void ObjectGenerator::SetNextGenerateTime() {
  nextGenerateTime = static_cast<float>(time().time) + random().Range(minInterval, maxInterval);
}

void select::Start() { SpawnRandomPillars(); }

void select::SpawnRandomPillars() {
  for (const Ref<Transform>& point : spawnPoints)
    if (Transform* at = point.Get()) SpawnRandom(*this, pillarPrefabs, *at);
}

void select::OnTriggerEnter(Collider* other) {
  if (!other || !other->CompareTag("YourObjectTag")) return;
  // Counted before the test: from 0 with maxIterations 5, entries 1 to 5 spawn and the 6th
  // switches the volume off. The round from Start is not counted.
  ++currentIteration;
  if (currentIteration <= maxIterations) {
    SpawnRandomPillars();
    return;
  }
  log().Debug("Objeto invisible aparecido");
  if (auto* volume = GetComponent<Collider>()) volume->SetEnabled(false);
}

// --- Selectors ---------------------------------------------------------------------

void SELECTA::Start() {
  if (Button* b = boton.Get()) {
    Ref<SELECTA> self(this);
    b->AddListener([self] {
      if (SELECTA* s = self.Get()) s->ActivarDesactivarObjetos();
    });
  }
}

void SELECTA::ActivarDesactivarObjetos() {
  if (objetos.empty()) return;
  const int n = static_cast<int>(objetos.size());
  // A list shortened since the last click (or a bad authored index) starts over safely.
  if (indiceActual < 0 || indiceActual >= n) indiceActual = 0;
  if (GameObject* shown = objetos[indiceActual].Get()) shown->SetActive(false);
  // The index wraps: with three objects, 2 goes to (2 + 1) % 3 = 0. In a list of one the same
  // object is hidden and shown again, which works because hiding comes first. A dead slot still
  // takes its turn, with nothing shown.
  indiceActual = (indiceActual + 1) % n;
  if (GameObject* next = objetos[indiceActual].Get()) next->SetActive(true);
}

void ObjectCustomization::ActivateObjectAndDeactivateOther() {
  objectToActivate->SetActive(true);
  objectToDeactivate->SetActive(false);
}

void RegisterPlatforms(Registry& r) {
  r.Class<PlataformaMovil, Behaviour>("PlataformaMovil")
      .Field("tiempoEnZona", &PlataformaMovil::tiempoEnZona)
      .Field("tiempoEsperaEnDestino", &PlataformaMovil::tiempoEsperaEnDestino)
      .Field("velocidad", &PlataformaMovil::velocidad)
      .Field("puntoDeControl", &PlataformaMovil::puntoDeControl)
      .Field("posicionInicial", &PlataformaMovil::posicionInicial)
      .Field("posicionDestino", &PlataformaMovil::posicionDestino)
      .Field("enZona", &PlataformaMovil::enZona)
      .Field("llegoADestino", &PlataformaMovil::llegoADestino)
      .Field("tiempoPasado", &PlataformaMovil::tiempoPasado);
  r.Class<Chipichipi, Behaviour>("Chipichipi")
      .Field("teleportDestination", &Chipichipi::teleportDestination)
      .Op("TeleportPlayer", &Chipichipi::TeleportPlayer);
  r.Class<TeleportFromKindlery, Behaviour>("TeleportFromKindlery")
      .Field("destino", &TeleportFromKindlery::destino)
      .Op("TeleportPlayer", &TeleportFromKindlery::TeleportPlayer);
  r.Class<Teleport, Behaviour>("Teleport").Field("sceneIndex", &Teleport::sceneIndex);
  r.Class<ObjectGenerator, Behaviour>("ObjectGenerator")
      .Field("objectPrefabs", &ObjectGenerator::objectPrefabs, ObjectTemplate())
      .Field("spawnPoint", &ObjectGenerator::spawnPoint)
      .Field("generateButton", &ObjectGenerator::generateButton)
      .Field("minInterval", &ObjectGenerator::minInterval)
      .Field("maxInterval", &ObjectGenerator::maxInterval)
      .Field("nextGenerateTime", &ObjectGenerator::nextGenerateTime)
      .Op("GenerateObject", &ObjectGenerator::GenerateObject)
      .Op("SetNextGenerateTime", &ObjectGenerator::SetNextGenerateTime);
  // The keyword class names the type even where a system header declares a function select().
  // Before :: functions are not considered, so the lines below do without it.
  r.Class<class select, Behaviour>("select")
      .Field("pillarPrefabs", &select::pillarPrefabs, ObjectTemplate())
      .Field("spawnPoints", &select::spawnPoints)
      .Field("maxIterations", &select::maxIterations)
      .Field("currentIteration", &select::currentIteration)
      .Op("SpawnRandomPillars", &select::SpawnRandomPillars);
  r.Class<SELECTA, Behaviour>("SELECTA")
      .Field("objetos", &SELECTA::objetos)
      .Field("boton", &SELECTA::boton)
      .Field("indiceActual", &SELECTA::indiceActual)
      .Op("ActivarDesactivarObjetos", &SELECTA::ActivarDesactivarObjetos);
  r.Class<ObjectCustomization, Behaviour>("ObjectCustomization")
      .Field("objectToActivate", &ObjectCustomization::objectToActivate)
      .Field("objectToDeactivate", &ObjectCustomization::objectToDeactivate)
      .Op("ActivateObjectAndDeactivateOther", &ObjectCustomization::ActivateObjectAndDeactivateOther);
}
