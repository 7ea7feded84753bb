// A font file: checked, and when accepted, rasterised into an atlas the way
// the interface builds its own.
#include <imgui.h>

#include <cstring>
#include <string>

#include "platform/render/font_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  if (!CheckFontFile(data, size, error)) return 0;
  ImFontAtlas atlas;
  void* copy = IM_ALLOC(size ? size : 1);
  std::memcpy(copy, data, size);
  ImFontConfig cfg;
  cfg.OversampleH = 2;
  cfg.FontDataOwnedByAtlas = true;
  if (atlas.AddFontFromMemoryTTF(copy, static_cast<int>(size), 24.0f, &cfg)) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  return 0;
}
