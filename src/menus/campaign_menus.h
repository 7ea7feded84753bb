#pragma once
// The campaign's menus. CampaignLevelList draws the level list from the
// project's campaign: every level with its number and name, a lock on the
// ones not yet open, the stars earned, and Back to the title; an open level
// starts from its beginning. CampaignTitle gives the title's Play (resume the
// level being played, from its last checkpoint, or start the first) and
// Levels entries.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/rect.h"
#include "platform/render/texture.h"

class MainMenuNew;
class Registry;
class Text;

class CampaignLevelList : public Behaviour {
 public:
  std::string heading = "Choose a level";
  std::vector<std::string> levelTitles;  // in campaign order; a missing one shows the scene's name
  Ref<Texture2D> lockImage;
  Ref<Texture2D> starImage;
  std::string titleScene = "Title";

  void Start() override;
  void Update() override;
  void OnGUI() override;

  void PlayLevel(int number);  // from 1; a locked or unknown level does nothing
  void Back();

  std::string TitleOf(int number) const;
  // Where level index (from 0) of count sits on a w × h screen, and Back (pixels, top left).
  static Rect Cell(int index, int count, float w, float h);
  static Rect BackRect(float w, float h);

 private:
  void Click();
  bool leaving = false;
};

class CampaignTitle : public Behaviour {
 public:
  Ref<MainMenuNew> menu;  // loads with its loading screen; without it the scene loads at once
  Ref<Text> playLabel;    // reads "Continue" once there is progress to resume
  std::string levelListScene = "LevelSelect";

  void Start() override;
  void Play();
  void Levels();

 private:
  void Load(const std::string& scene);
};

void RegisterCampaignMenus(Registry& r);
