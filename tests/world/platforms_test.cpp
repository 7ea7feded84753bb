/*
 * Tests the behaviours that move, spawn, show or hide objects in a level. The moving platform is
 * run once under real physics, with its rider picked up by the trigger slab; other tests call
 * trigger handlers or public methods directly, so that they control exactly which collider enters
 * or leaves. Where a behaviour sets itself up at its start or waits on a timer, the world is
 * stepped before the state is read. Spawned copies are found by name, because they begin with the
 * name of their template.
 */
#include "world/platforms.h"

#include "platform/math/vector3.h"
#include "platform/ui/selectables.h"
#include "world_test.h"

namespace {

using Platforms = WorldTest;

// The platform of the level: a trigger slab with a control point 5 units above it, and a
// rigid-body player standing on it, all under real physics.
const char* kPlatformScene = R"({"objects": [
  {"id": 1, "name": "Floor", "position": [0, -0.5, 0], "components": [{"component": "BoxCollider", "size": [20, 1, 20]}]},
  {"id": 2, "name": "Platform", "position": [0, 0, 0], "components": [
     {"component": "Rigidbody", "isKinematic": true},
     {"component": "BoxCollider", "size": [3, 0.2, 3]},
     {"component": "BoxCollider", "isTrigger": true, "center": [0, 0.6, 0], "size": [3, 1, 3]},
     {"component": "PlataformaMovil", "puntoDeControl": {"ref": 3}}]},
  {"id": 3, "name": "Top", "position": [0, 5, 0]},
  {"id": 4, "name": "Rider", "tag": "Player", "position": [0.5, 0.6, 0.25], "components": [
     {"component": "Rigidbody", "isKinematic": true}, {"component": "BoxCollider", "size": [0.4, 0.4, 0.4]}]}
]})";

TEST_F(Platforms, ThePlatformWaitsRisesWaitsAndJumpsToTheMirroredPointCarryingItsRider) {
  ASSERT_TRUE(Load(kPlatformScene));
  // A fixed step of 0.02 s keeps the sampled heights well within the tolerance of 0.1, as the
  // platform climbs one unit a second.
  tw->dt = 0.02f;
  Transform* p = Find("Platform")->transform();
  auto y = [&] { return p->position().y; };
  struct Mark {
    double at;  // seconds since the start
    float y;
  };
  // Wait 3 s, rise 5 s to 5, wait 2 s, jump to -5, wait 3 s, rise for 10 s.
  double t = 0;
  // The phases end at 3, 8, 10, 13 and 23 s. At 5.5 s the platform has risen for 2.5 s and stands
  // at 2.5; at 18 s it has risen for 5 s from -5 and stands at 0. Marks near a change keep 0.1 s
  // away from it.
  for (Mark m : {Mark{2.9, 0}, Mark{5.5, 2.5}, Mark{8.1, 5}, Mark{9.9, 5}, Mark{10.1, -5}, Mark{12.9, -5},
                 Mark{18.0, 0}, Mark{23.1, 5}}) {
    tw->StepSeconds(m.at - t);
    t = m.at;
    EXPECT_NEAR(y(), m.y, 0.1f) << "at " << m.at << " s";
  }
  // The rider went up, jumped back with it and kept its place on it.
  Transform* rider = Find("Platform/Rider") ? Find("Platform/Rider")->transform() : nullptr;
  ASSERT_NE(rider, nullptr) << "the player rides as the platform's child";
  // The rider began at (0.5, 0.6, 0.25) from a platform at the origin. Its body is kinematic, so
  // neither gravity nor contact carries it: the offset survives the jump only through the parent
  // link.
  EXPECT_NEAR((rider->position() - p->position()).x, 0.5f, 1e-3f);
  EXPECT_NEAR((rider->position() - p->position()).z, 0.25f, 1e-3f);
  EXPECT_NEAR((rider->position() - p->position()).y, 0.6f, 1e-3f);
  // Stepping off leaves it where it is, at the root.
  Vector3 before = rider->position();
  // Ten units sideways is far outside the slab, which reaches 1.5 units from its centre. The steps
  // after it let physics report the exit.
  rider->SetPosition(before + Vector3(10, 0, 0));
  tw->Step(3);
  EXPECT_EQ(rider->parent(), nullptr);
}

TEST_F(Platforms, ARiderIsLetGoOnlyWhenItsLastColliderLeaves) {
  ASSERT_TRUE(Load(kPlatformScene));
  auto* lift = Get<PlataformaMovil>("Platform");
  GameObject* rider = tw->Create("Walker");
  rider->tag = "Player";
  Collider* body = rider->AddComponent<CapsuleCollider>();
  Collider* feet = rider->AddComponent<SphereCollider>();
  // The world is not stepped in this test, so these calls are the only entries and exits the
  // platform sees. With two colliders in, it has to keep the parent link until both have left.
  lift->OnTriggerEnter(body);
  lift->OnTriggerEnter(feet);
  ASSERT_EQ(rider->transform()->parent(), lift->transform());
  lift->OnTriggerExit(feet);  // the feet lift off the deck, the body is still in
  EXPECT_EQ(rider->transform()->parent(), lift->transform());
  lift->OnTriggerExit(body);
  EXPECT_EQ(rider->transform()->parent(), nullptr);
}

TEST_F(Platforms, WithoutAControlPointThePlatformSaysSoAndTravelsToTheOrigin) {
  GameObject* go = tw->Create("P");
  // Starting at height 2 tells a destination at the origin apart from a platform that merely stays
  // where it is.
  go->transform()->SetPosition(Vector3(0, 2, 0));
  auto* p = go->AddComponent<PlataformaMovil>();
  tw->Step();
  EXPECT_TRUE(tw->Logged("El punto de control no está asignado en la plataforma."));
  EXPECT_EQ(p->posicionDestino, Vector3());
}

TEST_F(Platforms, TeleportsMoveWhatCarriesTheColliderAndNothingElse) {
  GameObject* dest = tw->Create("Dest");
  dest->transform()->SetPosition(Vector3(7, 1, 3));
  auto* chip = tw->Create("Chip")->AddComponent<Chipichipi>();
  chip->teleportDestination = dest->transform();

  GameObject* player = tw->Create("Player");
  player->tag = "Player";
  // Parent and child both carry the tag, so the tag alone cannot decide which one moves; the
  // collider that entered does.
  GameObject* hand = tw->Create("Hand", player->transform());
  hand->tag = "Player";
  auto* handCollider = hand->AddComponent<BoxCollider>();
  chip->OnTriggerEnter(handCollider);
  EXPECT_EQ(hand->transform()->position(), Vector3(7, 1, 3));
  EXPECT_EQ(player->transform()->position(), Vector3()) << "a collider on a child moves only that child";
  EXPECT_TRUE(tw->Logged("Player entered teleport trigger"));
  EXPECT_TRUE(tw->Logged("Teleporting player"));

  Collider* crate = Walker("Crate", "Untagged");
  chip->OnTriggerEnter(crate);
  EXPECT_EQ(crate->transform()->position(), Vector3());

  // Nothing here hands this behaviour the player, so it finds that object itself. Without a
  // destino it reports the lack, and the second call works once one is set.
  auto* kindlery = tw->Create("K")->AddComponent<TeleportFromKindlery>();
  kindlery->TeleportPlayer();
  EXPECT_TRUE(tw->Logged("No se ha asignado un destino para el teletransporte."));
  kindlery->destino = dest->transform();
  kindlery->TeleportPlayer();
  EXPECT_EQ(player->transform()->position(), Vector3(7, 1, 3));
}

TEST_F(Platforms, TheGeneratorButtonRestsOneToFiveSecondsAfterStartAndEachPress) {
  GameObject* crate = tw->Create("CrateTemplate");
  crate->SetActive(false);
  GameObject* button = tw->Create("Button");
  auto* b = button->AddComponent<Button>();
  GameObject* spawn = tw->Create("Spawn");
  spawn->transform()->SetPosition(Vector3(1, 2, 3));
  auto* gen = tw->Create("Gen")->AddComponent<ObjectGenerator>();
  gen->objectPrefabs = {crate};
  gen->spawnPoint = spawn->transform();
  gen->generateButton = b;
  tw->Step();
  for (int press = 0; press < 5; ++press) {
    double start = world().time().time;
    EXPECT_FALSE(b->interactable());
    // The rest is between 1 and 5 s, and the margin of 0.02 allows for the time being set on a
    // frame slightly apart from the one read here.
    EXPECT_GE(gen->nextGenerateTime - start, 1 - 0.02);
    EXPECT_LE(gen->nextGenerateTime - start, 5 + 0.02);
    // Steps just past the stored time, so the button must be usable again. The click then makes
    // one copy and begins the next rest, which the following round checks.
    tw->StepSeconds(gen->nextGenerateTime - start + 0.05);
    EXPECT_TRUE(b->interactable());
    b->onClick.Invoke();
    tw->Step();
  }
  int copies = 0;
  // rfind with position 0 tests whether the name starts with the template's, which also matches
  // the template itself, hence the comparison with crate.
  for (GameObject* go : world().AllObjects())
    if (go != crate && go->name.rfind("CrateTemplate", 0) == 0) {
      ++copies;
      EXPECT_EQ(go->transform()->position(), Vector3(1, 2, 3));
    }
  EXPECT_EQ(copies, 5);
  // An empty template list makes nothing and breaks nothing.
  gen->objectPrefabs.clear();
  gen->GenerateObject();
  tw->Step();
}

TEST_F(Platforms, PillarsRespawnOnTheFirstFiveEntriesThenTheVolumeSwitchesOff) {
  GameObject* pillar = tw->Create("PillarTemplate");
  pillar->SetActive(false);
  GameObject* a = tw->Create("A");
  GameObject* b = tw->Create("B");
  b->transform()->SetPosition(Vector3(4, 0, 0));
  GameObject* room = tw->Create("Room");
  auto* volume = room->AddComponent<BoxCollider>();
  volume->SetIsTrigger(true);
  // The word class is needed because a system function is also called select and would hide the
  // type's name.
  auto* s = room->AddComponent<class select>();
  s->pillarPrefabs = {pillar};
  s->spawnPoints = {a->transform(), b->transform()};
  tw->Step();
  auto pillars = [&] {
    int n = 0;
    for (GameObject* go : world().AllObjects()) n += go != pillar && go->name.rfind("PillarTemplate", 0) == 0;
    return n;
  };
  // The start already makes one pillar for each spawn point, so two points give two pillars.
  EXPECT_EQ(pillars(), 2);
  Collider* thing = Walker("Thing", "YourObjectTag");
  Collider* player = Walker("Player");
  s->OnTriggerEnter(player);  // not the chosen tag
  EXPECT_EQ(s->currentIteration, 0);
  // Five entries add two pillars each to the first two, 2 + 5 * 2 = 12. The sixth call reaches the
  // handler although the volume is disabled, so the behaviour itself has to ignore it, and the
  // message stays at one.
  for (int entry = 1; entry <= 6; ++entry) s->OnTriggerEnter(thing);
  EXPECT_EQ(pillars(), 2 + 5 * 2) << "earlier pillars stay";
  EXPECT_FALSE(volume->enabled());
  EXPECT_EQ(tw->LogCount("Objeto invisible aparecido"), 1);
}

TEST_F(Platforms, TheSelectorCyclesOneObjectAtATimeAndSurvivesAShortenedList) {
  GameObject* objs[3];
  auto* sel = tw->Create("Sel")->AddComponent<SELECTA>();
  for (int i = 0; i < 3; ++i) {
    objs[i] = tw->Create("O" + std::to_string(i));
    objs[i]->SetActive(i == 0);
    sel->objetos.push_back(objs[i]);
  }
  auto shown = [&] {
    std::string s;
    for (GameObject* o : objs) s += o->activeSelf() ? '1' : '0';
    return s;
  };
  // Each call hides the current object and shows the next; the third call wraps from the last back
  // to the first.
  for (const char* expected : {"010", "001", "100"}) {
    sel->ActivarDesactivarObjetos();
    EXPECT_EQ(shown(), expected);
  }
  // Index 2 no longer exists in a list of one, so the call has to fall back to 0 instead of
  // reading past the end.
  sel->indiceActual = 2;
  sel->objetos.resize(1);
  sel->ActivarDesactivarObjetos();  // index past the end of the shortened list
  EXPECT_EQ(sel->indiceActual, 0);
  sel->objetos.clear();
  // An empty list has no valid index at all; the call only has to return.
  sel->ActivarDesactivarObjetos();
}

}  // namespace

namespace {

TEST_F(Platforms, TheCustomizationSwapShowsOneObjectAndHidesTheOther) {
  GameObject* newSign = tw->Create("NewSign");
  newSign->SetActive(false);
  GameObject* oldSign = tw->Create("OldSign");
  auto* swap = tw->Create("Swap")->AddComponent<ObjectCustomization>();
  swap->objectToActivate = newSign;
  swap->objectToDeactivate = oldSign;
  // Takes effect within the call, so no step is needed before the checks.
  swap->ActivateObjectAndDeactivateOther();
  EXPECT_TRUE(newSign->activeSelf());
  EXPECT_FALSE(oldSign->activeSelf());
}

TEST_F(WorldTest, ASceneTeleportLoadsItsBuildIndexForThePlayerOnly) {
  auto* portal = tw->Create("Portal")->AddComponent<Teleport>();
  portal->sceneIndex = world().scenes().BuildIndexOf("Warehouse");
  // A scene absent from the build list would give a negative index, and the rest of the test would
  // say nothing about the portal.
  ASSERT_GE(portal->sceneIndex, 0);
  // The crate goes first, while another scene is still active; after the player's load a wrongly
  // triggered one could not be told apart.
  portal->OnTriggerEnter(Walker("Crate", "Untagged"));
  tw->Step();
  EXPECT_NE(world().scenes().GetActiveScene().name, "Warehouse");
  portal->OnTriggerEnter(Walker("Player"));
  tw->Step();
  EXPECT_EQ(world().scenes().GetActiveScene().name, "Warehouse");
}

}  // namespace
