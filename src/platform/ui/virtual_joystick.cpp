/*
 * Turns the pointer's place over the area into a stick vector and moves the knob to match. Pointer
 * down shares the drag path, so a tap deflects the stick at once, and pointer up centres both. A
 * probe window drawn in immediate mode follows.
 */
#include "platform/ui/virtual_joystick.h"

#include <cmath>

#include "platform/gui/gui.h"
#include "platform/ui/rect_transform.h"

// Null when there is no child or the first is not a RectTransform; the stick still reads without a
// knob.
RectTransform* VirtualJoystick::Knob() const {
  return transform()->childCount() > 0 ? dynamic_cast<RectTransform*>(transform()->GetChild(0)) : nullptr;
}

void VirtualJoystick::OnDrag(const PointerEventData& e) {
  auto* area = dynamic_cast<RectTransform*>(transform());
  Vector2 local;
  if (!area || !RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera, local))
    return;
  Rect r = area->rect();
  if (r.width <= 0 || r.height <= 0) return;
  Vector2 half(r.width * 0.5f, r.height * 0.5f);
  Vector2 v((local.x - r.center().x) / half.x, (local.y - r.center().y) / half.y);
  // The corner (1, 1) becomes about (0.71, 0.71). The dead zone is then a plain cut without
  // rescaling: at 0.2, a length of 0.19 reads zero and 0.2 stays 0.2.
  if (v.SqrMagnitude() > 1) v = v.Normalized();
  if (v.Magnitude() < deadZone) v = Vector2();
  input_ = v;
  if (RectTransform* knob = Knob())
    knob->SetAnchoredPosition(Vector2(v.x * half.x * handleRange, v.y * half.y * handleRange));
}

void VirtualJoystick::OnPointerUp(const PointerEventData&) {
  input_ = Vector2();
  if (RectTransform* knob = Knob()) knob->SetAnchoredPosition(Vector2());
}

void UiProbeCounter::OnGUI() {
  if (!showWindow) return;
  windowRect = GUI::Window(
      1, windowRect,
      [this](int) {
        if (GUI::Button(Rect(10, 30, 100, 30), "Click")) ++guiClicks;
        guiValue = GUI::HorizontalSlider(Rect(10, 80, 220, 20), guiValue, 0, 1);
        if (GUI::Button(Rect(120, 30, 110, 30), "Close")) showWindow = false;
        GUI::DragWindow(Rect(0, 0, 240, 24));
      },
      "Probe");
}
