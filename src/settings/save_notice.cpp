/*
 * Watches the log for the preferences store's complaints and turns them into a short on-screen
 * notice. BeginFrame matches new lines by their wording, Tell sets the text and its end time, and
 * the overlay draws whatever text the system holds. Rewording those log messages without changing
 * the matches here would silence the notice.
 */
#include "settings/save_notice.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/gui/gui.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"

void SaveNoticeSystem::BeginFrame() {
  // The preferences store reports its trouble to the log; read what came since last
  // time. The log keeps only its recent lines, so count what was written, not places.
  const Log& log = world_.log();
  const auto& lines = log.lines();
  long long written = 0;
  for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Debug})
    written += log.Written(level);
  // Starting again from zero makes the lines written since the clearing count as new.
  if (written < seenWritten_) seenWritten_ = 0;  // the log was cleared
  // With 250 written and 240 seen, the last 10 lines are read. If more were written than the log
  // keeps, the cap stops the start index from going below zero.
  const long long fresh = std::min<long long>(written - seenWritten_, static_cast<long long>(lines.size()));
  seenWritten_ = written;
  for (size_t i = lines.size() - static_cast<size_t>(fresh); i < lines.size(); ++i) {
    const LogLine& line = lines[i];
    if (line.level == LogLevel::Error && line.text.starts_with("the preferences folder ") &&
        line.text.find("cannot be used") != std::string::npos) {
      // Both kinds of save failure share one flag, so the player hears of them once.
      Tell(kCannotSave, toldCannotSave_);
      continue;
    }
    if (line.level != LogLevel::Warning || line.text.find("prefs.json") == std::string::npos) continue;
    if (line.text.starts_with("cannot save "))
      Tell(kCannotSave, toldCannotSave_);
    else if (line.text.find("kept aside as") != std::string::npos ||
             line.text.find("could not be moved to") != std::string::npos)
      Tell(kReset, toldReset_);
  }
  if (!notice_.empty() && world_.time().realtimeSinceStartup > until_) notice_.clear();
}

// The flag belongs to the kind of trouble and is never reset here. A second kind replaces the text
// on screen and restarts the six seconds.
void SaveNoticeSystem::Tell(const char* text, bool& told) {
  if (told) return;
  told = true;
  notice_ = text;
  until_ = world_.time().realtimeSinceStartup + kShownSeconds;
  if (overlay_.Get()) return;
  GameObject* go = world_.CreateGameObject("SaveNotice");
  go->AddComponent<SaveNoticeOverlay>();
  // The overlay must survive scene changes, since it is made only when a notice is told.
  world_.DontDestroyOnLoad(go);
  overlay_ = go;
}

nlohmann::json SaveNoticeSystem::Dump() const {
  return {{"saveNotice", notice_.empty() ? nlohmann::json(nullptr) : nlohmann::json(notice_)}};
}

void SaveNoticeOverlay::OnGUI() {
  SaveNoticeSystem* system = SaveNoticeSystem::Of(world());
  if (!system || system->notice().empty()) return;
  Screen& screen = Screen::Of(world());
  const float w = static_cast<float>(screen.width()), h = static_cast<float>(screen.height());
  // At 1920x1080 the font is round(43.2) = 43 and the box min(1728, 1290) = 1290 wide. The floor
  // of 18 keeps text readable on screens under 450 high.
  const float font = std::max(18.0f, std::round(h * 0.04f));
  GUIStyle style;
  style.fontSize = static_cast<int>(font);
  style.alignment = TextAnchor::MiddleCenter;
  style.wordWrap = true;
  style.normal.background = Color(0.12f, 0.02f, 0.02f, 0.85f);
  style.normal.textColor = Color::white;
  style.padding = font * 0.4f;
  const float width = std::min(w * 0.9f, font * 30);
  GUI::Box(Rect((w - width) / 2, h * 0.04f, width, font * 3.4f), GUIContent(system->notice()), style);
}

void RegisterSaveNotice(Registry& r) {
  r.Class<SaveNoticeOverlay, Behaviour>("SaveNoticeOverlay");
  r.System<SaveNoticeSystem>("SaveNotice", 60);
}
