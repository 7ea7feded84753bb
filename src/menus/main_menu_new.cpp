/*
 * Runs a title screen whose buttons call small methods that each set a known combination of
 * panels. Option tabs first clear everything through DisablePanels and then light their own panel
 * and underline. LoadScene starts a background load held short of activation, swaps the menu for
 * the loading screen and hands the operation to the LoadAsynchronously coroutine, which fills the
 * bar and decides when the level may take over. The loading_ flag spans that whole stretch and
 * blocks a second load. Theme choices are copied into the theme asset, from which the current
 * colours can be read.
 */
#include "menus/main_menu_new.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/engine/application.h"
#include "platform/input/input.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectables.h"

namespace {

// While activation is held the loader stops at this progress.
constexpr float kReadyProgress = 0.9f;

// Panels left unset are passed over, which is what lets optional ones such as the extras list stay
// empty.
void Show(const Ref<GameObject>& object, bool shown) {
  if (GameObject* go = object.Get()) go->SetActive(shown);
}

void PlaySound(const Ref<AudioSource>& source) {
  if (AudioSource* s = source.Get()) s->Play();
}

}  // namespace

// Puts the panels into a known state whatever was left active in the scene, then applies the
// chosen theme.
void MainMenuNew::Start() {
  CameraObject = GetComponent<Animator>();
  Show(playMenu, false);
  Show(exitMenu, false);
  Show(extrasMenu, false);
  Show(firstMenu, true);
  Show(mainMenu, true);
  SetThemeColors();
}

// The three side lists exclude each other: opening one closes the other two. The main list stays
// as it is here; the mobile variant hides it as well.
void MainMenuNew::PlayCampaign() {
  Show(exitMenu, false);
  Show(extrasMenu, false);
  Show(playMenu, true);
}

void MainMenuNew::PlayCampaignMobile() {
  PlayCampaign();
  Show(mainMenu, false);
}

// Besides closing the side lists this shows the main list again, which the mobile variants had
// hidden.
void MainMenuNew::ReturnMenu() {
  Show(playMenu, false);
  Show(extrasMenu, false);
  Show(exitMenu, false);
  Show(mainMenu, true);
}

void MainMenuNew::DisablePlayCampaign() { Show(playMenu, false); }

void MainMenuNew::AreYouSure() {
  Show(exitMenu, true);
  Show(extrasMenu, false);
  Show(playMenu, false);
}

void MainMenuNew::AreYouSureMobile() {
  Show(exitMenu, true);
  Show(extrasMenu, false);
  Show(mainMenu, false);
  Show(playMenu, false);
}

void MainMenuNew::ExtrasMenu() {
  Show(playMenu, false);
  Show(extrasMenu, true);
  Show(exitMenu, false);
}

void MainMenuNew::QuitGame() { ApplicationOf(world()).Quit(); }

void MainMenuNew::SetAnimate(float value) {
  if (Animator* a = CameraObject.Get()) a->SetFloat("Animate", value);
}

void MainMenuNew::Position1() { SetAnimate(0); }

// The campaign list is closed before the camera is sent to the other spot, so it is not still open
// when Position1 brings the camera back.
void MainMenuNew::Position2() {
  Show(playMenu, false);
  SetAnimate(1);
}

// Each tab method calls this first, which keeps the tabs exclusive. A new option panel or
// underline has to be added to this list, or it would stay visible when another tab opens.
void MainMenuNew::DisablePanels() {
  for (const Ref<GameObject>* o :
       {&PanelControls, &PanelVideo, &PanelGame, &PanelKeyBindings, &lineGame, &lineControls, &lineVideo,
        &lineKeyBindings, &PanelMovement, &lineMovement, &PanelCombat, &lineCombat, &PanelGeneral, &lineGeneral})
    Show(*o, false);
}

void MainMenuNew::GamePanel() {
  DisablePanels();
  Show(PanelGame, true);
  Show(lineGame, true);
}

void MainMenuNew::VideoPanel() {
  DisablePanels();
  Show(PanelVideo, true);
  Show(lineVideo, true);
}

void MainMenuNew::ControlsPanel() {
  DisablePanels();
  Show(PanelControls, true);
  Show(lineControls, true);
}

// The movement, combat and general tabs live on the key-bindings page, so they have to switch
// PanelKeyBindings on again after DisablePanels turned it off.
void MainMenuNew::MovementPanel() {
  DisablePanels();
  Show(PanelKeyBindings, true);
  Show(PanelMovement, true);
  Show(lineMovement, true);
}

void MainMenuNew::CombatPanel() {
  DisablePanels();
  Show(PanelKeyBindings, true);
  Show(PanelCombat, true);
  Show(lineCombat, true);
}

void MainMenuNew::GeneralPanel() {
  DisablePanels();
  Show(PanelKeyBindings, true);
  Show(PanelGeneral, true);
  Show(lineGeneral, true);
}

// Opens the page on its movement tab. The page's own underline must be lit after MovementPanel,
// because that call runs DisablePanels again and would put it out.
void MainMenuNew::KeyBindingsPanel() {
  DisablePanels();
  MovementPanel();
  Show(PanelKeyBindings, true);
  Show(lineKeyBindings, true);
}

void MainMenuNew::PlayHover() { PlaySound(hoverSound); }
void MainMenuNew::PlaySFXHover() { PlaySound(sliderSound); }
void MainMenuNew::PlaySwoosh() { PlaySound(swooshSound); }

void MainMenuNew::LoadScene(const std::string& scene) {
  if (scene.empty()) return;
  // One level at a time: a second choice while one loads would fight the
  // first for the loader.
  if (loading_) return;
  std::shared_ptr<AsyncOperation> operation = scenes().LoadSceneAsync(scene);
  // A name the loader refuses (it logs why) leaves the menu as it was, so the
  // player can pick again.
  if (!operation || operation->isDone()) return;
  // Holds the finished level back until the coroutine releases it. This is what makes the load
  // stop at kReadyProgress and leaves time for a key press.
  operation->allowSceneActivation = false;
  // Set only once the loader has accepted the scene, so a refused name does not block the next
  // choice.
  loading_ = true;
  Show(mainCanvas, false);
  Show(loadingMenu, true);
  StartCoroutine(LoadAsynchronously(operation));
}

// Counts only presses that begin in this frame. A finger already resting on the screen is past its
// Began phase and does not start the level.
bool MainMenuNew::NewPressThisFrame() {
  Input& in = input();
  if (in.anyKeyDown()) return true;
  // On a phone the screen is the only button there is.
  for (int i = 0; i < in.touchCount(); ++i)
    if (in.GetTouch(i).phase == TouchPhase::Began) return true;
  return false;
}

// The operation is taken by value, so the coroutine keeps its own share and the load outlives the
// LoadScene call that started it.
Routine MainMenuNew::LoadAsynchronously(std::shared_ptr<AsyncOperation> operation) {
  while (!operation->isDone()) {
    const float progress = operation->progress();
    // Stretches the held range over the whole bar: progress 0.45 gives 0.5 and 0.9 gives 1. The
    // clamp keeps the bar full if progress climbs past 0.9 after activation is allowed.
    if (Slider* bar = loadBar.Get()) bar->SetValue(std::clamp(progress / kReadyProgress, 0.0f, 1.0f));
    if (progress >= kReadyProgress) {
      // Input is looked at only once the level is ready, so a key pressed earlier during loading
      // does not skip the prompt.
      if (requireInputForNextScene) {
        if (Text* prompt = finishedLoadingText.Get()) prompt->gameObject()->SetActive(true);
        if (NewPressThisFrame()) operation->allowSceneActivation = true;
      } else {
        operation->allowSceneActivation = true;
      }
    }
    // Gives the frame back so the load can move on; without it the loop would spin forever on the
    // same progress.
    co_await NextFrame();
  }
  // A load that switched scenes took this menu with it; still being here
  // means the level file could not be built, so the menu comes back.
  log().Error("MainMenuNew: the level could not be loaded; back to the menu");
  // Cleared so that LoadScene accepts a new choice from the menu that is shown again.
  loading_ = false;
  Show(loadingMenu, false);
  Show(mainCanvas, true);
}

// Picks one of the three colour pairs and publishes it in the theme asset, keeping themeIndex in
// step with theme: custom2 gives 1.
void MainMenuNew::SetThemeColors() {
  Color graphic;
  Color32 text;
  int index = 0;
  switch (theme) {
    case Theme::custom1:
      graphic = themeController->custom1.graphic1;
      text = themeController->custom1.text1;
      index = 0;
      break;
    case Theme::custom2:
      graphic = themeController->custom2.graphic2;
      text = themeController->custom2.text2;
      index = 1;
      break;
    case Theme::custom3:
      graphic = themeController->custom3.graphic3;
      text = themeController->custom3.text3;
      index = 2;
      break;
    // A value outside the three sets leaves the colours and themeIndex as they were.
    default:
      return;
  }
  themeController->currentColor = graphic;
  themeController->textColor = text;
  themeIndex = index;
}

void MainMenuNew::SetTheme(int index) {
  // Checked before the cast, so theme never takes a value from here that has no colour set. An
  // index of 3 is logged and the old theme stays.
  if (index < 0 || index > 2) {
    log().Warning("MainMenuNew on '" + gameObject()->Path() + "': no theme " + std::to_string(index) +
                  " (0, 1 or 2); theme unchanged");
    return;
  }
  theme = static_cast<Theme>(index);
  SetThemeColors();
}

// The private loading_ can be registered here because the class names this function as a friend. A
// new button method needs its own Op line to be reachable by name.
void RegisterMainMenuNew(Registry& r) {
  r.Enum<MainMenuNew::Theme>();
  r.Class<MainMenuNew, Behaviour>("MainMenuNew")
      .RunTime("CameraObject", &MainMenuNew::CameraObject)
      .Field("theme", &MainMenuNew::theme)
      .Field("themeIndex", &MainMenuNew::themeIndex)
      .Field("themeController", &MainMenuNew::themeController)
      .Field("mainCanvas", &MainMenuNew::mainCanvas)
      .Field("PanelControls", &MainMenuNew::PanelControls)
      .Field("PanelVideo", &MainMenuNew::PanelVideo)
      .Field("PanelGame", &MainMenuNew::PanelGame)
      .Field("PanelKeyBindings", &MainMenuNew::PanelKeyBindings)
      .Field("PanelMovement", &MainMenuNew::PanelMovement)
      .Field("PanelCombat", &MainMenuNew::PanelCombat)
      .Field("PanelGeneral", &MainMenuNew::PanelGeneral)
      .Field("hoverSound", &MainMenuNew::hoverSound)
      .Field("sliderSound", &MainMenuNew::sliderSound)
      .Field("swooshSound", &MainMenuNew::swooshSound)
      .Field("mainMenu", &MainMenuNew::mainMenu)
      .Field("firstMenu", &MainMenuNew::firstMenu)
      .Field("playMenu", &MainMenuNew::playMenu)
      .Field("exitMenu", &MainMenuNew::exitMenu)
      .Field("extrasMenu", &MainMenuNew::extrasMenu)
      .Field("lineGame", &MainMenuNew::lineGame)
      .Field("lineVideo", &MainMenuNew::lineVideo)
      .Field("lineControls", &MainMenuNew::lineControls)
      .Field("lineKeyBindings", &MainMenuNew::lineKeyBindings)
      .Field("lineMovement", &MainMenuNew::lineMovement)
      .Field("lineCombat", &MainMenuNew::lineCombat)
      .Field("lineGeneral", &MainMenuNew::lineGeneral)
      .Field("loadingMenu", &MainMenuNew::loadingMenu)
      .Field("loadBar", &MainMenuNew::loadBar)
      .Field("finishedLoadingText", &MainMenuNew::finishedLoadingText)
      .Field("requireInputForNextScene", &MainMenuNew::requireInputForNextScene)
      .RunTime("loading", &MainMenuNew::loading_)
      .Op("PlayCampaign", &MainMenuNew::PlayCampaign)
      .Op("PlayCampaignMobile", &MainMenuNew::PlayCampaignMobile)
      .Op("ReturnMenu", &MainMenuNew::ReturnMenu)
      .Op("DisablePlayCampaign", &MainMenuNew::DisablePlayCampaign)
      .Op("AreYouSure", &MainMenuNew::AreYouSure)
      .Op("AreYouSureMobile", &MainMenuNew::AreYouSureMobile)
      .Op("ExtrasMenu", &MainMenuNew::ExtrasMenu)
      .Op("QuitGame", &MainMenuNew::QuitGame)
      .Op("Position1", &MainMenuNew::Position1)
      .Op("Position2", &MainMenuNew::Position2)
      .Op("DisablePanels", &MainMenuNew::DisablePanels)
      .Op("GamePanel", &MainMenuNew::GamePanel)
      .Op("VideoPanel", &MainMenuNew::VideoPanel)
      .Op("ControlsPanel", &MainMenuNew::ControlsPanel)
      .Op("MovementPanel", &MainMenuNew::MovementPanel)
      .Op("CombatPanel", &MainMenuNew::CombatPanel)
      .Op("GeneralPanel", &MainMenuNew::GeneralPanel)
      .Op("KeyBindingsPanel", &MainMenuNew::KeyBindingsPanel)
      .Op("PlayHover", &MainMenuNew::PlayHover)
      .Op("PlaySFXHover", &MainMenuNew::PlaySFXHover)
      .Op("PlaySwoosh", &MainMenuNew::PlaySwoosh)
      .Op("LoadScene", &MainMenuNew::LoadScene)
      .Op("SetThemeColors", &MainMenuNew::SetThemeColors)
      .Op("SetTheme", &MainMenuNew::SetTheme);
}
