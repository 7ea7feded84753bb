/*
 * Gives menu buttons their actions as small behaviours that share no state with one another. Scene
 * changes, quitting and links are passed on to the scene manager or the application, while the two
 * pickers switch game objects on and off themselves. Where a class has a Start, its other methods
 * build on it: the link settles its address there and the animated button finds its animator.
 */
#include "menus/small_menus.h"

#include <nlohmann/json.hpp>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/engine/application.h"
#include "platform/reflect/registration.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/selectables.h"

// Counts from the active scene's place in the build list: from index 2 this loads 3, and Back
// loads 1.
void SceneSwitcher::playGame() { scenes().LoadScene(scenes().GetActiveScene().buildIndex + 1); }

void SceneSwitcher::Back() { scenes().LoadScene(scenes().GetActiveScene().buildIndex - 1); }

void LevelManager::PlayGame() { scenes().LoadScene(sceneName); }

void LevelManager::QuitGame() { ApplicationOf(world()).Quit(); }

void Menu::LoadScene(const std::string& sceneName) { scenes().LoadScene(sceneName); }

// A missing settings file is normal and gives an empty string silently; an unreadable file or a
// value of the wrong type gives one too, but with a warning.
std::string OpenURL::StudioWebPage(World& world) {
  if (!world.assets().reader().Exists(kGameSettings)) return "";
  nlohmann::json j;
  std::string error;
  if (!world.assets().reader().ReadJson(kGameSettings, j, error) || !j.is_object()) {
    // An empty error here means the file was read but its top level is not an object.
    world.log().Warning(std::string(kGameSettings) + ": " + (error.empty() ? "not a JSON object" : error));
    return "";
  }
  const nlohmann::json page = j.value("studioWebPage", nlohmann::json(""));
  if (!page.is_string()) {
    world.log().Warning(std::string(kGameSettings) + ": \"studioWebPage\" must be a web address");
    return "";
  }
  return page.get<std::string>();
}

void OpenURL::Start() {
  // The studio page is looked up only when the field was left empty, so a link with its own
  // address never reads the settings.
  if (URL.empty()) URL = StudioWebPage(world());
  if (URL.empty()) {
    if (Button* b = button.Get()) b->gameObject()->SetActive(false);
    return;
  }
  // The button may outlive this behaviour; the listener checks.
  Ref<OpenURL> self(this);
  button->AddListener([self] {
    if (OpenURL* o = self.Get()) o->OpenLink();
  });
}

// The application refuses (and logs) anything but http and https.
void OpenURL::OpenLink() { ApplicationOf(world()).OpenURL(URL); }

void ButtonAnimation::Start() { animator = GetComponent<Animator>(); }

void ButtonAnimation::OnButtonClick() { animator->SetTrigger("ButtonPressed"); }

void ButtonManager::ShowModel(int index) {
  // Everything is hidden before the index is checked, so an index out of range or a destroyed
  // model leaves no model shown.
  for (const Ref<GameObject>& m : models)
    if (GameObject* go = m.Get()) go->SetActive(false);
  if (index < 0 || index >= static_cast<int>(models.size())) return;
  GameObject* model = models[index].Get();
  if (!model) return;
  model->SetActive(true);
  // The parent is set first because the local position is measured from it; zero then puts the
  // model exactly on the container.
  model->transform()->SetParent(modelContainer->transform());
  model->transform()->SetLocalPosition(Vector3(0, 0, 0));
}

void SELECTOR::Start() { SetSelectedSkin(currentSkinIndex); }

int SELECTOR::SkinCount() const { return skinsContainer->transform()->childCount(); }

// An index outside the children hides them all. currentSkinIndex is left as it was; ChangeSkin
// updates it before calling here.
void SELECTOR::SetSelectedSkin(int index) {
  Transform* container = skinsContainer->transform();
  for (int i = 0; i < container->childCount(); ++i) container->GetChild(i)->gameObject()->SetActive(i == index);
}

void SELECTOR::ChangeSkin(int direction) {
  if (isAnimating) return;
  const int count = SkinCount();
  // An empty container has nothing to step through.
  if (count == 0) return;
  if (currentSkinIndex >= 0 && currentSkinIndex < count)
    skinsContainer->transform()->GetChild(currentSkinIndex)->gameObject()->SetActive(false);
  // A step past either end lands on the opposite end: with 3 skins, 2 + 1 gives 0 and 0 - 1 gives
  // 2.
  currentSkinIndex += direction;
  if (currentSkinIndex < 0)
    currentSkinIndex = count - 1;
  else if (currentSkinIndex >= count)
    currentSkinIndex = 0;
  SetSelectedSkin(currentSkinIndex);
}

void RegisterSmallMenus(Registry& r) {
  r.Class<SceneSwitcher, Behaviour>("SceneSwitcher")
      .Op("playGame", &SceneSwitcher::playGame)
      .Op("Back", &SceneSwitcher::Back);
  r.Class<LevelManager, Behaviour>("LevelManager")
      .Field("sceneName", &LevelManager::sceneName)
      .Op("PlayGame", &LevelManager::PlayGame)
      .Op("QuitGame", &LevelManager::QuitGame);
  r.Class<Menu, Behaviour>("Menu").Op("LoadScene", &Menu::LoadScene);
  r.Class<OpenURL, Behaviour>("OpenURL")
      .Field("button", &OpenURL::button)
      .Field("URL", &OpenURL::URL)
      .Op("OpenLink", &OpenURL::OpenLink);
  r.Class<ButtonAnimation, Behaviour>("ButtonAnimation")
      .Field("animator", &ButtonAnimation::animator)
      .Op("OnButtonClick", &ButtonAnimation::OnButtonClick);
  r.Class<ButtonManager, Behaviour>("ButtonManager")
      .Field("models", &ButtonManager::models)
      .Field("modelContainer", &ButtonManager::modelContainer)
      .Op("ShowModel", &ButtonManager::ShowModel);
  r.Class<SELECTOR, Behaviour>("SELECTOR")
      .Field("skinsContainer", &SELECTOR::skinsContainer)
      .RunTime("currentSkinIndex", &SELECTOR::currentSkinIndex)
      .RunTime("isAnimating", &SELECTOR::isAnimating)
      .Op("SetSelectedSkin", &SELECTOR::SetSelectedSkin)
      .Op("ChangeSkin", &SELECTOR::ChangeSkin);
}
