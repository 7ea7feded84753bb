#pragma once
// What the campaign's end-to-end tests read: the campaign's levels from the
// project, and a game run's dumped log (lines counted, error lines listed).

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace campaign_run {

inline const std::filesystem::path kAssets = GAME_ASSETS_DIR;
inline const std::filesystem::path kPlaythroughs = kAssets.parent_path() / "playthroughs";

inline std::vector<std::string> Campaign() {
  std::ifstream in(kAssets / "project.json");
  const nlohmann::json project = nlohmann::json::parse(in, nullptr, false);
  std::vector<std::string> levels;
  if (project.is_object() && project.contains("campaign"))
    for (const auto& name : project["campaign"]) levels.push_back(name.get<std::string>());
  return levels;
}

// How many times the dump's log holds exactly this line.
inline int LogCount(const nlohmann::json& dump, const std::string& line) {
  int n = 0;
  for (const auto& l : dump["log"]) n += l["text"] == line;
  return n;
}

inline std::vector<std::string> LogErrors(const nlohmann::json& dump) {
  std::vector<std::string> lines;
  for (const auto& l : dump["log"])
    if (l["level"] == "error") lines.push_back(l["text"]);
  return lines;
}

}  // namespace campaign_run
