#include "world/doors.h"

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"
#include "player/usable.h"
#include "world/contact_filters.h"

// --- Look-and-press doors ------------------------------------------------------------

void AnimatedDoor::Awake() { doorAnim = GetComponent<Animator>(); }

// The state plays from its beginning, so a call in mid-swing cuts over to the other animation.
// doorOpen tells which way the leaf was last sent, not that it has arrived.
void AnimatedDoor::PlayAnimationDoor() {
  doorAnim->Play(doorOpen ? "Close" : "Open", 0, 0);
  doorOpen = !doorOpen;
}

void DoorRaycast::Update() {
  int mask = layerMaskInteract;
  // The named layer is added to what the ray hits; a name no layer has adds nothing.
  if (!excludelayerName.empty()) {
    int extra = physics().NameToLayer(excludelayerName);
    if (extra >= 0) mask |= 1 << extra;
  }
  Transform* view = transform();
  RaycastHit hit;
  if (physics().Raycast(view->position(), view->forward(), hit, static_cast<float>(rayLength), mask)) {
    if (hit.collider->CompareTag(interactableTag)) {
      // A door stays the target until the ray has once hit nothing.
      if (!doOnce) {
        raycastedDoor = hit.collider->GetComponent<::Door>();
        CrosshairChange(true);
      }
      // The on-screen button is optional: a level may open doors by the use prompt alone.
      if (GameObject* button = doorButton.Get()) button->SetActive(true);
      isCrosshairActive = true;
      doOnce = true;
    } else if (GameObject* button = doorButton.Get()) {
      button->SetActive(false);
    }
  } else if (isCrosshairActive) {
    // Looking into empty space: the crosshair goes white but the button stays as it was.
    Tint(false);
    isCrosshairActive = false;
    doOnce = false;
  }
}

void DoorRaycast::Door() { raycastedDoor->PlayAnimationDoor(); }

void DoorRaycast::CrosshairChange(bool on) {
  if (on && !doOnce) {
    Tint(true);
  } else {
    Tint(false);
    isCrosshairActive = false;
  }
}

void DoorRaycast::Tint(bool red) { Crosshair->color = red ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1); }

// --- Key-press door ------------------------------------------------------------------

bool DoorScript::doorKey() const { return world().Shared<DoorKeyState>().doorKey; }
void DoorScript::SetDoorKey(bool value) { world().Shared<DoorKeyState>().doorKey = value; }

// The door is used like every other device: looked at, or from inside its
// volume, with use on any input. E is read here as well so the door keeps
// answering the key where no player rig runs.
void DoorScript::Awake() {
  // A door that is not open is closed: the first use with the key opens it, as its
  // prompt promises, instead of only arming it for a second press.
  if (!open) close = true;
  Usable* u = GetComponent<Usable>();
  if (!u) u = gameObject()->AddComponent<Usable>();
  u->fromInside = true;
  u->useDistance = 4;
  u->used = [self = Ref<DoorScript>(this)] {
    // E already reached Update this frame (or will): one press, not two.
    DoorScript* door = self.Get();
    if (door && door->inTrigger && !door->input().GetKeyDown(KeyCode::E)) door->Press();
  };
  usable = u;
}

// Any collider counts, and any one leaving clears the flag even if another is still in.
void DoorScript::OnTriggerEnter(Collider*) { inTrigger = true; }
void DoorScript::OnTriggerExit(Collider*) { inTrigger = false; }

void DoorScript::Press() {
  if (close) {
    if (doorKey()) {
      open = true;
      close = false;
    }
  } else {
    open = false;
    close = true;
  }
}

void DoorScript::Update() {
  if (inTrigger && input().GetKeyDown(KeyCode::E)) Press();
  if (Usable* u = usable.Get()) {
    if (u->enabled() != inTrigger) u->SetEnabled(inTrigger);
    u->prompt = open ? "Close" : doorKey() ? "Open" : "Need a key!";
  }
  // An absolute turn in the world: the door is built facing the way it closes.
  Quaternion target = open ? Quaternion::AngleAxis(-90, Vector3::up) : Quaternion::identity;
  transform()->SetRotation(Quaternion::RotateTowards(transform()->rotation(), target, time().deltaTime * 200));
}

const char* DoorScript::Prompt() const {
  return open ? "Press E to close" : doorKey() ? "Press E to open" : "Need a key!";
}

// --- Walk-in doors -------------------------------------------------------------------

bool WalkInDoor::Admits(const Collider* other) const { return IsPlayer(other); }

void WalkInDoor::OnTriggerEnter(Collider* other) {
  if (Admits(other)) Entered();
}

void WalkInDoor::OnTriggerExit(Collider* other) {
  if (Admits(other)) Left();
}

// Taken once so that the target stays fixed; measured from the current rotation, it would move on
// with the leaf every frame.
void AbrirPuerta::Start() { rotacionInicial = puerta->transform()->rotation(); }

void AbrirPuerta::Update() {
  if (!puertaAbriendose) return;
  Transform* leaf = puerta->transform();
  Quaternion target = Quaternion::AngleAxis(anguloAbierto, Vector3::up) * rotacionInicial;
  // Each step covers a share of what is left, so the leaf slows down near the target: at speed 5
  // and a 0.02-second frame the share is 0.1, and 90 degrees left becomes 81, then 72.9. The
  // 0.1-degree test below ends this long approach.
  Quaternion next = Quaternion::Slerp(leaf->rotation(), target, velocidadApertura * time().deltaTime);
  leaf->SetRotation(next);
  if (Quaternion::Angle(next, target) < 0.1f) puertaAbriendose = false;
}

void OpenDoorOnCollision::Entered() {
  if (!isOpen && !isOpening) isOpening = true;
}

void OpenDoorOnCollision::FixedUpdate() {
  if (!isOpening) return;
  // A fixed local rotation that ignores how the leaf stood at the start, unlike the target in
  // AbrirPuerta. isOpen waits for the step that finds the leaf within 0.01 degrees.
  Quaternion target = Quaternion::AngleAxis(openAngle, Vector3::up);
  Quaternion local = door->localRotation();
  if (Quaternion::Angle(local, target) > 0.01f) {
    door->SetLocalRotation(Quaternion::Slerp(local, target, time().fixedDeltaTime * openSpeed));
  } else {
    isOpen = true;
    isOpening = false;
  }
}

void Doorbeta::RotateDoor() {
  // The turn is relative and made in one jump, so without this guard a second entry would add
  // another 90 degrees at the default angle.
  if (isOpen) return;
  door->transform()->Rotate(Vector3::up, rotationAngle, Space::Self);
  isOpen = true;
}

void ballisticsLabDoorScript_qvn::Start() {
  Transform* parent = transform()->parent();
  // The Animator is looked for on the parent, and the result replaces whatever doorAnimation held
  // before Start.
  doorAnimation = parent ? parent->gameObject()->GetComponent<Animator>() : nullptr;
}

void ballisticsLabDoorScript_qvn::Entered() { doorAnimation->SetBool("isOpening", true); }
void ballisticsLabDoorScript_qvn::Left() { doorAnimation->SetBool("isOpening", false); }

// --- Items ---------------------------------------------------------------------------

void Item::Interaction() {
  // Each check reads the type as it is now: a key that unlocks itself is then a box.
  if (type == ItemType::Box) {
    // The flag flips even when no Animator is found to show it. Open and Close are set as
    // opposites, so one is true at a time.
    flag = !flag;
    Animator* anim = GetComponentInParent<Animator>();
    if (!anim) return;
    anim->SetBool("Open", flag);
    anim->SetBool("Close", !flag);
  }
  // The types gun and patron match none of these checks, so interacting with them does nothing.
  if (type == ItemType::Test) Destroy(gameObject());
  if (type == ItemType::Message) message->text = messageText;
  if (type == ItemType::Key) {
    // The key is used up only when obj holds an Item; otherwise it stays in the scene and can be
    // tried again.
    Item* box = obj.Get() ? obj->GetComponent<Item>() : nullptr;
    if (!box) return;
    box->type = ItemType::Box;
    Destroy(gameObject());
  }
}

void Interaction::Update() {
  Transform* view = transform();
  hit = RaycastHit();
  if (physics().Raycast(view->position(), view->forward(), hit, 2, kDefaultRaycastLayers) &&
      hit.collider->CompareTag("Item")) {
    indicator->SetEnabled(true);
    Item* item = hit.collider->GetComponent<Item>();
    if (!item) return;
    if (input().GetKeyDown(KeyCode::E)) item->Interaction();
    // A message stays on screen while the ray rests on its item.
    if (item->type == ItemType::Message) return;
  } else {
    indicator->SetEnabled(false);
  }
  // Looking away, or at an item of another type, wipes the message in that same frame.
  messageText->text.clear();
}

void RegisterDoors(Registry& r) {
  r.Class<AnimatedDoor, Behaviour>("AnimatedDoor")
      .Field("doorAnim", &AnimatedDoor::doorAnim)
      .Field("doorOpen", &AnimatedDoor::doorOpen)
      .Op("PlayAnimationDoor", &AnimatedDoor::PlayAnimationDoor);
  r.Class<Door, AnimatedDoor>("Door");
  r.Class<Door1, AnimatedDoor>("Door1");
  r.Class<DoorRaycast, Behaviour>("DoorRaycast")
      .Field("rayLength", &DoorRaycast::rayLength)
      .Field("layerMaskInteract", &DoorRaycast::layerMaskInteract)
      .Field("excludelayerName", &DoorRaycast::excludelayerName)
      .Field("doorButton", &DoorRaycast::doorButton)
      .Field("raycastedDoor", &DoorRaycast::raycastedDoor)
      .Field("Crosshair", &DoorRaycast::Crosshair)
      .Field("isCrosshairActive", &DoorRaycast::isCrosshairActive)
      .Field("doOnce", &DoorRaycast::doOnce)
      .Op("Door", &DoorRaycast::Door)
      .Op("CrosshairChange", &DoorRaycast::CrosshairChange);
  r.Class<DoorRaycast1, DoorRaycast>("DoorRaycast1");
  // doorKey is read-only here because it lives in the shared state; GiveKey is the operation that
  // sets it for every door.
  r.Class<DoorScript, Behaviour>("DoorScript")
      .Field("open", &DoorScript::open)
      .Field("close", &DoorScript::close)
      .Field("inTrigger", &DoorScript::inTrigger)
      .ReadOnly("doorKey", &DoorScript::doorKey)
      .Op("GiveKey", &DoorScript::GiveKey);
  r.Class<WalkInDoor, Behaviour>("WalkInDoor");
  r.Class<AbrirPuerta, WalkInDoor>("AbrirPuerta")
      .Field("puerta", &AbrirPuerta::puerta)
      .Field("anguloAbierto", &AbrirPuerta::anguloAbierto)
      .Field("velocidadApertura", &AbrirPuerta::velocidadApertura)
      .Field("puertaAbriendose", &AbrirPuerta::puertaAbriendose)
      .RunTime("rotacionInicial", &AbrirPuerta::rotacionInicial);
  r.Class<OpenDoorOnCollision, WalkInDoor>("OpenDoorOnCollision")
      .Field("door", &OpenDoorOnCollision::door)
      .Field("openAngle", &OpenDoorOnCollision::openAngle)
      .Field("openSpeed", &OpenDoorOnCollision::openSpeed)
      .Field("isOpen", &OpenDoorOnCollision::isOpen)
      .Field("isOpening", &OpenDoorOnCollision::isOpening);
  r.Class<Doorbeta, WalkInDoor>("Doorbeta")
      .Field("door", &Doorbeta::door)
      .Field("rotationAngle", &Doorbeta::rotationAngle)
      .Field("isOpen", &Doorbeta::isOpen)
      .Op("RotateDoor", &Doorbeta::RotateDoor);
  r.Class<ballisticsLabDoorScript_qvn, WalkInDoor>("ballisticsLabDoorScript_qvn")
      .Field("doorAnimation", &ballisticsLabDoorScript_qvn::doorAnimation);
  r.Enum<ItemType>();
  r.Class<Item, Behaviour>("Item")
      .Field("type", &Item::type)
      .Field("flag", &Item::flag)
      .Field("message", &Item::message)
      .Field("messageText", &Item::messageText)
      .Field("obj", &Item::obj)
      .Op("Interaction", &Item::Interaction);
  r.Class<Interaction, Behaviour>("Interaction")
      .Field("indicator", &Interaction::indicator)
      .Field("messageText", &Interaction::messageText);
}
