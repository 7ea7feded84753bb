/*
 * Switches hand-held things on and off from single key presses, each behaviour keeping its own
 * flag and pushing it to a light or object.
 */
#include "player/tools.h"

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/reflect/registration.h"

void Linterna::Update() {
  // A press while the flashlight is not in hand leaves activLight as it was, so nothing is queued
  // for later.
  if (input().GetKeyDown(KeyCode::F) && linternaEnMano) {
    activLight = !activLight;
    luzLinterna->SetEnabled(activLight);
  }
}

void Flashlight::Start() {
  // isOn stays false: the light and the flag agree from the first frame.
  flashlight->SetEnabled(false);
}

void Flashlight::Update() {
  if (input().GetKeyDown(KeyCode::F)) ToggleFlashlight();
}

void Flashlight::ToggleFlashlight() {
  isOn = !isOn;
  flashlight->SetEnabled(isOn);
}

void QethWatch::Update() {
  if (!input().GetKeyDown(KeyCode::Tab)) return;
  // Uses mapUp before it flips: false at the first Tab, so the watch is shown and the flag then
  // becomes true.
  watch->SetActive(!mapUp);
  mapUp = !mapUp;
}

void RegisterTools(Registry& r) {
  r.Class<Linterna, Behaviour>("Linterna")
      .Field("luzLinterna", &Linterna::luzLinterna)
      .Field("activLight", &Linterna::activLight)
      .Field("linternaEnMano", &Linterna::linternaEnMano);
  r.Class<Flashlight, Behaviour>("Flashlight")
      .Field("flashlight", &Flashlight::flashlight)
      .RunTime("isOn", &Flashlight::isOn)
      .Op("ToggleFlashlight", &Flashlight::ToggleFlashlight);
  r.Class<QethWatch, Behaviour>("QethWatch").Field("watch", &QethWatch::watch).Field("mapUp", &QethWatch::mapUp);
}
