#pragma once
// A light: directional (sun, moon), point (lamps, flares) or spot
// (flashlights). Forward shading takes the strongest directional light and
// the four nearest point or spot lights of each object.

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/render/render_types.h"

class Light : public Behaviour {
 public:
  LightType type = LightType::Point;
  Color color = Color::white;
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;  // full cone angle, degrees
  LightShadows shadows = LightShadows::None;

  void OnEnable() override;
  void OnDisable() override;
  int slot = -1;  // place in the renderer's list
};
