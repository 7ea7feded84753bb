/*
 * Replays input from a JSON script and records live input in the same format. Load checks the
 * entries and files their events, calls and dt under the frame number in frames_; ApplyFrame,
 * CallsAt and DtAt then look up one frame at a time. On the other side, CaptureFrame turns the
 * events an Input has applied into entries, and Save writes them as a list in the form LoadFile
 * reads. Reader and writer use the same field names, so a change to one side needs the same change
 * on the other.
 */
#include "platform/input/scripted_input.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>

#include "platform/core/json_limits.h"

namespace {

using nlohmann::json;

// Serves both directions, ReadEvents from name to phase and PhaseName back, so recorded phases
// load again.
constexpr std::pair<const char*, TouchPhase> kPhaseNames[] = {
    {"began", TouchPhase::Began}, {"moved", TouchPhase::Moved},       {"stationary", TouchPhase::Stationary},
    {"ended", TouchPhase::Ended}, {"canceled", TouchPhase::Canceled},
};

const char* PhaseName(TouchPhase phase) {
  for (const auto& [name, value] : kPhaseNames)
    if (value == phase) return name;
  return "began";
}

// A script's longest frame; the --dt option refuses the same.
constexpr double kMaxScriptDt = 10.0;
// Coordinates and deltas beyond this are no input a screen can give.
constexpr float kMaxCoordinate = 1e6f;
// Script files larger than this are refused before reading.
constexpr std::uintmax_t kMaxScriptBytes = 64u << 20;

std::optional<float> ReadCoordinate(const json& value) {
  auto f = json_limits::Float(value);
  if (!f || std::fabs(*f) > kMaxCoordinate) return std::nullopt;
  return f;
}

std::optional<Vector2> ReadVector(const json& value) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  auto x = ReadCoordinate(value[0]), y = ReadCoordinate(value[1]);
  if (!x || !y) return std::nullopt;
  return Vector2(*x, *y);
}

json WriteVector(Vector2 v) { return json::array({v.x, v.y}); }

// Reads one entry's input events; returns the reason when the entry is bad.
std::string ReadEvents(const json& entry, std::vector<InputEvent>& events) {
  // Shared by key, mouseButton and joystickButton, so an entry that names several of them presses
  // or releases them together. A missing and a non-boolean "down" both give nullopt.
  auto down = [&]() -> std::optional<bool> {
    auto it = entry.find("down");
    if (it == entry.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
  };

  // Fields are taken in this fixed order, whatever their order in the JSON, so the pointer
  // position is queued before a press from the same entry.
  if (auto it = entry.find("mousePosition"); it != entry.end()) {
    auto position = ReadVector(*it);
    if (!position) return "\"mousePosition\" must be [x, y]";
    InputEvent event;
    event.type = InputEvent::Type::MousePosition;
    event.vector = *position;
    events.push_back(event);
  }
  if (auto it = entry.find("mouseDelta"); it != entry.end()) {
    auto delta = ReadVector(*it);
    if (!delta) return "\"mouseDelta\" must be [x, y]";
    InputEvent event;
    event.type = InputEvent::Type::MouseDelta;
    event.vector = *delta;
    events.push_back(event);
  }
  if (auto it = entry.find("scroll"); it != entry.end()) {
    InputEvent event;
    event.type = InputEvent::Type::Scroll;
    // A bare number is vertical scroll: 3 becomes (0, 3).
    if (auto y = ReadCoordinate(*it)) {
      event.vector = Vector2(0, *y);
    } else if (auto scroll = ReadVector(*it)) {
      event.vector = *scroll;
    } else {
      return "\"scroll\" must be a number or [x, y]";
    }
    events.push_back(event);
  }
  if (auto it = entry.find("key"); it != entry.end()) {
    // Numeric codes start at 1, but a string such as "None" can still yield KeyCode::None, so the
    // test below rejects it by value.
    std::optional<KeyCode> key;
    if (it->is_string())
      key = KeyCodeFromName(it->get<std::string>());
    else if (auto code = json_limits::Int(*it, 1, kKeyCodeCount - 1))
      key = static_cast<KeyCode>(*code);
    if (!key || *key == KeyCode::None) return "unknown key " + it->dump();
    auto isDown = down();
    if (!isDown) return "\"key\" needs \"down\": true or false";
    // The type stays at InputEvent's default, which has to be Key for ApplyFrame to send this to
    // QueueKey.
    InputEvent event;
    event.key = *key;
    event.down = *isDown;
    events.push_back(event);
  }
  if (auto it = entry.find("mouseButton"); it != entry.end()) {
    auto button = json_limits::Int(*it, 0, kMouseButtonCount - 1);
    if (!button) return "\"mouseButton\" must be 0 to " + std::to_string(kMouseButtonCount - 1);
    auto isDown = down();
    if (!isDown) return "\"mouseButton\" needs \"down\": true or false";
    InputEvent event;
    // Mouse buttons travel as key events: button 2 becomes Mouse0 + 2, and CaptureFrame subtracts
    // Mouse0 again when recording.
    event.key = static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + static_cast<int>(*button));
    event.down = *isDown;
    events.push_back(event);
  }
  if (auto it = entry.find("joystickButton"); it != entry.end()) {
    std::optional<int> button;
    if (it->is_string())
      button = GamepadButtonFromName(it->get<std::string>());
    else if (auto number = json_limits::Int(*it, 0, kJoystickButtonCount - 1))
      button = static_cast<int>(*number);
    if (!button) return "unknown gamepad button " + it->dump() + " (SDL names: a, b, x, y, start, dpup, ...)";
    auto isDown = down();
    if (!isDown) return "\"joystickButton\" needs \"down\": true or false";
    InputEvent event;
    event.key = Input::PadKey(*button);
    event.down = *isDown;
    events.push_back(event);
  }
  if (auto it = entry.find("joystickAxis"); it != entry.end()) {
    auto value = entry.find("value");
    auto axis = json_limits::Int(*it, 0, 255);
    if (!axis) return "\"joystickAxis\" must be an axis number 0-255";
    auto number = value == entry.end() ? std::nullopt : json_limits::Float(*value);
    if (!number || std::fabs(*number) > kMaxCoordinate) return "\"joystickAxis\" needs a number \"value\"";
    InputEvent event;
    event.type = InputEvent::Type::JoystickAxis;
    event.id = static_cast<int>(*axis);
    event.value = *number;
    events.push_back(event);
  }
  if (auto it = entry.find("touch"); it != entry.end()) {
    if (!it->is_object()) return "\"touch\" must be an object";
    InputEvent event;
    event.type = InputEvent::Type::Touch;
    auto id = it->find("id");
    if (id != it->end()) {
      auto touchId = json_limits::Int(*id, 0, std::numeric_limits<int>::max());
      if (!touchId) return "touch \"id\" must be a whole number from 0";
      event.id = static_cast<int>(*touchId);
    }
    auto phase = it->find("phase");
    if (phase == it->end() || !phase->is_string()) return "touch needs a \"phase\"";
    bool known = false;
    for (const auto& [name, value] : kPhaseNames) {
      if (phase->get<std::string>() == name) {
        event.phase = value;
        known = true;
      }
    }
    if (!known) return "unknown touch phase " + phase->dump();
    auto position = it->find("position");
    if (position != it->end()) {
      auto p = ReadVector(*position);
      if (!p) return "touch \"position\" must be [x, y]";
      event.vector = *p;
    } else if (event.phase == TouchPhase::Began || event.phase == TouchPhase::Moved) {
      return "touch " + phase->dump() + " needs a \"position\"";
    } else {
      event.hasPosition = false;
    }
    events.push_back(event);
  }
  return {};
}

}  // namespace

// Returns false only when the document as a whole is unusable; a bad entry is warned about and
// skipped. The old script is dropped before the checks, so a failed load leaves no frames.
bool ScriptedInput::Load(const json& entries, std::string& error) {
  frames_.clear();
  if (!entries.is_array()) {
    error = "input script: expected a list of entries";
    return false;
  }
  if (json_limits::TooDeep(entries)) {
    error = "input script: nested deeper than " + std::to_string(json_limits::kMaxDepth) + " levels";
    return false;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const json& entry = entries[i];
    auto skip = [&](const std::string& reason) {
      Warn("input script: entry " + std::to_string(i) + ": " + reason + "; entry skipped");
    };
    if (!entry.is_object()) {
      skip("not an object");
      continue;
    }
    auto frameIt = entry.find("frame");
    auto frameNumber =
        frameIt == entry.end() ? std::nullopt : json_limits::Int(*frameIt, 0, std::numeric_limits<int>::max());
    if (!frameNumber) {
      skip("needs a \"frame\" number from 0");
      continue;
    }

    // Collected in a local first, because ReadEvents can fail after pushing some events. frames_
    // is touched only once events, dt and call have passed, so a rejected entry leaves nothing
    // behind.
    std::vector<InputEvent> events;
    if (std::string problem = ReadEvents(entry, events); !problem.empty()) {
      skip(problem);
      continue;
    }
    std::optional<float> dt;
    if (auto it = entry.find("dt"); it != entry.end()) {
      auto seconds = json_limits::Float(*it);
      if (!seconds || *seconds <= 0 || *seconds > kMaxScriptDt) {
        skip("\"dt\" must be a positive number of seconds, at most 10");
        continue;
      }
      dt = seconds;
    }
    const json* call = nullptr;
    if (auto it = entry.find("call"); it != entry.end()) {
      if (!it->is_object()) {
        skip("\"call\" must be an object");
        continue;
      }
      call = &*it;
    }
    // An entry with a valid frame but no recognised field, for example a misspelled one, is
    // reported instead of silently doing nothing.
    if (events.empty() && !dt && !call) {
      skip(
          "nothing to do (no key, mouseButton, mouseDelta, mousePosition, scroll, touch, "
          "joystickButton, joystickAxis, call or dt)");
      continue;
    }

    // operator[] creates the frame on first use, and later entries for it add to it in file order.
    // Events and calls pile up, but dt is replaced: 0.02 followed by 0.05 leaves 0.05.
    Frame& frame = frames_[static_cast<int>(*frameNumber)];
    frame.events.insert(frame.events.end(), events.begin(), events.end());
    if (dt) frame.dt = dt;
    if (call) frame.calls.push_back(*call);
  }
  return true;
}

// The paths that return before Load clear frames_ themselves, to match what a failed Load leaves.
bool ScriptedInput::LoadFile(const std::string& path, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    frames_.clear();
    error = path + ": cannot be read";
    return false;
  }
  // file_size runs before ec is tested, and on failure it returns the largest uintmax_t, so a
  // failed query takes this branch as well. The shift turns 64 << 20 bytes back into 64 for the
  // message.
  if (std::filesystem::file_size(path, ec) > kMaxScriptBytes || ec) {
    frames_.clear();
    error = path + ": larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Checked after the read, since bad() can only report an error that has happened by then; a file
  // that didn't open just gives empty text.
  if (!file.is_open() || file.bad()) {
    frames_.clear();
    error = path + ": cannot be read";
    return false;
  }
  json document;
  std::string parseError;
  if (!json_limits::Parse(text, document, parseError)) {
    frames_.clear();
    error = path + ": " + parseError;
    return false;
  }
  if (!Load(document, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// Leaves the script unchanged, so the same frame can be applied again. A frame with no entry
// queues nothing.
void ScriptedInput::ApplyFrame(int frame, Input& input) const {
  auto it = frames_.find(frame);
  if (it == frames_.end()) return;
  for (const InputEvent& event : it->second.events) {
    switch (event.type) {
      case InputEvent::Type::Key:
        input.QueueKey(event.key, event.down);
        break;
      case InputEvent::Type::MousePosition:
        input.QueueMousePosition(event.vector);
        break;
      case InputEvent::Type::MouseDelta:
        input.QueueMouseDelta(event.vector);
        break;
      case InputEvent::Type::Scroll:
        input.QueueScroll(event.vector);
        break;
      case InputEvent::Type::JoystickAxis:
        input.QueueJoystickAxis(event.id, event.value);
        break;
      case InputEvent::Type::Touch:
        if (event.hasPosition)
          input.QueueTouch(event.id, event.phase, event.vector);
        else
          input.QueueTouch(event.id, event.phase);
        break;
    }
  }
}

std::vector<json> ScriptedInput::CallsAt(int frame) const {
  auto it = frames_.find(frame);
  return it == frames_.end() ? std::vector<json>() : it->second.calls;
}

// Looks at exactly this frame and carries nothing over. Recordings list dt only where it changes,
// so a caller replaying one has to hold the last value itself.
std::optional<float> ScriptedInput::DtAt(int frame) const {
  auto it = frames_.find(frame);
  return it == frames_.end() ? std::nullopt : it->second.dt;
}

void ScriptedInput::Warn(const std::string& message) const {
  if (onWarning)
    onWarning(message);
  else
    std::cerr << "[warning] " << message << '\n';
}

void InputRecorder::CaptureFrame(int frame, float dt, const Input& input) {
  // The first capture finds lastDt_ empty and so writes dt; after that only a change does. Frames
  // of 0.02, 0.02 and 0.05 give entries for the first and third.
  if (!lastDt_ || *lastDt_ != dt) {
    entries_.push_back({{"frame", frame}, {"dt", dt}});
    lastDt_ = dt;
  }

  // Pointer motion only matters as the frame's total (and last position), so it is
  // written once per frame; presses and touches keep their order.
  std::optional<Vector2> position;
  std::optional<Vector2> delta;
  std::optional<Vector2> scroll;
  std::vector<json> ordered;
  for (const InputEvent& event : input.appliedEvents()) {
    if (event.simulated) continue;
    switch (event.type) {
      case InputEvent::Type::Key: {
        json entry = {{"frame", frame}, {"down", event.down}};
        const int code = static_cast<int>(event.key);
        // Subtracting the first code of a range gives the button index: Mouse1 gives 1. A code
        // below the range gives a negative number, hence the two-sided tests.
        const int mouse = code - static_cast<int>(KeyCode::Mouse0);
        const int pad = code - static_cast<int>(KeyCode::JoystickButton0);
        if (mouse >= 0 && mouse < kMouseButtonCount)
          entry["mouseButton"] = mouse;
        else if (pad >= 0 && pad < kJoystickButtonCount)
          entry["joystickButton"] = GamepadButtonName(pad);
        else
          entry["key"] = KeyCodeName(event.key);
        ordered.push_back(std::move(entry));
        break;
      }
      case InputEvent::Type::MousePosition:
        position = event.vector;
        break;
      case InputEvent::Type::MouseDelta:
        // An empty optional means no motion event. Moves of (3, 0) and (2, 1) add up to (5, 1),
        // and moves that cancel out still record (0, 0).
        delta = delta.value_or(Vector2()) + event.vector;
        break;
      case InputEvent::Type::Scroll:
        scroll = scroll.value_or(Vector2()) + event.vector;
        break;
      case InputEvent::Type::JoystickAxis:
        ordered.push_back({{"frame", frame}, {"joystickAxis", event.id}, {"value", event.value}});
        break;
      case InputEvent::Type::Touch: {
        json touch = {{"id", event.id}, {"phase", PhaseName(event.phase)}};
        // Leaving the field out makes ReadEvents set hasPosition to false again on load.
        if (event.hasPosition) touch["position"] = WriteVector(event.vector);
        ordered.push_back({{"frame", frame}, {"touch", std::move(touch)}});
        break;
      }
    }
  }
  // The position goes before the presses and touches, and the totals go after them. Load appends
  // entries in file order, so replay queues them in this order too.
  if (position) entries_.push_back({{"frame", frame}, {"mousePosition", WriteVector(*position)}});
  for (json& entry : ordered) entries_.push_back(std::move(entry));
  if (delta) entries_.push_back({{"frame", frame}, {"mouseDelta", WriteVector(*delta)}});
  if (scroll) {
    // Purely vertical scroll uses the short form that ReadEvents accepts: (0, -1) is written as
    // -1.
    json value = scroll->x == 0 ? json(scroll->y) : WriteVector(*scroll);
    entries_.push_back({{"frame", frame}, {"scroll", std::move(value)}});
  }
}

bool InputRecorder::Save(const std::string& path, std::string* error) const {
  // One entry per line keeps recordings readable and diffable.
  std::ostringstream text;
  text << "[\n";
  for (size_t i = 0; i < entries_.size(); ++i) {
    // ordered_json keeps insertion order, which puts "frame" first; plain json would sort the keys
    // by name.
    nlohmann::ordered_json entry = {{"frame", entries_[i]["frame"]}};
    for (const auto& [key, value] : entries_[i].items())
      if (key != "frame") entry[key] = value;
    text << "  " << entry.dump() << (i + 1 < entries_.size() ? ",\n" : "\n");
  }
  // With no entries the text is still a valid empty list.
  text << "]\n";

  std::ofstream file(path, std::ios::trunc);
  file << text.str();
  // A buffered write may fail only when it reaches the file, so the flush comes before the test;
  // otherwise the error would surface in the destructor, after true was returned.
  file.flush();
  if (!file) {
    if (error) *error = path + ": cannot be written";
    return false;
  }
  return true;
}
