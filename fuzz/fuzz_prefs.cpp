// prefs.json: loaded, saved and loaded again; what was understood must
// survive the round trip unchanged, and a save must never fail to parse.
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/prefs/prefs.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dir = fuzz::ScratchDir() + "/prefs";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir);
  fuzz::WriteFile(dir + "/prefs.json", data, size);
  Prefs prefs(dir);
  prefs.onWarning = [](const std::string&) {};
  prefs.onInfo = [](const std::string&) {};
  const bool loaded = prefs.Load();
  const nlohmann::json before = prefs.ToJson();
  prefs.SetInt("fuzz.touched", 1);
  prefs.DeleteKey("fuzz.touched");
  if (!prefs.Save()) return 0;
  Prefs again(dir);
  again.onWarning = prefs.onWarning;
  again.onInfo = prefs.onInfo;
  if (!again.Load()) std::abort();  // we wrote something we cannot read back
  if (loaded && again.ToJson() != before) std::abort();
  return 0;
}
