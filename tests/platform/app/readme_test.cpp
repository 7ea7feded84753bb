// The README's layout names only what is there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// The layout section is cut out of the README, and backtick pairs in it are checked against the
// disk, relative to the folder above the assets.
TEST(Readme, EveryPathItsLayoutNamesExists) {
  const fs::path root = fs::path(GAME_ASSETS_DIR).parent_path();
  std::ifstream f(root / "README.md");
  ASSERT_TRUE(f) << "no README.md at " << root;
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t start = text.find("## Layout");
  ASSERT_NE(start, std::string::npos);
  // Searching from start + 1 skips the section's own heading. A "### " subheading does not end the
  // section, because the pattern wants a space after two hashes.
  const size_t end = text.find("\n## ", start + 1);
  const std::string layout = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  int named = 0;
  for (size_t open = layout.find('`'); open != std::string::npos; open = layout.find('`', open + 1)) {
    const size_t close = layout.find('`', open + 1);
    if (close == std::string::npos) break;
    const std::string item = layout.substr(open + 1, close - open - 1);
    // Resuming at the closing backtick keeps the pairs aligned; otherwise the text between two
    // items would be read as an item.
    open = close;
    // Single words and commands with spaces are not taken for paths.
    if (item.find('/') == std::string::npos || item.find(' ') != std::string::npos) continue;
    ++named;
    EXPECT_TRUE(fs::exists(root / item)) << "README names " << item << ", which does not exist";
  }
  // Without a minimum the test would pass when the section holds no paths.
  EXPECT_GT(named, 10);
}

}  // namespace
