#pragma once
// The title screen. Sits on the menu's root object and switches the menu's
// panels in answer to its buttons: the first screen, the main list, the
// campaign list, the quit question, the extras list, the option pages with
// their tab underlines and the loading screen. A level starts by loading its
// scene in the background while the loading bar fills; the level replaces the
// menu as soon as it is ready, or on the next key press or touch when
// requireInputForNextScene is set.
//
// The scene gives every panel, the three feedback sounds, the loading bar,
// the "press a key" prompt and the shared theme asset. The root object
// carries the Animator whose float "Animate" moves the camera between the two
// menu spots (0 and 1).

#include <memory>
#include <string>

#include "menus/themed_ui.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/reflect/enum_names.h"

class Animator;
class AudioSource;
class AsyncOperation;
class Registry;
class Slider;
class Text;

class MainMenuNew : public Behaviour {
 public:
  enum class Theme { custom1 = 0, custom2 = 1, custom3 = 2 };

  Ref<Animator> CameraObject;  // the root object's own, taken at start
  Theme theme = Theme::custom1;
  int themeIndex = 0;
  Ref<ThemedUIData> themeController;
  Ref<GameObject> mainCanvas;
  Ref<GameObject> PanelControls, PanelVideo, PanelGame, PanelKeyBindings, PanelMovement, PanelCombat, PanelGeneral;
  Ref<AudioSource> hoverSound, sliderSound, swooshSound;
  Ref<GameObject> mainMenu;
  Ref<GameObject> firstMenu;
  Ref<GameObject> playMenu;
  Ref<GameObject> exitMenu;
  Ref<GameObject> extrasMenu;  // may be left empty
  Ref<GameObject> lineGame, lineVideo, lineControls, lineKeyBindings, lineMovement, lineCombat, lineGeneral;
  Ref<GameObject> loadingMenu;
  Ref<Slider> loadBar;
  Ref<Text> finishedLoadingText;
  bool requireInputForNextScene = false;

  void Start() override;

  void PlayCampaign();
  void PlayCampaignMobile();
  void ReturnMenu();
  void DisablePlayCampaign();
  void AreYouSure();
  void AreYouSureMobile();
  void ExtrasMenu();
  void QuitGame();
  void Position1();
  void Position2();
  void DisablePanels();
  void GamePanel();
  void VideoPanel();
  void ControlsPanel();
  void MovementPanel();
  void CombatPanel();
  void GeneralPanel();
  void KeyBindingsPanel();
  void PlayHover();
  void PlaySFXHover();
  void PlaySwoosh();
  void LoadScene(const std::string& scene);
  void SetThemeColors();
  // The options page's theme buttons: picks a set (0, 1 or 2) and applies it.
  void SetTheme(int index);

  bool loading() const { return loading_; }

 private:
  friend void RegisterMainMenuNew(Registry& r);
  Routine LoadAsynchronously(std::shared_ptr<AsyncOperation> operation);
  bool NewPressThisFrame();
  void SetAnimate(float value);

  bool loading_ = false;
};
GAME_ENUM_NAMES(MainMenuNew::Theme, custom1, custom2, custom3)

void RegisterMainMenuNew(Registry& r);
