#include "menus/pad_menu_focus.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/input/input.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectables.h"

namespace {

// SDL's game-controller button numbers.
constexpr int kPadA = 0, kPadB = 1, kPadDpadUp = 11, kPadDpadDown = 12, kPadDpadLeft = 13, kPadDpadRight = 14;

// The button's rectangle on the screen: pixels, origin at the bottom left.
bool ScreenRect(const Button* button, float& left, float& bottom, float& right, float& top) {
  auto* rect = dynamic_cast<const RectTransform*>(button->transform());
  if (!rect) return false;
  Vector3 c[4];
  rect->GetWorldCorners(c);
  left = std::min(c[0].x, c[2].x);
  right = std::max(c[0].x, c[2].x);
  bottom = std::min(c[0].y, c[2].y);
  top = std::max(c[0].y, c[2].y);
  return true;
}

bool PadPressed(const Input& in, int button) { return in.GetKeyDown(Input::PadKey(button)); }

}  // namespace

std::vector<Button*> PadMenuFocus::Shown() const {
  GameObject* tree = root ? root.Get() : gameObject();
  for (const Ref<GameObject>& modal : modals)
    if (GameObject* m = modal.Get(); m && m->activeInHierarchy()) {
      tree = m;
      break;
    }
  std::vector<Button*> buttons;
  if (!tree) return buttons;
  for (Button* b : tree->GetComponentsInChildren<Button>())
    if (b->enabled() && b->gameObject()->activeInHierarchy() && b->IsInteractable()) buttons.push_back(b);
  // Reading order: rows from the top (a few pixels make one row), then left to right.
  auto key = [](const Button* b) {
    float l = 0, bo = 0, r = 0, t = 0;
    ScreenRect(b, l, bo, r, t);
    return std::pair<float, float>(-std::round((bo + t) / 16), (l + r) / 2);
  };
  std::stable_sort(buttons.begin(), buttons.end(), [&](Button* a, Button* b) { return key(a) < key(b); });
  return buttons;
}

void PadMenuFocus::Update() {
  const Input& in = input();
  if (in.lastDevice() != InputDevice::Gamepad) return;
  const std::vector<Button*> buttons = Shown();
  if (buttons.empty()) {
    focused = Ref<Button>();
    return;
  }
  auto at = std::find(buttons.begin(), buttons.end(), focused.Get());
  // A list that changed under the focus (a sub-menu opened) starts again at its top.
  int index = at == buttons.end() ? 0 : static_cast<int>(at - buttons.begin());
  const int count = static_cast<int>(buttons.size());
  if (PadPressed(in, kPadDpadDown) || PadPressed(in, kPadDpadRight)) index = (index + 1) % count;
  if (PadPressed(in, kPadDpadUp) || PadPressed(in, kPadDpadLeft)) index = (index + count - 1) % count;
  focused = buttons[index];
  if (PadPressed(in, kPadA)) {
    Button* pressed = buttons[index];
    // The press may hide this list and show another: the next frame picks its first button.
    focused = Ref<Button>();
    pressed->Press();
    return;
  }
  if (PadPressed(in, kPadB)) {
    for (const Ref<Button>& back : backButtons) {
      Button* b = back.Get();
      if (!b || !b->gameObject()->activeInHierarchy() || !b->IsInteractable()) continue;
      focused = Ref<Button>();
      b->Press();
      return;
    }
  }
}

void PadMenuFocus::OnGUI() {
  if (input().lastDevice() != InputDevice::Gamepad) return;
  Button* b = focused.Get();
  if (!b || !b->gameObject()->activeInHierarchy()) return;
  float l = 0, bo = 0, r = 0, t = 0;
  if (!ScreenRect(b, l, bo, r, t)) return;
  const float h = static_cast<float>(Screen::Of(world()).height());
  const float line = std::max(3.0f, h / 240);
  GUIStyle ink;
  ink.normal.background = Color(1, 0.84f, 0.43f, 1);
  ink.hover.background = ink.normal.background;
  ink.active.background = ink.normal.background;
  // An outline just outside the button, in the same colour as the other menus' pad focus.
  const float x0 = l - line, x1 = r + line, y0 = h - t - line, y1 = h - bo + line;
  GUI::Box(Rect(x0, y0, x1 - x0, line), "", ink);
  GUI::Box(Rect(x0, y1 - line, x1 - x0, line), "", ink);
  GUI::Box(Rect(x0, y0, line, y1 - y0), "", ink);
  GUI::Box(Rect(x1 - line, y0, line, y1 - y0), "", ink);
}

void RegisterPadMenuFocus(Registry& r) {
  r.Class<PadMenuFocus, Behaviour>("PadMenuFocus")
      .Field("root", &PadMenuFocus::root)
      .Field("backButtons", &PadMenuFocus::backButtons)
      .Field("modals", &PadMenuFocus::modals);
}
