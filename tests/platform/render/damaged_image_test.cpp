// Damaged image files are refused with a reason of their own, never a crash or the
// reason left over from an earlier file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/texture.h"

namespace {

void Put32(std::vector<unsigned char>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(v >> s));
}

void Chunk(std::vector<unsigned char>& b, const char* type, uint32_t length, const std::vector<unsigned char>& data) {
  Put32(b, length);
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  Put32(b, 0);  // the decoder does not check the checksum
}

// A 1x1 RGBA picture whose second data chunk claims a length that overflows the decoder's
// running offset: the decoder gives up without saying why.
std::vector<unsigned char> OverflowingPng() {
  std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Chunk(b, "IHDR", 13, {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
  Chunk(b, "IDAT", 16, std::vector<unsigned char>(16, 0));
  Put32(b, 0x7fffffffu);
  b.insert(b.end(), {'I', 'D', 'A', 'T'});
  return b;
}

TEST(DamagedImages, EachFailureNamesItsOwnReason) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  const std::vector<Case> cases = {
      {"not an image", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"an overflowing chunk after an earlier failure", OverflowingPng()},
      {"a truncated header", {0x89, 'P', 'N', 'G'}},
  };
  for (const Case& c : cases) {
    Texture2D t;
    std::string error;
    EXPECT_FALSE(t.LoadImage(c.bytes, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(t.width(), Texture2D().width()) << c.what << ": a failed load keeps the texture as it was";
  }
  // The overflow sets no reason of its own: what it reports must not be the first file's.
  Texture2D first, second;
  std::string e1, e2;
  first.LoadImage(cases[0].bytes, e1);
  second.LoadImage(OverflowingPng(), e2);
  EXPECT_NE(e1, e2);
  EXPECT_NE(e2.find("damaged image data"), std::string::npos) << e2;
}

}  // namespace
