/*
 * Pins down the numbers behind the key codes and the conversion between codes and names in both
 * directions. Fixed values guard the numbering, a table covers the spellings that are accepted or
 * refused, and a loop over the whole range checks that each name leads back to its code.
 */
#include "platform/input/keycode.h"

#include <gtest/gtest.h>

namespace {

// Stored numbers would point to other keys if the enum shifted. Letters and digits use their ASCII
// values, with letters in lower case: A is 97. The count is one past the last code, 349 + 1 = 350.
TEST(KeyCodeNumbers, FollowTheClassicLayoutSceneFilesStore) {
  EXPECT_EQ(static_cast<int>(KeyCode::A), 97);
  EXPECT_EQ(static_cast<int>(KeyCode::Z), 122);
  EXPECT_EQ(static_cast<int>(KeyCode::Alpha9), 57);
  EXPECT_EQ(static_cast<int>(KeyCode::KeypadEquals), 272);
  EXPECT_EQ(static_cast<int>(KeyCode::LeftArrow), 276);
  EXPECT_EQ(static_cast<int>(KeyCode::F15), 296);
  EXPECT_EQ(static_cast<int>(KeyCode::LeftControl), 306);
  EXPECT_EQ(static_cast<int>(KeyCode::LeftAlt), 308);
  EXPECT_EQ(static_cast<int>(KeyCode::Mouse6), 329);
  EXPECT_EQ(static_cast<int>(KeyCode::JoystickButton19), 349);
  EXPECT_EQ(kKeyCodeCount, 350);
}

TEST(KeyCodeFromName, AcceptsEnumNamesCharactersSpacedSpellingsAndNumbers) {
  struct Case {
    const char* name;
    // No value means the name was not recognised, which differs from the valid code None.
    std::optional<KeyCode> expected;
  };
  // A single digit is the character on the key, so "3" is Alpha3, while longer numbers are codes,
  // so "13" is Return. Indexes past the last button and numbers too large for an int are refused.
  const Case cases[] = {
      {"LeftShift", KeyCode::LeftShift},
      {"leftshift", KeyCode::LeftShift},
      {"mouse0", KeyCode::Mouse0},
      {"Alpha3", KeyCode::Alpha3},
      {"F1", KeyCode::F1},
      {"f12", KeyCode::F12},
      {"UpArrow", KeyCode::UpArrow},
      {"w", KeyCode::W},
      {"W", KeyCode::W},
      {"3", KeyCode::Alpha3},
      {" ", KeyCode::Space},
      {"/", KeyCode::Slash},
      {"left", KeyCode::LeftArrow},
      {"Right", KeyCode::RightArrow},
      {"up", KeyCode::UpArrow},
      {"down", KeyCode::DownArrow},
      {"space", KeyCode::Space},
      {"left shift", KeyCode::LeftShift},
      {"left ctrl", KeyCode::LeftControl},
      {"right alt", KeyCode::RightAlt},
      {"mouse 0", KeyCode::Mouse0},
      {"Mouse 6", KeyCode::Mouse6},
      {"joystick button 19", KeyCode::JoystickButton19},
      {"escape", KeyCode::Escape},
      {"return", KeyCode::Return},
      {"enter", KeyCode::Return},
      {"[+]", KeyCode::KeypadPlus},
      {"306", KeyCode::LeftControl},
      {"323", KeyCode::Mouse0},
      {"13", KeyCode::Return},
      {"None", KeyCode::None},
      {"", std::nullopt},
      {"mouse 7", std::nullopt},
      {"joystick button 20", std::nullopt},
      {"mouse", std::nullopt},
      {"shiftish", std::nullopt},
      {"314", std::nullopt},  // a gap in the numbering
      {"99999999999", std::nullopt},
      {"\x01", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.expected) << '"' << c.name << '"';
}

TEST(KeyCodeName, EveryNamedCodeReadsBackToItself) {
  int named = 0;
  for (int code = 0; code < kKeyCodeCount; ++code) {
    const auto key = static_cast<KeyCode>(code);
    const std::string name = KeyCodeName(key);
    // An unused code is named by its own number. It is skipped because such a name does not read
    // back: 314 gives no key.
    if (name == std::to_string(code)) continue;  // unused number
    ++named;
    EXPECT_EQ(KeyCodeFromName(name), key) << name;
  }
  // Without this floor the loop would also pass if every code were skipped as unused.
  EXPECT_GT(named, 150);
  EXPECT_EQ(KeyCodeName(KeyCode::LeftControl), "LeftControl");
  EXPECT_EQ(KeyCodeName(KeyCode::W), "W");
  EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(314)), "314");
}

}  // namespace
