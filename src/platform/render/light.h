#pragma once
// A light: directional (sun, moon), point (lamps, flares) or spot
// (flashlights). Forward shading takes the strongest directional light and
// the four nearest point or spot lights of each object. When the quality
// level allows shadows, one light a frame casts them: that directional light
// if it asks (a map fitted to the view), else the brightest spot light that
// asks (a map along its cone). Point lights cast none.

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
