#pragma once

// Scripted input: a JSON list of entries applied at the start of given frames, so a
// headless run plays a session exactly. Frames count from 0.
//   {"frame": 10, "key": "w", "down": true}          key by name (or key code)
//   {"frame": 12, "mouseButton": 0, "down": true}
//   {"frame": 12, "mouseDelta": [5, -2]}             pixels, right and up positive
//   {"frame": 13, "mousePosition": [400, 300]}       pixels, origin bottom left
//   {"frame": 14, "scroll": 1}                       vertical, or [x, y]
//   {"frame": 15, "touch": {"id": 0, "phase": "began", "position": [100, 200]}}
//   {"frame": 16, "joystickAxis": 0, "value": 0.5}    SDL game-controller axis; stick up positive
//   {"frame": 16, "joystickButton": "start", "down": true}   by SDL name (or number)
//   {"frame": 20, "call": {"object": "Keypad", "method": "Number", "arg": 1}}
//   {"frame": 0, "dt": 0.0166}
// "call" and "dt" are not input: the app reads them through CallsAt and DtAt.
// InputRecorder writes what a real session did in the same format.

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input.h"

class ScriptedInput {
 public:
  std::function<void(std::string)> onWarning;  // unset: warnings go to stderr

  // Replaces the script. A bad entry is skipped with a warning naming its index and
  // the reason; false (with error set) only when the whole document is unusable.
  bool Load(const nlohmann::json& entries, std::string& error);
  bool LoadFile(const std::string& path, std::string& error);

  // Queues the frame's input events into input; call before that frame's BeginFrame.
  void ApplyFrame(int frame, Input& input) const;
  std::vector<nlohmann::json> CallsAt(int frame) const;
  std::optional<float> DtAt(int frame) const;
  int lastFrame() const { return frames_.empty() ? -1 : frames_.rbegin()->first; }

 private:
  struct Frame {
    std::vector<InputEvent> events;
    std::vector<nlohmann::json> calls;
    std::optional<float> dt;
  };

  std::map<int, Frame> frames_;

  void Warn(const std::string& message) const;
};

class InputRecorder {
 public:
  // Call once per frame after Input::BeginFrame, with the frame's unscaled step.
  // Keys the game pressed itself are left out: the replay presses them again.
  void CaptureFrame(int frame, float dt, const Input& input);
  const nlohmann::json& entries() const { return entries_; }
  bool Save(const std::string& path, std::string* error = nullptr) const;

 private:
  nlohmann::json entries_ = nlohmann::json::array();
  std::optional<float> lastDt_;
};
