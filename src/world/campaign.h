#pragma once
// The campaign: the levels a player plays in order (the project's "campaign"
// list) and what every level of it shares.
//
// LevelDirector sits on one object of each campaign level. It reports the
// level's start, shows the current objective at the top of the screen and a
// hint when the player lingers on it, reveals the exit once the last objective
// is reached, and runs the two endings of an attempt: completion (unlock the
// next level, a short beat, then the next level) and death (a scream, a red
// fade, "You died", then a retry from the last checkpoint). It gives the
// player the class-wide health the enemies read, hurts the player while a
// monster (tagged "Enemy") touches them, and takes over the catch of monsters
// that used to reload the level.
//
// LevelCheckpoint, LevelExit and ObjectiveTrigger are trigger volumes the
// player walks into; ObjectiveReached on the director is also there for scene
// events of devices (a door opening, a keypad accepting its code).
//
// Progress is kept by menus/campaign_progress.h.

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "platform/math/vector3.h"
#include "platform/reflect/event_list.h"

class Collider;
class GameObject;
class Registry;
class World;

// --- the director --------------------------------------------------------------------

struct CampaignObjective {
  std::string text;      // "Find the fuse"
  std::string hint;      // shown after hintDelay seconds on this objective; {use}, {walk}... name the controls
  float hintDelay = 40;  // seconds
};

class LevelDirector : public Behaviour {
 public:
  std::string levelTitle;                     // shown with the first objective
  std::vector<CampaignObjective> objectives;  // in order; the last one is "get out"
  Ref<GameObject> exitObject;                 // hidden until the last objective shows
  bool dangerous = false;                     // monsters roam: the player has health
  float startingHealth = 100;
  float touchDamage = 20;  // per second while an "Enemy" is within touchRadius
  float touchRadius = 1.5f;
  float parTime = 300;  // seconds; finishing faster, without dying, earns the third star
  Ref<AudioClip> completeSound;
  Ref<AudioClip> deathSound;
  std::string nextScene;       // empty: the next campaign level (or the ending after the last)
  float objectiveTop = 0.03f;  // share of the screen's height above the objective line
  float healthBarTop = 0;      // share of the screen's height above the health bar (0: the margin)

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnGUI() override;
  void OnDestroy() override;

  void ObjectiveReached(int index);  // the objective at index is done: the next one shows
  void NextObjective() { ObjectiveReached(stage); }
  void ReachCheckpoint(const std::string& id, int objective);
  void CompleteLevel();
  void KillPlayer();
  // A monster caught the player: the attempt ends in death (true when taken over).
  bool TakeOverCatch();

  int Stage() const { return stage; }
  bool Finished() const { return finished; }
  bool Dying() const { return dying; }
  float Health() const;
  // The hint with {use}, {left}, {right}, {walk} and {look} named for the device last played.
  std::string HintText(const std::string& hint) const;

 private:
  friend void RegisterCampaign(Registry& r);
  void ShowObjective();
  void HurtByMonsters();
  void RestoreCheckpoint();
  Routine CompleteBeat();
  Routine DeathBeat();
  Routine RunAfterTheAd();
  void PlayClip(AudioClip* clip);
  void BeginBeat(AudioClip* clip, const char* text, Color fade);  // the death or completion beat
  void EndBeat();
  std::string Binding(const std::string& action) const;
  bool LevelShowsHealth() const;  // the level's own HUD has a health bar

  enum class Device { Keyboard, Touch, Gamepad };

  int stage = 0;
  float stageTime = 0;    // seconds spent on the current objective
  float bannerTime = 0;   // seconds the objective line stays bright
  float fade = 0;         // 0 clear, 1 covered
  bool finished = false;  // completed; nothing else happens
  bool dying = false;
  float toastTime = 0;  // seconds "Checkpoint" still shows
  Color fadeColor = Color(0, 0, 0, 1);
  Device lastDevice = Device::Keyboard;
  std::string beatText;
  std::string checkpoint;  // id of the last checkpoint reached in this attempt
  Ref<GameObject> player;
};

// --- volumes -------------------------------------------------------------------------

// Saves the attempt here when the player walks in. A retry starts at this
// object's position with objectives up to `objective` done, then fires
// onRestore so the level can put back what was done by then (a door opened).
class LevelCheckpoint : public Behaviour {
 public:
  std::string checkpointId;
  int objective = 0;       // the objective shown on a retry from here
  int afterObjective = 0;  // counts only once the objectives before this one are done
  EventList onRestore;

  void OnTriggerEnter(Collider* other) override;
};

// Completes the level when the player walks in.
class LevelExit : public Behaviour {
 public:
  void OnTriggerEnter(Collider* other) override;
};

// Marks an objective done when the player walks in ("Get to the lift").
class ObjectiveTrigger : public Behaviour {
 public:
  int objective = 0;
  bool disappear = false;  // a thing picked up: gone once reached
  void OnTriggerEnter(Collider* other) override;
};

// The credits after the last level: reports the game complete, opens every
// level for replay, rolls the credits and returns to the title.
class EndingCredits : public Behaviour {
 public:
  std::vector<std::string> lines;
  float scrollSpeed = 40;  // pixels per second
  float duration = 25;     // seconds before the title comes back
  std::string titleScene = "Title";

  void Start() override;
  void Update() override;
  void OnGUI() override;

 private:
  float elapsed = 0;
  bool leaving = false;
};

void RegisterCampaign(Registry& r);
