#pragma once
// A simpler title menu: two button groups (main options, start-game options)
// and four option pages (game, controls, graphics, load game), slid on and
// off the screen by named states of the root object's Animator. "New game"
// loads a scene by name; the save slot number goes into the preferences
// every time the menu starts.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Animator;
class Registry;

class MainMenuController : public Behaviour {
 public:
  static constexpr const char* kQuickSaveSlotKey = "quickSaveSlot";

  Ref<Animator> anim;  // the root object's own, taken at start
  std::string newGameSceneName;
  int quickSaveSlotID = 0;
  Ref<GameObject> MainOptionsPanel;
  Ref<GameObject> StartGameOptionsPanel;
  Ref<GameObject> GamePanel, ControlsPanel, GfxPanel, LoadGamePanel;

  void Start() override;

  void openOptions();
  void openStartGameOptions();
  void openOptions_Game();
  void openOptions_Controls();
  void openOptions_Gfx();
  void openContinue_Load();
  void back_options();
  void back_options_panels();
  void newGame();
  void Quit();
  void playClickSound() {}
  void playHoverClip() {}

 private:
  void ShowOnly(const Ref<GameObject>& page);
  void PlayState(const char* state);
};

void RegisterMainMenuController(Registry& r);
