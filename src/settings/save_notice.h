#pragma once
// Tells the player, on screen and in plain words, when their progress and settings
// could not be saved (a full disk, a folder the game may not write) or when the saved
// file was damaged and set aside. Each kind of trouble is told once per run, for a few
// seconds at the top of the screen; the details stay in the log for whoever helps them.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

class SaveNoticeSystem : public WorldSystem {
 public:
  static constexpr double kShownSeconds = 6;
  static constexpr const char* kCannotSave =
      "Your progress and settings could not be saved. Free some space on the device and try again.";
  static constexpr const char* kReset = "Your saved settings could not be read, so the game started with the defaults.";

  explicit SaveNoticeSystem(World& world) : WorldSystem(world) {}
  static SaveNoticeSystem* Of(World& world) { return world.Get<SaveNoticeSystem>(); }

  // The notice on screen now, or empty.
  const std::string& notice() const { return notice_; }

  void BeginFrame() override;
  nlohmann::json Dump() const override;

 private:
  void Tell(const char* text, bool& told);

  long long seenWritten_ = 0;  // log lines written when it last looked
  bool toldCannotSave_ = false;
  bool toldReset_ = false;
  std::string notice_;
  double until_ = 0;
  Ref<GameObject> overlay_;
};

class SaveNoticeOverlay : public Behaviour {
 public:
  void OnGUI() override;
};

void RegisterSaveNotice(class Registry& r);
