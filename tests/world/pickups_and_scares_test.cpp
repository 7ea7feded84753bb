/*
 * Checks experience orbs, collectables, coins, scare volumes and a subtitled voice line by calling
 * their trigger methods or waking their objects, then reading flags, counts, text and sound state.
 * Where something is delayed or audible, simulated time is moved to just before and just after the
 * expected moment. Several tests repeat a trigger on purpose, since many of these components must
 * act once however often they are entered.
 */
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/ui/graphic.h"
#include "world/collectables.h"
#include "world/jumpscares.h"
#include "world_test.h"

namespace {

using Pickups = WorldTest;
using Scares = WorldTest;

TEST_F(Pickups, ExperienceAddsOncePerObjectAndShowsTheTotal) {
  GameObject* player = tw->Create("Player");
  auto* text = tw->Create("XPText")->AddComponent<Text>();
  auto* xp = player->AddComponent<PlayerXP>();
  xp->xpText = text;
  std::vector<Collider*> orbs;
  for (int i = 0; i < 3; ++i) {
    GameObject* orb = tw->Create("Orb" + std::to_string(i));
    orb->AddComponent<XPObject>();
    orbs.push_back(orb->AddComponent<BoxCollider>());
  }
  const char* expected[] = {"XP: 10", "XP: 20", "XP: 30"};
  for (int i = 0; i < 3; ++i) {
    xp->OnTriggerEnter(orbs[i]);
    EXPECT_EQ(text->text, expected[i]);
    EXPECT_FALSE(orbs[i]->gameObject()->activeSelf());
  }
  // Shown again by something else and walked into again: counted once.
  orbs[1]->gameObject()->SetActive(true);
  // The total stays at 30, so the orb itself must remember that it was counted; being hidden is
  // not enough, as it is active again here.
  xp->OnTriggerEnter(orbs[1]);
  EXPECT_EQ(xp->xp, 30);
  // Without a display the pick-up is still counted once and hidden.
  xp->xpText = nullptr;
  GameObject* extra = tw->Create("Extra");
  extra->AddComponent<XPObject>();
  auto* extraCollider = extra->AddComponent<BoxCollider>();
  // Counting and hiding must not depend on a display. The first call takes the total from 30 to 40
  // and the second adds nothing.
  tw->world().Guard(xp, "OnTriggerEnter", [&] { xp->OnTriggerEnter(extraCollider); });
  tw->world().Guard(xp, "OnTriggerEnter", [&] { xp->OnTriggerEnter(extraCollider); });
  EXPECT_EQ(xp->xp, 40);
  EXPECT_FALSE(extra->activeSelf());
}

TEST_F(Pickups, OnlyTheChosenLayersCollectAndTheSoundOutlivesThePickUp) {
  auto clip = AudioClip::Create("chime", 44100, 1, 44100);  // one second
  // The world's assets take over the clip here; after the move, chime is the pointer to use.
  AudioClip* chime = world().assets().Add(std::move(clip));
  GameObject* gem = tw->Create("Gem");
  gem->transform()->SetPosition(Vector3(2, 0, 0));
  auto* c = gem->AddComponent<Collectable>();
  c->collectedSound = chime;
  // A mask holds one bit per layer, while a game object stores the layer's index, so bit 12
  // matches the layer 12 given to Body below.
  c->playerLayer = LayerMask(1 << 12);
  GameObject* reveal = tw->Create("Reveal");
  reveal->SetActive(false);
  c->newModel = reveal;
  Collider* tagged = Walker("Player");  // tagged, but on the Default layer
  c->OnTriggerEnter(tagged);
  EXPECT_TRUE(gem->activeSelf()) << "the layer decides, not the tag";
  Collider* body = Walker("Body", "Untagged");
  body->gameObject()->layer = 12;
  c->OnTriggerEnter(body);
  EXPECT_FALSE(gem->activeSelf());
  EXPECT_TRUE(reveal->activeSelf());
  tw->StepSeconds(0.5);
  bool playing = false;
  // The chime may come from any object, so every source is looked at. Half a second into a
  // one-second clip it must still be playing.
  for (AudioSource* s : world().FindObjectsOfType<AudioSource>()) playing = playing || s->isPlaying();
  EXPECT_TRUE(playing) << "the chime plays on in the world after the gem is hidden";
}

TEST_F(Pickups, CoinsSwapTheirObjectsOnceForThePlayer) {
  GameObject* on = tw->Create("On");
  on->SetActive(false);
  GameObject* off = tw->Create("Off");
  auto* coins = tw->Create("Coin")->AddComponent<Coins>();
  coins->objetoActivo = on;
  coins->objetoInactivo = off;
  coins->OnTriggerEnter(Walker("Crate", "Untagged"));
  EXPECT_FALSE(coins->activado);
  coins->OnTriggerEnter(Walker("Player"));
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
  // Switched back on by hand, so that a second swap would be noticed by turning it off again.
  off->SetActive(true);
  coins->OnTriggerEnter(Walker("Player2"));
  EXPECT_TRUE(off->activeSelf()) << "once only";
}

TEST_F(Scares, ScareVolumesActOnlyWhileThePlayerStaysIn) {
  GameObject* monster = tw->Create("Monster");
  monster->SetActive(false);
  auto* pop = tw->Create("Pop")->AddComponent<ScreamerActive>();
  pop->monstr = monster;
  pop->OnTriggerEnter(Walker("Player"));  // entering alone does nothing: it acts per stay
  pop->OnTriggerStay(Walker("Crate", "Untagged"));
  EXPECT_FALSE(monster->activeSelf());
  pop->OnTriggerStay(Walker("Player"));
  EXPECT_TRUE(monster->activeSelf());

  auto* gone = tw->Create("Gone")->AddComponent<ScreamerDestroy>();
  gone->monstr = monster;
  gone->OnTriggerStay(Walker("Crate2", "Untagged"));
  // A removal would take effect during this step, so finding the monster afterwards shows that the
  // crate did not cause one.
  tw->Step();
  ASSERT_NE(Find("Monster"), nullptr);
  gone->OnTriggerStay(Walker("Player3"));
  tw->Step();
  bool left = false;
  // The list holds inactive objects too, so a monster that was merely hidden would fail the check.
  for (GameObject* go : world().AllObjects()) left = left || go->name == "Monster";
  EXPECT_FALSE(left);
  gone->OnTriggerStay(Walker("Player4"));  // nothing left to remove
}

TEST_F(Scares, TheToyTurnsIntoTheScareThreeSecondsAfterTheFirstStayOnce) {
  GameObject* toy = tw->Create("Toy");
  GameObject* scare = tw->Create("ScareTemplate");
  scare->SetActive(false);
  GameObject* volume = tw->Create("Volume");
  volume->transform()->SetPosition(Vector3(0, 0, 4));
  auto* d = volume->AddComponent<destroyatoy>();
  d->objetoAparecer = toy;
  d->screamerObjeto = scare;
  Collider* player = Walker("Player");
  d->OnTriggerStay(player);  // in and straight out again
  tw->StepSeconds(2.9);
  EXPECT_NE(Find("Toy"), nullptr);
  // The first stay started the three seconds although the player left. This one at 2.9 s must
  // neither restart the wait nor add a second scare, so the change still comes before 3.1 s.
  d->OnTriggerStay(player);
  tw->StepSeconds(0.2);
  EXPECT_EQ(Find("Toy"), nullptr);
  int scares = 0;
  // A copy's name begins with the template's name, and the template is in the list as well, so it
  // is left out. The copy must stand at the volume's position, (0, 0, 4).
  for (GameObject* go : world().AllObjects())
    if (go != scare && go->name.rfind("ScareTemplate", 0) == 0) {
      ++scares;
      EXPECT_EQ(go->transform()->position(), Vector3(0, 0, 4));
    }
  EXPECT_EQ(scares, 1);
}

TEST_F(Scares, TheSubtitleShowsFromOneToFourSecondsAndTheLineNeedsItsVoice) {
  // Six seconds of sound, so the voice is still playing at the last mark of 4.1 s.
  auto clip = AudioClip::Create("line", 44100 * 6, 1, 44100);
  GameObject* sub = tw->Create("Sub");
  sub->SetActive(false);
  GameObject* speaker = tw->Create("Speaker");
  auto* voice = speaker->AddComponent<AudioSource>();
  // With this off, the voice can be heard only if the routine starts it.
  voice->playOnAwake = false;
  voice->clip = world().assets().Add(std::move(clip));
  // The routine starts when the object is made: build it inactive, wire it, then wake it.
  GameObject* line = tw->Create("Line");
  line->SetActive(false);
  auto* z = line->AddComponent<ZorvaAudio>();
  z->Zorva = voice;
  z->Sub = sub;
  line->SetActive(true);
  struct Mark {
    double at;
    bool shown;
  };
  double t = 0;
  // Steps of 0.05 s are finer than the 0.1 s margin the marks leave around 1 s and 4 s.
  tw->dt = 0.05f;
  for (Mark m : {Mark{0.9, false}, Mark{1.1, true}, Mark{3.9, true}, Mark{4.1, false}}) {
    tw->StepSeconds(m.at - t);
    t = m.at;
    EXPECT_EQ(sub->activeSelf(), m.shown) << "at " << m.at;
  }
  EXPECT_TRUE(voice->isPlaying()) << "the line plays on after its subtitle";

  GameObject* mute = tw->Create("Mute");
  mute->SetActive(false);
  auto* silent = mute->AddComponent<ZorvaAudio>();
  GameObject* sub2 = tw->Create("Sub2");
  sub2->SetActive(false);
  silent->Sub = sub2;
  mute->SetActive(true);
  // Two seconds lie inside the span in which a subtitle would show, so a hidden one means the
  // routine stopped for lack of a voice.
  tw->StepSeconds(2);
  EXPECT_FALSE(sub2->activeSelf());
}

}  // namespace
