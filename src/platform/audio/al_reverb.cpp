/*
 * Gives the voices a shared room reverb through the OpenAL effects extension. Create looks up the
 * extension's functions and makes one effect and one auxiliary slot, or returns null when any of
 * that fails. Attach routes a source into the slot once, and Set then changes the room for all
 * attached sources together by reloading the slot. All of it needs the OpenAL context to be
 * current, the destructor included.
 */
#include "platform/audio/al_reverb.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

namespace {

// Our rooms. Concrete corridors ring for a second and a half and lose their
// top; the halls are long and open; the vents are tight metal boxes: early
// reflections close together and a short, dark tail.
struct RoomSound {
  // The rows below are filled by position, so a change of order here has to be made in each row
  // too. Decay and the two delays are in seconds.
  float decay, density, diffusion, gain, gainHF, decayHFRatio, reflectionsGain, reflectionsDelay, lateGain, lateDelay;
};
// The row index is the preset number that Set receives, and the table's length is its upper limit.
constexpr RoomSound kRooms[] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                                       // dry (not used: the slot is emptied)
    {1.5f, 1.0f, 0.6f, 0.32f, 0.6f, 0.6f, 0.25f, 0.01f, 1.3f, 0.02f},     // corridor
    {3.2f, 1.0f, 1.0f, 0.32f, 0.7f, 0.75f, 0.15f, 0.025f, 1.0f, 0.035f},  // hall
    {0.6f, 0.8f, 0.3f, 0.5f, 0.5f, 0.4f, 0.6f, 0.002f, 1.4f, 0.005f},     // vent
};

}  // namespace

// The extension's functions are fetched at run time, so they are kept here as pointers beside the
// two objects they work on.
struct AlReverb::Impl {
  LPALGENEFFECTS genEffects = nullptr;
  LPALDELETEEFFECTS deleteEffects = nullptr;
  LPALEFFECTI effecti = nullptr;
  LPALEFFECTF effectf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
  ALuint effect = 0;
  ALuint slot = 0;
};

std::unique_ptr<AlReverb> AlReverb::Create(void* alcDevice) {
  auto* device = static_cast<ALCdevice*>(alcDevice);
  if (!device || !alcIsExtensionPresent(device, "ALC_EXT_EFX")) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
  impl->deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
  impl->effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
  impl->effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
  impl->genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
  impl->deleteSlots =
      reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
  impl->sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
  if (!impl->genEffects || !impl->deleteEffects || !impl->effecti || !impl->effectf || !impl->genSlots ||
      !impl->deleteSlots || !impl->sloti)
    return nullptr;
  alGetError();
  impl->genEffects(1, &impl->effect);
  impl->genSlots(1, &impl->slot);
  if (alGetError() != AL_NO_ERROR) {
    // One of the two calls may have worked, so only a name that is no longer 0 is deleted.
    if (impl->effect) impl->deleteEffects(1, &impl->effect);
    if (impl->slot) impl->deleteSlots(1, &impl->slot);
    return nullptr;
  }
  impl->effecti(impl->effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
  if (alGetError() != AL_NO_ERROR) {
    impl->deleteSlots(1, &impl->slot);
    impl->deleteEffects(1, &impl->effect);
    return nullptr;
  }
  return std::unique_ptr<AlReverb>(new AlReverb(std::move(impl)));
}

AlReverb::AlReverb(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// A slot cannot be deleted while a source still sends to it, so the attached sources have to be
// deleted or detached first.
AlReverb::~AlReverb() {
  impl_->sloti(impl_->slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
  impl_->deleteSlots(1, &impl_->slot);
  impl_->deleteEffects(1, &impl_->effect);
}

void AlReverb::Attach(uint32_t source) {
  // Uses the source's auxiliary send 0 with no filter. The direct sound still plays as before, and
  // the reverb is added to it.
  alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(impl_->slot), 0, AL_FILTER_NULL);
}

void AlReverb::Detach(uint32_t source) {
  alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, 0, AL_FILTER_NULL);
}

void AlReverb::Set(int preset) {
  // Anything outside 1 to 3 empties the slot and so plays dry, whether 0, negative or 4 and above.
  if (preset <= 0 || preset >= static_cast<int>(sizeof(kRooms) / sizeof(kRooms[0]))) {
    impl_->sloti(impl_->slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
    return;
  }
  const RoomSound& r = kRooms[preset];
  const ALuint e = impl_->effect;
  // Every field is written on each change, so nothing of the previous room remains. Going from
  // preset 1 to 2 lengthens the decay from 1.5 to 3.2 seconds, but it is heard only once the slot
  // is loaded at the end.
  impl_->effectf(e, AL_REVERB_DECAY_TIME, r.decay);
  impl_->effectf(e, AL_REVERB_DENSITY, r.density);
  impl_->effectf(e, AL_REVERB_DIFFUSION, r.diffusion);
  impl_->effectf(e, AL_REVERB_GAIN, r.gain);
  impl_->effectf(e, AL_REVERB_GAINHF, r.gainHF);
  impl_->effectf(e, AL_REVERB_DECAY_HFRATIO, r.decayHFRatio);
  impl_->effectf(e, AL_REVERB_REFLECTIONS_GAIN, r.reflectionsGain);
  impl_->effectf(e, AL_REVERB_REFLECTIONS_DELAY, r.reflectionsDelay);
  impl_->effectf(e, AL_REVERB_LATE_REVERB_GAIN, r.lateGain);
  impl_->effectf(e, AL_REVERB_LATE_REVERB_DELAY, r.lateDelay);
  // The slot takes a copy of the effect's settings when it is loaded.
  impl_->sloti(impl_->slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(e));
}
