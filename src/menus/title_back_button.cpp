/*
 * Turns one Escape press into at most one button press, by trying the possible targets in a fixed
 * order and returning at the first that applies. It changes no windows itself; the pressed
 * button's own listeners do that.
 */
#include "menus/title_back_button.h"

#include "menus/key_bindings.h"
#include "menus/main_menu_new.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/reflect/registration.h"
#include "platform/ui/selectables.h"

namespace {

bool Usable(Button* b) { return b && b->gameObject()->activeInHierarchy() && b->IsInteractable(); }

}  // namespace

void TitleBackButton::Update() {
  if (!input().GetKeyDown(KeyCode::Escape)) return;
  MainMenuNew* m = menu.Get();
  if (m && m->loading()) return;
  // A control row waiting for its new key takes Escape as "keep the old one".
  for (KeyBindingRow* row : FindObjectsOfType<KeyBindingRow>())
    if (row->isListening()) return;
  GameObject* question = exitMenu.Get();
  if (question && question->activeInHierarchy()) {
    // Returns even when there is no No button, so the press never reaches a window behind the
    // question.
    if (Button* no = noButton.Get()) no->Press();
    return;
  }
  for (const Ref<Button>& back : windowBackButtons)
    if (Usable(back.Get())) {
      // Stops at the first usable button, since pressing it may bring up another window whose Back
      // would otherwise be pressed too.
      back->Press();
      return;
    }
  if (Usable(quitButton.Get())) quitButton->Press();
}

void RegisterTitleBackButton(Registry& r) {
  r.Class<TitleBackButton, Behaviour>("TitleBackButton")
      .Field("menu", &TitleBackButton::menu)
      .Field("exitMenu", &TitleBackButton::exitMenu)
      .Field("noButton", &TitleBackButton::noButton)
      .Field("quitButton", &TitleBackButton::quitButton)
      .Field("windowBackButtons", &TitleBackButton::windowBackButtons);
}
