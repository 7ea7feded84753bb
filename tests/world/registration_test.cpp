#include <gtest/gtest.h>

#include <set>

#include "game/register_all.h"
#include "platform/reflect/registry.h"

// The whole game's list on a fresh registry: every class once, each field once.
TEST(GameRegistration, EveryClassAndFieldIsRegisteredOnce) {
  Registry r;
  r.strict = true;
  ASSERT_NO_THROW(RegisterAllClasses(r));
  for (const auto& c : r.classes()) {
    std::set<std::string> names;
    for (const auto& f : c->fields) EXPECT_TRUE(names.insert(f.name).second) << c->name << "." << f.name;
  }
  for (const char* name : {"MenuManager", "MenuWindow", "MenuElement"}) EXPECT_NE(r.Find(name), nullptr) << name;
}
