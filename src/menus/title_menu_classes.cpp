/*
 * Gathers the registration of the title's menu classes into one call that hands the same registry
 * to each menu's own function.
 */
#include "menus/title_menu_classes.h"

#include "menus/campaign_menus.h"
#include "menus/gui_things_menu.h"
#include "menus/key_bindings.h"
#include "menus/main_menu_controller.h"
#include "menus/main_menu_new.h"
#include "menus/pad_menu_focus.h"
#include "menus/small_menus.h"
#include "menus/themed_ui.h"
#include "menus/title_back_button.h"
#include "platform/reflect/registry.h"

void RegisterTitleMenuClasses(Registry& r) {
  // Keyed by this function itself, so a repeated call registers nothing twice.
  if (!r.FirstRun(RegisterTitleMenuClasses)) return;
  RegisterThemedUI(r);
  RegisterMainMenuNew(r);
  RegisterMainMenuController(r);
  RegisterGUIThingsMenu(r);
  RegisterSmallMenus(r);
  RegisterCampaignMenus(r);
  RegisterKeyBindings(r);
  RegisterPadMenuFocus(r);
  RegisterTitleBackButton(r);
}
