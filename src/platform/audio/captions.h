#pragma once
// Captions for what a player must hear: every voice line and every sound that tells of
// something happening (a growl behind a wall, a scream, a door opening out of sight,
// a monster's footsteps). The lines come from audio/captions.json, keyed by clip, so a
// new sound gets its caption by data:
//   {"captions": [{"clip": "audio/voice_x.wav", "voice": "What is said."},
//                 {"clip": "audio/monster_growl.wav", "sound": "growl"},
//                 {"clip": "audio/footstep_", "sound": "footsteps", "notFromPlayer": true}]}
// A clip ending in "_" names every clip whose path starts with it; "notFromPlayer"
// leaves out sources on the player (their own steps tell nothing).
//
// A caption shows while its sound plays, and at least kMinSeconds so a short scream can
// be read. A sound's caption says where it comes from, seen from the listener:
// "[growl, behind you]". The player turns captions off with the preference "Captions"
// (0 off, 1 on, the default) and picks their size with "CaptionSize" (0 small,
// 1 medium, 2 large), sized on the screen's height so they read on a phone.

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

class AudioSource;
class AudioClip;
class Transform;
struct Vector3;

class CaptionSystem : public WorldSystem {
 public:
  static constexpr const char* kTableFile = "audio/captions.json";
  static constexpr const char* kEnabledKey = "Captions";
  static constexpr const char* kSizeKey = "CaptionSize";
  static constexpr double kMinSeconds = 2;
  static constexpr float kAudible = 0.03f;  // a placed sound fainter than this (-30 dB) at the player is not told
  static constexpr int kMaxShown = 3;       // the newest ones; older ones give way

  explicit CaptionSystem(World& world);
  static CaptionSystem* Of(World& world) { return world.Get<CaptionSystem>(); }

  struct Entry {
    std::string clip;  // a path, or a path start ending in "_"
    std::string text;
    bool voice = false;
    bool notFromPlayer = false;
  };
  // Reads the table (called on first use); bad entries are logged and skipped.
  void LoadTable();
  const Entry* Find(const std::string& clipPath);

  struct Shown {
    int sourceId = 0;
    const AudioClip* clip = nullptr;
    std::string source;  // object path
    std::string text;    // as the player reads it
    double since = 0, until = 0;
  };
  const std::vector<Shown>& shown() const { return shown_; }
  bool enabled() const;
  int size() const;  // 0..2
  // Pixel height of a caption line on a screen of this height.
  static float FontSize(int size, float screenHeight);
  // Where a point is from the listener: "ahead", "behind you", "to your left", ...
  static std::string Direction(const Transform& listener, const Vector3& point);

  // Where each shown caption goes on a screen of this size (GUI pixels, origin top
  // left), newest at the bottom; nothing when the player turned captions off.
  struct Line {
    float x = 0, y = 0, width = 0, height = 0;
    int fontSize = 0;
    std::string text;
  };
  std::vector<Line> Layout(float screenWidth, float screenHeight) const;
  // On-screen controls hold this many pixels along each side edge (the
  // touch buttons at the right); captions stay centred between them. 0 when
  // no controls show. Set by whoever draws the controls, each frame.
  void KeepSidesClear(float pixels) { clearSides_ = std::max(0.0f, pixels); }

  void Render() override;
  nlohmann::json Dump() const override;

 private:
  void EnsureOverlay();
  std::string TextFor(const Entry& e, AudioSource& source);
  bool WithinEarshot(AudioSource& source) const;
  bool OnPlayer(AudioSource& source) const;

  bool loaded_ = false;
  std::vector<Entry> table_;
  std::vector<Shown> shown_;
  Ref<GameObject> overlay_;
  float clearSides_ = 0;
};

// Draws the captions at the bottom of the screen in the interface pass.
class CaptionOverlay : public Behaviour {
 public:
  void OnGUI() override;
};

void RegisterCaptions(class Registry& r);
