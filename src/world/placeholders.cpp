/*
 * Puts classes with no code of their own into the registry under string names, each class entry
 * with Behaviour as its base. Only whatever and Example hold data, so only they describe fields.
 */
#include "world/placeholders.h"

#include "platform/audio/audio_clip.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"

// The macro in the header only declares a class, so a name added there needs a line here too.
void RegisterPlaceholders(Registry& r) {
  r.Class<ACTIVATE, Behaviour>("ACTIVATE");
  r.Class<ACV, Behaviour>("ACV");
  r.Class<animationpopp, Behaviour>("animationpopp");
  r.Class<appear, Behaviour>("appear");
  r.Class<appeas, Behaviour>("appeas");
  r.Class<Ca, Behaviour>("Ca");
  r.Class<EnemyPatrol, Behaviour>("EnemyPatrol");
  r.Class<ChassisAnimation, Behaviour>("ChassisAnimation");
  r.Class<zorvaenemt, Behaviour>("zorvaenemt");
  r.Class<HideOut, Behaviour>("HideOut");
  r.Class<IA, Behaviour>("IA");
  r.Class<NewBehaviourScript, Behaviour>("NewBehaviourScript");
  r.Class<SceneChangeTimer, Behaviour>("SceneChangeTimer");
  r.Class<segund, Behaviour>("segund");
  r.Class<textu25, Behaviour>("textu25");
  r.Class<TriggerDisableObject, Behaviour>("TriggerDisableObject");
  r.Class<TriggerReproducirSonido, Behaviour>("TriggerReproducirSonido");
  r.Class<xd, Behaviour>("xd");
  r.Class<whatever, Behaviour>("whatever").Field("_clip", &whatever::_clip);
  // Record takes no base: Example is a plain struct, not a Behaviour.
  r.Record<Example>("Example").Field("objects", &Example::objects).Field("name", &Example::name);
}
