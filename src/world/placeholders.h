#pragma once
// Behaviours the levels still carry that do nothing: they exist so that the objects
// holding them load unchanged.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class AudioClip;
class Registry;

// One empty behaviour class per name the scenes use.
#define GAME_EMPTY_BEHAVIOUR(Name) \
  class Name : public Behaviour {};
GAME_EMPTY_BEHAVIOUR(ACTIVATE)
GAME_EMPTY_BEHAVIOUR(ACV)
GAME_EMPTY_BEHAVIOUR(animationpopp)
GAME_EMPTY_BEHAVIOUR(appear)
GAME_EMPTY_BEHAVIOUR(appeas)
GAME_EMPTY_BEHAVIOUR(Ca)
GAME_EMPTY_BEHAVIOUR(EnemyPatrol)
GAME_EMPTY_BEHAVIOUR(ChassisAnimation)
GAME_EMPTY_BEHAVIOUR(zorvaenemt)
GAME_EMPTY_BEHAVIOUR(HideOut)
GAME_EMPTY_BEHAVIOUR(IA)
GAME_EMPTY_BEHAVIOUR(NewBehaviourScript)
GAME_EMPTY_BEHAVIOUR(SceneChangeTimer)
GAME_EMPTY_BEHAVIOUR(segund)
GAME_EMPTY_BEHAVIOUR(textu25)
GAME_EMPTY_BEHAVIOUR(TriggerDisableObject)
GAME_EMPTY_BEHAVIOUR(TriggerReproducirSonido)
GAME_EMPTY_BEHAVIOUR(xd)
#undef GAME_EMPTY_BEHAVIOUR

class whatever : public Behaviour {
 public:
  Ref<AudioClip> _clip;
};

// A plain record nothing uses.
struct Example {
  std::vector<Ref<GameObject>> objects;
  std::string name;
};

void RegisterPlaceholders(Registry& r);
