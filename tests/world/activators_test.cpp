/*
 * Tests the small scene scripts that switch things on or off: by key, touch, button, timer,
 * trigger volume or the end of a video. Most tests build their objects in code and fill in the
 * fields before the first step, so that the script finds them when it starts. Input is then queued
 * or a handler called directly, and the effect is read after stepping the world.
 */
#include "world/activators.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/application.h"
#include "platform/input/input.h"
#include "platform/physics/physics2d.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/selectables.h"
#include "platform/video/video_player.h"
#include "world_test.h"

namespace {

using Activators = WorldTest;

TEST_F(Activators, TheMaterialChangerCyclesOnItsKeyAndRefusesMissingParts) {
  auto* renderer = tw->Create("Box")->AddComponent<MeshRenderer>();
  std::vector<Material*> mats;
  for (int i = 0; i < 3; ++i) {
    auto m = std::make_unique<Material>();
    m->name = "m" + std::to_string(i);
    // The world's assets take ownership, and the raw pointers kept here serve both the changer and
    // the later cases.
    mats.push_back(world().assets().Add(std::move(m)));
  }
  auto* changer = tw->Create("Changer")->AddComponent<MaterialChanger>();
  changer->targetRenderer = renderer;
  for (Material* m : mats) changer->materials.push_back(m);
  // Starting at index 1 shows that the first step applies the chosen material and not simply the
  // first. The four presses then give m2, m0, m1 and m2, wrapping after the last.
  changer->currentMaterialIndex = 1;
  tw->Step();
  std::string seen = renderer->sharedMaterial()->name;
  for (int press = 0; press < 4; ++press) {
    // The key goes down for one frame and up for the next, so every pass is a new press and not
    // one long hold.
    tw->Key(KeyCode::Space, true);
    tw->Step();
    tw->Key(KeyCode::Space, false);
    tw->Step();
    seen += " " + renderer->sharedMaterial()->name;
  }
  EXPECT_EQ(seen, "m1 m2 m0 m1 m2");

  struct Case {
    bool renderer, materials;
    const char* error;
  };
  // Each case leaves out exactly one part, so the message tells which check caught it. The script
  // then disables itself.
  for (Case c : {Case{false, true, "No se ha asignado un Renderer al MaterialChanger."},
                 Case{true, false, "No se han asignado Materiales al MaterialChanger."}}) {
    auto* bad = tw->Create("Bad")->AddComponent<MaterialChanger>();
    if (c.renderer) bad->targetRenderer = renderer;
    if (c.materials) bad->materials.push_back(mats[0]);
    tw->Step();
    EXPECT_TRUE(tw->Logged(c.error));
    EXPECT_FALSE(bad->enabled());
  }
}

TEST_F(Activators, TheFifthSpacePressSwitchesTheObjectsAndLaterOnesOnlyCount) {
  GameObject* old = tw->Create("Old");
  GameObject* a = tw->Create("A");
  GameObject* b = tw->Create("B");
  a->SetActive(false);
  b->SetActive(false);
  auto* oc = tw->Create("Counter")->AddComponent<ObjectController>();
  oc->objetoActivo = old;
  oc->objetosNuevos = {a, b};
  tw->Step();
  for (int press = 1; press <= 6; ++press) {
    tw->Key(KeyCode::Space, true);
    tw->Step();
    tw->Key(KeyCode::Space, false);
    tw->Step();
    EXPECT_EQ(a->activeSelf(), press >= 5) << press;
    EXPECT_EQ(old->activeSelf(), press < 5) << press;
  }
  EXPECT_EQ(oc->contador, 6);
  // Switched off by hand, the object would come back on this seventh press if the script tested
  // for five or more presses.
  a->SetActive(false);
  tw->Key(KeyCode::Space, true);
  tw->Step();
  EXPECT_FALSE(a->activeSelf()) << "the switch happens on exactly the fifth press";
}

TEST_F(Activators, APillarTogglesWhenTheFirstTouchBeginsOrEndsOnItsShape) {
  GameObject* camGo = tw->Create("Camera");
  camGo->tag = "MainCamera";
  auto* cam = camGo->AddComponent<Camera>();
  // A half height of 5 shows 10 units over 720 pixels, or 72 pixels a unit. The 2 by 2 pad
  // therefore covers 144 pixels around the centre, while (100, 100) lies about 7.5 units to its
  // left.
  cam->orthographic = true;
  cam->orthographicSize = 5;
  camGo->transform()->SetPosition(Vector3(0, 0, -10));
  GameObject* button = tw->Create("Pad");
  auto* box = button->AddComponent<BoxCollider2D>();
  box->size = Vector2(2, 2);
  auto* pillar = tw->Create("Pillar")->AddComponent<Pillar>();
  auto* act = button->AddComponent<ObjectActivator>();
  act->targetPillar = pillar;
  tw->Step();
  const Vector2 on(640, 360), off(100, 100);  // screen centre is the pad; a corner is not
  struct Case {
    TouchPhase begin;
    Vector2 beginAt;
    Vector2 endAt;
    bool after;  // the pillar after the touch, starting off
  };
  // The touch's begin and its end each toggle if they land on the pad. On both, the pillar goes on
  // and off again and ends as it started; on just one, it ends switched on; on neither, nothing
  // happens.
  for (Case c : {Case{TouchPhase::Began, on, on, false}, Case{TouchPhase::Began, on, off, true},
                 Case{TouchPhase::Began, off, on, true}, Case{TouchPhase::Began, off, off, false}}) {
    // Reset for every case, since the pillar is shared and the expected value assumes it starts
    // off.
    pillar->isActivated = false;
    world().input().QueueTouch(0, TouchPhase::Began, c.beginAt);
    tw->Step();
    world().input().QueueTouch(0, TouchPhase::Moved, c.endAt);
    tw->Step();
    world().input().QueueTouch(0, TouchPhase::Moved, c.endAt);  // held still: no toggle
    tw->Step();
    world().input().QueueTouch(0, TouchPhase::Ended, c.endAt);
    tw->Step();
    tw->Step(2);
    EXPECT_EQ(pillar->isActivated, c.after) << c.beginAt.x << " -> " << c.endAt.x;
  }
  EXPECT_TRUE(tw->Logged("¡Pilar activado!"));
  EXPECT_TRUE(tw->Logged("¡Pilar desactivado!"));
}

TEST_F(Activators, APushKeepsTheDirectionOfThePressAndNoFramesForceIsLost) {
  // Each rendered frame adds 10 N for the next physics step of 0.02 s: 0.2 m/s a frame on
  // 1 kg, however many frames share a step (forces wait for the step, none is dropped).
  struct Case {
    int framesPerStep;
    int frames;
  };
  // Both cases span twelve physics steps, but the second has three frames in each. The expected
  // speeds are 12 x 0.2 = 2.4 m/s and 36 x 0.2 = 7.2 m/s, and the tolerance of 0.25 leaves room
  // for one frame's push more or less.
  for (Case c : {Case{1, 12}, Case{3, 36}}) {
    GameObject* go = tw->Create("Sled");
    auto* body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetDrag(0);
    go->AddComponent<BoxCollider>();
    auto* push = go->AddComponent<ButtonPushController>();
    tw->dt = 0.02f;
    tw->Step();
    // At this moment the sled faces +z. The turn that follows would send later pushes along +x if
    // the direction were read anew, and the check on v.x would fail.
    push->OnButtonPress();
    go->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // turning while pushed changes nothing
    tw->dt = 0.02f / c.framesPerStep;
    tw->Step(c.frames);
    push->OnButtonRelease();
    tw->Step(c.framesPerStep);  // the last frames' pushes reach the body
    Vector3 v = body->velocity();
    EXPECT_NEAR(v.z, 0.2f * c.frames, 0.25f) << c.framesPerStep << " frames a step";
    EXPECT_NEAR(v.x, 0, 1e-3f);
    // Both sleds are created at the same place with colliders, so the first must be gone before
    // the second is made.
    world().Destroy(go);
    tw->Step();
  }
}

TEST_F(Activators, TimedActivatorsCountFromTheirSceneLoadAndTheToggleAlternates) {
  const char* kTimedScene = R"({"objects": [{"id": 1, "name": "Thing"},
      {"id": 2, "name": "Timer", "components": [{"component": "AudioSource", "clip": "audio/pickup_chime.wav", "playOnAwake": false},
        {"component": "ActivarObjetoYSonido", "objetoAActivar": {"ref": 1}, "audioSource": {"ref": 2}}]}]})";
  // The first scene at once, the next one 20 s into the game: each waits its own 3 s.
  for (double loadedAt : {0.0, 20.0}) {
    // On the second pass the game clock is already past 20 s, so a timer measured from the game's
    // start would fire at once instead of after 3 s.
    SCOPED_TRACE(loadedAt);
    tw->StepSeconds(loadedAt);
    ASSERT_TRUE(Load(kTimedScene));
    GameObject* thing = world().Find("Thing");
    ASSERT_NE(thing, nullptr);
    tw->StepSeconds(2.9);
    // The scene does not mark Thing as inactive, so it is the timer script that hides it until its
    // time comes. The checks at 2.9 s and 3.1 s close in on the 3 s wait from both sides.
    EXPECT_FALSE(thing->activeSelf());
    EXPECT_FALSE(Get<AudioSource>("Timer")->isPlaying());
    tw->StepSeconds(0.2);
    EXPECT_TRUE(thing->activeSelf());
    EXPECT_TRUE(Get<AudioSource>("Timer")->isPlaying());
  }

  GameObject* tv = tw->Create("TV");
  auto* button = tw->Create("Button")->AddComponent<Button>();
  auto* t = tw->Create("Toggle")->AddComponent<tvnB>();
  t->objeto = tv;
  t->botonActivacion = button;
  tw->Step();
  // The toggle hides its object when it starts, so the first click shows it.
  EXPECT_FALSE(tv->activeSelf());
  for (bool shown : {true, false, true}) {
    button->onClick.Invoke();
    tw->Step();
    EXPECT_EQ(tv->activeSelf(), shown);
  }
}

TEST_F(Activators, TheDataFolderVideoPlaysAndItsObjectGoesAtTheEnd) {
  GameObject* screen = tw->Create("Screen");
  // The object stays inactive while it is put together, so neither component wakes before
  // playOnAwake and videoPlayer are set.
  screen->SetActive(false);
  auto* player = screen->AddComponent<VideoPlayer>();
  player->playOnAwake = false;
  player->renderMode = VideoRenderMode::APIOnly;
  auto* script = screen->AddComponent<VideoPlayerScript>();
  script->videoPlayer = player;
  screen->SetActive(true);
  tw->Step(10);
  // An assertion, because the player belongs to this object and the pointer must not be used if
  // the object has gone.
  ASSERT_NE(Find("Screen"), nullptr);
  EXPECT_TRUE(player->isPlaying());
  tw->StepSeconds(2.5);
  EXPECT_EQ(Find("Screen"), nullptr) << "the shipped clip is two seconds long";
}

TEST_F(Activators, TheVideoTriggerStartsItsPlayerForThePlayerOnly) {
  GameObject* screen = tw->Create("Screen");
  auto* player = screen->AddComponent<VideoPlayer>();
  player->playOnAwake = false;
  player->renderMode = VideoRenderMode::APIOnly;
  player->url = ApplicationOf(world()).dataPath() + "/video.mp4";
  auto* trigger = tw->Create("Zone")->AddComponent<VideoTrigger>();
  trigger->videoPlayer = player;
  tw->Step();
  // The handler is called directly, so no physics contact is needed. The untagged crate goes
  // first, while the player is still stopped; after the real player the check would prove nothing.
  trigger->OnTriggerEnter(Walker("Crate", "Untagged"));
  tw->Step();
  EXPECT_FALSE(player->isPlaying());
  trigger->OnTriggerEnter(Walker("Player"));
  tw->Step(3);
  EXPECT_TRUE(player->isPlaying());
}

TEST_F(Activators, AMissingVideoIsLoggedAndNothingBreaks) {
  // The world is replaced before anything is created in it, by one whose assets folder has no
  // video.mp4.
  tw = std::make_unique<TestWorld>(std::string(GAME_FIXTURES_DIR) + "/scene/assets");
  GameObject* screen = tw->Create("Screen");
  screen->SetActive(false);
  auto* player = screen->AddComponent<VideoPlayer>();
  player->playOnAwake = false;
  auto* script = screen->AddComponent<VideoPlayerScript>();
  script->videoPlayer = player;
  screen->SetActive(true);
  tw->StepSeconds(1);
  // The script removes its object when the clip ends. A clip that never opened has no end, so the
  // object stays.
  EXPECT_NE(tw->world().Find("Screen"), nullptr);
  EXPECT_TRUE(tw->Logged("video.mp4"));
}

}  // namespace
