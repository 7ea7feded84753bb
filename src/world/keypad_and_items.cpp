/*
 * Runs the puzzle pieces: some react to trigger volumes, some to ops called by name, and carried
 * objects also poll each frame. The keypad keeps the typed code in its display text, which Execute
 * compares with Answer before it drives the door's animator. TakeItem parents itself to a hand on
 * contact and lets go once the hand stops grabbing or is about to be destroyed. Hands are
 * recognised through the class registry, by name, so their type isn't needed here.
 */
#include "world/keypad_and_items.h"

#include <nlohmann/json.hpp>
#include <typeindex>

#include "platform/ads/ad_hold.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/reflect/registration.h"
#include "platform/ui/graphic.h"
#include "world/contact_filters.h"

// --- Keypad --------------------------------------------------------------------------

namespace {
constexpr double kKeypadAdHold = 10;  // seconds after the last digit
}  // namespace

void Keypad::Start() {
  if (!Door.Get()) log().Error("Keypad on " + Path() + ": no door to open; a right code will only show \"Correct\"");
}

// No clear key: digits go on after whatever the display shows, "Invalid" included.
void Keypad::Number(int number) {
  AdHoldOf(world()).HoldFor(this, kKeypadAdHold);  // no ad while a code is being typed
  Ans->text += std::to_string(number);
}

void Keypad::Execute() {
  Text* display = &*Ans;
  // The display is the only store of the typed code, so it must match Answer character for
  // character, leading zeros included.
  if (display->text != Answer) {
    display->text = "Invalid";
    return;
  }
  display->text = "Correct";
  // A right code ends the typing, so the hold is given up now instead of running out its ten
  // seconds.
  AdHoldOf(world()).Release(this);
  if (!Door.Get()) {
    log().Error("Keypad on " + Path() + ": the code is right but there is no door to open");
    return;
  }
  Door->SetBool("Open", true);
  // Started by name: the string has to match the op registered for StopDoor below.
  StartCoroutine("StopDoor");
}

Routine Keypad::StopDoor() {
  // This is the time the door has to move before its animator is switched off. An opening
  // animation longer than half a second would be stopped partway.
  co_await WaitForSeconds(0.5f);
  // Switching the machine off leaves the door in the pose it reached: open for good.
  Door->SetBool("Open", false);
  Door->SetEnabled(false);
}

// --- Key ---------------------------------------------------------------------------

void PickKey::Start() {
  isReach = false;
  keyInventory->SetActive(false);
}

void PickKey::ShowPrompt(bool shown) {
  // Button and text are both optional, and either one can be used without the other.
  if (GameObject* b = keyButton.Get()) b->SetActive(shown);
  if (GameObject* t = keyText.Get()) t->SetActive(shown);
}

void PickKey::OnTriggerEnter(Collider* other) {
  if (!HasTag(other, "Reach")) return;
  isReach = true;
  ShowPrompt(true);
}

void PickKey::OnTriggerExit(Collider* other) {
  if (!HasTag(other, "Reach")) return;
  isReach = false;
  ShowPrompt(false);
}

void PickKey::PickTheKey() {
  keyObject->SetActive(false);
  keyInventory->SetActive(true);
  // Hidden here directly, without waiting for the reach volume to leave.
  ShowPrompt(false);
}

// --- Cards -------------------------------------------------------------------------

void CardSwap::OnTriggerEnter(Collider* other) {
  // The subclass decides who counts and what is swapped. GetCard lets the player trade the prize
  // object for the card; ATMScript lets a collider tagged "Pass" trade the card for the pass.
  // Either object may be missing, and the other is still switched.
  if (!Admits(other)) return;
  if (GameObject* shown = Shown()) shown->SetActive(true);
  if (GameObject* hidden = Hidden()) hidden->SetActive(false);
}

bool GetCard::Admits(const Collider* other) const { return IsPlayer(other); }
bool ATMScript::Admits(const Collider* other) const { return HasTag(other, "Pass"); }

// --- Cassette ------------------------------------------------------------------------

void Casset1::Start() {
  if (GameObject* v = videoPlayer.Get()) v->SetActive(false);
}

void Casset1::OnTriggerEnter(Collider* other) {
  if (!IsPlayer(other)) return;
  // Once the video object is gone the volume has nothing left to show.
  GameObject* video = videoPlayer.Get();
  // Destroy below is delayed, so the object can still exist when the player walks in again. The
  // second test leaves alone one that is already due to go.
  if (!video || video->destroyRequested()) return;
  video->SetActive(true);
  Destroy(video, static_cast<float>(timeToStop));
}

// --- Carried objects -------------------------------------------------------------------

bool TakeItem::IsHand(const Behaviour* b) {
  if (!b) return false;
  // Looks up the object's dynamic type and climbs its registered bases, so a class derived from
  // GrabHands counts as a hand too. A type that isn't registered gives no info and is no hand.
  const ClassInfo* info = b->world().registry().FindByType(std::type_index(typeid(*b)));
  for (; info; info = info->base)
    if (info->shortName == "GrabHands") return true;
  return false;
}

bool TakeItem::Grabbing(const Behaviour* hand) {
  if (!IsHand(hand)) return false;
  const ClassInfo* info = hand->world().registry().FindByType(std::type_index(typeid(*hand)));
  const FieldInfo* field = nullptr;
  // The flag may be declared on a base class, so the search climbs until some class has it.
  for (const ClassInfo* c = info; c && !field; c = c->base) field = c->FindField("Grabbing");
  if (!field) return false;
  WriteContext ctx;
  ctx.world = &hand->world();
  // The flag is read by having the field write itself out as JSON. Anything but a boolean true
  // counts as not grabbing, which makes Update drop the object.
  Json value = field->write(info->Self(const_cast<Behaviour*>(hand)), ctx);
  return value.is_boolean() && value.get<bool>();
}

void TakeItem::OnTriggerEnter(Collider* other) {
  if (!other) return;
  for (Behaviour* b : other->gameObject()->GetComponents<Behaviour>()) {
    // The first hand found on the object is taken and the rest are ignored; an object without one
    // leaves the item where it is.
    if (!IsHand(b)) continue;
    transform()->SetParent(other->transform(), true);
    hand = b;
    // Watching the hand's object is what brings OnBeforeDestroy here; Update ends the watch on a
    // normal release.
    WatchDestroy(other->gameObject());
    return;
  }
}

void TakeItem::Update() {
  Behaviour* h = hand.Get();
  // With no hand there is nothing to do; otherwise the item stays attached until the first frame
  // in which the hand no longer grabs.
  if (!h || Grabbing(h)) return;
  transform()->SetParent(nullptr, true);
  UnwatchDestroy(h->gameObject());
  hand = nullptr;
}

void TakeItem::OnBeforeDestroy(GameObject* dying) {
  Behaviour* h = hand.Get();
  // If the item itself is dying there is no point in detaching it. If the hand is, the item must
  // leave before its parent goes.
  if (!h || dying == gameObject()) return;
  transform()->SetParent(nullptr, true);
  hand = nullptr;
}

void RegisterKeypadAndItems(Registry& r) {
  r.Class<Keypad, Behaviour>("Keypad")
      .Field("Ans", &Keypad::Ans)
      .Field("Door", &Keypad::Door)
      .Field("Answer", &Keypad::Answer)
      .Op("Number", &Keypad::Number)
      .Op("Execute", &Keypad::Execute)
      .Op("StopDoor", &Keypad::StopDoor);
  r.Class<PickKey, Behaviour>("PickKey")
      .Field("keyObject", &PickKey::keyObject)
      .Field("keyInventory", &PickKey::keyInventory)
      .Field("keyButton", &PickKey::keyButton)
      .Field("keyText", &PickKey::keyText)
      .Field("isReach", &PickKey::isReach)
      .Op("PickTheKey", &PickKey::PickTheKey);
  // CardSwap can't be created itself, but it is registered so that the two classes below can name
  // it as their base.
  r.Class<CardSwap, Behaviour>("CardSwap");
  r.Class<GetCard, CardSwap>("GetCard").Field("card", &GetCard::card).Field("prize", &GetCard::prize);
  r.Class<ATMScript, CardSwap>("ATMScript").Field("card", &ATMScript::card).Field("pass", &ATMScript::pass);
  r.Class<Casset1, Behaviour>("Casset1")
      .Field("videoPlayer", &Casset1::videoPlayer)
      .Field("timeToStop", &Casset1::timeToStop);
  r.Class<TakeItem, Behaviour>("TakeItem").Field("hand", &TakeItem::hand);
}
