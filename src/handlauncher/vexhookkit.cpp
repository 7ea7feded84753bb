// The launcher's frame loop: timers, holders, fire keys, tool selection,
// flares and the ammo display, and the class's registration.

#include "handlauncher/vexhookkit.h"

#include <cstdio>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "platform/reflect/registration.h"
#include "platform/scene/project_settings.h"
#include "player/haptics.h"

// Looks the layer numbers up once and stores them by slot. The strings are lookup keys, so their
// spelling, "GreenPowerReciever" included, has to agree with the project's layer names.
void Vexhookkit::Awake() {
  const ProjectSettings& project = world().project();
  namedLayers_[kDefault] = project.NameToLayer("Default");
  namedLayers_[kHandle] = project.NameToLayer("Handle");
  namedLayers_[kScanner] = project.NameToLayer("PurpleHandScanner");
  namedLayers_[kSupply] = project.NameToLayer("GreenPowerSupply");
  namedLayers_[kReceiver] = project.NameToLayer("GreenPowerReciever");
}

// Fills the display before the first Update.
void Vexhookkit::Start() { UpdateText(); }

// The step order carries meaning. Tool selection follows the fire keys, so a key press this frame
// still works the old right hand, and it precedes the flares, so choosing the flare tool and
// firing can happen in one frame. The ammo text is written before flares and refill, so a change
// in ammo shows one frame later.
void Vexhookkit::Update() {
  const float dt = time().deltaTime;

  // 1. Battery timer.
  if (holdingBattery) {
    // Runs only while a battery is held, and the flag stays set once raised; nothing in this step
    // resets it. With 0.05 left and frames of 0.02, the timer reads 0.03, 0.01, then -0.01, and
    // the third frame raises the flag.
    batterytimer -= dt;
    if (batterytimer <= 0) canrealesebattery = true;
  }

  // 2. Holders: a hand that is not out rides its holder.
  if (!leftHandGrabbed) leftHand->SetPositionAndRotation(ogposleft->position(), ogposleft->rotation());
  if (!rightHandGrabbed) {
    rightHand->SetPositionAndRotation(ogposright->position(), ogposright->rotation());
    // Dragging ends only when both hands are home. Until then HandleGrabInput skips its first-hold
    // branch, so the strain sound and the 0.6 delay do not repeat.
    if (!leftHandGrabbed && !rightHandGrabbed) isDragging = false;
  }

  // 3. Green power.
  GreenPowerStep();

  // 4. Fire keys, left first.
  HandleGrabInput(leftHand.operator->(), leftGrabbedObject, leftRetractParent.Get(), kLeftFire, leftCableRenderer.Get(),
                  leftCableHolder.Get());
  // Both calls share isDragging and delayDrag. If both keys start a drag in the same frame, the
  // left call sets isDragging first, and the right one then normally skips the strain sound.
  HandleGrabInput(rightHand.operator->(), rightGrabbedObject, rightRetractParent.Get(), kRightFire,
                  rightCableRenderer.Get(), rightCableHolder.Get());

  // 5. Automatic return countdown.
  AutomaticReturnCountdown();

  // 6. Climbing force: both keys held weakens it; any release raises it for good.
  Input& in = input();
  // upforce keeps its value between frames: holding a single key changes nothing, and after a
  // release it stays at 1.2 until both keys are held together again.
  if (in.GetMouseButton(kLeftFire) && in.GetMouseButton(kRightFire)) upforce = 0.0002f;
  if (in.GetMouseButtonUp(kLeftFire) || in.GetMouseButtonUp(kRightFire)) upforce = 1.2f;

  // 7. Ammo display.
  UpdateText();

  // 8. Return requests, right first.
  ServeReturnRequests();

  // 9. Tool selection; a carried battery locks the right slot.
  if (!holdingBattery) SelectTool();

  // 10. Flares.
  if (FlareHandOut) FlareStep();

  // 11. Refill.
  RefillStep();
}

// Works one hand for one frame. grabbedObject is the caller's slot passed by reference, so what
// TryGrab or ReleaseObject does to it is seen by the tests further down in the same call: a grab
// shows its cable at once.
void Vexhookkit::HandleGrabInput(Transform* hand, Ref<GameObject>& grabbedObject, Transform* retractParent, int grabKey,
                                 LineRenderer* cableRenderer, Transform* cableHolder) {
  Input& in = input();
  if (in.GetMouseButtonDown(grabKey)) {
    // A press alternates between shooting and letting go.
    if (!grabbedObject) {
      TryGrab(hand, grabbedObject);
      if (grabbedObject)
        Buzz(*this, 0.4f, 0.12f);
      else
        Play(handmiss, 0.8f);
      // Set on a miss as well as a hit. If isDragging is still false, the held-key branch below
      // replaces it with 0.6 in the same frame, so 0.45 lasts only when a drag is already under
      // way.
      delayDrag = 0.45f;
    } else {
      ReleaseObject(hand, grabbedObject, retractParent, cableRenderer, cableHolder);
      // Reached only by letting go with a second press; releasing the key does not empty the slot.
      hasbeengrabbed = false;
    }
  }
  if (in.GetMouseButton(grabKey)) {
    if (!isDragging) {
      delayDrag = 0.6f;
      isDragging = true;
      if (grabbedObject) Play(ropestrain, 0.6f);
    }
    // Called on every held frame even when the slot is empty, so DragObject has to cope with a
    // null object.
    DragObject(hand, grabbedObject.Get());
  }
  // The cable shows exactly while the slot holds something.
  if (grabbedObject) {
    UpdateCable(hand, cableRenderer, cableHolder);
  } else if (cableRenderer) {
    // A missing renderer is tolerated only here, with an empty slot; once something is held,
    // UpdateCable throws for it.
    cableRenderer->SetEnabled(false);
  }
}

// Rounds the float count to a whole number, so 4.6 would show as 5. snprintf cuts anything longer
// than the buffer.
void Vexhookkit::UpdateText() {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", static_cast<double>(flareammo));
  textMesh->text = text;
}

// Checks both references before touching the line, and names the hand in the error so the broken
// side can be found in the scene.
void Vexhookkit::UpdateCable(Transform* hand, LineRenderer* cableRenderer, Transform* cableHolder) {
  if (!cableRenderer)
    throw MissingReferenceError("Vexhookkit: the cable renderer of " + hand->gameObject()->name + " is not assigned");
  if (!cableHolder)
    throw MissingReferenceError("Vexhookkit: the cable holder of " + hand->gameObject()->name + " is not assigned");
  if (cableRenderer->positionCount() != 2) cableRenderer->SetPositionCount(2);
  cableRenderer->SetPosition(0, hand->position());
  cableRenderer->SetPosition(1, cableHolder->position());
  // Enabled last, after both ends are set, so a cable coming back on does not show its old points.
  cableRenderer->SetEnabled(true);
}

// Swaps the right hand, its retract parent and its cable together, because HandleGrabInput is
// given all three and they must belong to one tool. After a key, exactly one of purplehandout,
// greenhandout and FlareHandOut is true. Pressing the key of the current tool runs the same path
// and so calls its hand back.
void Vexhookkit::SelectTool() {
  Input& in = input();
  // Tested in the order 1, 2, 3: the last key that went down this frame wins.
  for (KeyCode key : {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3}) {
    if (!in.GetKeyDown(key)) continue;
    // Must come before the swap: HandleGrabInput only reaches the current renderer, so the old
    // tool's cable would otherwise stay visible.
    if (LineRenderer* cable = rightCableRenderer.Get()) cable->SetEnabled(false);
    if (key == KeyCode::Alpha1) {
      rightHand = GreenHand->transform();
      rightRetractParent = GreenHandParent->transform();
      rightCableRenderer = GreenLineRenderer;
      righthandable = true;
      purplehandout = false;
      greenhandout = true;
      FlareHandOut = false;
    } else if (key == KeyCode::Alpha2) {
      rightHand = PurpleHand->transform();
      rightRetractParent = PurpleHandParent->transform();
      rightCableRenderer = PurpleLineRenderer;
      righthandable = true;
      purplehandout = true;
      greenhandout = false;
      FlareHandOut = false;
    } else {
      // The flare tool has no grabbing hand; EMPTY fills the slot so that the code using rightHand
      // still has a transform to work on.
      rightHand = EMPTY->transform();
      rightRetractParent = transform();
      rightCableRenderer = EMPTYrenderer;
      righthandable = false;
      purplehandout = false;
      greenhandout = false;
      FlareHandOut = true;
    }
    // Marks the new hand as home, so the holder step places it on the next frame. The return
    // request also waits until then, since requests are served before tools are selected.
    // rightGrabbedObject is not touched here.
    rightHandGrabbed = false;
    retractRightHand = true;
  }
}

void Vexhookkit::FlareStep() {
  // Counts down only while the flare tool is out, as Update calls this step only then; putting the
  // tool away pauses the cooldown.
  cooldownTimer -= time().deltaTime;
  // Ammo is a float, so "at least one left" is tested as 0.9 rather than by equality.
  if (!input().GetMouseButtonDown(kRightFire) || cooldownTimer > 0 || flareammo < 0.9f) return;
  GameObject* barrel = Barrel.Get();
  if (!barrel) {
    log().Warning("Barrel object is not assigned!");
    return;
  }
  GameObject* flare =
      Instantiate(FlareProjectile.operator->(), barrel->transform()->position(), barrel->transform()->rotation());
  // Neither a missing barrel nor a failed spawn costs ammo or starts the cooldown, so the next
  // press tries again.
  if (!flare) return;
  if (Rigidbody* body = flare->GetComponent<Rigidbody>()) {
    body->AddForce(flare->transform()->forward() * FlareForce, ForceMode::Impulse);
    Play(flaresound, 1);
    flareammo -= 1;
  } else {
    // A flare without a body costs no ammo, yet it still goes through the timed Destroy and the
    // cooldown below.
    log().Warning("Rigidbody component not found on the instantiated prefab!");
  }
  Destroy(flare, flareLifetime);
  cooldownTimer = cooldownDuration;
}

// Runs whatever tool is out. The shot that takes ammo from 1 to 0 turns the reload sign on in the
// same frame; when the timer runs out, ammo becomes 5. The first refill waits for whatever
// reloadTimer was set to, later ones for 2.5 seconds.
void Vexhookkit::RefillStep() {
  if (flareammo <= 0.9f) {
    reloading->SetActive(true);
    reloadTimer -= time().deltaTime;
    if (reloadTimer <= 0) {
      reloadTimer = 2.5f;
      flareammo = 5;
    }
  }
  // Tested after the refill, so the sign goes off in the very frame the ammo comes back.
  if (flareammo >= 0.9f) reloading->SetActive(false);
}

void Vexhookkit::Play(const Ref<AudioClip>& clip, float volume) {
  // A missing clip is just silence; a missing source is a broken rig.
  audioPlayer->PlayOneShot(clip, volume);
}

std::string Vexhookkit::LayerName(int layer) const { return world().project().LayerToName(layer); }

void RegisterVexhookkit(Registry& r) {
  // The strings are plain text to the compiler: renaming a member does not rename its entry.
  // FlareProjectile alone is marked ObjectTemplate(); FlareStep spawns copies of it and does not
  // fire the object itself.
  r.Class<Vexhookkit, Behaviour>("Vexhookkit")
      .Field("audioPlayer", &Vexhookkit::audioPlayer)
      .Field("throwforce", &Vexhookkit::throwforce)
      .Field("RightBatteryLocation", &Vexhookkit::RightBatteryLocation)
      .Field("LeftBatteryLocation", &Vexhookkit::LeftBatteryLocation)
      .Field("handgrab", &Vexhookkit::handgrab)
      .Field("handretract", &Vexhookkit::handretract)
      .Field("handmiss", &Vexhookkit::handmiss)
      .Field("ropestrain", &Vexhookkit::ropestrain)
      .Field("boostsound", &Vexhookkit::boostsound)
      .Field("ogposright", &Vexhookkit::ogposright)
      .Field("ogposleft", &Vexhookkit::ogposleft)
      .Field("delayDrag", &Vexhookkit::delayDrag)
      .Field("leftHand", &Vexhookkit::leftHand)
      .Field("rightHand", &Vexhookkit::rightHand)
      .Field("grabbableLayer", &Vexhookkit::grabbableLayer)
      .Field("purplehandscanner", &Vexhookkit::purplehandscanner)
      .Field("handle", &Vexhookkit::handle)
      .Field("greenSupply", &Vexhookkit::greenSupply)
      .Field("greenReceiver", &Vexhookkit::greenReceiver)
      .Field("battery", &Vexhookkit::battery)
      .Field("canPickupBattery", &Vexhookkit::canPickupBattery)
      .Field("hasbeengrabbed", &Vexhookkit::hasbeengrabbed)
      .Field("upforce", &Vexhookkit::upforce)
      .RunTime("releasedOnce", &Vexhookkit::releasedOnce)
      .Field("rigidbodyObject", &Vexhookkit::rigidbodyObject)
      .Field("upwardForce", &Vexhookkit::upwardForce)
      .Field("delayBeforeRetract", &Vexhookkit::delayBeforeRetract)
      .Field("retractTimer", &Vexhookkit::retractTimer)
      .Field("maxDistance", &Vexhookkit::maxDistance)
      .Field("dragSpeed", &Vexhookkit::dragSpeed)
      .Field("pullReach", &Vexhookkit::pullReach)
      .RunTime("leftGrabbedObject", &Vexhookkit::leftGrabbedObject)
      .RunTime("rightGrabbedObject", &Vexhookkit::rightGrabbedObject)
      .Field("leftHandPlaceholder", &Vexhookkit::leftHandPlaceholder)
      .Field("rightHandPlaceholder", &Vexhookkit::rightHandPlaceholder)
      .Field("leftRetractParent", &Vexhookkit::leftRetractParent)
      .Field("rightRetractParent", &Vexhookkit::rightRetractParent)
      .Field("leftCableRenderer", &Vexhookkit::leftCableRenderer)
      .Field("rightCableRenderer", &Vexhookkit::rightCableRenderer)
      .Field("PurpleLineRenderer", &Vexhookkit::PurpleLineRenderer)
      .Field("GreenLineRenderer", &Vexhookkit::GreenLineRenderer)
      .Field("leftCableHolder", &Vexhookkit::leftCableHolder)
      .Field("rightCableHolder", &Vexhookkit::rightCableHolder)
      .Field("retractRightHand", &Vexhookkit::retractRightHand)
      .Field("retractLeftHand", &Vexhookkit::retractLeftHand)
      .Field("PurpleHand", &Vexhookkit::PurpleHand)
      .Field("PurpleHandParent", &Vexhookkit::PurpleHandParent)
      .Field("GreenHand", &Vexhookkit::GreenHand)
      .Field("GreenHandParent", &Vexhookkit::GreenHandParent)
      .Field("EMPTY", &Vexhookkit::EMPTY)
      .Field("EMPTYrenderer", &Vexhookkit::EMPTYrenderer)
      .Field("righthandable", &Vexhookkit::righthandable)
      .Field("canboost", &Vexhookkit::canboost)
      .Field("purplehandout", &Vexhookkit::purplehandout)
      .Field("greenhandout", &Vexhookkit::greenhandout)
      .Field("greenpowerTime", &Vexhookkit::greenpowerTime)
      .Field("HasGreenPower", &Vexhookkit::HasGreenPower)
      .Field("Greenpowereffect", &Vexhookkit::Greenpowereffect)
      .Field("GreenPowerLight", &Vexhookkit::GreenPowerLight)
      .Field("GreenGlow", &Vexhookkit::GreenGlow)
      .Field("normalgreen", &Vexhookkit::normalgreen)
      .Field("greenhandmeshrenderer", &Vexhookkit::greenhandmeshrenderer)
      .Field("FlareProjectile", &Vexhookkit::FlareProjectile, ObjectTemplate())
      .Field("FlareHandOut", &Vexhookkit::FlareHandOut)
      .Field("Barrel", &Vexhookkit::Barrel)
      .Field("FlareForce", &Vexhookkit::FlareForce)
      .RunTime("cooldownTimer", &Vexhookkit::cooldownTimer)
      .Field("cooldownDuration", &Vexhookkit::cooldownDuration)
      .Field("flareLifetime", &Vexhookkit::flareLifetime)
      .Field("flaresound", &Vexhookkit::flaresound)
      .Field("grabElectricity", &Vexhookkit::grabElectricity)
      .Field("electricbuzz", &Vexhookkit::electricbuzz)
      .Field("reloadTimer", &Vexhookkit::reloadTimer)
      .Field("flareammo", &Vexhookkit::flareammo)
      .Field("textMesh", &Vexhookkit::textMesh)
      .Field("reloading", &Vexhookkit::reloading)
      .RunTime("smoothMoveSpeed", &Vexhookkit::smoothMoveSpeed)
      .Field("smoothMoveDuration", &Vexhookkit::smoothMoveDuration)
      .Field("leftHandGrabbed", &Vexhookkit::leftHandGrabbed)
      .Field("rightHandGrabbed", &Vexhookkit::rightHandGrabbed)
      .Field("isDragging", &Vexhookkit::isDragging)
      .Field("holdingBattery", &Vexhookkit::holdingBattery)
      .Field("batterytimer", &Vexhookkit::batterytimer)
      .Field("canrealesebattery", &Vexhookkit::canrealesebattery)
      .Op("UpdateText", &Vexhookkit::UpdateText)
      .Op("UnparentHand", &Vexhookkit::UnparentHand);
}
