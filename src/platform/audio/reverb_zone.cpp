/*
 * Picks the reverb for the spot where the listener stands. Follow searches the world's zones using
 * Contains and Volume, then compares the winner with the remembered preset and zone path, which
 * Dump reports. Log and device hear of preset changes only.
 */
#include "platform/audio/reverb_zone.h"

#include <cmath>

#include "platform/audio/al_device.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

namespace {
std::string NameOf(ReverbPreset p) {
  const std::string* n = GameEnumMembers(static_cast<ReverbPreset*>(nullptr)).NameOf(static_cast<int>(p));
  return n ? *n : "Dry";
}
}  // namespace

// Both faces count as inside: a size of (4, 3, 4) reaches 2, 1.5 and 2 from the centre. A negative
// size contains nothing.
bool ReverbZone::Contains(const Vector3& point) const {
  const Vector3 d = point - transform()->position();
  return std::abs(d.x) <= size.x * 0.5f && std::abs(d.y) <= size.y * 0.5f && std::abs(d.z) <= size.z * 0.5f;
}

float ReverbZone::Volume() const { return std::abs(size.x * size.y * size.z); }

void ReverbFollower::Follow(World& world, AudioListener* listener, AlDevice* device) {
  ReverbPreset preset = ReverbPreset::Dry;
  const ReverbZone* best = nullptr;
  if (listener) {
    const Vector3 at = listener->transform()->position();
    // The strict comparison lets the first zone found win between equal volumes.
    for (const ReverbZone* z : world.FindObjectsOfType<ReverbZone>())
      if (z->isActiveAndEnabled() && !z->gameObject()->destroyRequested() && z->Contains(at) &&
          (!best || z->Volume() < best->Volume()))
        best = z;
  }
  if (best) preset = best->preset;
  const std::string zone = best ? best->Path() : std::string();
  // Walking between two Hall zones passes this test, as the path differs, and updates zone_
  // without a log line or device call.
  if (preset == preset_ && zone == zone_) return;
  if (preset != preset_) {
    world.log().Info(Str("Reverb: ", NameOf(preset), zone.empty() ? "" : " (", zone, zone.empty() ? "" : ")"));
    if (device) device->SetReverb(static_cast<int>(preset));
  }
  preset_ = preset;
  zone_ = zone;
}

nlohmann::json ReverbFollower::Dump() const {
  return {{"preset", NameOf(preset_)}, {"zone", zone_.empty() ? nlohmann::json() : nlohmann::json(zone_)}};
}

void RegisterReverbClasses(Registry& r) {
  if (!r.FirstRun(RegisterReverbClasses)) return;
  r.Enum<ReverbPreset>();
  r.Class<ReverbZone, Behaviour>("ReverbZone").Field("preset", &ReverbZone::preset).Field("size", &ReverbZone::size);
}
