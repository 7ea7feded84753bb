/*
 * Fills one registry in a single pass, engine groups first and game groups after them, and then
 * closes it.
 */
#include "game/register_all.h"

#include "ads/ads_classes.h"
#include "enemies/kestra/kestra_classes.h"
#include "enemies/monster_classes.h"
#include "handlauncher/handlauncher_classes.h"
#include "menus/title_menu_classes.h"
#include "menus/window_menu_classes.h"
#include "platform/ads/ads_classes.h"
#include "platform/anim/anim_classes.h"
#include "platform/audio/audio_classes.h"
#include "platform/core/core_classes.h"
#include "platform/engine/application.h"
#include "platform/gui/gui_classes.h"
#include "platform/nav/nav_classes.h"
#include "platform/physics/physics_classes.h"
#include "platform/reflect/registry.h"
#include "platform/render/render_classes.h"
#include "platform/ui/ui_classes.h"
#include "platform/video/video_classes.h"
#include "player/player_classes.h"
#include "settings/settings_classes.h"
#include "sound/sound_classes.h"
#include "world/world_device_classes.h"
#include "world/world_flow_classes.h"

void RegisterAllClasses(Registry& r) {
  // The function's own address is the key for this check, so a repeated call returns before any
  // class is registered twice or Finish runs again.
  if (!r.FirstRun(RegisterAllClasses)) return;
  // Engine facilities.
  RegisterCoreClasses(r);
  RegisterApplicationClasses(r);
  RegisterPhysicsClasses(r);
  RegisterRenderClasses(r);
  RegisterAudioClasses(r);
  RegisterAnimClasses(r);
  RegisterGuiClasses(r);
  RegisterUiClasses(r);
  RegisterNavClasses(r);
  RegisterVideoClasses(r);
  RegisterPlatformAdsClasses(r);
  // The game.
  RegisterPlayerClasses(r);
  // Game classes name engine types as bases and fields, as BatterySocket does with Behaviour and
  // AudioSource; the engine groups above are registered ahead of them.
  RegisterHandlauncherClasses(r);
  RegisterKestraClasses(r);
  RegisterMonsterClasses(r);
  RegisterSettingsClasses(r);
  RegisterWindowMenuClasses(r);
  RegisterTitleMenuClasses(r);
  RegisterWorldFlowClasses(r);
  RegisterWorldDeviceClasses(r);
  RegisterAdsClasses(r);
  RegisterSoundClasses(r);
  // Finish follows the last registration, so a new group of classes belongs above this line.
  r.Finish();
}
