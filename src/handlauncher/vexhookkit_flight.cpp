// How a hand travels: the timed flight out to a probe's hit point, and the
// ways back home. A hand that is not out copies its holder every frame, so
// every return is a re-parent followed by a snap to the holder.

#include "handlauncher/vexhookkit.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/math/mathf.h"

Routine Vexhookkit::SmoothMove(Ref<Transform> hand, Vector3 targetPosition, Quaternion /*targetRotation*/) {
  // The hand keeps its own rotation; only its position flies. Each step blends
  // from where the hand already is, so it covers most of the way early and
  // lands exactly on the target at the first frame at or after the duration.
  const double startTime = time().time;
  while (time().time < startTime + smoothMoveDuration) {
    Transform* h = hand.Get();
    if (!h) co_return;
    const float t = Mathf::Clamp01(static_cast<float>((time().time - startTime) / smoothMoveDuration));
    const Vector3 current = h->position();
    h->SetPosition(current + (targetPosition - current) * t);
    co_await NextFrame();
  }
  if (Transform* h = hand.Get()) h->SetPosition(targetPosition);
}

void Vexhookkit::AutomaticReturnCountdown() {
  if (retractTimer >= 0 && canboost) retractTimer -= time().deltaTime;
  // At rest (timer 0, no boost) this fires once in the first frame and parks
  // the timer at 0.2 until the next power-type hit.
  if (retractTimer <= 0) {
    canboost = false;
    leftHandGrabbed = false;
    rightHandGrabbed = false;
    retractRightHand = true;
    retractLeftHand = true;
    retractTimer = 0.2f;
  }
}

void Vexhookkit::ServeReturnRequests() {
  // The slots are left as they are: a hand that still records what it held
  // keeps its cable, and its next press lets go instead of shooting.
  if (retractRightHand) {
    Transform* hand = rightHand.operator->();
    Transform* placeholder = rightHandPlaceholder.operator->();
    hand->SetPositionAndRotation(placeholder->position(), placeholder->rotation());
    hand->SetParent(rightRetractParent.Get(), true);
    retractRightHand = false;
  }
  if (retractLeftHand) {
    Transform* hand = leftHand.operator->();
    Transform* placeholder = leftHandPlaceholder.operator->();
    hand->SetPositionAndRotation(placeholder->position(), placeholder->rotation());
    hand->SetParent(leftRetractParent.Get(), true);
    retractLeftHand = false;
  }
}

void Vexhookkit::UnparentHand() {
  if (leftHandGrabbed) {
    if (Transform* hand = leftHand.Get()) hand->SetParent(nullptr, true);
    leftHandGrabbed = false;
  }
  if (rightHandGrabbed) {
    if (Transform* hand = rightHand.Get()) hand->SetParent(nullptr, true);
    rightHandGrabbed = false;
  }
}
