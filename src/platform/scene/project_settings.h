#pragma once
// The project file (assets/project.json): layer names, tags, the collision
// matrix, input axes, quality levels, the build list and the fixed step.

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class Log;

struct QualityLevel {
  std::string name;
  bool shadows = false;
  int textureLimit = 0;
  int msaa = 0;
  nlohmann::json extra;  // further keys for the renderer
};

class ProjectSettings {
 public:
  ProjectSettings();
  // Reads the file's JSON; problems are logged and defaults kept.
  void Load(const nlohmann::json& j, Log& log, const std::string& file = "project.json");

  int NameToLayer(const std::string& name) const;  // -1 if unknown
  std::string LayerToName(int layer) const;        // "" if unnamed
  bool HasTag(const std::string& tag) const;
  // 1 for the campaign's first level, 0 for a scene outside the campaign.
  int CampaignNumber(const std::string& sceneName) const;
  // Whether layers a and b collide (true unless the matrix says otherwise).
  bool LayersCollide(int a, int b) const { return collide_[a & 31] & (1u << (b & 31)); }
  void SetLayersCollide(int a, int b, bool collide);

  std::array<std::string, 32> layers;
  std::vector<std::string> tags;
  nlohmann::json axes = nlohmann::json::array();
  std::vector<QualityLevel> quality;
  int defaultQuality = -1;          // -1: the last level
  std::vector<std::string> scenes;  // build list, paths under assets/
  // The levels a player plays, in order: scene names of the build list. Level N
  // (from 1) is opened by the preference "UnlockLevel"+N; the first is always open.
  std::vector<std::string> campaign;
  float fixedDeltaTime = 0.02f;
  nlohmann::json navigation = nlohmann::json::object();  // agent radius, height, climb, slope
  nlohmann::json raw = nlohmann::json::object();         // the whole file, for facilities

 private:
  std::array<uint32_t, 32> collide_;
};
