#include "platform/scene/project_settings.h"

#include "platform/core/log.h"

ProjectSettings::ProjectSettings() {
  layers[0] = "Default";
  layers[1] = "TransparentFX";
  layers[2] = "Ignore Raycast";
  layers[4] = "Water";
  layers[5] = "UI";
  tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
  collide_.fill(0xffffffffu);
}

void ProjectSettings::SetLayersCollide(int a, int b, bool collide) {
  a &= 31;
  b &= 31;
  if (collide) {
    collide_[a] |= 1u << b;
    collide_[b] |= 1u << a;
  } else {
    collide_[a] &= ~(1u << b);
    collide_[b] &= ~(1u << a);
  }
}

int ProjectSettings::NameToLayer(const std::string& name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (layers[i] == name) return i;
  return -1;
}

std::string ProjectSettings::LayerToName(int layer) const {
  if (layer < 0 || layer >= 32) return "";
  return layers[layer];
}

bool ProjectSettings::HasTag(const std::string& tag) const {
  for (const auto& t : tags)
    if (t == tag) return true;
  return false;
}

void ProjectSettings::Load(const nlohmann::json& j, Log& log, const std::string& file) {
  if (!j.is_object()) {
    log.Error(file + ": the project file is not a JSON object; using defaults");
    return;
  }
  raw = j;
  if (auto it = j.find("layers"); it != j.end()) {
    if (!it->is_object()) {
      log.Warning(file + ": layers: expected an object of index → name");
    } else {
      for (auto l = it->begin(); l != it->end(); ++l) {
        int index = -1;
        try {
          index = std::stoi(l.key());
        } catch (...) {
        }
        if (index < 0 || index >= 32 || !l.value().is_string()) {
          log.Warning(file + ": layers." + l.key() + ": expected an index 0-31 and a name");
          continue;
        }
        layers[index] = l.value().get<std::string>();
      }
    }
  }
  if (auto it = j.find("tags"); it != j.end()) {
    if (!it->is_array()) {
      log.Warning(file + ": tags: expected a list of names");
    } else {
      for (const auto& t : *it)
        if (t.is_string() && !HasTag(t.get<std::string>())) tags.push_back(t.get<std::string>());
    }
  }
  if (auto it = j.find("collisionMatrix"); it != j.end() && it->is_array()) {
    for (const auto& entry : *it) {
      if (!entry.is_array() || entry.size() != 3 || !entry[0].is_string() || !entry[1].is_string() ||
          !entry[2].is_boolean()) {
        log.Warning(file + ": collisionMatrix: expected [layer, layer, bool], got " + entry.dump());
        continue;
      }
      int a = NameToLayer(entry[0].get<std::string>()), b = NameToLayer(entry[1].get<std::string>());
      if (a < 0 || b < 0) {
        log.Warning(file + ": collisionMatrix: unknown layer in " + entry.dump());
        continue;
      }
      SetLayersCollide(a, b, entry[2].get<bool>());
    }
  }
  if (auto it = j.find("axes"); it != j.end()) {
    if (it->is_array())
      axes = *it;
    else
      log.Warning(file + ": axes: expected a list");
  }
  if (auto it = j.find("quality"); it != j.end() && it->is_array()) {
    quality.clear();
    for (const auto& q : *it) {
      if (!q.is_object() || !q.contains("name") || !q["name"].is_string()) {
        log.Warning(file + ": quality: an entry needs a name: " + q.dump());
        continue;
      }
      QualityLevel level;
      level.name = q["name"].get<std::string>();
      level.shadows = q.value("shadows", false);
      level.textureLimit = q.value("textureLimit", 0);
      level.msaa = q.value("msaa", 0);
      level.extra = q;
      quality.push_back(std::move(level));
    }
  }
  defaultQuality = j.value("defaultQuality", -1);
  if (auto it = j.find("scenes"); it != j.end() && it->is_array()) {
    scenes.clear();
    for (const auto& s : *it)
      if (s.is_string())
        scenes.push_back(s.get<std::string>());
      else
        log.Warning(file + ": scenes: expected a path, got " + s.dump());
  }
  if (auto it = j.find("fixedDeltaTime"); it != j.end()) {
    if (it->is_number() && it->get<float>() > 0)
      fixedDeltaTime = it->get<float>();
    else
      log.Warning(file + ": fixedDeltaTime: expected a positive number");
  }
  if (auto it = j.find("navigation"); it != j.end() && it->is_object()) navigation = *it;
}
