/*
 * Holds the project-wide tables and fills them from the project's JSON. The constructor sets
 * defaults and Load lays the file over them key by key; a bad value is logged with its file and
 * key, then skipped. The order inside Load matters: layers come before the collision matrix that
 * looks them up by name, quality levels before the default index that is checked against their
 * number, and scenes before the campaign that must name them. The lookups are linear searches that
 * return the first match.
 */
#include "platform/scene/project_settings.h"

#include "platform/core/json_limits.h"
#include "platform/core/log.h"

// Layers not named here hold an empty string, which counts as unnamed.
ProjectSettings::ProjectSettings() {
  layers[0] = "Default";
  layers[1] = "TransparentFX";
  layers[2] = "Ignore Raycast";
  layers[4] = "Water";
  layers[5] = "UI";
  tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
  // Each layer has a row of 32 bits, one per other layer; all bits set means that every pair
  // collides until the matrix clears it.
  collide_.fill(0xffffffffu);
}

// Writes both directions so that LayersCollide gives the same answer for (a, b) and (b, a). The
// mask keeps the array index and the shift within 0-31: 33 becomes 1 and -1 becomes 31.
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

// The empty name is refused first because it would otherwise match the first unnamed layer, index
// 3 by default. If two layers share a name, the lower index is returned.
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

// Position in the list plus one: in a campaign of "A" and "B", "B" is 2. Load also uses a result
// other than 0 as its test for a repeated entry.
int ProjectSettings::CampaignNumber(const std::string& sceneName) const {
  for (size_t i = 0; i < campaign.size(); ++i)
    if (campaign[i] == sceneName) return static_cast<int>(i) + 1;
  return 0;
}

namespace {
// A project names at most this many tags, scenes and quality levels.
constexpr size_t kMaxListEntries = 4096;
// In seconds, with both ends allowed.
constexpr float kMinFixedDeltaTime = 0.001f, kMaxFixedDeltaTime = 1.0f;

// Bytes that are not valid UTF-8 are replaced, so quoting a bad value in a message cannot throw.
// Long text is cut to 77 bytes plus three dots, 80 in all.
std::string Short(const nlohmann::json& v) {
  std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return text.size() > 80 ? text.substr(0, 77) + "..." : text;
}

// "0" to "31", written plainly: "1e2", "+3" or "07" are not layer indices.
int LayerIndex(const std::string& key) {
  if (key.empty() || key.size() > 2 || key.find_first_not_of("0123456789") != std::string::npos) return -1;
  if (key.size() == 2 && key[0] == '0') return -1;
  // At most two digits get this far, so stoi can neither throw nor overflow: "31" gives 31 and
  // "32" gives -1.
  int index = std::stoi(key);
  return index < 32 ? index : -1;
}
}  // namespace

// The first two checks refuse the file before anything is stored, raw included. After them each
// key stands alone. Layers, tags and collision pairs are laid over what is there, while quality,
// scenes and campaign replace their lists once the file gives a usable one.
void ProjectSettings::Load(const nlohmann::json& j, Log& log, const std::string& file) {
  if (!j.is_object()) {
    log.Error(file + ": the project file is not a JSON object; using defaults");
    return;
  }
  if (json_limits::TooDeep(j)) {
    log.Error(file + ": nested deeper than " + std::to_string(json_limits::kMaxDepth) + " levels; using defaults");
    return;
  }
  raw = j;
  auto warn = [&](const std::string& key, const std::string& what) { log.Warning(file + ": " + key + ": " + what); };
  // Returns null for an absent key without a word, and for a wrong type or too long a list with a
  // warning. The pointer leads into j, so it holds only while j does.
  auto listOf = [&](const char* key, const char* what) -> const nlohmann::json* {
    auto it = j.find(key);
    if (it == j.end()) return nullptr;
    if (!it->is_array()) {
      warn(key, std::string("expected a list of ") + what + ", got " + Short(*it) + "; ignored");
      return nullptr;
    }
    if (it->size() > kMaxListEntries) {
      warn(key, "more than " + std::to_string(kMaxListEntries) + " entries; ignored");
      return nullptr;
    }
    return &*it;
  };

  // Only the indices written are changed: {"8": "Enemy"} names layer 8 and leaves "Water" at 4.
  if (auto it = j.find("layers"); it != j.end()) {
    if (!it->is_object()) {
      warn("layers", "expected an object of index → name");
    } else {
      for (auto l = it->begin(); l != it->end(); ++l) {
        int index = LayerIndex(l.key());
        if (index < 0 || !l.value().is_string()) {
          warn("layers." + l.key(), "expected an index 0-31 and a name");
          continue;
        }
        layers[index] = l.value().get<std::string>();
      }
    }
  }
  if (const auto* list = listOf("tags", "names")) {
    for (const auto& t : *list) {
      if (!t.is_string()) {
        warn("tags", "expected a name, got " + Short(t));
        continue;
      }
      // A repeated tag, built-in ones included, is passed over quietly.
      if (!HasTag(t.get<std::string>())) tags.push_back(t.get<std::string>());
    }
  }
  if (const auto* list = listOf("collisionMatrix", "[layer, layer, bool]")) {
    for (const auto& entry : *list) {
      if (!entry.is_array() || entry.size() != 3 || !entry[0].is_string() || !entry[1].is_string() ||
          !entry[2].is_boolean()) {
        warn("collisionMatrix", "expected [layer, layer, bool], got " + Short(entry));
        continue;
      }
      // Needs the layer names read above. With the default names, ["Water", "UI", false] becomes
      // SetLayersCollide(4, 5, false), which clears bit 5 of row 4 and bit 4 of row 5.
      int a = NameToLayer(entry[0].get<std::string>()), b = NameToLayer(entry[1].get<std::string>());
      if (a < 0 || b < 0) {
        warn("collisionMatrix", "unknown layer in " + Short(entry));
        continue;
      }
      SetLayersCollide(a, b, entry[2].get<bool>());
    }
  }
  if (auto it = j.find("axes"); it != j.end()) {
    if (it->is_array())
      axes = *it;
    else
      warn("axes", "expected a list");
  }
  if (const auto* list = listOf("quality", "levels")) {
    quality.clear();
    for (const auto& q : *list) {
      // Only a missing name drops the whole level; a bad option below is reported and leaves that
      // option's default.
      if (!q.is_object() || !q.contains("name") || !q["name"].is_string()) {
        warn("quality", "an entry needs a name: " + Short(q));
        continue;
      }
      QualityLevel level;
      level.name = q["name"].get<std::string>();
      const std::string where = "quality." + level.name;
      if (auto v = q.find("shadows"); v != q.end()) {
        if (v->is_boolean())
          level.shadows = v->get<bool>();
        else
          warn(where + ".shadows", "expected true or false, got " + Short(*v));
      }
      // An absent key leaves out untouched and says nothing; a bad value leaves it untouched and
      // warns.
      auto readInt = [&](const char* key, int& out, int max) {
        auto v = q.find(key);
        if (v == q.end()) return;
        if (auto i = json_limits::Int(*v, 0, max))
          out = static_cast<int>(*i);
        else
          warn(where + "." + key, "expected a whole number 0-" + std::to_string(max) + ", got " + Short(*v));
      };
      readInt("textureLimit", level.textureLimit, 8);
      readInt("msaa", level.msaa, 16);
      // Keeps the whole entry, with the keys read above still in it.
      level.extra = q;
      quality.push_back(std::move(level));
    }
  }
  if (auto it = j.find("defaultQuality"); it != j.end()) {
    // The upper bound counts the levels kept above, not those written. Three kept levels allow -1
    // to 2; with none, only -1 is accepted.
    auto index = json_limits::Int(*it, -1, static_cast<long long>(quality.size()) - 1);
    if (index)
      defaultQuality = static_cast<int>(*index);
    else
      warn("defaultQuality", "expected -1 (the last level) or a level index 0-" +
                                 std::to_string(static_cast<int>(quality.size()) - 1) + ", got " + Short(*it) +
                                 "; using the last level");
  }
  if (const auto* list = listOf("scenes", "scene paths")) {
    scenes.clear();
    for (const auto& s : *list)
      if (s.is_string())
        scenes.push_back(s.get<std::string>());
      else
        warn("scenes", "expected a path, got " + Short(s));
  }
  if (const auto* list = listOf("campaign", "scene names")) {
    campaign.clear();
    // Compares file names without their folders: the scene path "levels/One.scene.json" matches
    // the campaign name "One".
    auto inBuild = [&](const std::string& name) {
      for (const auto& path : scenes) {
        const size_t slash = path.find_last_of('/');
        if (path.substr(slash == std::string::npos ? 0 : slash + 1) == name + ".scene.json") return true;
      }
      return false;
    };
    for (const auto& s : *list) {
      // The tests run in order, and the last one sees only names accepted so far, so the first
      // mention keeps its place. Skipped entries take no number: if the second of three names is
      // unknown, the third becomes level 2.
      const char* problem = nullptr;
      if (!s.is_string() || s.get<std::string>().empty())
        problem = "expected a scene name, got ";
      else if (!inBuild(s.get<std::string>()))
        problem = "no scene of the build list is named ";
      else if (CampaignNumber(s.get<std::string>()) != 0)
        problem = "listed twice: ";
      if (problem)
        warn("campaign", problem + Short(s) + "; skipped");
      else
        campaign.push_back(s.get<std::string>());
    }
  }
  if (auto it = j.find("fixedDeltaTime"); it != j.end()) {
    auto value = json_limits::Float(*it);
    // 0.02 is taken, while 0 and 2 are refused and the current step stays. In the message,
    // to_string writes six decimals, so the cuts turn "0.001000" into "0.001" and "1.000000" into
    // "1.0".
    if (value && *value >= kMinFixedDeltaTime && *value <= kMaxFixedDeltaTime)
      fixedDeltaTime = *value;
    else
      warn("fixedDeltaTime", "expected seconds from " + std::to_string(kMinFixedDeltaTime).substr(0, 5) + " to " +
                                 std::to_string(kMaxFixedDeltaTime).substr(0, 3) + ", got " + Short(*it) + "; using " +
                                 std::to_string(fixedDeltaTime));
  }
  // Only the outer shape is checked here; the settings inside are stored as written.
  if (auto it = j.find("navigation"); it != j.end()) {
    if (it->is_object())
      navigation = *it;
    else
      warn("navigation", "expected an object of agent settings, got " + Short(*it) + "; ignored");
  }
}
