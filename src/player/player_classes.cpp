/*
 * Gathers the player modules' register functions behind one call, so a caller doesn't have to know
 * them one by one.
 */
#include "player/player_classes.h"

#include "platform/reflect/registry.h"
#include "player/first_person_controller.h"
#include "player/haptics.h"
#include "player/held_model.h"
#include "player/jumping.h"
#include "player/on_screen_controls.h"
#include "player/player_rig.h"
#include "player/rigidbody_players.h"
#include "player/tools.h"
#include "player/touch_buttons.h"
#include "player/touch_controller.h"
#include "player/touch_look.h"
#include "player/usable.h"
#include "player/view_effects.h"

void RegisterPlayerClasses(Registry& r) {
  // This function itself is the key given to FirstRun; when that returns false, none of the
  // registrations below run, so a repeated call doesn't register the classes twice.
  if (!r.FirstRun(RegisterPlayerClasses)) return;
  RegisterFirstPersonController(r);
  RegisterTouchButtons(r);
  RegisterTouchLook(r);
  RegisterTouchController(r);
  RegisterRigidbodyPlayers(r);
  RegisterJumping(r);
  RegisterViewEffects(r);
  RegisterTools(r);
  RegisterUsable(r);
  RegisterHaptics(r);
  RegisterPlayerRig(r);
  RegisterHeldModel(r);
  RegisterOnScreenControls(r);
}
