#pragma once
// The interactive controls of the retained interface. Selectable holds what
// they share: the interactable switch and the colour tint of a target
// graphic by state (normal, highlighted, pressed, disabled). Button fires
// onClick on a click; Toggle flips isOn; Slider and Dropdown hold a clamped
// value and notify only when it actually changes — whether the change comes
// from the player or from code setting the value.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/reflect/enum_names.h"
#include "platform/reflect/event_list.h"
#include "platform/ui/event_system.h"

class Graphic;
class Text;
class RectTransform;

struct ColorBlock {
  Color normalColor = Color::white;
  Color highlightedColor = Color(0.96f, 0.96f, 0.96f, 1);
  Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
  Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // unset: the graphic on the same object

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  // interactable, and every canvas group above allows it.
  bool IsInteractable() const;
  Color CurrentTint() const;
  bool isPointerInside() const { return inside_; }
  bool isPointerDown() const { return down_; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerEnter(const PointerEventData& e) override;
  void OnPointerExit(const PointerEventData& e) override;

 protected:
  bool interactable_ = true;
  bool inside_ = false;
  bool down_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  EventList onClick;

  void AddListener(std::function<void()> fn) { onClick.AddListener(std::move(fn)); }
  // Clicks the button from code (as a click by the player would).
  void Press();
  void OnPointerClick(const PointerEventData& e) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  EventList onValueChanged;  // argument: the new isOn
  Ref<Graphic> graphic;      // shown while on (a check mark)

  void Start() override;
  bool isOn() const { return isOn_; }
  void SetIsOn(bool v);
  void SetIsOnWithoutNotify(bool v);
  void OnPointerClick(const PointerEventData& e) override;

 private:
  void UpdateGraphic();
  bool isOn_ = false;
};

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
GAME_ENUM_NAMES(SliderDirection, LeftToRight, RightToLeft, BottomToTop, TopToBottom)

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  EventList onValueChanged;  // argument: the new value (float)

  void Start() override;
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  float value() const { return value_; }
  float normalizedValue() const;
  // Clamped to [minValue, maxValue] (rounded with wholeNumbers); notifies
  // when the stored value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetNormalizedValue(float t);
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool v);

  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnInitializePotentialDrag(const PointerEventData& e) override;

  // Scene reading: clamps, never notifies (nothing listens before Awake).
  void SetValueFromScene(float v) { Set(v, false); }
  void SetMinFromScene(float v);
  void SetMaxFromScene(float v);
  void SetWholeFromScene(bool v);

 private:
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateFromPointer(const PointerEventData& e);
  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
};

struct DropdownOption {
  std::string text;
};

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  Ref<Text> captionText;     // shows the chosen option's text
  EventList onValueChanged;  // argument: the new index

  void Start() override;
  const std::vector<DropdownOption>& options() const { return options_; }
  void SetOptions(const std::vector<DropdownOption>& options);
  int value() const { return value_; }
  // Clamped to the options (an empty list holds 0); notifies on change.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<DropdownOption>& options);
  void RefreshShownValue();

  // The open list: shown under the control, one row per option.
  bool expanded() const { return expanded_; }
  void Show();
  void Hide();
  void OnPointerClick(const PointerEventData& e) override;
  void OnDisable() override;

  void SetValueFromScene(int v) { Set(v, false); }

 private:
  int Clamped(int v) const;
  void Set(int v, bool notify);
  std::vector<DropdownOption> options_;
  int value_ = 0;
  bool expanded_ = false;
};
