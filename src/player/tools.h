#pragma once
// Hand-held tools switched with a key: the flashlight carried in hand
// (Linterna), the plain flashlight (Flashlight) and the wrist watch (QethWatch).
// Each sits on its own holder object and reads the keyboard itself; the scene
// gives the light or the watch object.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/render/light.h"

class Registry;

// Flashlight that only answers the F key while it is in hand
// (linternaEnMano), so a level can hand it over later by setting the flag.
class Linterna : public Behaviour {
 public:
  Ref<Light> luzLinterna;
  bool activLight = false;      // the light is on
  bool linternaEnMano = false;  // the flashlight is in hand; only then F works

  void Update() override;
};

// Flashlight toggled with F or an on-screen control bound to ToggleFlashlight.
// The light starts switched off whatever the scene says.
class Flashlight : public Behaviour {
 public:
  Ref<Light> flashlight;

  void Start() override;
  void Update() override;
  void ToggleFlashlight();

 private:
  friend void RegisterTools(Registry& r);
  bool isOn = false;
};

// Wrist watch shown and hidden with Tab. The first Tab always shows it,
// whatever visibility the scene started it with.
class QethWatch : public Behaviour {
 public:
  Ref<GameObject> watch;
  bool mapUp = false;  // the watch is shown

  void Update() override;
};

void RegisterTools(Registry& r);
