#include "game/register_all.h"

#include "handlauncher/handlauncher_classes.h"
#include "platform/anim/anim_classes.h"
#include "platform/audio/audio_classes.h"
#include "platform/core/application.h"
#include "platform/core/core_classes.h"
#include "platform/gui/gui_classes.h"
#include "platform/nav/nav_classes.h"
#include "platform/physics/physics_classes.h"
#include "platform/reflect/registry.h"
#include "platform/render/render_classes.h"
#include "platform/ui/ui_classes.h"
#include "platform/video/video_classes.h"
#include "player/player_classes.h"

void RegisterAllClasses(Registry& r) {
  static bool done = false;
  if (done) return;
  done = true;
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
  // The game.
  RegisterPlayerClasses(r);
  RegisterHandlauncherClasses(r);
  r.Finish();
}
