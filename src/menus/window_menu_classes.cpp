/*
 * Chains the window menu registrations, enums first, so that one call with a registry adds the
 * whole group.
 */
#include "menus/window_menu_classes.h"

#include "menus/menu_element.h"
#include "menus/menu_layout.h"
#include "menus/menu_manager.h"
#include "menus/menu_openers.h"
#include "menus/menu_window.h"
#include "platform/reflect/registry.h"

void RegisterWindowMenuClasses(Registry& r) {
  RegisterMenuEnums(r);
  RegisterMenuElement(r);
  RegisterMenuWindow(r);
  RegisterMenuManager(r);
  RegisterMenuOpeners(r);
}
