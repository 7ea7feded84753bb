#pragma once
// A camera draws the scene from its object's pose (looking along +z) into
// the screen or its target texture. Cameras draw in depth order; the main
// camera is the first enabled camera tagged "MainCamera". Image effects run
// on what the camera drew before it reaches its destination.

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layer_mask.h"
#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/rect.h"
#include "platform/math/vector3.h"
#include "platform/render/ray.h"
#include "platform/render/render_types.h"
#include "platform/render/texture.h"

class Camera : public Behaviour {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor = Color(0.19f, 0.3f, 0.47f, 0);
  float depth = 0;
  Rect rect = Rect(0, 0, 1, 1);  // viewport, normalised
  LayerMask cullingMask = LayerMask{-1};
  Ref<RenderTexture> targetTexture;

  void OnEnable() override;
  void OnDisable() override;

  // Width over height of the viewport, unless set.
  float aspect() const;
  void SetAspect(float value) { aspectOverride_ = value; }
  void ResetAspect() { aspectOverride_ = 0; }
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  // Screen points are pixels from the bottom left with z the distance along
  // the view; viewport points are 0..1 of the camera's rectangle.
  Ray ScreenPointToRay(const Vector3& position) const;
  Ray ViewportPointToRay(const Vector3& position) const;
  Vector3 WorldToScreenPoint(const Vector3& position) const;
  Vector3 WorldToViewportPoint(const Vector3& position) const;
  Vector3 ScreenToWorldPoint(const Vector3& position) const;
  Vector3 ViewportToWorldPoint(const Vector3& position) const;
  Vector3 ScreenToViewportPoint(const Vector3& position) const;
  Vector3 ViewportToScreenPoint(const Vector3& position) const;

  // Image effects in order: each gets the picture so far and where to put it
  // (null: the camera's destination). Returns an id for RemoveImageEffect.
  using ImageEffect = std::function<void(RenderTexture* source, RenderTexture* destination)>;
  int AddImageEffect(ImageEffect effect);
  void RemoveImageEffect(int id);
  struct EffectEntry {
    int id;
    ImageEffect effect;
  };
  const std::vector<EffectEntry>& imageEffects() const { return effects_; }

 private:
  float aspectOverride_ = 0;
  std::vector<EffectEntry> effects_;
  int nextEffectId_ = 1;
};

// The first enabled camera tagged "MainCamera", or null.
Camera* MainCamera(World& world);
