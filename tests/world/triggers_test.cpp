/*
 * Calls the enter, stay and exit handlers of the level's trigger volumes directly with a chosen
 * collider, then checks the objects wired into each volume's fields. Who enters is decided by the
 * collider's tag or, for volumes with a model field, by its object. Steps between the calls give
 * animators, timers and destruction time to act, so checks on those come after a step. Tests that
 * loop over setups replace the world in each round, and pointers taken from the previous one die
 * with it.
 */
#include "world/triggers.h"

#include "platform/anim/animation.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/render/light.h"
#include "platform/ui/graphic.h"
#include "world_test.h"

namespace {

class Triggers : public WorldTest {
 protected:
  // Mono at 44100 samples a second, so the sample count sets the length: 5 seconds gives 220500
  // samples. The asset store takes ownership and the caller keeps a plain pointer.
  AudioClip* Clip(const std::string& name, float seconds = 1) {
    auto c = AudioClip::Create(name, static_cast<int>(44100 * seconds), 1, 44100);
    return world().assets().Add(std::move(c));
  }
  // Built in whatever world tw holds at the time, so call it after tw is replaced. The tests rely
  // on this controller having the states "Fall" and "NombreDeLaAnimacion".
  Animator* Shutter(const std::string& name) {
    GameObject* go = tw->Create(name);
    tw->Create("Leaf", go->transform());
    auto* a = go->AddComponent<Animator>();
    a->runtimeAnimatorController = world().assets().Load<AnimatorController>("world/doors/shutter.controller.json");
    return a;
  }
};

// Six rounds, three actions with and without destroy. Button, animator and sound are all wired in
// each round, so the type alone decides which one reacts.
TEST_F(Triggers, TheUniversalVolumeRunsOnlyItsOwnActionAndGoesWhenToldTo) {
  for (TriggerType type : {TriggerType::triggerButton, TriggerType::triggerAnimation, TriggerType::triggerSound}) {
    for (bool destroy : {false, true}) {
      // An earlier round leaves played sounds and perhaps a destroyed volume behind, so each round
      // needs its own world.
      tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
      SCOPED_TRACE(std::to_string(static_cast<int>(type)) + (destroy ? " destroy" : ""));
      auto* button = tw->Create("Button")->AddComponent<Image>();
      button->SetEnabled(false);
      Animator* anim = Shutter("Shutter");
      auto* source = tw->Create("Speaker")->AddComponent<AudioSource>();
      GameObject* go = tw->Create("Volume");
      auto* box = go->AddComponent<BoxCollider>();
      auto* t = go->AddComponent<UniversalTrigger>();
      t->triggerType = type;
      t->button = button;
      t->myAnim = anim;
      t->animationName = "Fall";
      t->mySource = source;
      t->myClip = Clip("scrape");
      t->destroy = destroy;
      // The test never marks the box as a trigger; the component has done it by the end of this
      // step.
      tw->Step();
      EXPECT_TRUE(box->isTrigger());
      // The wrong tag goes first: it must change nothing and must not use up a volume that
      // destroys itself.
      t->OnTriggerEnter(Walker("Enemy", "Enemy"));
      tw->Step();
      EXPECT_FALSE(button->enabled());
      EXPECT_TRUE(source->oneShots().empty());
      Collider* player = Walker("Player");
      t->OnTriggerEnter(player);
      tw->Step();
      EXPECT_EQ(button->enabled(), type == TriggerType::triggerButton);
      EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).IsName("Fall"), type == TriggerType::triggerAnimation);
      EXPECT_EQ(source->oneShots().size(), type == TriggerType::triggerSound ? 1u : 0u);
      EXPECT_EQ(Find("Volume") == nullptr, destroy);
      // Past this point t would point at a destroyed component.
      if (destroy) continue;      // gone: the button stays up, nothing sees the player leave
      t->OnTriggerEnter(player);  // every entry acts again
      EXPECT_EQ(source->oneShots().size(), type == TriggerType::triggerSound ? 2u : 0u);
      t->OnTriggerExit(Walker("Crate", "Untagged"));  // anyone leaving hides the button
      EXPECT_FALSE(button->enabled());
    }
  }
  // Uses the world left by the last round. A missing collider must end in a log line, not a crash.
  GameObject* bare = tw->Create("Bare");
  bare->AddComponent<UniversalTrigger>();
  tw->Step();
  EXPECT_TRUE(tw->Logged("needs a BoxCollider"));
}

TEST_F(Triggers, OneShotVolumesActOnceAndOnlyForWhatTheyWaitFor) {
  GameObject* a = tw->Create("A");
  GameObject* b = tw->Create("B");
  a->SetActive(false);
  b->SetActive(false);
  auto* act = tw->Create("Act")->AddComponent<Activate1>();
  // The null sits in the middle so that b proves the loop skips it and carries on.
  act->objectsToActivate = {a, nullptr, b};
  Collider* player = Walker("Player");
  Collider* enemy = Walker("Enemy", "Enemy");
  act->OnTriggerEnter(enemy);
  EXPECT_FALSE(a->activeSelf());
  act->OnTriggerEnter(player);
  EXPECT_TRUE(a->activeSelf() && b->activeSelf());
  // Switched off by hand, so a second activation would show.
  a->SetActive(false);
  act->OnTriggerEnter(player);
  EXPECT_FALSE(a->activeSelf()) << "spent";

  // The sign follows the player in and out; the monster and its sound come once.
  GameObject* sign = tw->Create("Sign");
  GameObject* monster = tw->Create("Monster");
  monster->SetActive(false);
  auto* growl = tw->Create("Growl")->AddComponent<AudioSource>();
  growl->SetEnabled(false);
  auto* cd = tw->Create("Detect")->AddComponent<ColliderDetection>();
  cd->signObject = sign;
  cd->enemy = monster;
  cd->audioSource = growl;
  sign->SetActive(false);
  cd->OnTriggerEnter(enemy);
  // The message is logged for the enemy too, though only the player moves the sign and the
  // monster. The exact count is taken before the player adds another.
  EXPECT_EQ(tw->LogCount("I'm the trigger, someone has enter"), 1);
  EXPECT_FALSE(sign->activeSelf() || monster->activeSelf());
  cd->OnTriggerEnter(player);
  EXPECT_TRUE(sign->activeSelf() && monster->activeSelf() && growl->enabled());
  cd->OnTriggerExit(player);
  EXPECT_FALSE(sign->activeSelf());
  EXPECT_TRUE(tw->Logged("someone has left"));
  monster->SetActive(false);
  cd->OnTriggerEnter(player);
  EXPECT_TRUE(sign->activeSelf());
  EXPECT_FALSE(monster->activeSelf()) << "the monster comes only the first time";

  auto* speaker = tw->Create("First")->AddComponent<AudioSource>();
  auto* first = speaker->gameObject()->AddComponent<FirstTriggerSound>();
  first->SoundToPlay = Clip("knock");
  first->Volume = 0.5f;
  tw->Step();
  // The enemy uses up the single play, so the player's entry right after leaves the count at one.
  first->OnTriggerEnter(enemy);  // anything sets it off
  first->OnTriggerEnter(player);
  ASSERT_EQ(speaker->oneShots().size(), 1u);
  EXPECT_FLOAT_EQ(speaker->oneShots()[0].volumeScale, 0.5f);

  // Only the tagged object switches the other one off; standing in shows the monster.
  GameObject* lamp = tw->Create("Lamp");
  auto* off = tw->Create("Off")->AddComponent<TriggerDesactivarObjeto>();
  off->objetoADesactivar = lamp;
  off->OnTriggerEnter(player);
  EXPECT_TRUE(lamp->activeSelf());
  // The tag is what matches here, not the name: the player's entry above left the lamp on.
  off->OnTriggerEnter(Walker("Doll", "ObjetoQueActiva"));
  EXPECT_FALSE(lamp->activeSelf());
  monster->SetActive(false);
  auto* xd = tw->Create("Stay")->AddComponent<triggerplayerxd>();
  xd->monstr = monster;
  xd->objetoAparecer = sign;
  xd->OnTriggerStay(enemy);
  EXPECT_FALSE(monster->activeSelf());
  xd->OnTriggerStay(player);
  EXPECT_TRUE(monster->activeSelf());
}

// Two classes whose names differ only in case: TriggerAnimation moves an Animator to a state,
// triggeranimation plays a named clip on the Animation component of Obj.
TEST_F(Triggers, AnimationVolumesPlayTheirClipOrState) {
  Animator* anim = Shutter("Shutter");
  auto* t = tw->Create("T")->AddComponent<TriggerAnimation>();
  t->anim = anim;
  GameObject* rig = tw->Create("Rig");
  auto* player = rig->AddComponent<Animation>();
  // Otherwise the clip could start by itself and the check after the enemy's entry would prove
  // nothing.
  player->playAutomatically = false;
  player->clips.push_back(world().assets().Load<AnimationClip>("world/doors/shutter_drop.anim.json"));
  auto* ta = tw->Create("TA")->AddComponent<triggeranimation>();
  ta->Obj = rig;
  ta->NameAnimation = "shutter_drop";
  tw->Step();
  Collider* enemy = Walker("Enemy", "Enemy");
  t->OnTriggerEnter(enemy);
  ta->OnTriggerEnter(enemy);
  tw->Step();
  EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).IsName("NombreDeLaAnimacion"));
  EXPECT_FALSE(player->isPlaying());
  Collider* p = Walker("Player");
  t->OnTriggerEnter(p);
  ta->OnTriggerEnter(p);
  tw->Step();
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("NombreDeLaAnimacion"));
  EXPECT_EQ(player->playingClip(), "shutter_drop");
}

// Timeline in seconds: enter at 0, leave at 1, enter again at 2, hidden by the first call at 3,
// second call at 5. Leaving hides the object at once but does not cancel the pending call.
TEST_F(Triggers, TheApparitionShowsForThreeSecondsOrUntilThePlayerLeaves) {
  GameObject* model = tw->Create("PlayerModel");
  Collider* body = model->AddComponent<BoxCollider>();
  GameObject* ghost = tw->Create("Ghost");
  ghost->SetActive(false);
  auto* source = tw->Create("Speaker")->AddComponent<AudioSource>();
  source->playOnAwake = false;
  AudioClip* in = Clip("in", 5);
  AudioClip* out = Clip("out", 5);
  auto* t = tw->Create("Volume")->AddComponent<Tiggeanim>();
  t->objectToActivate = ghost;
  t->playerModel = model;
  t->activationAudioSource = source;
  t->activateClip = in;
  t->deactivateClip = out;
  tw->Step();
  t->OnTriggerEnter(Walker("Player"));  // tagged, but not the chosen model
  EXPECT_FALSE(ghost->activeSelf());
  t->OnTriggerEnter(body);
  EXPECT_TRUE(t->isPlayerTriggered);
  EXPECT_TRUE(ghost->activeSelf());
  EXPECT_EQ(source->clip.Get(), in);
  tw->StepSeconds(1);
  t->OnTriggerExit(body);
  EXPECT_FALSE(t->isPlayerTriggered);
  EXPECT_FALSE(ghost->activeSelf());
  EXPECT_EQ(source->clip.Get(), out);
  tw->StepSeconds(1);
  t->OnTriggerEnter(body);  // back in at 2 s: the first entry's call still hides it at 3 s
  // Reaches 2.9 s, just short of the first call; the next 0.2 s carries it to 3.1 s.
  tw->StepSeconds(0.9);
  EXPECT_TRUE(ghost->activeSelf());
  tw->StepSeconds(0.2);
  EXPECT_FALSE(ghost->activeSelf());
  // The object is already hidden, so the clip is the only trace the second call can leave. Two
  // more seconds end at 5.1 s, just past it.
  source->clip = in;
  tw->StepSeconds(2);
  EXPECT_EQ(source->clip.Get(), out) << "the second entry's call plays the leaving clip again";
  // Unset parts: nothing happens, nothing breaks; without sounds the object still shows.
  auto* empty = tw->Create("Empty")->AddComponent<Tiggeanim>();
  // The model is set so that both calls get past the check on who entered and reach the unset
  // fields.
  empty->playerModel = model;
  empty->OnTriggerEnter(body);
  empty->OnTriggerExit(body);
  GameObject* silent = tw->Create("Silent");
  silent->SetActive(false);
  auto* mute = tw->Create("Mute")->AddComponent<Tiggeanim>();
  mute->playerModel = model;
  mute->objectToActivate = silent;
  mute->activateClip = in;  // a clip but no source
  mute->OnTriggerEnter(body);
  EXPECT_TRUE(silent->activeSelf());
  tw->StepSeconds(3.2);
  EXPECT_FALSE(silent->activeSelf());
}

TEST_F(Triggers, TheFlickerVolumeLightsOneLampASecondAtMostItsCountOfTimes) {
  // The pick is random, so the checks count lit lamps instead of naming one. With a single lamp
  // the same one must light again each time.
  for (int count : {1, 3}) {
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    GameObject* model = tw->Create("Model");
    Collider* body = model->AddComponent<BoxCollider>();
    auto* flicker = tw->Create("Flicker")->AddComponent<TriggerLightController>();
    std::vector<Light*> lamps;
    for (int i = 0; i < count; ++i) {
      lamps.push_back(tw->Create("Lamp" + std::to_string(i))->AddComponent<Light>());
      flicker->lights.push_back(lamps.back());
    }
    flicker->modelToActivate = model;
    tw->Step();
    flicker->OnTriggerEnter(Walker("Player"));
    EXPECT_EQ(flicker->currentLightChangeCount, 0);
    // Seven entries against a limit of five: entries 6 and 7 must light nothing and leave the
    // counter at 5.
    for (int entry = 1; entry <= 7; ++entry) {
      flicker->OnTriggerEnter(body);
      int lit = 0;
      for (Light* l : lamps) lit += l->enabled();
      EXPECT_EQ(lit, entry <= 5 ? 1 : 0) << count << " lamps, entry " << entry;
      // Longer than the one second a lamp stays lit, so each entry starts from darkness.
      tw->StepSeconds(1.1);
      for (Light* l : lamps) EXPECT_FALSE(l->enabled());
    }
    EXPECT_EQ(flicker->currentLightChangeCount, 5);
  }
  auto* none = tw->Create("None")->AddComponent<TriggerLightController>();
  // Called directly, which skips the model check. The wait afterwards runs past the moment a lamp
  // would go out.
  none->ActivateRandomLight();  // no lamps: nothing to pick
  tw->StepSeconds(1.2);
}

TEST_F(Triggers, VoiceLinesPlayInTurnOncePerVisit) {
  GameObject* go = tw->Create("Voices");
  auto* source = go->AddComponent<AudioSource>();
  source->playOnAwake = true;
  auto* voices = go->AddComponent<TriggerSoundManager>();
  AudioClip* lines[] = {Clip("one"), Clip("two"), Clip("three")};
  voices->voiceLines = {lines[0], lines[1], lines[2]};
  tw->Step();
  EXPECT_FALSE(source->isPlaying());
  Collider* player = Walker("Player");
  std::string heard;
  // Four visits over three lines, so the index runs 0, 1, 2 and wraps to 0.
  for (int visit = 0; visit < 4; ++visit) {
    voices->OnTriggerEnter(player);
    heard += source->clip->name + " ";
    // Cleared so that a repeated entry which set the clip again would be noticed.
    source->clip = nullptr;
    voices->OnTriggerEnter(player);  // still inside: nothing more
    EXPECT_EQ(source->clip.Get(), nullptr);
    // Leaving arms the volume for the next visit; without it the next entry would stay silent.
    voices->OnTriggerExit(player);
  }
  EXPECT_EQ(heard, "one two three one ");
  voices->OnTriggerEnter(Walker("Enemy", "Enemy"));
  EXPECT_EQ(source->clip.Get(), nullptr);
  // An authored index past the list and an empty list play nothing.
  voices->currentIndex = 5;
  voices->OnTriggerEnter(player);
  EXPECT_EQ(source->clip.Get(), nullptr);
  EXPECT_TRUE(tw->Logged("outside the 3 voice lines"));
  voices->voiceLines.clear();
  voices->currentIndex = 0;
  voices->OnTriggerEnter(player);
  // A visit that plays nothing does not count as played, so the flag stays clear although the
  // player never left.
  EXPECT_FALSE(voices->hasPlayed);
}

}  // namespace
