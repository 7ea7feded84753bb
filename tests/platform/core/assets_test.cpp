/*
 * Builds a small folder tree with real files and symlinks in the temporary directory, then asks
 * AssetReader for paths in it and compares both the result and the error text. The fixture makes
 * the tree before each test and deletes it afterwards. One test runs a table of good and bad
 * paths, the other a file of extremely deep JSON.
 */
#include "platform/core/assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

// A game folder with assets/ and a sibling assets_evil/ whose name starts
// the same way, linked to from inside assets/.
class AssetPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder. A
    // folder left by an earlier run with the same id is removed first.
    base = fs::temp_directory_path() / ("asset-paths-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "assets" / "materials");
    fs::create_directories(base / "assets_evil");
    std::ofstream(base / "assets" / "materials" / "a.material.json") << R"({"shader": "Standard"})";
    std::ofstream(base / "assets_evil" / "secret.json") << R"({"secret": 1})";
    // Resolved, this link leads to base/assets_evil. A plain string prefix test against
    // base/assets would accept that, so the comparison has to go component by component.
    fs::create_directory_symlink(base / "assets_evil", base / "assets" / "evil");
    fs::create_directory_symlink(base / "assets" / "materials", base / "assets" / "alias");
  }
  void TearDown() override { fs::remove_all(base); }
  fs::path base;
};

TEST_F(AssetPaths, PathsStayInsideTheAssetsFolderByWholeComponents) {
  AssetReader reader((base / "assets").string());
  struct Case {
    const char* path;
    const char* error;  // empty: readable
  } cases[] = {
      {"materials/a.material.json", ""},
      {"alias/a.material.json", ""},  // a link that stays inside
      {"materials/../materials/./a.material.json", ""},
      {"evil/secret.json", "leaves the assets folder"},
      {"../assets_evil/secret.json", "leaves the assets folder"},
      {"/etc/passwd", "absolute paths"},
      {"materials/", "is a folder"},
      {"materials", "is a folder"},
      {"materials/none.json", "file not found"},
  };
  for (const Case& c : cases) {
    std::string text, error;
    const bool ok = reader.ReadText(c.path, text, error);
    if (*c.error == 0) {
      EXPECT_TRUE(ok) << c.path << ": " << error;
    } else {
      EXPECT_FALSE(ok) << c.path;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.path << ": " << error;
    }
  }
  // The same with a trailing separator on the root.
  AssetReader slashed((base / "assets").string() + "/");
  std::string text, error;
  EXPECT_TRUE(slashed.ReadText("materials/a.material.json", text, error)) << error;
  EXPECT_FALSE(slashed.ReadText("evil/secret.json", text, error));
}

TEST_F(AssetPaths, DeepJsonIsRefusedBeforeItIsParsed) {
  // The brackets balance, so this is valid JSON and its depth of 100000 is the one reason to
  // refuse it.
  std::ofstream(base / "assets" / "deep.json") << std::string(100000, '[') << std::string(100000, ']');
  AssetReader reader((base / "assets").string());
  nlohmann::json j;
  std::string error;
  EXPECT_FALSE(reader.ReadJson("deep.json", j, error));
  EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

}  // namespace
