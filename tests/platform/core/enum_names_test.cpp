/*
 * Checks that the one list of names given beside an enum serves both the JSON codec and the
 * registry. The codec reads names or numbers and writes a name where it has one; the registry
 * finds the enum by name or by type.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/reflect/registration.h"

namespace doors {
// Gaps, an alias and a member named like a common macro.
enum class Latch { None = 0, Hook = 2, Bolt = 5, Deadbolt = Bolt, Chain = 9 };
GAME_ENUM_NAMES(Latch, None, Hook, Bolt, Deadbolt, Chain)
}  // namespace doors

namespace {

using doors::Latch;

TEST(EnumNames, GivenBesideTheDeclarationServeCodecAndRegistry) {
  const EnumMembers& names = EnumNamesOf<Latch>();
  EXPECT_EQ(names.name, "Latch");
  // The alias has its own entry, so five names cover four values and Chain sits at index 4.
  ASSERT_EQ(names.members.size(), 5u);
  EXPECT_EQ(names.members[4], (std::pair<std::string, int>{"Chain", 9}));

  LoadContext ctx;
  WriteContext out;
  struct Case {
    nlohmann::json given;
    Latch read;
  } cases[] = {{"Hook", Latch::Hook}, {"Deadbolt", Latch::Bolt}, {9, Latch::Chain}, {"None", Latch::None}};
  for (const auto& c : cases) {
    Latch l = Latch::Hook;
    Codec<Latch>::Read(l, c.given, ctx);
    EXPECT_EQ(l, c.read) << c.given;
  }
  // The first name of a shared value is the one written; unnamed values stay numbers.
  EXPECT_EQ(Codec<Latch>::Write(Latch::Bolt, out), "Bolt");
  EXPECT_EQ(Codec<Latch>::Write(static_cast<Latch>(7), out), 7);
  EXPECT_EQ(Codec<Latch>::TypeName(), "Latch");

  // Names are case sensitive, and a JSON value that is neither string nor number throws.
  for (const nlohmann::json& bad : {nlohmann::json("hook"), nlohmann::json(true), nlohmann::json::array()}) {
    Latch l = Latch::Hook;
    EXPECT_THROW(Codec<Latch>::Read(l, bad, ctx), FieldError) << bad;
  }

  Registry r;
  // Registering the same enum again is harmless and leaves one entry.
  r.Enum<Latch>();
  r.Enum<Latch>();
  ASSERT_EQ(r.enums().size(), 1u);
  ASSERT_NE(r.FindEnum("Latch"), nullptr);
  EXPECT_EQ(r.FindEnum(typeid(Latch))->ValueOf("Chain"), 9);
}

}  // namespace
