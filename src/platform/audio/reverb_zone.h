#pragma once
// Rooms that sound like rooms. A ReverbZone is a box (its transform's position,
// `size` along its axes, unrotated) that gives the listener standing in it a
// reverb preset; where zones overlap the smallest one wins, and outside every
// zone the sound is dry. The audio system follows the listener each frame,
// tells the device when the preset changes (OpenAL's effects extension where
// the device has it, dry where not) and writes the preset in the dump, so it
// is the same headless and in a window.

#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/component.h"
#include "platform/math/vector3.h"
#include "platform/reflect/enum_names.h"

class AlDevice;
class AudioListener;
class Registry;
class World;

enum class ReverbPreset { Dry = 0, Corridor = 1, Hall = 2, Vent = 3 };
GAME_ENUM_NAMES(ReverbPreset, Dry, Corridor, Hall, Vent)

class ReverbZone : public Behaviour {
 public:
  ReverbPreset preset = ReverbPreset::Corridor;
  Vector3 size = Vector3(4, 3, 4);  // metres, centred on the object

  bool Contains(const Vector3& point) const;
  float Volume() const;
};

// The listener's zone, kept by the audio system.
class ReverbFollower {
 public:
  // Finds the listener's zone and, on a change, logs it and tells the device.
  void Follow(World& world, AudioListener* listener, AlDevice* device);
  ReverbPreset preset() const { return preset_; }
  nlohmann::json Dump() const;

 private:
  ReverbPreset preset_ = ReverbPreset::Dry;
  std::string zone_;  // path of the zone the listener is in, empty outside
};

void RegisterReverbClasses(Registry& r);
