/*
 * Turns pointer events and calls from code into control state, and pushes that state to the
 * graphics that show it. Toggle, Slider and Dropdown store a changed value first, then refresh
 * their visuals, then notify, so a listener sees a finished control. Tint works the other way
 * round: a control only registers itself as the graphic's tintSource, and the colour is asked for
 * when drawing. Dropdown also shares openDropdown with UiSystem, which keeps one list open at a
 * time.
 */
#include "platform/ui/selectables.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

// --- Selectable ------------------------------------------------------------------

void Selectable::Awake() {
  // Must have run before OnEnable, which hands the tint to whatever targetGraphic holds by then.
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  if (Graphic* g = targetGraphic.Get()) g->tintSource = this;
}

// The tint is given up only if this control still holds it, so a graphic since claimed by another
// control keeps that one. The flags are cleared because the matching up or exit event may not
// reach a disabled control.
void Selectable::OnDisable() {
  inside_ = down_ = false;
  if (Graphic* g = targetGraphic.Get(); g && g->tintSource == this) g->tintSource.Reset();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::InteractableOf(gameObject()); }

// The order of the cases matters: disabled wins over everything, and pressed needs the pointer
// inside too, so a held control shows its normal colour while the pointer is off it.
Color Selectable::CurrentTint() const {
  Color c = !IsInteractable()  ? colors.disabledColor
            : down_ && inside_ ? colors.pressedColor
            : inside_          ? colors.highlightedColor
                               : colors.normalColor;
  return c * colors.colorMultiplier;
}

void Selectable::OnPointerDown(const PointerEventData& e) {
  if (e.button == PointerButton::Left) down_ = true;
}
void Selectable::OnPointerUp(const PointerEventData& e) {
  if (e.button == PointerButton::Left) down_ = false;
}
void Selectable::OnPointerEnter(const PointerEventData&) { inside_ = true; }
void Selectable::OnPointerExit(const PointerEventData&) { inside_ = false; }

// --- Button ----------------------------------------------------------------------

void Button::Press() {
  // Clicks from the pointer and from code both pass this check, so a disabled button stays silent
  // either way.
  if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData& e) {
  if (e.button == PointerButton::Left) Press();
}

// --- Toggle ----------------------------------------------------------------------

void Toggle::Start() { UpdateGraphic(); }

void Toggle::SetIsOn(bool v) {
  if (v == isOn_) return;
  isOn_ = v;
  UpdateGraphic();
  onValueChanged.Invoke(Arg(isOn_));
}

// Refreshes the graphic even when the value is the same, unlike SetIsOn, which returns early.
void Toggle::SetIsOnWithoutNotify(bool v) {
  isOn_ = v;
  UpdateGraphic();
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.Get()) g->toggleAlpha = isOn_ ? 1.0f : 0.0f;
}

void Toggle::OnPointerClick(const PointerEventData& e) {
  if (e.button == PointerButton::Left && isActiveAndEnabled() && IsInteractable()) SetIsOn(!isOn_);
}

// --- Slider ----------------------------------------------------------------------

void Slider::Start() { UpdateVisuals(); }

float Slider::Clamped(float v) const {
  // std::clamp would let a NaN through, so it is replaced first.
  if (std::isnan(v)) v = minValue_;
  // The bounds are sorted because std::clamp needs low <= high and a slider may have its minimum
  // above its maximum.
  v = std::clamp(v, std::min(minValue_, maxValue_), std::max(minValue_, maxValue_));
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::Set(float v, bool notify) {
  float c = Clamped(v);
  // Compares the clamped value: setting 15 on a slider already at its maximum of 10 neither
  // redraws nor notifies.
  if (c == value_) return;
  value_ = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(Arg(value_));
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

// Also works for a reversed range: with minimum 10, maximum 0 and value 2.5 it gives -7.5 / -10 =
// 0.75. Equal bounds would divide by zero, so they give 0.
float Slider::normalizedValue() const {
  if (maxValue_ == minValue_) return 0;
  return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue_ + (maxValue_ - minValue_) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::SetMinValue(float v) {
  minValue_ = v;
  Set(value_, true);
  // The fill depends on the range as well as the value, and Set() skips the redraw when the value
  // stays the same.
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetWholeNumbers(bool v) {
  wholeNumbers_ = v;
  Set(value_, true);
  UpdateVisuals();
}
// The scene setters leave an unchanged value undrawn; Start() draws the final state.
void Slider::SetMinFromScene(float v) {
  minValue_ = v;
  Set(value_, false);
}
void Slider::SetMaxFromScene(float v) {
  maxValue_ = v;
  Set(value_, false);
}
void Slider::SetWholeFromScene(bool v) {
  wholeNumbers_ = v;
  Set(value_, false);
}

// Moves the parts through their anchors alone, so their size deltas are kept. At t = 0.25 the fill
// spans 0 to 0.25 of its parent along the axis, or 0.75 to 1 when reversed; the handle sits at
// 0.25 or 0.75.
void Slider::UpdateVisuals() {
  float t = normalizedValue();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.Get()) {
    Vector2 mn(0, 0), mx(1, 1);
    if (reversed)
      mn[axis] = 1 - t;
    else
      mx[axis] = t;
    fill->SetAnchorMin(mn);
    fill->SetAnchorMax(mx);
  }
  if (RectTransform* handle = handleRect.Get()) {
    Vector2 mn(0, 0), mx(1, 1);
    mn[axis] = mx[axis] = reversed ? 1 - t : t;
    handle->SetAnchorMin(mn);
    handle->SetAnchorMax(mx);
  }
}

void Slider::UpdateFromPointer(const PointerEventData& e) {
  if (!isActiveAndEnabled() || !IsInteractable() || e.button != PointerButton::Left) return;
  // The track is the area the handle (or the fill) moves in.
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.Get()) area = dynamic_cast<RectTransform*>(h->parent());
  if (!area)
    if (RectTransform* f = fillRect.Get()) area = dynamic_cast<RectTransform*>(f->parent());
  if (!area) area = dynamic_cast<RectTransform*>(transform());
  Vector2 local;
  if (!area || !RectTransformUtility::ScreenPointToLocalPointInRectangle(area, e.position, e.pressEventCamera, local))
    return;
  Rect r = area->rect();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  float span = vertical ? r.height : r.width;
  if (span <= 0) return;
  // Subtracting the rectangle's own origin makes the pivot irrelevant: in a track 200 wide with
  // r.x = -100, a local x of 50 gives 150 / 200 = 0.75.
  float t = std::clamp(((vertical ? local.y - r.y : local.x - r.x)) / span, 0.0f, 1.0f);
  SetNormalizedValue(reversed ? 1 - t : t);
}

// The value jumps to the pointer at once, without waiting for a drag.
void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  UpdateFromPointer(e);
}
void Slider::OnDrag(const PointerEventData& e) { UpdateFromPointer(e); }
void Slider::OnInitializePotentialDrag(const PointerEventData&) {}

// --- Dropdown --------------------------------------------------------------------

void Dropdown::Start() { RefreshShownValue(); }

int Dropdown::Clamped(int v) const {
  if (options_.empty()) return 0;
  return std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::Set(int v, bool notify) {
  int c = Clamped(v);
  if (c == value_) return;
  value_ = c;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(Arg(value_));
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

// An index beyond the new list is cut to its last entry without notifying. The caption is
// refreshed in any case, since the same index may now have another text.
void Dropdown::SetOptions(const std::vector<DropdownOption>& options) {
  options_ = options;
  value_ = Clamped(value_);
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

// The index stays valid because the list only grows, but the first option added to an empty list
// becomes the one shown.
void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options_.push_back({t});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (Text* t = captionText.Get())
    t->text = value_ >= 0 && value_ < static_cast<int>(options_.size()) ? options_[value_].text : std::string();
}

void Dropdown::Show() {
  if (!isActiveAndEnabled() || !IsInteractable() || options_.empty()) return;
  expanded_ = true;
  if (auto* ui = world().Get<UiSystem>()) {
    if (Dropdown* other = ui->openDropdown.Get(); other && other != this) other->Hide();
    ui->openDropdown = this;
  }
}

// Leaves openDropdown alone when another dropdown holds it.
void Dropdown::Hide() {
  expanded_ = false;
  if (auto* ui = world().Get<UiSystem>(); ui && ui->openDropdown == this) ui->openDropdown.Reset();
}

// Hiding here keeps UiSystem from holding on to the list of a disabled control.
void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

void Dropdown::OnPointerClick(const PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (expanded_)
    Hide();
  else
    Show();
}
