/*
 * Plays the sounds of a keypad, a locked door and a lift by watching their state from outside. The
 * keypad's Verdict is called from an event, while the door and the lift are polled in LateUpdate,
 * after the frame's Update calls have changed them. Both polled classes keep what they saw last
 * and sound only on a change.
 */
#include "sound/device_sounds.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/ui/graphic.h"
#include "sound/state_probe.h"

namespace {
void PlayOn(Behaviour& b, AudioClip* clip) {
  // The source is checked before the clip, so a missing AudioSource is reported even when no clip
  // is set. An empty clip alone is a silent choice and logs nothing.
  AudioSource* s = b.GetComponent<AudioSource>();
  if (!s) {
    b.log().Once(Str("device-sound:", b.GetInstanceID()), LogLevel::Warning,
                 Str(b.Path(), ": no AudioSource beside it; the device stays silent"));
    return;
  }
  if (clip) s->PlayOneShot(clip);
}
}  // namespace

// --- KeypadSound ---------------------------------------------------------------------

void KeypadSound::Verdict() {
  Text* t = display.Get();
  if (!t) {
    log().Once(Str("keypad-sound:", GetInstanceID()), LogLevel::Warning,
               Str(Path(), ": KeypadSound has no display to read the verdict from"));
    return;
  }
  // The match is exact, case and spaces included: with "Correct" expected, "correct" gets the deny
  // clip. The display must already show the verdict when this runs.
  PlayOn(*this, t->text == acceptText ? acceptClip.Get() : denyClip.Get());
}

// --- LockedDoorSound -----------------------------------------------------------------

void LockedDoorSound::LateUpdate() {
  GameObject* d = door.Get();
  const std::optional<Json> uses = ReadState(world(), d, "uses");
  if (!uses || !uses->is_number_integer()) {
    if (d)
      log().Once(Str("locked-door:", GetInstanceID()), LogLevel::Warning,
                 Str(Path(), ": LockedDoorSound: the door has no use prompt to listen to"));
    return;
  }
  // A first reading of 4 only moves uses_ from -1 to 4; a later 5 rattles if the prompt matches.
  // Two uses within one frame give one rattle.
  const int now = uses->get<int>();
  // Only uses from the second look on: a count the door had before is not news.
  if (uses_ >= 0 && now > uses_) {
    const std::optional<Json> prompt = ReadState(world(), d, "prompt");
    if (prompt && prompt->is_string() && prompt->get<std::string>() == lockedPrompt) {
      ++rattles_;
      PlayOn(*this, rattle.Get());
    }
  }
  uses_ = now;
}

// --- LiftSound -----------------------------------------------------------------------

void LiftSound::Start() {
  meter_.horizontal = false;
  source_ = GetComponent<AudioSource>();
  if (!source_.Get()) log().Warning(Str(Path(), ": LiftSound has no AudioSource beside it; the lift runs silent"));
}

// Decides by flag when runWhen is set, otherwise by measured speed. Only the speed way moves this
// object along with the lift; with a flag it stays where it was placed. A missing lift counts as
// at rest.
bool LiftSound::Runs() {
  GameObject* l = lift.Get();
  if (!l) return false;
  if (!runWhen.empty()) {
    const std::optional<Json> flag = ReadState(world(), l, runWhen);
    if (!flag || !flag->is_boolean()) {
      log().Once(Str("lift-sound:", GetInstanceID()), LogLevel::Warning,
                 Str(Path(), ": LiftSound: the lift has no flag '", runWhen, "'"));
      return false;
    }
    return flag->get<bool>();
  }
  const Vector3 at = l->transform()->position();
  transform()->SetPosition(at);
  // Measured before the active test, so the meter keeps up with the position even while the lift
  // is inactive.
  meter_.Measure(at, time().deltaTime, teleportSpeed);
  return l->activeInHierarchy() && meter_.speed >= moveSpeed;
}

void LiftSound::LateUpdate() {
  const bool runs = Runs();
  if (runs != running_) SetRunning(runs);
}

void LiftSound::SetRunning(bool on) {
  // Recorded before the source is looked up, so a silent lift still reports running() correctly
  // and LateUpdate does not call again each frame.
  running_ = on;
  AudioSource* s = source_.Get();
  if (!s) return;
  if (on) {
    if (startClip.Get()) s->PlayOneShot(startClip);
    if (motorClip.Get()) {
      s->clip = motorClip;
      s->SetLoop(true);
      s->Play();
    }
  } else {
    // Stop cuts the source's one-shots too, so the motor goes first and the clunk after.
    s->Stop();
    if (stopClip.Get()) s->PlayOneShot(stopClip);
  }
}
