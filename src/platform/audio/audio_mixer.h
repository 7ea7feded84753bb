#pragma once
// The mixer: a tree of groups (the first is the master, the others hang
// under it unless they name a parent), each with a volume in dB, and
// parameters exposed by name that scripts set (the options slider drives
// "Volume"). Sources route to a group through outputAudioMixerGroup and
// play at the product of the gains from their group up to the master.
//
// File (*.mixer.json):
//   {"groups": ["Master", "SFX", {"name": "Steps", "parent": "SFX", "volume": -6}],
//    "exposed": {"Volume": {"group": "Master", "value": 0}}}
// A group in a scene field is "audio/game.mixer.json#SFX" (no "#": the master).
// Optional routing for sources that name no group: "routes": [{"clip": "voice_",
// "group": "Voice"}, ...] sends a clip whose file name starts with the text to that
// group; anything else goes to "defaultGroup" (the master when not given).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/assets.h"

class World;
class AudioMixerGroup;

// Decibels to a linear gain: -80 dB and below are silence, 0 dB is 1.
float DbToGain(float db);
// A linear gain to decibels, floored at -80 dB (silence).
float GainToDb(float gain);

class AudioMixer : public Asset {
 public:
  static constexpr float kSilentDb = -80.0f;

  static std::unique_ptr<AudioMixer> LoadAsset(World& world, const std::string& path, std::string& error);
  // A mixer from JSON text of the file format; null (with a reason) when bad.
  static std::unique_ptr<AudioMixer> FromJson(World& world, const nlohmann::json& j, std::string& error);

  // Exposed parameters, in dB. Unknown names (and NaN values) give false.
  bool SetFloat(const std::string& name, float db);
  bool GetFloat(const std::string& name, float& out) const;
  bool ClearFloat(const std::string& name);  // back to the file's value

  int groupCount() const { return static_cast<int>(groups_.size()); }
  const std::string& GroupName(int index) const { return groups_[index].name; }
  int FindGroupIndex(const std::string& name) const;
  // The group object for scene fields and sources (made once, kept by the asset database).
  AudioMixerGroup* FindGroup(const std::string& name);
  AudioMixerGroup* Group(int index);
  // Gain of a group times those of its parents, up to the master.
  float GroupGain(int index) const;
  // The group a clip (asset path or name) plays through when its source names none.
  int RouteGroup(const std::string& clip) const;

 private:
  struct GroupState {
    std::string name;
    int parent = -1;
    float volumeDb = 0;
    Ref<AudioMixerGroup> object;
  };
  struct Exposed {
    std::string name;
    int group = 0;
    float value = 0;
    float fileValue = 0;
  };
  const Exposed* FindExposed(const std::string& name) const;

  struct Route {
    std::string clipPrefix;
    int group = 0;
  };

  World* world_ = nullptr;
  std::vector<Route> routes_;
  int defaultGroup_ = 0;
  std::vector<GroupState> groups_;
  std::vector<Exposed> exposed_;
};

class AudioMixerGroup : public Asset {
 public:
  static std::unique_ptr<AudioMixerGroup> LoadAsset(World& world, const std::string& path, std::string& error);

  AudioMixer* audioMixer() const { return mixer_.Get(); }
  int index() const { return index_; }
  // The group's gain through the mixer (1 when its mixer is gone).
  float Gain() const;

 private:
  friend class AudioMixer;
  Ref<AudioMixer> mixer_;
  int index_ = 0;
};
