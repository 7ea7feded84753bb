/*
 * Describes the retained interface's types to the reflection registry: enums first, then classes
 * with their bases, value records, and finally the system that runs them. Each registration ties a
 * scene name to a plain field, a getter and setter pair, or a callable operation. Where a control
 * has both a quiet and a notifying setter, the property takes the quiet one and the operation the
 * notifying one, so reading a scene does not raise change events. The codec for dropdown options
 * comes first, because a template specialization must be declared before the code that would
 * instantiate it.
 */
#include "platform/ui/ui_classes.h"

#include "platform/gui/gui_classes.h"
#include "platform/reflect/registration.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectables.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/virtual_joystick.h"

// Dropdown options are written as plain strings or as {"text": ...}.
template <>
struct Codec<DropdownOption> {
  // Accepts both spellings, so "Easy" and {"text": "Easy"} give the same option. The contains
  // check has to come before the lookup, since indexing a const JSON object with a missing key is
  // undefined. A number, or an object whose text is not a string, goes to Fail with out.text
  // untouched.
  static void Read(DropdownOption& out, const nlohmann::json& v, LoadContext& ctx) {
    if (v.is_string())
      out.text = v.get<std::string>();
    else if (v.is_object() && v.contains("text") && v["text"].is_string())
      out.text = v["text"].get<std::string>();
    else
      codec_detail::Fail("an option text or {\"text\": ...}", v);
  }
  // Writes the short form whichever one was read, so an option loaded from an object comes back as
  // a plain string.
  static nlohmann::json Write(const DropdownOption& in, WriteContext&) { return in.text; }
  static std::string TypeName() { return "DropdownOption"; }
};

void RegisterUiClasses(Registry& r) {
  // The function itself serves as the key, so a repeated call for the same registry returns before
  // registering anything.
  if (!r.FirstRun(RegisterUiClasses)) return;
  RegisterGuiClasses(r);

  r.Enum<RenderMode>();
  r.Enum<ImageType>();
  r.Enum<FillMethod>();
  r.Enum<SliderDirection>();
  r.Enum<EventTriggerType>();

  // Everything goes through setters rather than fields, since they keep the local position and the
  // subtree's placement in step with the new values. The rectangle is derived from them and has no
  // setter.
  r.Class<RectTransform, Transform>("RectTransform")
      .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
      .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
      .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
      .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
      .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
      .ReadOnly("rect", &RectTransform::rect);

  // The scale factor is read-only because Layout computes it from the screen size. Layout also
  // clamps matchWidthOrHeight, so a value assigned directly in code is still held to 0 to 1 when
  // used.
  r.Class<Canvas, Behaviour>("Canvas")
      .Field("renderMode", &Canvas::renderMode)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, Range(0, 1))
      .Field("worldCamera", &Canvas::worldCamera)
      .Field("sortingOrder", &Canvas::sortingOrder)
      .ReadOnly("scaleFactor", &Canvas::scaleFactor);
  r.Class<CanvasGroup, Behaviour>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha, Range(0, 1))
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  r.Class<EventSystem, Behaviour>("EventSystem").Field("pixelDragThreshold", &EventSystem::pixelDragThreshold);
  r.Class<GraphicRaycaster, Behaviour>("GraphicRaycaster")
      .Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);

  // tintSource and toggleAlpha are left out on purpose: controls set them while running, and they
  // are not scene data.
  r.Class<Graphic, Behaviour>("Graphic")
      .Field("color", &Graphic::color)
      .Field("raycastTarget", &Graphic::raycastTarget);
  r.Class<Image, Graphic>("Image")
      .Field("texture", &Image::texture)
      .Field("type", &Image::type)
      .Field("fillMethod", &Image::fillMethod)
      .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount, Range(0, 1))
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Field("preserveAspect", &Image::preserveAspect);
  r.Class<Text, Graphic>("Text")
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("wordWrap", &Text::wordWrap);

  r.Record<ColorBlock>("ColorBlock")
      .Field("normalColor", &ColorBlock::normalColor)
      .Field("highlightedColor", &ColorBlock::highlightedColor)
      .Field("pressedColor", &ColorBlock::pressedColor)
      .Field("disabledColor", &ColorBlock::disabledColor)
      .Field("colorMultiplier", &ColorBlock::colorMultiplier)
      .Field("fadeDuration", &ColorBlock::fadeDuration);
  // Only the Behaviour base is named here; the pointer handler interfaces are ordinary C++ bases
  // and are not registered.
  r.Class<Selectable, Behaviour>("Selectable")
      .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
      .Field("colors", &Selectable::colors)
      .Field("targetGraphic", &Selectable::targetGraphic)
      .Op("set_interactable", &Selectable::SetInteractable);
  r.Class<Button, Selectable>("Button").Field("onClick", &Button::onClick).Op("Press", &Button::Press);
  // Setting the isOn property stays silent, while set_isOn goes through SetIsOn, the variant that
  // notifies.
  r.Class<Toggle, Selectable>("Toggle")
      .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged)
      .Op("set_isOn", &Toggle::SetIsOn);
  // The range comes before the value because the value is clamped to whatever range is in force: 5
  // applied against the default 0 to 1 would be stored as 1, even if the maximum later became 10.
  // Keep that order when adding properties.
  r.Class<Slider, Selectable>("Slider")
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Field("direction", &Slider::direction)
      .Property("minValue", &Slider::minValue, &Slider::SetMinFromScene)
      .Property("maxValue", &Slider::maxValue, &Slider::SetMaxFromScene)
      .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeFromScene)
      .Property("value", &Slider::value, &Slider::SetValueFromScene)
      .Field("onValueChanged", &Slider::onValueChanged)
      .Op("set_value", &Slider::SetValue);
  // Options precede the value for a similar reason: an empty list holds only 0, so an index of 2
  // applied first would be lost.
  r.Class<Dropdown, Selectable>("Dropdown")
      .Field("captionText", &Dropdown::captionText)
      .Property("options", &Dropdown::options, &Dropdown::SetOptions)
      .Property("value", &Dropdown::value, &Dropdown::SetValueFromScene)
      .Field("onValueChanged", &Dropdown::onValueChanged)
      .Op("set_value", &Dropdown::SetValue)
      .Op("ClearOptions", &Dropdown::ClearOptions)
      .Op("RefreshShownValue", &Dropdown::RefreshShownValue)
      .Op("Show", &Dropdown::Show)
      .Op("Hide", &Dropdown::Hide);

  // The entry's code listeners are std::function objects with no scene form, so only the event
  // type and the event list are registered.
  r.Record<EventTriggerEntry>("EventTrigger.Entry")
      .Field("eventID", &EventTriggerEntry::eventID)
      .Field("callback", &EventTriggerEntry::callback);
  r.Class<EventTrigger, Behaviour>("EventTrigger").Field("triggers", &EventTrigger::triggers);

  // The two settings are fields, while input_ is registered separately as run-time state.
  r.Class<VirtualJoystick, Behaviour>("VirtualJoystick")
      .Field("handleRange", &VirtualJoystick::handleRange)
      .Field("deadZone", &VirtualJoystick::deadZone, Range(0, 1))
      .RunTime("input", &VirtualJoystick::input_);

  r.Class<UiProbeCounter, Behaviour>("UiProbeCounter")
      .Field("count", &UiProbeCounter::count)
      .Field("lastValue", &UiProbeCounter::lastValue)
      .Field("guiClicks", &UiProbeCounter::guiClicks)
      .Field("guiValue", &UiProbeCounter::guiValue)
      .Field("showWindow", &UiProbeCounter::showWindow)
      .Field("windowRect", &UiProbeCounter::windowRect)
      .Op("Increment", &UiProbeCounter::Increment)
      .Op("SetValue", &UiProbeCounter::SetValue);

  // Before the gui pass's system so layout and events are ready when it paints.
  r.System<UiSystem>("Ui", 850);
}
