#include "menus/title_back_button.h"

#include <cmath>

#include "menus/key_bindings.h"
#include "menus/main_menu_new.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/reflect/registration.h"
#include "platform/ui/selectables.h"

namespace {

// SDL game-controller buttons.
constexpr int kPadA = 0, kPadB = 1, kPadLeft = 13, kPadRight = 14;
constexpr float kStickSide = 0.5f;

bool Usable(Button* b) { return b && b->gameObject()->activeInHierarchy() && b->IsInteractable(); }

}  // namespace

void TitleBackButton::Focus(Button* button) {
  // The focus shows as a pointer resting on the button would.
  if (Button* old = focused_.Get()) old->OnPointerExit(PointerEventData());
  focused_ = button;
  if (button) button->OnPointerEnter(PointerEventData());
}

void TitleBackButton::Update() {
  Input& in = input();
  GameObject* question = exitMenu.Get();
  const bool asking = question && question->activeInHierarchy();
  if (!asking && focused_.Get()) Focus(nullptr);
  MainMenuNew* m = menu.Get();
  if (m && m->loading()) return;

  if (in.GetKeyDown(KeyCode::Escape) || in.GetPadButtonDown(kPadB)) {
    // A control row waiting for its new key takes Escape as "keep the old one".
    for (KeyBindingRow* row : FindObjectsOfType<KeyBindingRow>())
      if (row->isListening()) return;
    if (asking) {
      if (Button* no = noButton.Get()) no->Press();
      return;
    }
    for (const Ref<Button>& back : windowBackButtons)
      if (Usable(back.Get())) {
        back->Press();
        return;
      }
    if (Usable(quitButton.Get())) quitButton->Press();
    return;
  }
  if (asking && in.lastDevice() == InputDevice::Gamepad) PadOnQuestion();
}

void TitleBackButton::PadOnQuestion() {
  Input& in = input();
  Button* yes = yesButton.Get();
  Button* no = noButton.Get();
  if (!yes || !no) return;
  if (!focused_.Get()) Focus(no);
  const float x = in.GetJoystickAxis(0);
  const int side = x > kStickSide ? 1 : x < -kStickSide ? -1 : 0;
  const bool stickMoved = side != 0 && side != stickSide_;
  stickSide_ = side;
  if (in.GetPadButtonDown(kPadLeft) || in.GetPadButtonDown(kPadRight) || stickMoved)
    Focus(focused_.Get() == yes ? no : yes);
  if (in.GetPadButtonDown(kPadA)) focused_->Press();
}

void RegisterTitleBackButton(Registry& r) {
  r.Class<TitleBackButton, Behaviour>("TitleBackButton")
      .Field("menu", &TitleBackButton::menu)
      .Field("exitMenu", &TitleBackButton::exitMenu)
      .Field("yesButton", &TitleBackButton::yesButton)
      .Field("noButton", &TitleBackButton::noButton)
      .Field("quitButton", &TitleBackButton::quitButton)
      .Field("windowBackButtons", &TitleBackButton::windowBackButtons)
      .RunTime("focused", &TitleBackButton::focused_);
}
