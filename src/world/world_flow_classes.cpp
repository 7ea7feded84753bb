/*
 * Runs five registration functions on a registry behind a FirstRun check keyed on this function's
 * own address; a false answer registers nothing.
 */
#include "world/world_flow_classes.h"

#include "platform/reflect/registry.h"
#include "world/campaign.h"
#include "world/doors.h"
#include "world/keypad_and_items.h"
#include "world/level_flow.h"
#include "world/triggers.h"

void RegisterWorldFlowClasses(Registry& r) {
  if (!r.FirstRun(RegisterWorldFlowClasses)) return;
  RegisterLevelFlow(r);
  RegisterDoors(r);
  RegisterKeypadAndItems(r);
  RegisterTriggers(r);
  RegisterCampaign(r);
}
