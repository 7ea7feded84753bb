/*
 * Registers each enabled camera with the world's Renderer and converts points and rays between
 * world, viewport and screen space. Sizes flow one way: pixelRect measures the target, aspect
 * divides it, projectionMatrix uses the aspect, and the conversions combine that matrix with the
 * view matrix. Screen conversions go through viewport space, so a partial rect is handled in one
 * place. Nothing is cached; a moved transform or resized target shows in the next call.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"

void Camera::OnEnable() {
  if (auto* r = world().Get<Renderer>()) r->Add(this);
}

void Camera::OnDisable() {
  if (auto* r = world().Get<Renderer>()) r->Remove(this);
}

Rect Camera::pixelRect() const {
  float w, h;
  if (RenderTexture* t = targetTexture.Get()) {
    w = static_cast<float>(t->width());
    h = static_cast<float>(t->height());
  } else if (world_) {
    Screen& s = Screen::Of(*world_);
    w = static_cast<float>(s.width());
    h = static_cast<float>(s.height());
  } else {
    // Not in a world yet (the class list reads defaults): the default screen.
    w = 1280;
    h = 720;
  }
  // Both edges are clamped, not the size, so a rect hanging off the target is cropped: x -0.25
  // with width 0.5 spans 0 to 0.25, or 320 of 1280 pixels.
  float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
  return Rect(x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h);
}

float Camera::aspect() const {
  if (aspectOverride_ > 0) return aspectOverride_;
  Rect r = pixelRect();
  // An empty viewport gives 1, which keeps the projection free of a division by zero.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  return Matrix4x4::LookAtView(transform()->position(), transform()->rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
  // The far plane is held just beyond the near one, since equal planes would make the depth term
  // divide by zero.
  float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, n, f);
  }
  return Matrix4x4::Perspective(std::clamp(fieldOfView, 0.01f, 179.0f), aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
  Vector4 clip = projectionMatrix() * (worldToCameraMatrix() * Vector4(p.x, p.y, p.z, 1));
  Vector3 eye = transform()->InverseTransformPoint(p);
  // A point in the camera's plane has w near 0; the floor keeps the division finite.
  float w = std::fabs(clip.w) > 1e-8f ? clip.w : 1e-8f;
  return Vector3((clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, eye.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  Rect r = pixelRect();
  return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  Rect r = pixelRect();
  return Vector3(r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  // The point at distance v.z along the view through the viewport point.
  Ray ray = ViewportPointToRay(v);
  Vector3 forward = transform()->forward();
  // z is depth along forward, not length along the ray, so it is divided by the ray's forward
  // share. With a unit direction 60 degrees off axis, along is 0.5 and depth 10 needs 20 units.
  float along = Vector3::Dot(ray.direction, forward);
  if (orthographic || std::fabs(along) < 1e-6f) return ray.origin + ray.direction * v.z;
  return ray.origin + ray.direction * (v.z / along);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  // Unprojects the viewport point at both ends of clip depth, -1 and 1; viewport 0.5 maps to 0,
  // the centre.
  Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).Inverse();
  float x = v.x * 2 - 1, y = v.y * 2 - 1;
  Vector3 nearPoint = inv.MultiplyPoint(Vector3(x, y, -1));
  Vector3 farPoint = inv.MultiplyPoint(Vector3(x, y, 1));
  if (orthographic) {
    // Orthographic rays start on the camera's plane, as the view does.
    Vector3 forward = transform()->forward();
    Vector3 origin = nearPoint - forward * nearClipPlane;
    return Ray(origin, forward);
  }
  return Ray(transform()->position(), farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

int Camera::AddImageEffect(ImageEffect effect) {
  // Ids are not reused after removal, so an old id cannot remove a newer effect.
  int id = nextEffectId_++;
  effects_.push_back({id, std::move(effect)});
  return id;
}

void Camera::RemoveImageEffect(int id) {
  effects_.erase(std::remove_if(effects_.begin(), effects_.end(), [id](const EffectEntry& e) { return e.id == id; }),
                 effects_.end());
}

Camera* MainCamera(World& world) {
  Renderer* r = world.Get<Renderer>();
  if (!r) return nullptr;
  for (Camera* c : r->cameras())
    if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}
