/*
 * Carries the player from scene to scene and remembers which levels are open. LevelComplete stores
 * each unlock as its own preference key, so one made inside a level scene shows up when the level
 * list next starts. The scene changers here wait for a contact or a timer, then call LoadByName or
 * LoadByIndex, which check the build list first and stay in the current scene if the target isn't
 * there. QRL_Script stands apart and only hides a window and passes on web addresses.
 */
#include "world/level_flow.h"

#include "menus/menu_window.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/engine/application.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_manager.h"
#include "world/contact_filters.h"

// --- Level list --------------------------------------------------------------------

void LevelComplete::Start() {
  // The window may also sit on this same object. With none at all the loop below is skipped, and
  // unlocking still works through the preferences.
  if (!levelWindow.Get()) levelWindow = GetComponent<MenuWindow>();
  // The count is read on every pass: the window may still be growing its list.
  for (int n = 0; levelWindow.Get() && n < static_cast<int>(levelWindow->Elements.size()); ++n)
    if (prefs().HasKey(KeyFor(n))) levelWindow->Elements[n].locked = false;
}

void LevelComplete::CompleteLevel(int index) {
  if (index < 0) {
    log().Error("LevelComplete on " + Path() + ": CompleteLevel(" + std::to_string(index) +
                ") names no level; nothing unlocked");
    return;
  }
  // Finishing a level opens the one after it: CompleteLevel(0) unlocks level 1. Level 0 is never
  // opened this way, only through UnlockLevel(0).
  Unlock(index + 1);
}

void LevelComplete::UnlockLevel(int index) {
  if (index < 0) {
    log().Error("LevelComplete on " + Path() + ": UnlockLevel(" + std::to_string(index) +
                ") names no level; nothing unlocked");
    return;
  }
  // Unlike CompleteLevel, the index here is the level to open, so nothing is added.
  Unlock(index);
}

void LevelComplete::Unlock(int level) {
  MenuWindow* window = levelWindow.Get();
  // Updates a list that is already loaded, since Start won't read the keys again for it. Only the
  // upper bound is tested, because both callers have already turned negative levels away.
  if (window && level < static_cast<int>(window->Elements.size())) window->Elements[level].locked = false;
  // Written even without a window (a level scene) and past the end of the list.
  prefs().SetInt(KeyFor(level), 1);
}

// --- Scene changers ----------------------------------------------------------------

bool SceneChanger::LoadByName(const std::string& name) {
  // An empty name skips the lookup and ends up in the error below, which is where a changer with
  // no destination set lands.
  int index = name.empty() ? -1 : scenes().BuildIndexOf(name);
  // A path to a scene file is a name too for BuildIndexOf; only plain names of the list count.
  if (index < 0 || scenes().SceneNameAt(index) != name) {
    log().Error(TypeName() + " on " + Path() + ": no scene named '" + name + "' in the build list; staying here");
    return false;
  }
  // Loading goes by the checked index, not the name. The true returned means a load was asked for.
  scenes().LoadScene(index);
  return true;
}

bool SceneChanger::LoadByIndex(int buildIndex) {
  // An empty name marks an index that is not in the build list.
  if (scenes().SceneNameAt(buildIndex).empty()) {
    log().Error(TypeName() + " on " + Path() + ": no scene at build index " + std::to_string(buildIndex) +
                "; staying here");
    return false;
  }
  scenes().LoadScene(buildIndex);
  return true;
}

void Changeecenedemo::OnTriggerEnter(Collider* other) {
  if (IsPlayer(other)) LoadByName(nombreDeEscenaDestino);
}

void ChangeLevel::OnCollisionEnter(const Collision& collision) {
  // Reacts to a solid collision, where Changeecenedemo reacts to a trigger volume.
  if (IsPlayer(collision)) LoadByName(levelName);
}

void ArrivalSceneChanger::OnTriggerEnter(Collider* other) {
  // Only the one chosen object sets this off, whoever brings it; the subclass supplies the
  // destination.
  if (IsObject(other, objetoDeseado)) LoadByName(Destination());
}

void GoToDaycare::OnTriggerEnter(Collider* other) {
  if (HasTag(other, "DaycarePass")) LoadByName("Daycare");
}

// Invoke finds its target by name, so the string must stay equal to the op registered for cvna
// below.
void cvna::Start() { Invoke("ChangeScene", waitTime); }

void res::Start() {
  // The countdown is always three seconds, whatever the scene stored in secondsLeft.
  StartCoroutine(DelayLoadLevel(3));
}

Routine res::DelayLoadLevel(float seconds) {
  loadingStarted = true;
  secondsLeft = seconds;
  // The body runs before the test, so even a count of zero waits one second. From 3 it passes 2, 1
  // and 0 and loads after three seconds; 2.5 would also take three waits.
  do {
    co_await WaitForSeconds(1);
    secondsLeft -= 1;
  } while (secondsLeft > 0);
  LoadByName("SampleScene");
}

void ObjectAppearAndReset::Update() {
  // The flag makes this happen once. Without it, each later frame would queue another reset.
  if (objectAppeared) return;
  timer += time().deltaTime;
  // The object appears in the first frame whose total reaches appearDelay, so a delay of zero
  // shows it on the first update.
  if (appearDelay > timer) return;
  objectToAppear->SetActive(true);
  objectAppeared = true;
  // The player gets three seconds with the object before the scene starts over. The name must
  // match the ResetScene op below.
  Invoke("ResetScene", 3);
}

// Reloads whichever scene is active now. If its index names nothing in the build list, LoadByIndex
// logs that and nothing is reloaded.
void ObjectAppearAndReset::ResetScene() { LoadByIndex(scenes().GetActiveScene().buildIndex); }

void QRL_Script::Start() { pressPlayWindow->SetActive(false); }

// Only web addresses open; anything else is logged and refused by the application.
void QRL_Script::MysteriousFunction(const std::string& url) { ApplicationOf(world()).OpenURL(url); }

void RegisterLevelFlow(Registry& r) {
  // The names given here are what Invoke and other lookups by name rely on, so renaming an op
  // means changing its callers too. Each base is registered ahead of the classes derived from it.
  r.Class<LevelComplete, Behaviour>("LevelComplete")
      .Field("levelWindow", &LevelComplete::levelWindow)
      .Op("CompleteLevel", &LevelComplete::CompleteLevel)
      .Op("UnlockLevel", &LevelComplete::UnlockLevel);
  r.Class<SceneChanger, Behaviour>("SceneChanger");
  r.Class<Changeecenedemo, SceneChanger>("Changeecenedemo")
      .Field("nombreDeEscenaDestino", &Changeecenedemo::nombreDeEscenaDestino);
  r.Class<NewBehaviourScript1, Changeecenedemo>("NewBehaviourScript1");
  r.Class<ChangeLevel, SceneChanger>("ChangeLevel").Field("levelName", &ChangeLevel::levelName);
  r.Class<ChangeLevelOnCollision, ChangeLevel>("ChangeLevelOnCollision");
  r.Class<ArrivalSceneChanger, SceneChanger>("ArrivalSceneChanger")
      .Field("objetoDeseado", &ArrivalSceneChanger::objetoDeseado);
  // DUCS, Restartduct and SCRIPY add no fields of their own; objetoDeseado is registered on their
  // shared base.
  r.Class<DUCS, ArrivalSceneChanger>("DUCS");
  r.Class<Restartduct, DUCS>("Restartduct");
  r.Class<SCRIPY, ArrivalSceneChanger>("SCRIPY");
  r.Class<GoToDaycare, SceneChanger>("GoToDaycare");
  r.Class<ChangeScene, SceneChanger>("ChangeScene")
      .Field("sceneName", &ChangeScene::sceneName)
      .Op("LoadScene", &ChangeScene::LoadScene);
  r.Class<FP_Button2, SceneChanger>("FP_Button2")
      .Field("sceneName", &FP_Button2::sceneName)
      .Op("ChangeScene", &FP_Button2::ChangeScene);
  r.Class<QuorlenChangeSceneByNameWithButton, SceneChanger>("QuorlenChangeSceneByNameWithButton")
      .Op("LoadScene", &QuorlenChangeSceneByNameWithButton::LoadScene);
  r.Class<cvna, SceneChanger>("cvna")
      .Field("sceneToLoad", &cvna::sceneToLoad)
      .Field("waitTime", &cvna::waitTime)
      .Op("ChangeScene", &cvna::ChangeScene);
  // Both fields are registered, but Start's countdown overwrites whatever values they were given.
  r.Class<res, SceneChanger>("res")
      .Field("loadingStarted", &res::loadingStarted)
      .Field("secondsLeft", &res::secondsLeft)
      .Op("DelayLoadLevel", &res::DelayLoadLevel);
  r.Class<ObjectAppearAndReset, SceneChanger>("ObjectAppearAndReset")
      .Field("objectToAppear", &ObjectAppearAndReset::objectToAppear)
      .Field("appearDelay", &ObjectAppearAndReset::appearDelay)
      .Field("timer", &ObjectAppearAndReset::timer)
      .Field("objectAppeared", &ObjectAppearAndReset::objectAppeared)
      .Op("ResetScene", &ObjectAppearAndReset::ResetScene);
  r.Class<QRL_Script, Behaviour>("QRL_Script")
      .Field("pressPlayWindow", &QRL_Script::pressPlayWindow)
      .Op("MysteriousFunction", &QRL_Script::MysteriousFunction);
}
