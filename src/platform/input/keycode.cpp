/*
 * Converts key codes and gamepad button numbers to text and back. Reading is lenient:
 * KeyCodeFromName tries a single character, a decimal code, the enum names, the aliases and last
 * the numbered button spellings, and the first form that fits decides. Writing is strict:
 * KeyCodeName takes names only from kKeyNames, so an alias read in comes out as the enum name.
 * Gamepad buttons have a table of their own, indexed by button number. The tables are constant, so
 * the functions share no changing state.
 */
#include "platform/input/keycode.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

// Row type of both key tables. The views point at string literals, which live as long as the
// program.
struct NamedKey {
  std::string_view name;
  KeyCode key;
};

// Every member of KeyCode by its own name, in numeric order.
constexpr NamedKey kKeyNames[] = {
    {"None", KeyCode::None},
    {"Backspace", KeyCode::Backspace},
    {"Tab", KeyCode::Tab},
    {"Clear", KeyCode::Clear},
    {"Return", KeyCode::Return},
    {"Pause", KeyCode::Pause},
    {"Escape", KeyCode::Escape},
    {"Space", KeyCode::Space},
    {"Exclaim", KeyCode::Exclaim},
    {"DoubleQuote", KeyCode::DoubleQuote},
    {"Hash", KeyCode::Hash},
    {"Dollar", KeyCode::Dollar},
    {"Percent", KeyCode::Percent},
    {"Ampersand", KeyCode::Ampersand},
    {"Quote", KeyCode::Quote},
    {"LeftParen", KeyCode::LeftParen},
    {"RightParen", KeyCode::RightParen},
    {"Asterisk", KeyCode::Asterisk},
    {"Plus", KeyCode::Plus},
    {"Comma", KeyCode::Comma},
    {"Minus", KeyCode::Minus},
    {"Period", KeyCode::Period},
    {"Slash", KeyCode::Slash},
    {"Alpha0", KeyCode::Alpha0},
    {"Alpha1", KeyCode::Alpha1},
    {"Alpha2", KeyCode::Alpha2},
    {"Alpha3", KeyCode::Alpha3},
    {"Alpha4", KeyCode::Alpha4},
    {"Alpha5", KeyCode::Alpha5},
    {"Alpha6", KeyCode::Alpha6},
    {"Alpha7", KeyCode::Alpha7},
    {"Alpha8", KeyCode::Alpha8},
    {"Alpha9", KeyCode::Alpha9},
    {"Colon", KeyCode::Colon},
    {"Semicolon", KeyCode::Semicolon},
    {"Less", KeyCode::Less},
    {"Equals", KeyCode::Equals},
    {"Greater", KeyCode::Greater},
    {"Question", KeyCode::Question},
    {"At", KeyCode::At},
    {"LeftBracket", KeyCode::LeftBracket},
    {"Backslash", KeyCode::Backslash},
    {"RightBracket", KeyCode::RightBracket},
    {"Caret", KeyCode::Caret},
    {"Underscore", KeyCode::Underscore},
    {"BackQuote", KeyCode::BackQuote},
    {"A", KeyCode::A},
    {"B", KeyCode::B},
    {"C", KeyCode::C},
    {"D", KeyCode::D},
    {"E", KeyCode::E},
    {"F", KeyCode::F},
    {"G", KeyCode::G},
    {"H", KeyCode::H},
    {"I", KeyCode::I},
    {"J", KeyCode::J},
    {"K", KeyCode::K},
    {"L", KeyCode::L},
    {"M", KeyCode::M},
    {"N", KeyCode::N},
    {"O", KeyCode::O},
    {"P", KeyCode::P},
    {"Q", KeyCode::Q},
    {"R", KeyCode::R},
    {"S", KeyCode::S},
    {"T", KeyCode::T},
    {"U", KeyCode::U},
    {"V", KeyCode::V},
    {"W", KeyCode::W},
    {"X", KeyCode::X},
    {"Y", KeyCode::Y},
    {"Z", KeyCode::Z},
    {"LeftCurlyBracket", KeyCode::LeftCurlyBracket},
    {"Pipe", KeyCode::Pipe},
    {"RightCurlyBracket", KeyCode::RightCurlyBracket},
    {"Tilde", KeyCode::Tilde},
    {"Delete", KeyCode::Delete},
    {"Keypad0", KeyCode::Keypad0},
    {"Keypad1", KeyCode::Keypad1},
    {"Keypad2", KeyCode::Keypad2},
    {"Keypad3", KeyCode::Keypad3},
    {"Keypad4", KeyCode::Keypad4},
    {"Keypad5", KeyCode::Keypad5},
    {"Keypad6", KeyCode::Keypad6},
    {"Keypad7", KeyCode::Keypad7},
    {"Keypad8", KeyCode::Keypad8},
    {"Keypad9", KeyCode::Keypad9},
    {"KeypadPeriod", KeyCode::KeypadPeriod},
    {"KeypadDivide", KeyCode::KeypadDivide},
    {"KeypadMultiply", KeyCode::KeypadMultiply},
    {"KeypadMinus", KeyCode::KeypadMinus},
    {"KeypadPlus", KeyCode::KeypadPlus},
    {"KeypadEnter", KeyCode::KeypadEnter},
    {"KeypadEquals", KeyCode::KeypadEquals},
    {"UpArrow", KeyCode::UpArrow},
    {"DownArrow", KeyCode::DownArrow},
    {"RightArrow", KeyCode::RightArrow},
    {"LeftArrow", KeyCode::LeftArrow},
    {"Insert", KeyCode::Insert},
    {"Home", KeyCode::Home},
    {"End", KeyCode::End},
    {"PageUp", KeyCode::PageUp},
    {"PageDown", KeyCode::PageDown},
    {"F1", KeyCode::F1},
    {"F2", KeyCode::F2},
    {"F3", KeyCode::F3},
    {"F4", KeyCode::F4},
    {"F5", KeyCode::F5},
    {"F6", KeyCode::F6},
    {"F7", KeyCode::F7},
    {"F8", KeyCode::F8},
    {"F9", KeyCode::F9},
    {"F10", KeyCode::F10},
    {"F11", KeyCode::F11},
    {"F12", KeyCode::F12},
    {"F13", KeyCode::F13},
    {"F14", KeyCode::F14},
    {"F15", KeyCode::F15},
    {"Numlock", KeyCode::Numlock},
    {"CapsLock", KeyCode::CapsLock},
    {"ScrollLock", KeyCode::ScrollLock},
    {"RightShift", KeyCode::RightShift},
    {"LeftShift", KeyCode::LeftShift},
    {"RightControl", KeyCode::RightControl},
    {"LeftControl", KeyCode::LeftControl},
    {"RightAlt", KeyCode::RightAlt},
    {"LeftAlt", KeyCode::LeftAlt},
    {"RightCommand", KeyCode::RightCommand},
    {"LeftCommand", KeyCode::LeftCommand},
    {"LeftWindows", KeyCode::LeftWindows},
    {"RightWindows", KeyCode::RightWindows},
    {"AltGr", KeyCode::AltGr},
    {"Help", KeyCode::Help},
    {"Print", KeyCode::Print},
    {"SysReq", KeyCode::SysReq},
    {"Break", KeyCode::Break},
    {"Menu", KeyCode::Menu},
    {"Mouse0", KeyCode::Mouse0},
    {"Mouse1", KeyCode::Mouse1},
    {"Mouse2", KeyCode::Mouse2},
    {"Mouse3", KeyCode::Mouse3},
    {"Mouse4", KeyCode::Mouse4},
    {"Mouse5", KeyCode::Mouse5},
    {"Mouse6", KeyCode::Mouse6},
    {"JoystickButton0", KeyCode::JoystickButton0},
    {"JoystickButton1", KeyCode::JoystickButton1},
    {"JoystickButton2", KeyCode::JoystickButton2},
    {"JoystickButton3", KeyCode::JoystickButton3},
    {"JoystickButton4", KeyCode::JoystickButton4},
    {"JoystickButton5", KeyCode::JoystickButton5},
    {"JoystickButton6", KeyCode::JoystickButton6},
    {"JoystickButton7", KeyCode::JoystickButton7},
    {"JoystickButton8", KeyCode::JoystickButton8},
    {"JoystickButton9", KeyCode::JoystickButton9},
    {"JoystickButton10", KeyCode::JoystickButton10},
    {"JoystickButton11", KeyCode::JoystickButton11},
    {"JoystickButton12", KeyCode::JoystickButton12},
    {"JoystickButton13", KeyCode::JoystickButton13},
    {"JoystickButton14", KeyCode::JoystickButton14},
    {"JoystickButton15", KeyCode::JoystickButton15},
    {"JoystickButton16", KeyCode::JoystickButton16},
    {"JoystickButton17", KeyCode::JoystickButton17},
    {"JoystickButton18", KeyCode::JoystickButton18},
    {"JoystickButton19", KeyCode::JoystickButton19},
};

// The spellings axis entries and older key fields use besides the enum names.
// Compared after lower-casing.
constexpr NamedKey kAliases[] = {
    {"up", KeyCode::UpArrow},
    {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},
    {"right", KeyCode::RightArrow},
    {"enter", KeyCode::Return},
    {"esc", KeyCode::Escape},
    {"left shift", KeyCode::LeftShift},
    {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl},
    {"right ctrl", KeyCode::RightControl},
    {"left alt", KeyCode::LeftAlt},
    {"right alt", KeyCode::RightAlt},
    {"left cmd", KeyCode::LeftCommand},
    {"right cmd", KeyCode::RightCommand},
    {"alt gr", KeyCode::AltGr},
    {"page up", KeyCode::PageUp},
    {"page down", KeyCode::PageDown},
    {"caps lock", KeyCode::CapsLock},
    {"scroll lock", KeyCode::ScrollLock},
    {"numlock", KeyCode::Numlock},
    {"num lock", KeyCode::Numlock},
    {"sys req", KeyCode::SysReq},
    {"[0]", KeyCode::Keypad0},
    {"[1]", KeyCode::Keypad1},
    {"[2]", KeyCode::Keypad2},
    {"[3]", KeyCode::Keypad3},
    {"[4]", KeyCode::Keypad4},
    {"[5]", KeyCode::Keypad5},
    {"[6]", KeyCode::Keypad6},
    {"[7]", KeyCode::Keypad7},
    {"[8]", KeyCode::Keypad8},
    {"[9]", KeyCode::Keypad9},
    {"[.]", KeyCode::KeypadPeriod},
    {"[/]", KeyCode::KeypadDivide},
    {"[*]", KeyCode::KeypadMultiply},
    {"[-]", KeyCode::KeypadMinus},
    {"[+]", KeyCode::KeypadPlus},
    {"[=]", KeyCode::KeypadEquals},
};

// The unsigned char parameter matters: std::tolower is undefined for negative values other than
// EOF, which a plain char can hold for bytes above 127.
std::string ToLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The size test has to come first, since this form of std::equal reads as many characters from b
  // as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Turns a bare number into a key only if kKeyNames lists it, so a number without a key gives
// nullopt instead of an enum value with no name.
std::optional<KeyCode> KnownCode(int code) {
  for (const NamedKey& entry : kKeyNames)
    if (static_cast<int>(entry.key) == code) return entry.key;
  return std::nullopt;
}

// "mouse 3" and "joystick button 12": a spaced prefix and a number in range.
std::optional<KeyCode> NumberedName(std::string_view lower, std::string_view prefix, KeyCode first, int count) {
  // The less-or-equal also turns away a bare prefix with no number after it.
  if (lower.size() <= prefix.size() || lower.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view digits = lower.substr(prefix.size());
  int index = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // from_chars stops at the first character it can't use, so "mouse 3x" fails the end test. It
  // also accepts a minus sign, hence the test below zero, and a number too large for int sets ec.
  if (ec != std::errc() || end != digits.data() + digits.size() || index < 0 || index >= count) return std::nullopt;
  // Relies on the enum values running on without gaps from first: index 3 after Mouse0 must be
  // Mouse3.
  return static_cast<KeyCode>(static_cast<int>(first) + index);
}

}  // namespace

// The order of the forms matters for short and numeric names. Nullopt means no form fits, while
// "None" is a match that yields KeyCode::None, so a caller needing a real key must test for that
// as well.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  // The all_of below is true for an empty range, so an empty name would pass as a number there.
  if (name.empty()) return std::nullopt;

  // One character means the key that types it, never a decimal code: "5" looks up character code
  // 53, whereas "53" reaches the same code through the number branch.
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    // Letter keys carry the lower-case character codes, so "W" and "w" both give 119.
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(std::tolower(c));
    // Printable ASCII runs from space (32) to tilde (126); control characters and bytes from 127
    // up name no key.
    if (c >= 32 && c < 127) return KnownCode(c);
    return std::nullopt;
  }

  if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); })) {
    int code = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
    // Only digits get here, so the one way to fail is a value too large for int, and end needs no
    // test.
    if (ec != std::errc()) return std::nullopt;
    return KnownCode(code);
  }

  // Compares without regard to case, so "leftshift" matches LeftShift. This pass also takes
  // "Mouse3"; the spaced "mouse 3" is left for NumberedName.
  for (const NamedKey& entry : kKeyNames)
    if (EqualsIgnoreCase(entry.name, name)) return entry.key;

  // The aliases are stored in lower case already, so lowering the input once is enough for them
  // and for the two prefixes below.
  const std::string lower = ToLower(name);
  for (const NamedKey& alias : kAliases)
    if (alias.name == lower) return alias.key;
  if (auto key = NumberedName(lower, "mouse ", KeyCode::Mouse0, kMouseButtonCount)) return key;
  if (auto key = NumberedName(lower, "joystick button ", KeyCode::JoystickButton0, kJoystickButtonCount)) return key;
  return std::nullopt;
}

// A code missing from the table becomes its decimal number, so the result is never empty.
std::string KeyCodeName(KeyCode key) {
  for (const NamedKey& entry : kKeyNames)
    if (entry.key == key) return std::string(entry.name);
  return std::to_string(static_cast<int>(key));
}

namespace {

// The index is the button number that the bindings store: dpup sits at 11, the default for Tool2.
// Reordering would change which button a name in prefs or scripts means. The length is tied to
// kJoystickButtonCount, so raising that without adding names would leave null pointers, which the
// lookups below can't handle.
constexpr const char* kGamepadButtonNames[kJoystickButtonCount] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "misc1",
    "paddle1",
    "paddle2",
    "paddle3",
    "paddle4",
};

}  // namespace

// The triggers aren't in this table; InputBindings::PadFromName handles them before it calls here.
std::optional<int> GamepadButtonFromName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (int i = 0; i < kJoystickButtonCount; ++i)
    if (lower == kGamepadButtonNames[i]) return i;
  return std::nullopt;
}

std::string GamepadButtonName(int button) {
  // The range is tested before indexing, so kPadNone (-1) and the trigger numbers give an empty
  // string.
  return button >= 0 && button < kJoystickButtonCount ? kGamepadButtonNames[button] : "";
}
