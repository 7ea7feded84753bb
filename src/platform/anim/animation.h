#pragma once
// The simple clip player: a list of clips played onto the object by name,
// with no state machine. Play(name) leaves a clip that is already playing
// where it is (so calling it every frame keeps a walk cycle going).

#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/component.h"
#include "platform/reflect/enum_names.h"

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };
GAME_ENUM_NAMES(WrapMode, Default, Once, Loop, PingPong, ClampForever)

class Animation : public Behaviour {
 public:
  Ref<AnimationClip> clip;  // the default clip
  std::vector<Ref<AnimationClip>> clips;
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Default;  // Default: each clip's own loop flag
  float speed = 1;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  bool Play();  // the default clip
  bool Play(const std::string& clipName);
  void PlayOp(const std::string& clipName) { clipName.empty() ? Play() : Play(clipName); }
  void CrossFade(const std::string& clipName, float fadeLength = 0.3f);
  void Stop();
  void Stop(const std::string& clipName);
  void Rewind();
  bool isPlaying() const { return playing_ != nullptr; }
  bool IsPlaying(const std::string& clipName) const;
  AnimationClip* GetClip(const std::string& clipName) const;
  float time() const { return time_; }
  void SetTime(float t) { time_ = t; }
  std::string playingClip() const { return playing_ ? playing_->ClipName() : ""; }

  void Advance(float dt);

 private:
  WrapMode WrapOf(const AnimationClip* c) const;
  AnimationClip* playing_ = nullptr;
  Ref<AnimationClip> playingRef_;
  AnimationClip* fadingFrom_ = nullptr;
  float fadeFromTime_ = 0, fadeTime_ = 0, fadeLength_ = 0;
  float time_ = 0;
  bool fresh_ = false;
  std::vector<CurveSample> pose_, blend_;
  std::vector<const ClipEvent*> events_;
};
