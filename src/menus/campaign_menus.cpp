/*
 * Shows the campaign's levels as a clickable list and drives the title screen's play and
 * level-list actions. Both classes ask the campaign functions for the level order and progress and
 * keep no copy of their own. The list lays itself out from the screen size on each GUI pass, and a
 * click, key or registered operation ends in PlayLevel or Back, where the shared leaving flag lets
 * a single scene load through. The title picks the scene to continue with and loads it through its
 * menu if one is set, otherwise directly.
 */
#include "menus/campaign_menus.h"

#include <algorithm>
#include <cmath>

#include "menus/campaign_progress.h"
#include "menus/main_menu_new.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/graphic.h"

namespace {

// Hover and active get the same text colour as normal, so a label does not change under the
// pointer.
GUIStyle Style(int size, TextAnchor alignment, Color color) {
  GUIStyle style;
  style.fontSize = size;
  style.alignment = alignment;
  style.normal.textColor = color;
  style.hover.textColor = color;
  style.active.textColor = color;
  return style;
}

GUIStyle Panel(Color normal, Color hover, Color active, int size) {
  GUIStyle style = Style(size, TextAnchor::MiddleCenter, Color(0.92f, 0.88f, 0.85f, 1));
  style.normal.background = normal;
  style.hover.background = hover;
  style.active.background = active;
  return style;
}

}  // namespace

// --- CampaignLevelList -------------------------------------------------------------

std::string CampaignLevelList::TitleOf(int number) const {
  // Numbers count from 1, the vectors from 0. A missing or empty title falls back to the level's
  // scene name, and a number outside the campaign gives an empty string.
  if (number >= 1 && number <= static_cast<int>(levelTitles.size()) && !levelTitles[number - 1].empty())
    return levelTitles[number - 1];
  const auto& levels = campaign::Levels(world());
  return number >= 1 && number <= static_cast<int>(levels.size()) ? levels[number - 1] : "";
}

// Reached from a paused level, the list runs the game again.
void CampaignLevelList::Start() { time().timeScale = 1; }

void CampaignLevelList::Update() {
  constexpr int kPadB = 1;  // SDL's game-controller B
  if (input().GetKeyDown(KeyCode::Escape) || input().GetKeyDown(Input::PadKey(kPadB))) Back();
}

void CampaignLevelList::PlayLevel(int number) {
  const auto& levels = campaign::Levels(world());
  // Also a registered operation, so the number may come from outside the list: range and lock are
  // checked here even though OnGUI filters clicks itself.
  if (leaving || number < 1 || number > static_cast<int>(levels.size())) return;
  if (!campaign::IsUnlocked(world(), number)) {
    log().Info("level " + std::to_string(number) + " is locked");
    return;
  }
  // Set only after the checks pass, so a refused level leaves the list usable.
  leaving = true;
  Click();
  const std::string& scene = levels[number - 1];
  // Chosen from the list, a level starts from its beginning.
  campaign::ForgetCheckpoint(world(), scene);
  scenes().LoadScene(scene);
}

void CampaignLevelList::Back() {
  // The key in Update and the button in OnGUI can both ask to leave; the second request ends here.
  if (leaving) return;
  leaving = true;
  Click();
  scenes().LoadScene(titleScene);
}

// Example: 5 levels on 1600 x 1000 give 2 columns and 3 rows. The height is min(140, 210) = 140
// and the width min(688, 1050) = 688, so index 3 lands at the top of the right column, x = 99.5 +
// 713 = 812.5, y = 160.
Rect CampaignLevelList::Cell(int index, int count, float w, float h) {
  // One column for a short campaign, two beside each other for a longer one;
  // rows share the space between the heading and Back, filling the left column first.
  const int columns = count > 4 ? 2 : 1;
  // Rounds up, so an odd level gets its own row. The minimum of 1 matters for an empty campaign:
  // OnGUI still asks for cell 0, and index / rows would divide by zero.
  const int rows = std::max(1, (count + columns - 1) / columns);
  const float top = h * 0.16f, bottom = h * 0.84f;
  const float gap = h * 0.025f;
  // Long lists shrink to fit: 12 levels at height 1000 make 6 rows of 92.5, which with five gaps
  // of 25 end exactly at 840.
  const float rowHeight = std::min(h * 0.14f, (bottom - top - gap * (rows - 1)) / rows);
  const float columnWidth = std::min(w * (columns == 2 ? 0.43f : 0.6f), rowHeight * 7.5f);
  const float left = (w - columnWidth * columns - gap * (columns - 1)) / 2;
  return Rect(left + (index / rows) * (columnWidth + gap), top + (index % rows) * (rowHeight + gap), columnWidth,
              rowHeight);
}

Rect CampaignLevelList::BackRect(float w, float h) {
  // The lower limits take over on small screens: at height 400 the share would be 34, so the
  // button is 40 high.
  const float backWidth = std::max(160.0f, w * 0.18f), backHeight = std::max(40.0f, h * 0.085f);
  return Rect((w - backWidth) / 2, h * 0.885f, backWidth, backHeight);
}

void CampaignLevelList::Click() {
  if (AudioSource* click = GetComponent<AudioSource>()) click->Play();
}

void CampaignLevelList::OnGUI() {
  const Screen& screen = Screen::Of(world());
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  const int count = static_cast<int>(campaign::Levels(world()).size());

  GUI::Label(Rect(0, h * 0.03f, w, h * 0.1f), heading,
             Style(std::max(18, static_cast<int>(h * 0.065f)), TextAnchor::MiddleCenter, Color(0.9f, 0.86f, 0.82f, 1)));

  // Every cell has the same height, so the first one sets the font and icon sizes for all.
  const float rowHeight = Cell(0, count, w, h).height;
  const int nameSize = std::max(14, static_cast<int>(rowHeight * 0.36f));

  const GUIStyle open = Panel(Color(0.24f, 0.05f, 0.04f, 0.95f), Color(0.38f, 0.08f, 0.06f, 0.97f),
                              Color(0.55f, 0.1f, 0.07f, 1), nameSize);
  // The same colour in all three states keeps a locked row from reacting to the pointer.
  const GUIStyle shut = Panel(Color(0.1f, 0.09f, 0.09f, 0.9f), Color(0.1f, 0.09f, 0.09f, 0.9f),
                              Color(0.1f, 0.09f, 0.09f, 0.9f), nameSize);
  for (int i = 0; i < count; ++i) {
    const int number = i + 1;
    const Rect cell = Cell(i, count, w, h);
    const bool unlocked = campaign::IsUnlocked(world(), number);
    // The button call also draws the row, so it runs for locked levels too and only its click is
    // dropped. Its text is empty because the labels below are drawn over it.
    if (GUI::Button(cell, "", unlocked ? open : shut) && unlocked) PlayLevel(number);

    // The name keeps the middle; the lock or the stars keep a strip at the right end.
    const float pad = rowHeight * 0.2f;
    const float icon = rowHeight * 0.5f;
    const float strip = icon * static_cast<float>(campaign::kMaxStars) + pad;
    const Color ink = unlocked ? Color(0.95f, 0.9f, 0.86f, 1) : Color(0.55f, 0.52f, 0.5f, 1);
    GUI::Label(Rect(cell.x + pad, cell.y, rowHeight * 0.6f, cell.height), std::to_string(number),
               Style(static_cast<int>(nameSize * 1.2f), TextAnchor::MiddleLeft, ink));
    // The width is what remains after the number and the strip, so the name ends where the first
    // star slot begins.
    GUI::Label(Rect(cell.x + pad + rowHeight * 0.7f, cell.y, cell.width - strip - pad - rowHeight * 0.7f, cell.height),
               TitleOf(number), Style(nameSize, TextAnchor::MiddleLeft, ink));
    const float iconY = cell.y + (cell.height - icon) / 2;
    if (!unlocked) {
      const Rect lock(cell.x + cell.width - pad - icon, iconY, icon, icon);
      if (lockImage)
        GUI::DrawTexture(lock, lockImage.Get(), ScaleMode::ScaleToFit);
      else
        GUI::Label(lock, "locked", Style(nameSize / 2, TextAnchor::MiddleRight, ink));
      continue;
    }
    const int stars = campaign::Stars(world(), number);
    for (int s = 0; s < stars; ++s) {
      // Slots fill from the left of the strip, so a level with fewer stars leaves its gap at the
      // right end.
      const Rect star(cell.x + cell.width - pad - icon * static_cast<float>(campaign::kMaxStars - s), iconY, icon,
                      icon);
      if (starImage) GUI::DrawTexture(star, starImage.Get(), ScaleMode::ScaleToFit);
    }
  }

  const Rect back = BackRect(w, h);
  const float backHeight = back.height;
  if (GUI::Button(back, "Back",
                  Panel(Color(0.16f, 0.14f, 0.14f, 0.95f), Color(0.3f, 0.1f, 0.08f, 0.97f),
                        Color(0.45f, 0.1f, 0.07f, 1), std::max(16, static_cast<int>(backHeight * 0.45f)))))
    Back();
}

// --- CampaignTitle ----------------------------------------------------------------

void CampaignTitle::Start() {
  const auto& levels = campaign::Levels(world());
  const std::string next = campaign::ContinueScene(world());
  // The empty check must come first, as front() needs an element. Being on the first level counts
  // as progress only if a checkpoint is stored for it.
  const bool progress = !levels.empty() && (next != levels.front() || prefs().HasKey(campaign::CheckpointKey(next)));
  if (Text* label = playLabel.Get(); label && progress) label->text = "Continue";
}

void CampaignTitle::Play() {
  // Asked again at the press rather than remembered from Start; an empty answer is logged and the
  // title stays up.
  const std::string scene = campaign::ContinueScene(world());
  if (scene.empty()) {
    log().Error("CampaignTitle on " + Path() + ": the project lists no campaign; nothing to play");
    return;
  }
  Load(scene);
}

void CampaignTitle::Levels() { Load(levelListScene); }

void CampaignTitle::Load(const std::string& scene) {
  if (MainMenuNew* m = menu.Get())
    m->LoadScene(scene);
  else
    scenes().LoadScene(scene);
}

void RegisterCampaignMenus(Registry& r) {
  r.Class<CampaignLevelList, Behaviour>("CampaignLevelList")
      .Field("heading", &CampaignLevelList::heading)
      .Field("levelTitles", &CampaignLevelList::levelTitles)
      .Field("lockImage", &CampaignLevelList::lockImage)
      .Field("starImage", &CampaignLevelList::starImage)
      .Field("titleScene", &CampaignLevelList::titleScene)
      .Op("PlayLevel", &CampaignLevelList::PlayLevel)
      .Op("Back", &CampaignLevelList::Back);
  r.Class<CampaignTitle, Behaviour>("CampaignTitle")
      .Field("menu", &CampaignTitle::menu)
      .Field("playLabel", &CampaignTitle::playLabel)
      .Field("levelListScene", &CampaignTitle::levelListScene)
      .Op("Play", &CampaignTitle::Play)
      .Op("Levels", &CampaignTitle::Levels);
}
