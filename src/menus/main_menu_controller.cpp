/*
 * Turns button presses on the title menu into two separate effects: which panels are active, and
 * which Animator state plays. Start must run first, because it fetches the Animator the slides are
 * played on. The two button groups replace each other directly, while the four option pages go
 * through ShowOnly. The back operations only play a closing state and leave the active flags
 * alone, so the next open call is what sorts out the panels.
 */
#include "menus/main_menu_controller.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/engine/application.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_manager.h"

namespace {

// An unset panel field is skipped, so a menu that lacks some panels still works.
void Show(const Ref<GameObject>& object, bool shown) {
  if (GameObject* go = object.Get()) go->SetActive(shown);
}

}  // namespace

void MainMenuController::Start() {
  anim = GetComponent<Animator>();
  // Written on each start, so the number set on this component replaces whatever was stored under
  // that key.
  prefs().SetInt(kQuickSaveSlotKey, quickSaveSlotID);
}

// Without an Animator on the object the slide is dropped, but the callers have already switched
// their panels.
void MainMenuController::PlayState(const char* state) {
  if (Animator* a = anim.Get()) a->Play(state);
}

void MainMenuController::openOptions() {
  Show(MainOptionsPanel, true);
  Show(StartGameOptionsPanel, false);
  PlayState("buttonTweenAnims_on");
}

void MainMenuController::openStartGameOptions() {
  Show(MainOptionsPanel, false);
  Show(StartGameOptionsPanel, true);
  PlayState("buttonTweenAnims_on");
}

// Pages are matched by the object they point to. With GfxPanel passed, the comparison is true for
// it alone and the other three are hidden. If the wanted page is unset, the set pages are all
// hidden and the slide still plays.
void MainMenuController::ShowOnly(const Ref<GameObject>& page) {
  for (const Ref<GameObject>* p : {&GamePanel, &ControlsPanel, &GfxPanel, &LoadGamePanel})
    Show(*p, p->Get() == page.Get());
  PlayState("OptTweenAnim_on");
}

void MainMenuController::openOptions_Game() { ShowOnly(GamePanel); }
void MainMenuController::openOptions_Controls() { ShowOnly(ControlsPanel); }
void MainMenuController::openOptions_Gfx() { ShowOnly(GfxPanel); }
void MainMenuController::openContinue_Load() { ShowOnly(LoadGamePanel); }

void MainMenuController::back_options() { PlayState("buttonTweenAnims_off"); }
void MainMenuController::back_options_panels() { PlayState("OptTweenAnim_off"); }

void MainMenuController::newGame() {
  // An empty name stops here with a hint in the log, so the loader is not asked for a scene
  // without a name.
  if (newGameSceneName.empty()) {
    log().Info(
        "Please write a scene name in the 'newGameSceneName' field of the Main Menu Script and don't forget to add "
        "that scene in the Build Settings!");
    return;
  }
  scenes().LoadScene(newGameSceneName);
}

void MainMenuController::Quit() { ApplicationOf(world()).Quit(); }

void RegisterMainMenuController(Registry& r) {
  r.Class<MainMenuController, Behaviour>("MainMenuController")
      .RunTime("anim", &MainMenuController::anim)
      .Field("newGameSceneName", &MainMenuController::newGameSceneName)
      .Field("quickSaveSlotID", &MainMenuController::quickSaveSlotID)
      .Field("MainOptionsPanel", &MainMenuController::MainOptionsPanel)
      .Field("StartGameOptionsPanel", &MainMenuController::StartGameOptionsPanel)
      .Field("GamePanel", &MainMenuController::GamePanel)
      .Field("ControlsPanel", &MainMenuController::ControlsPanel)
      .Field("GfxPanel", &MainMenuController::GfxPanel)
      .Field("LoadGamePanel", &MainMenuController::LoadGamePanel)
      .Op("openOptions", &MainMenuController::openOptions)
      .Op("openStartGameOptions", &MainMenuController::openStartGameOptions)
      .Op("openOptions_Game", &MainMenuController::openOptions_Game)
      .Op("openOptions_Controls", &MainMenuController::openOptions_Controls)
      .Op("openOptions_Gfx", &MainMenuController::openOptions_Gfx)
      .Op("openContinue_Load", &MainMenuController::openContinue_Load)
      .Op("back_options", &MainMenuController::back_options)
      .Op("back_options_panels", &MainMenuController::back_options_panels)
      .Op("newGame", &MainMenuController::newGame)
      .Op("Quit", &MainMenuController::Quit)
      .Op("playClickSound", &MainMenuController::playClickSound)
      .Op("playHoverClip", &MainMenuController::playHoverClip);
}
