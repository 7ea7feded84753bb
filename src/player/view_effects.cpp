/*
 * Moves held models and zooms a camera from input read every frame. WeaponSway and HandsSmooth
 * record their rest pose in Start, and each Update builds a target from that pose plus clamped
 * offsets, then eases the transform toward it, so the model returns once input stops. Zoom keeps a
 * blend factor instead and computes the field of view afresh from it.
 */
#include "player/view_effects.h"

#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/keycode_codec.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_controller.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"

void WeaponSway::Start() { initialPosition = transform()->localPosition(); }

void WeaponSway::Update() {
  const float mx = input().GetAxis("Mouse X");
  const float my = input().GetAxis("Mouse Y");
  // At the default amount, a mouse axis of 5 asks for 0.1 and is held to 0.06.
  const Vector3 target = initialPosition + Vector3(Mathf::Clamp(mx * swayAmount, -maxSwayAmount, maxSwayAmount),
                                                   Mathf::Clamp(my * swayAmount, -maxSwayAmount, maxSwayAmount), 0);
  Transform* t = transform();
  // Covers a share of the remaining distance: at 0.02 s and factor 4, 8 percent per frame.
  t->SetLocalPosition(Vector3::Lerp(t->localPosition(), target, time().deltaTime * smoothFactor));
}

void HandsSmooth::Start() {
  InstallPosition = transform()->localPosition();
  InstallRotation = transform()->localRotation();
}

void HandsSmooth::Update() {
  Input& in = input();
  const float mx = in.GetAxis("Mouse X");
  const float my = in.GetAxis("Mouse Y");
  const float h = in.GetAxis("Horizontal");
  const float v = in.GetAxis("Vertical");
  const float dt = time().deltaTime;
  const float vy = CharakterC->velocity().y;
  Transform* t = transform();

  // The vertical speed term sits outside the clamp, so falling at 6 units per second adds 0.1 even
  // though maxAmount is smaller.
  const Vector3 target = InstallPosition + Vector3(Mathf::Clamp(-mx * amount, -maxAmount, maxAmount),
                                                   Mathf::Clamp(-my * amount, -maxAmount, maxAmount) - vy / 60, 0);
  t->SetLocalPosition(Vector3::Lerp(t->localPosition(), target, dt * smooth));

  const float p = Mathf::Clamp(-my * RotationSmooth, -MaxRotationAmount, MaxRotationAmount);
  const float r = Mathf::Clamp(-mx * RotationAmount, -MaxRotationAmount, MaxRotationAmount);

  const float leanTarget = (EnabledCroughRotation && in.GetKey(CroughKey)) ? RotationCroughMultipler : 0.0f;
  // Eases toward the lean or back to 0: at 0.02 s the first step is 0.3 of 18, or 5.4 degrees.
  // Clamp01 stops a long frame from overshooting.
  CroughRotation += (leanTarget - CroughRotation) * Mathf::Clamp01(RotationCroughSmooth * dt);

  // Only forward input adds pitch, since Max drops a negative v; sideways input rolls both ways.
  const Quaternion tilt = Quaternion::Euler(-p + Mathf::Max(v * 0.4f, 0.0f) * RotationMovementMultipler, 0,
                                            -h * RotationMovementMultipler + r + CroughRotation);
  t->SetLocalRotation(Quaternion::Slerp(t->localRotation(), tilt * InstallRotation, dt * RotationSmooth));
}

void Zoom::Awake() {
  camera = GetComponent<Camera>();
  // Taken before Update first writes the field of view, so currentZoom 0 gives back the camera's
  // own angle.
  if (Camera* c = camera.Get()) defaultFOV = c->fieldOfView;
}

void Zoom::Update() {
  // At sensitivity 1, 20 units of wheel travel cover the whole range.
  currentZoom = Mathf::Clamp01(currentZoom + input().mouseScrollDelta().y * sensitivity * 0.05f);
  // Halfway between 60 and 15 gives 37.5.
  camera->fieldOfView = defaultFOV + (maxZoomFOV - defaultFOV) * currentZoom;
}

void RegisterViewEffects(Registry& r) {
  r.Class<WeaponSway, Behaviour>("WeaponSway")
      .Field("swayAmount", &WeaponSway::swayAmount)
      .Field("maxSwayAmount", &WeaponSway::maxSwayAmount)
      .Field("smoothFactor", &WeaponSway::smoothFactor)
      .RunTime("initialPosition", &WeaponSway::initialPosition);
  r.Class<HandsSmooth, Behaviour>("HandsSmooth")
      .Field("CharakterC", &HandsSmooth::CharakterC)
      .Field("smooth", &HandsSmooth::smooth)
      .Field("amount", &HandsSmooth::amount)
      .Field("maxAmount", &HandsSmooth::maxAmount)
      .Field("RotationSmooth", &HandsSmooth::RotationSmooth)
      .Field("RotationAmount", &HandsSmooth::RotationAmount)
      .Field("MaxRotationAmount", &HandsSmooth::MaxRotationAmount)
      .Field("RotationMovementMultipler", &HandsSmooth::RotationMovementMultipler)
      .Field("EnabledCroughRotation", &HandsSmooth::EnabledCroughRotation)
      .Field("RotationCroughSmooth", &HandsSmooth::RotationCroughSmooth)
      .Field("RotationCroughMultipler", &HandsSmooth::RotationCroughMultipler)
      .Field("CroughKey", &HandsSmooth::CroughKey)
      .Field("CroughRotation", &HandsSmooth::CroughRotation)
      .Field("InstallPosition", &HandsSmooth::InstallPosition)
      .Field("InstallRotation", &HandsSmooth::InstallRotation);
  r.Class<Zoom, Behaviour>("Zoom")
      .RunTime("camera", &Zoom::camera)
      .Field("defaultFOV", &Zoom::defaultFOV)
      .Field("maxZoomFOV", &Zoom::maxZoomFOV)
      .Field("currentZoom", &Zoom::currentZoom)
      .Field("sensitivity", &Zoom::sensitivity);
}
