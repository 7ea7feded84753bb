/*
 * Binds the audio assets and components to the reflection registry, so that scene data can reach
 * their fields and scene events can call their methods by name. RegisterAudioClasses does its work
 * on the first run, passing the reverb and caption types to their own functions and binding the
 * rest itself. Plain members are bound as fields, while values that must change through code are
 * bound as getter and setter pairs or as operations.
 */
#include "platform/audio/audio_classes.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/captions.h"
#include "platform/audio/reverb_zone.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

void RegisterAudioClasses(Registry& r) {
  // When FirstRun gives false the function leaves before it adds anything, so a repeated call
  // makes no duplicate entries.
  if (!r.FirstRun(RegisterAudioClasses)) return;

  r.Enum<AudioRolloffMode>();
  RegisterReverbClasses(r);

  // All four values are read-only because they describe the sample buffer: a channel count changed
  // on its own would no longer match how the samples are interleaved.
  r.Class<AudioClip>("AudioClip")
      .ReadOnly("length", &AudioClip::length)
      .ReadOnly("samples", &AudioClip::samples)
      .ReadOnly("channels", &AudioClip::channels)
      .ReadOnly("frequency", &AudioClip::frequency);
  r.Class<AudioMixer>("AudioMixer").ReadOnly("groupCount", &AudioMixer::groupCount);
  r.Class<AudioMixerGroup>("AudioMixerGroup");

  // Pitch and loop are private in the source and go through their setters; volume and mute are
  // public, so their operations just assign them. PlayOneShot needs a lambda because it is
  // overloaded and has a defaulted second argument, so events play at scale 1. Its cast yields
  // null when the event's object is not an AudioClip.
  r.Class<AudioSource, Behaviour>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup)
      .Field("volume", &AudioSource::volume)
      .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
      .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("mute", &AudioSource::mute)
      .Field("spatialBlend", &AudioSource::spatialBlend, Range(0, 1))
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("rolloffMode", &AudioSource::rolloffMode)
      .Field("priority", &AudioSource::priority, Range(0, 256))
      .ReadOnly("isPlaying", &AudioSource::isPlaying)
      .ReadOnly("time", &AudioSource::time)
      .Op("Play", &AudioSource::Play)
      .Op("Stop", &AudioSource::Stop)
      .Op("Pause", &AudioSource::Pause)
      .Op("UnPause", &AudioSource::UnPause)
      .Op("PlayDelayed", &AudioSource::PlayDelayed)
      .Op("SetPitch", &AudioSource::SetPitch)
      .Op("SetTime", &AudioSource::SetTime)
      .OpFn(
          "PlayOneShot", ArgKind::Object,
          [](AudioSource& s, const Arg& a) { s.PlayOneShot(dynamic_cast<AudioClip*>(reflect_detail::ArgToObject(a))); })
      .OpFn("SetVolume", ArgKind::Float, [](AudioSource& s, const Arg& a) { s.volume = reflect_detail::ArgToFloat(a); })
      .OpFn("SetMute", ArgKind::Bool, [](AudioSource& s, const Arg& a) { s.mute = reflect_detail::ArgToBool(a); });

  // The master volume and pause are the world's; the listener names them for
  // scene events ({"component": "AudioListener", "method": "SetVolume", "arg": 0.5}).
  r.Class<AudioListener, Behaviour>("AudioListener")
      .OpFn("SetVolume", ArgKind::Float,
            [](AudioListener& l, const Arg& a) { AudioListener::SetVolume(l.world(), reflect_detail::ArgToFloat(a)); })
      .OpFn("SetPause", ArgKind::Bool,
            [](AudioListener& l, const Arg& a) { AudioListener::SetPause(l.world(), reflect_detail::ArgToBool(a)); });

  r.System<AudioSystem>("Audio", 800);
  RegisterCaptions(r);
}
