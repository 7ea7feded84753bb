#pragma once
// Level progress and the ways out of a level.
//
// LevelComplete keeps the level list in step with the "UnlockLevel"+N preference keys:
// at start it unlocks element N of its window for every key present, and CompleteLevel /
// UnlockLevel write the key of a finished or given level. The keys are saved with the
// other preferences at the next scene change, on pause and on quit.
//
// The scene changers all load through SceneChanger::LoadByName, which accepts only scenes
// of the build list: an unknown, empty or out-of-range target is logged and nothing loads.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class Collision;
class MenuWindow;
class Registry;

class LevelComplete : public Behaviour {
 public:
  Ref<MenuWindow> levelWindow;

  void Start() override;
  void CompleteLevel(int index);
  void UnlockLevel(int index);

  static std::string KeyFor(int level) { return "UnlockLevel" + std::to_string(level); }

 private:
  void Unlock(int level);
};

// What every scene changer shares: loading a scene of the build list.
class SceneChanger : public Behaviour {
 protected:
  // False (and a log line naming this object) when name is not a scene of the build list.
  bool LoadByName(const std::string& name);
  bool LoadByIndex(int buildIndex);
};

// Trigger volumes that load a scene when a collider tagged "Player" walks in.
class Changeecenedemo : public SceneChanger {
 public:
  std::string nombreDeEscenaDestino;
  void OnTriggerEnter(Collider* other) override;
};
class NewBehaviourScript1 : public Changeecenedemo {};

// Solid bodies that load a scene when the player's body bumps into them.
class ChangeLevel : public SceneChanger {
 public:
  std::string levelName;
  void OnCollisionEnter(const Collision& collision) override;
};
class ChangeLevelOnCollision : public ChangeLevel {};

// Trigger volumes that load their fixed scene when one chosen object arrives.
class ArrivalSceneChanger : public SceneChanger {
 public:
  Ref<GameObject> objetoDeseado;
  void OnTriggerEnter(Collider* other) override;

 protected:
  virtual const char* Destination() const = 0;
};
class DUCS : public ArrivalSceneChanger {
 protected:
  const char* Destination() const override { return "duct"; }
};
class Restartduct : public DUCS {};
class SCRIPY : public ArrivalSceneChanger {
 protected:
  const char* Destination() const override { return "chasis"; }
};

// Only the day-care pass opens the way to the day care.
class GoToDaycare : public SceneChanger {
 public:
  void OnTriggerEnter(Collider* other) override;
};

// Buttons and scene events.
class ChangeScene : public SceneChanger {
 public:
  std::string sceneName;
  void LoadScene() { LoadByName(sceneName); }
};
class FP_Button2 : public SceneChanger {
 public:
  std::string sceneName;
  void ChangeScene() { LoadByName(sceneName); }
};
class QuorlenChangeSceneByNameWithButton : public SceneChanger {
 public:
  void LoadScene(const std::string& name) { LoadByName(name); }
};

// Timed changes.
class cvna : public SceneChanger {
 public:
  std::string sceneToLoad;
  float waitTime = 2;
  void Start() override;
  void ChangeScene() { LoadByName(sceneToLoad); }
};

class res : public SceneChanger {
 public:
  bool loadingStarted = false;
  float secondsLeft = 3;
  void Start() override;
  Routine DelayLoadLevel(float seconds);
};

class ObjectAppearAndReset : public SceneChanger {
 public:
  Ref<GameObject> objectToAppear;
  float appearDelay = 3;
  float timer = 0;
  bool objectAppeared = false;
  void Update() override;
  void ResetScene();
};

class QRL_Script : public Behaviour {
 public:
  Ref<GameObject> pressPlayWindow;
  void Start() override;
  void MysteriousFunction(const std::string& url);
};

void RegisterLevelFlow(Registry& r);
