#pragma once
// One-purpose pieces for menu screens: switching scenes by name or by place
// in the build list, quitting, opening a web page, a button press
// animation, and two pickers that show one object out of several (a model
// in a display spot, a skin among the children of a container).

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Animator;
class Button;
class Registry;

// Steps through the build list: the next or the previous scene.
class SceneSwitcher : public Behaviour {
 public:
  void playGame();
  void Back();
};

class LevelManager : public Behaviour {
 public:
  std::string sceneName;

  void PlayGame();
  void QuitGame();
};

class Menu : public Behaviour {
 public:
  void LoadScene(const std::string& sceneName);
};

// Opens URL when its button is clicked; only web addresses are opened. A link left
// without a URL opens the studio's page, the game setting "studioWebPage" of
// settings/game.json; with neither, its button is hidden, so no dead button shows.
class OpenURL : public Behaviour {
 public:
  Ref<Button> button;
  std::string URL = "https://example.com/";

  static constexpr const char* kGameSettings = "settings/game.json";

  void Start() override;
  void OpenLink();
  // The studio's web page from the game settings; empty when none is set.
  static std::string StudioWebPage(World& world);
};

class ButtonAnimation : public Behaviour {
 public:
  Ref<Animator> animator;  // replaced at start by the one on this object

  void Start() override;
  void OnButtonClick();
};

// Shows one of its models at the display spot.
class ButtonManager : public Behaviour {
 public:
  std::vector<Ref<GameObject>> models;
  Ref<GameObject> modelContainer;

  void ShowModel(int index);
};

// Shows one child of skinsContainer at a time; ChangeSkin steps and wraps.
class SELECTOR : public Behaviour {
 public:
  Ref<GameObject> skinsContainer;
  int currentSkinIndex = 0;
  bool isAnimating = false;

  void Start() override;
  void SetSelectedSkin(int index);
  void ChangeSkin(int direction);

 private:
  int SkinCount() const;
};

void RegisterSmallMenus(Registry& r);
