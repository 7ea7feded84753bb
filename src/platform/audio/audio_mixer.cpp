/*
 * Loads mixer files into a tree of volume groups and answers how loud a group is and which group a
 * clip belongs to. FromJson builds the groups first, then links parents by index, and only then
 * reads the exposed parameters, default group and routes, which all look groups up by name. An
 * exposed parameter writes straight into its group's volume, and GroupGain multiplies up the tree
 * on each call, so a change is heard without any refresh step. AudioMixerGroup is a thin handle, a
 * mixer reference and an index, that asks the mixer for its gain.
 */
#include "platform/audio/audio_mixer.h"

#include <cmath>

#include "platform/core/json_limits.h"
#include "platform/core/world.h"

using Json = nlohmann::json;

namespace {
// A mixer of ours has a handful of groups; far more is a broken file.
constexpr size_t kMaxGroups = 256;
// Also caps the number of routes.
constexpr size_t kMaxExposed = 1024;
// Volumes are dB from silence to a loud boost.
constexpr float kMaxDb = 24.0f;

// Gives nullopt for a value that is not a number or lies outside -80 to 24; callers warn and go on
// with a fallback instead of refusing the file.
std::optional<float> ReadDb(const Json& v) {
  auto db = json_limits::Float(v);
  if (!db || *db < AudioMixer::kSilentDb || *db > kMaxDb) return std::nullopt;
  return db;
}
}  // namespace

float DbToGain(float db) {
  // The cut is hard: the formula would give 0.0001 at -80 dB, but the result here is exactly 0.
  // Above it, -6 dB gives about 0.501 and 20 dB gives 10.
  if (!(db > AudioMixer::kSilentDb)) return 0.0f;  // also NaN
  return std::pow(10.0f, db / 20.0f);
}

float GainToDb(float gain) {
  // Zero, negative and NaN gains have no usable logarithm and count as silence. A gain of 0.5
  // gives about -6.02 dB, while 0.00001 would be -100 and is raised to -80.
  if (!(gain > 0.0f)) return AudioMixer::kSilentDb;
  return std::max(AudioMixer::kSilentDb, 20.0f * std::log10(gain));
}

std::unique_ptr<AudioMixer> AudioMixer::LoadAsset(World& world, const std::string& path, std::string& error) {
  Json j;
  if (!world.assets().reader().ReadJson(path, j, error)) return nullptr;
  auto mixer = FromJson(world, j, error);
  if (mixer) {
    size_t slash = path.find_last_of('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Cut at the first dot, unlike a clip's name, so that "audio/game.mixer.json" becomes "game"
    // and not "game.mixer".
    mixer->name = base.substr(0, base.find('.'));
  }
  return mixer;
}

// Structural mistakes set the error and return null, dropping the half-built mixer; a bad volume
// only logs a warning. An empty object is valid and gives a single group, "Master".
std::unique_ptr<AudioMixer> AudioMixer::FromJson(World& world, const Json& j, std::string& error) {
  if (!j.is_object()) {
    error = "expected {\"groups\": [...], \"exposed\": {...}}";
    return nullptr;
  }
  auto mixer = std::make_unique<AudioMixer>();
  mixer->world_ = &world;
  std::vector<std::string> parentNames;
  if (json_limits::TooDeep(j)) {
    error = "nested deeper than " + std::to_string(json_limits::kMaxDepth) + " levels";
    return nullptr;
  }
  // Static because the reference below may bind to it and must stay valid for the whole loop.
  static const Json kDefaultGroups = Json::array({"Master"});
  auto groupsIt = j.find("groups");
  const Json& groups = groupsIt == j.end() ? kDefaultGroups : *groupsIt;
  if (!groups.is_array() || groups.empty()) {
    error = "\"groups\" must be a non-empty list";
    return nullptr;
  }
  if (groups.size() > kMaxGroups) {
    error = "more than " + std::to_string(kMaxGroups) + " groups";
    return nullptr;
  }
  for (const Json& g : groups) {
    GroupState s;
    std::string parent;
    if (g.is_string()) {
      s.name = g.get<std::string>();
    } else if (g.is_object() && g.contains("name") && g["name"].is_string()) {
      s.name = g["name"].get<std::string>();
      if (auto p = g.find("parent"); p != g.end() && p->is_string()) parent = p->get<std::string>();
      if (auto v = g.find("volume"); v != g.end()) {
        if (auto db = ReadDb(*v))
          s.volumeDb = *db;
        else
          world.log().Warning("mixer group \"" + s.name + "\": \"volume\" must be dB from -80 to 24, got " + v->dump() +
                              "; using 0");
      }
    } else {
      error = "a group must be a name or {\"name\": ..., \"parent\": ..., \"volume\": dB}";
      return nullptr;
    }
    // Names are the only link between groups, parents, parameters and routes, and a lookup returns
    // the first match, so a duplicate could never be reached.
    if (s.name.empty() || mixer->FindGroupIndex(s.name) >= 0) {
      error = "empty or duplicate group name \"" + s.name + "\"";
      return nullptr;
    }
    mixer->groups_.push_back(std::move(s));
    // Pushed for every group, even when empty, so that both lists share the same index.
    parentNames.push_back(parent);
  }
  // Parents are named, so a group may name one listed after it; a cycle or
  // an unknown parent falls back to the master.
  for (size_t i = 1; i < mixer->groups_.size(); ++i) {
    // No parent given means index 0, the master. An unknown name or the group's own name refuses
    // the whole mixer. The loop starts at 1, so the first group keeps parent -1, which ends every
    // walk up the tree.
    int p = parentNames[i].empty() ? 0 : mixer->FindGroupIndex(parentNames[i]);
    if (p < 0 || p == static_cast<int>(i)) {
      error = "group \"" + mixer->groups_[i].name + "\" has an unknown parent \"" + parentNames[i] + "\"";
      return nullptr;
    }
    mixer->groups_[i].parent = p;
  }
  // A valid chain visits each group at most once, so more hops than groups proves a cycle: with
  // three groups, the fourth hop fails the load. GroupGain relies on this, as it would never
  // finish on a cycle.
  for (size_t i = 1; i < mixer->groups_.size(); ++i) {
    int hops = 0;
    for (int g = static_cast<int>(i); g >= 0; g = mixer->groups_[g].parent)
      if (++hops > static_cast<int>(mixer->groups_.size())) {
        error = "group \"" + mixer->groups_[i].name + "\" is its own ancestor";
        return nullptr;
      }
  }
  if (auto ex = j.find("exposed"); ex != j.end()) {
    if (!ex->is_object()) {
      error = "\"exposed\" must be an object of {\"group\": name, \"value\": dB}";
      return nullptr;
    }
    if (ex->size() > kMaxExposed) {
      error = "more than " + std::to_string(kMaxExposed) + " exposed parameters";
      return nullptr;
    }
    for (auto it = ex->begin(); it != ex->end(); ++it) {
      Exposed e;
      e.name = it.key();
      if (!it->is_object()) {
        error = "exposed parameter \"" + e.name + "\" must be {\"group\": name, \"value\": dB}";
        return nullptr;
      }
      std::string group = mixer->groups_[0].name;
      if (auto g = it->find("group"); g != it->end()) {
        if (!g->is_string()) {
          error = "exposed parameter \"" + e.name + "\": \"group\" must be a group name";
          return nullptr;
        }
        group = g->get<std::string>();
      }
      e.group = mixer->FindGroupIndex(group);
      if (e.group < 0) {
        error = "exposed parameter \"" + e.name + "\" names an unknown group \"" + group + "\"";
        return nullptr;
      }
      if (auto v = it->find("value"); v != it->end()) {
        auto db = ReadDb(*v);
        if (!db)
          world.log().Warning("mixer parameter \"" + e.name + "\": \"value\" must be dB from -80 to 24, got " +
                              v->dump() + "; using the group's volume");
        // A missing or bad value takes the volume the group has at this moment, so a parameter on
        // a group set to -6 starts at -6 and ClearFloat returns it there.
        e.fileValue = db ? *db : mixer->groups_[e.group].volumeDb;
      } else {
        e.fileValue = mixer->groups_[e.group].volumeDb;
      }
      e.value = e.fileValue;
      // Several parameters may share one group; the last one read sets its starting volume.
      mixer->groups_[e.group].volumeDb = e.value;
      mixer->exposed_.push_back(std::move(e));
    }
  }
  if (auto d = j.find("defaultGroup"); d != j.end()) {
    const int g = d->is_string() ? mixer->FindGroupIndex(d->get<std::string>()) : -1;
    if (g < 0) {
      error = "\"defaultGroup\" must name a group, got " + d->dump();
      return nullptr;
    }
    mixer->defaultGroup_ = g;
  }
  if (auto routes = j.find("routes"); routes != j.end()) {
    if (!routes->is_array() || routes->size() > kMaxExposed) {
      error = "\"routes\" must be a list of {\"clip\": file name start, \"group\": name}";
      return nullptr;
    }
    for (const Json& r : *routes) {
      // The object test comes first because value() throws on other JSON types; a missing key
      // yields null, which fails the string test.
      const int g = r.is_object() && r.value("group", Json()).is_string()
                        ? mixer->FindGroupIndex(r["group"].get<std::string>())
                        : -1;
      // An empty clip text is refused because it would match every file name and hide all later
      // routes.
      if (g < 0 || !r.value("clip", Json()).is_string() || r["clip"].get<std::string>().empty()) {
        error = "a route must be {\"clip\": file name start, \"group\": a group of this mixer}, got " + r.dump();
        return nullptr;
      }
      mixer->routes_.push_back({r["clip"].get<std::string>(), g});
    }
  }
  return mixer;
}

// Only the file name is compared, so "audio/voice_01.ogg" matches "voice_". The first match in
// file order wins: a "voice_boss_" route has to stand before "voice_" to have any effect.
int AudioMixer::RouteGroup(const std::string& clip) const {
  const size_t slash = clip.find_last_of('/');
  const std::string_view file =
      slash == std::string::npos ? std::string_view(clip) : std::string_view(clip).substr(slash + 1);
  for (const Route& r : routes_)
    if (file.starts_with(r.clipPrefix)) return r.group;
  return defaultGroup_;
}

const AudioMixer::Exposed* AudioMixer::FindExposed(const std::string& name) const {
  for (const Exposed& e : exposed_)
    if (e.name == name) return &e;
  return nullptr;
}

// Any finite value is taken, without the -80 to 24 limit that file values have; anything at or
// below -80 plays as silence. The parameter and its group are written together so that GetFloat
// reports what was set.
bool AudioMixer::SetFloat(const std::string& name, float db) {
  auto* e = const_cast<Exposed*>(FindExposed(name));
  if (!e || !std::isfinite(db)) return false;
  e->value = db;
  groups_[e->group].volumeDb = db;
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& out) const {
  const Exposed* e = FindExposed(name);
  if (!e) return false;
  out = e->value;
  return true;
}

bool AudioMixer::ClearFloat(const std::string& name) {
  // Going through SetFloat restores the group's volume as well as the parameter.
  const Exposed* e = FindExposed(name);
  return e && SetFloat(name, e->fileValue);
}

int AudioMixer::FindGroupIndex(const std::string& name) const {
  for (size_t i = 0; i < groups_.size(); ++i)
    if (groups_[i].name == name) return static_cast<int>(i);
  return -1;
}

AudioMixerGroup* AudioMixer::FindGroup(const std::string& name) {
  int i = FindGroupIndex(name);
  return i < 0 ? nullptr : Group(i);
}

AudioMixerGroup* AudioMixer::Group(int index) {
  if (index < 0 || index >= groupCount()) return nullptr;
  GroupState& g = groups_[index];
  // The cached reference is tried first; if its object is gone, the handle is made again below.
  if (AudioMixerGroup* existing = g.object.Get()) return existing;
  AudioMixerGroup* made = nullptr;
  if (!path.empty() && world_) {
    // Through the database, so a scene field naming "file#Group" gets the same object.
    made = world_->assets().Load<AudioMixerGroup>(path + "#" + g.name);
  } else if (world_) {
    // A mixer without a path cannot be named by a load, so the handle is filled in here and given
    // to the database to keep. Without a world neither branch runs and the result is null.
    auto group = std::make_unique<AudioMixerGroup>();
    group->mixer_ = Ref<AudioMixer>(this);
    group->index_ = index;
    group->name = g.name;
    made = world_->assets().Add(std::move(group));
  }
  g.object = Ref<AudioMixerGroup>(made);
  return made;
}

float AudioMixer::GroupGain(int index) const {
  float gain = 1.0f;
  // With Steps at -6, SFX at 0 and Master at -6 the gain is about 0.501 * 1 * 0.501 = 0.251. One
  // silent ancestor makes the product 0, and an index out of range gives 1.
  for (int g = index; g >= 0 && g < groupCount(); g = groups_[g].parent) gain *= DbToGain(groups_[g].volumeDb);
  return gain;
}

std::unique_ptr<AudioMixerGroup> AudioMixerGroup::LoadAsset(World& world, const std::string& path, std::string& error) {
  size_t hash = path.find('#');
  // Without a "#" the whole path is the file and the group name stays empty, which selects group
  // 0; a trailing "#" does the same.
  std::string file = path.substr(0, hash);
  std::string groupName = hash == std::string::npos ? std::string() : path.substr(hash + 1);
  AudioMixer* mixer = world.assets().Load<AudioMixer>(file);
  if (!mixer) {
    error = "its mixer \"" + file + "\" did not load";
    return nullptr;
  }
  int index = groupName.empty() ? 0 : mixer->FindGroupIndex(groupName);
  if (index < 0) {
    error = "mixer \"" + file + "\" has no group \"" + groupName + "\"";
    return nullptr;
  }
  auto group = std::make_unique<AudioMixerGroup>();
  group->mixer_ = Ref<AudioMixer>(mixer);
  group->index_ = index;
  group->name = mixer->GroupName(index);
  return group;
}

float AudioMixerGroup::Gain() const {
  AudioMixer* m = mixer_.Get();
  return m ? m->GroupGain(index_) : 1.0f;
}
