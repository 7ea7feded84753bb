/*
 * Gathers the registration calls of the settings code in one place, so a caller needs
 * RegisterSettingsClasses alone to register every group.
 */
#include "settings/settings_classes.h"

#include "platform/reflect/registry.h"
#include "settings/audio_helpers.h"
#include "settings/graphics_presets.h"
#include "settings/save_notice.h"
#include "settings/settings.h"
#include "settings/texture_reduction.h"

void RegisterSettingsClasses(Registry& r) {
  RegisterSettings(r);
  RegisterGraphicsPresets(r);
  RegisterTextureReduction(r);
  RegisterAudioHelpers(r);
  RegisterSaveNotice(r);
}
