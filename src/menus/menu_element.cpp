/*
 * Draws one item of an immediate-mode menu and carries out what it does when used. SetParent comes
 * first and Init next, which scales and aligns the item against its window; Update then slides it
 * into place, and OnGUI draws it at currentPosition and handles input in the same pass. Button
 * kinds go on to Press, which either acts directly on the game or asks the parent window to
 * navigate. The meaning of parameter and parameterFloat depends on the kind: a level index, a
 * window, a row height, a star count or a message argument.
 */
#include "menus/menu_element.h"

#include <algorithm>
#include <cmath>

#include "menus/menu_window.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/game_mix.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/engine/application.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_system.h"
#include "platform/prefs/prefs.h"
#include "platform/reflect/registration.h"
#include "platform/render/render_settings.h"
#include "platform/scene/scene_manager.h"
#include "settings/settings.h"

namespace {

constexpr const char* kQualityParameter = "$quality";

// A level picked in a menu is the player's choice, kept as the options page keeps it.
void KeepQuality(World& world) {
  // Stores the level actually in force rather than the one asked for, so a refused or limited
  // change cannot leave a wrong number in prefs.
  world.prefs().SetInt(Settings::kQualityKey, QualitySettings::Of(world).GetQualityLevel());
  world.prefs().Save();
}

using Kind = MenuElement::ElementTypes;

// The starting value when nothing is stored: the middle of the slider's range, (0.01 + 2.01) / 2.
// It is also not exactly 1, the one value the slider does not store.
constexpr float kUnsetMouseSens = 1.01f;
constexpr float kMouseSensMin = 0.01f, kMouseSensMax = 2.01f;
constexpr float kBrightnessMax = 0.2f;
constexpr float kDefaultRowHeight = 20;
constexpr int kMaxStars = 100;  // a typo of 1e9 stars must not freeze the menu

// Characters, not bytes: captions may hold accented letters.
int CharacterCount(const std::string& text) {
  // In UTF-8 every byte after the first of a character has 10 as its top two bits, and those are
  // skipped. An accented letter of two bytes, C3 A9, counts once.
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

AudioSource* SourceOf(MenuWindow* window) { return window ? window->GetComponent<AudioSource>() : nullptr; }

// The active scene again: by its build-list name, or by its file when it
// was opened from outside the build list.
void ReloadActiveScene(World& world) {
  SceneManager& scenes = world.scenes();
  const Scene active = scenes.GetActiveScene();
  // The name is used if the build list knows it. Otherwise the file path is used, and a scene with
  // no path falls back to its name.
  scenes.LoadScene(scenes.BuildIndexOf(active.name) >= 0 || active.path.empty() ? active.name : active.path);
}

}  // namespace

void MenuElement::SetParent(MenuWindow* parent) { parentElement = parent; }

// Rounds a fraction up, so 2.5 gives 3 stars, while zero or less gives none. Counting up instead
// of casting keeps huge values within kMaxStars.
int MenuElement::StarCount() const {
  int n = 0;
  while (n < parameterFloat && n < kMaxStars) ++n;
  return n;
}

// Spreads the row around the element's own place, one star width plus a tenth apart. With 3 stars
// of width 10 the step is 11 and the first starts (33 - 10) / 2 = 11.5 to the left, so they begin
// at -11.5, -0.5 and 10.5 from currentPosition.x.
Rect MenuElement::StarRect(int k) const {
  const float n = parameterFloat, w = size.x;
  return Rect(currentPosition.x - (n * w * 1.1f - w) / 2 + k * w * 1.1f, currentPosition.y, w, size.y);
}

// Meant to run once per element: size, position and animationSpeed are rewritten in place, so a
// second call would scale them again.
void MenuElement::Init(World& world, Vector2 m) {
  MenuWindow* window = parentElement.Get();
  parentSize = window ? window->size : ScreenSize(world);
  // A multiplier shorter than the threshold counts as not given and leaves size and position
  // unscaled.
  if (m.SqrMagnitude() >= kUnsetVectorSqr) {
    size = Vector2(size.x * m.x, size.y * m.y);
    position = Vector2(position.x * m.x, position.y * m.y);
  }
  // Alignment needs the scaled size and the parent's size, and the slide's start point is worked
  // out from the aligned position, so these steps must keep their order.
  position = AlignBox(globalAligment, position, size, parentSize);
  PrepareAnimations();
  Prefs& prefs = world.prefs();
  MouseSens = prefs.HasKey("MouseSens") ? prefs.GetFloat("MouseSens") : kUnsetMouseSens;
  MouseInverted = prefs.HasKey("MouseInverted") ? prefs.GetInt("MouseInverted") : 1;
  // The sign carries the setting: 1 is normal, also when nothing is stored, and -1 is inverted,
  // matching what the toggle writes.
  isMouseInverted = MouseInverted <= 0;
  animationSpeed *= 100;
}

// Restarts the slide from the aligned position without repeating Init's scaling.
void MenuElement::PrepareAnimations() {
  initialAnimation = startAnimation;
  currentPosition = AnimationStartPoint(initialAnimation, position, size, parentSize);
}

void MenuElement::Update(World& world) {
  const Time& time = world.time();
  // The slide is stepped by deltaTime and could not be relied on while the game is paused, so the
  // element goes straight to its resting place.
  if (time.timeScale == 0) {
    currentPosition = position;
    return;
  }
  // Once the slide reports that it is done, the animation is cleared so that later frames have
  // none left to play.
  if (AdvanceAnimation(initialAnimation, currentPosition, position, animationSpeed, time.deltaTime))
    initialAnimation = StartAnimation::none;
}

std::string MenuElement::Describe() const {
  MenuWindow* window = parentElement.Get();
  return "menu element \"" + caption + "\"" + (window ? " of " + window->Path() : std::string());
}

void MenuElement::LoadLevel(World& world) {
  beenClicked = false;  // one click, one load
  // The index comes from a float field, so it is cut to a whole number and checked against the
  // build list: with 5 scenes, 0 to 4 pass. As beenClicked is already cleared, a bad index is
  // reported once per click and not on each pass.
  const int index = TruncateToIndex(parameterFloat);
  const int count = world.scenes().sceneCountInBuildSettings();
  if (index < 0 || index >= count) {
    world.log().Warning(Describe() + ": no level at build index " + FloatText(parameterFloat) + " (the build has " +
                        std::to_string(count) + " scenes)");
    return;
  }
  world.scenes().LoadScene(index);
}

// Called from OnGUI only for an unlocked button. Navigation is passed to the window as an action;
// the other kinds take effect here.
void MenuElement::Press(World& world) {
  MenuWindow* window = parentElement.Get();
  // The navigation kinds need their window; without one they have no one to ask.
  auto ask = [&](Action action) {
    if (window) window->SetAction(action);
  };
  // For these actions parameterFloat goes along to the window as the action's argument.
  auto askWith = [&](Action action) {
    if (window) window->SetAction(action, parameterFloat);
  };
  switch (type) {
    case Kind::button_CloseGoTo:
      askWith(Action::close_GoToWindow);
      break;
    case Kind::button_GoTo:
      askWith(Action::GoToWindow);
      break;
    case Kind::button_CloseBack:
      ask(Action::close_GoToPreviousWindow);
      break;
    case Kind::button_CloseNext:
      ask(Action::close_GoToNextWindow);
      break;
    case Kind::button_Close:
      askWith(Action::close);
      break;
    case Kind::button_CloseEverything:
      ask(Action::close_MenuManager);
      break;
    case Kind::button_Back:
      ask(Action::GoToPreviousWindow);
      break;
    case Kind::button_Next:
      ask(Action::GoToNextWindow);
      break;
    case Kind::button_ExitGame:
      ApplicationOf(world).Quit();
      break;
    case Kind::button_LoadLevel:
      // With a sound source on the window the click is played first and the load waits:
      // beenClicked makes OnGUI load the level once the sound has ended. Without a source the
      // level loads at once.
      if (AudioSource* source = SourceOf(window)) {
        beenClicked = true;
        source->Play();
      } else {
        LoadLevel(world);
      }
      break;
    case Kind::button_SetQuality: {
      QualitySettings& quality = QualitySettings::Of(world);
      const int level = TruncateToIndex(parameterFloat);
      if (level < 0 || level >= quality.count())
        world.log().Warning(Describe() + ": no quality level " + FloatText(parameterFloat) + " (there are " +
                            std::to_string(quality.count()) + ")");
      else
        quality.SetQualityLevel(level, true);
      // Runs after a refused level too, which then just stores the level still in force.
      KeepQuality(world);
      break;
    }
    case Kind::button_DecQuality:
      QualitySettings::Of(world).DecreaseLevel(true);
      KeepQuality(world);
      break;
    case Kind::button_IncQuality:
      QualitySettings::Of(world).IncreaseLevel(true);
      KeepQuality(world);
      break;
    case Kind::button_Resume:
      world.time().timeScale = 1;
      ask(Action::close);
      break;
    case Kind::button_Restart:
      // Time is set running before the reload, so restarting from a paused menu does not carry the
      // pause along.
      world.time().timeScale = 1;
      ReloadActiveScene(world);
      break;
    case Kind::button_OpenURL: {
      // Filled in with the reason when the address is refused, so the warning can say why nothing
      // opened.
      std::string why;
      if (Application::IsSafeWebAddress(parameter, why))
        ApplicationOf(world).OpenURL(parameter);
      else
        world.log().Warning(Describe() + ": will not open \"" + parameter + "\": " + why);
      break;
    }
    case Kind::button_SendMessage:
      // Messages reach only the operations registered on the window's object.
      if (window) window->SendMessage(parameter, Arg(parameterFloat));
      break;
    default:
      break;
  }
}

// Here parameterFloat is the width given to each character: 8 with a caption of six letters makes
// a label 48 wide. The width is handed back so the caller can start the slider where the label
// ends.
void MenuElement::DrawSliderLabel(float& labelWidth) {
  labelWidth = parameterFloat * static_cast<float>(CharacterCount(caption));
  GUI::Label(Rect(currentPosition.x, currentPosition.y, labelWidth, size.y),
             GUIContent(caption, GUI::ImageOf(icon.Get())));
}

void MenuElement::DrawResolutions(World& world) {
  // The default is written back to the field, so later passes find a usable row height.
  if (parameterFloat <= 0) parameterFloat = kDefaultRowHeight;
  const float row = parameterFloat;
  Screen& screen = Screen::Of(world);
  const std::vector<Resolution> modes = screen.resolutions();
  const int n = static_cast<int>(modes.size());
  scrollPosition = GUI::BeginScrollView(rect(), scrollPosition, Rect(0, 0, size.x * 0.8f, row * n));
  // Only noted inside the loop and acted on after EndScrollView, so the scroll view is closed
  // before the scene is reloaded.
  int held = -1;
  for (int i = 0; i < n; ++i) {
    const Resolution& m = modes[i];
    const std::string text = ResolutionText(m);
    if (GUI::RepeatButton(Rect(0, row * i, size.x * 0.9f, row * 1.1f), text)) held = i;
  }
  GUI::EndScrollView();
  // A held row reports on every pass; the switch and the reload happen once
  // per press, not once per frame the finger stays down.
  if (held >= 0 && held != heldResolution_) {
    screen.SetResolution(modes[held].width, modes[held].height, screen.fullScreen());
    ReloadActiveScene(world);
  }
  // Falls back to -1 when no row is held, so pressing the same row again counts as a new press.
  heldResolution_ = held;
}

void MenuElement::OnGUI(World& world) {
  // GUI::skin is shared and is not put back here, so an element without a skin of its own draws
  // with whichever was set before it.
  if (GUISkin* s = skin.Get()) GUI::skin = s;
  const Rect r = rect();
  const GUIContent content(caption, GUI::ImageOf(icon.Get()));
  Prefs& prefs = world.prefs();
  const float w = size.x, h = size.y;
  const float x = currentPosition.x, y = currentPosition.y;

  switch (type) {
    case Kind::label: {
      // "$quality" stands for the name of the quality level in force.
      std::string shown = parameter;
      if (shown == kQualityParameter) {
        const QualitySettings& q = QualitySettings::Of(world);
        // An index without a name shows as empty text instead of reading past the list.
        const int level = q.GetQualityLevel();
        shown = level >= 0 && level < q.count() ? q.names()[level] : std::string();
      }
      GUI::Label(r, GUIContent(caption + shown, content.image));
      break;
    }
    case Kind::textArea: {
      scrollPosition = GUI::BeginScrollView(r, scrollPosition, Rect(0, 0, w - 18, h * parameterFloat));
      if (locked) GUI::SetNextControlName("none");
      std::string edited = GUI::TextArea(Rect(0, 0, w - 15, h * (parameterFloat + 1)), parameter);
      // A locked area can still be scrolled, but the edited text is thrown away and parameter
      // keeps its value.
      if (locked)
        GUI::FocusControl("none");
      else
        parameter = std::move(edited);
      GUI::EndScrollView();
      break;
    }
    case Kind::image:
      if (Texture2D* picture = icon.Get()) GUI::DrawTexture(r, picture, ScaleMode::StretchToFill, true);
      break;
    case Kind::stars:
      if (Texture2D* picture = icon.Get())
        for (int k = 0, n = StarCount(); k < n; ++k)
          GUI::DrawTexture(StarRect(k), picture, ScaleMode::StretchToFill, true);
      break;
    case Kind::scroll_Resolutions:
      if (!locked) DrawResolutions(world);
      break;
    case Kind::toggle_Fullscreen: {
      Screen& screen = Screen::Of(world);
      // Drawn from the screen's real state, so a switch made elsewhere shows up here, and the mode
      // is set only when the click changed it.
      Fullscreen_toggleBool = GUI::Toggle(r, screen.fullScreen(), content);
      if (!locked && Fullscreen_toggleBool != screen.fullScreen()) screen.SetFullScreen(Fullscreen_toggleBool);
      break;
    }
    case Kind::toggle_Sound: {
      // The master level is the player's saved one, the same the title's options set.
      const float volume = game_mix::Volume(world, MixGroup::Master);
      // A ticked box means muted, and that is read from the volume itself, so a master slider
      // pulled to 0 ticks it too.
      const bool muted = GUI::Toggle(r, volume == 0, content);
      if (locked) break;
      // The level is remembered before it is silenced: from 0.7, ticking stores 0.7 and sets 0,
      // and unticking brings 0.7 back. The volume > 0 tests keep later passes from overwriting the
      // remembered level with 0. If nothing above 0 is remembered, unticking changes nothing.
      if (muted) {
        if (volume > 0) oldMasterVolume = volume;
        if (volume > 0) game_mix::SetVolume(world, MixGroup::Master, 0, true);
      } else if (volume == 0 && oldMasterVolume > 0) {
        game_mix::SetVolume(world, MixGroup::Master, oldMasterVolume, true);
      }
      break;
    }
    case Kind::toggle_InvertMouse:
      isMouseInverted = GUI::Toggle(r, isMouseInverted, content);
      if (!locked && MouseInverted != 0) prefs.SetInt("MouseInverted", isMouseInverted ? -1 : 1);
      break;
    case Kind::slider_MouseSens:
    case Kind::slider_masterBrightness:
    case Kind::slider_masterVolume: {
      float labelWidth = 0;
      DrawSliderLabel(labelWidth);
      // The slider gets what the label leaves of the width, and never less than 0 when the caption
      // is longer than the element.
      const Rect slider(x + labelWidth, y, std::max(0.0f, w - labelWidth), h);
      if (type == Kind::slider_MouseSens) {
        // Leaves the switch, not the method, so the lock picture below is still drawn over the
        // label.
        if (locked) break;
        MouseSens = GUI::HorizontalSlider(slider, MouseSens, kMouseSensMin, kMouseSensMax);
        // 1.0 exactly is never stored: the stored value stays the last other one.
        if (MouseSens != 1.0f) prefs.SetFloat("MouseSens", MouseSens);
      } else if (type == Kind::slider_masterBrightness) {
        if (!locked) ambientLight = GUI::HorizontalSlider(slider, ambientLight, 0, kBrightnessMax);
        // Applied on every pass, locked or not: the slider owns the scene's ambient light.
        RenderSettings::Of(world).ambientLight = Color(ambientLight, ambientLight, ambientLight, 0.5f);
      } else if (!locked) {
        const float before = game_mix::Volume(world, MixGroup::Master);
        const float after = GUI::HorizontalSlider(slider, before, 0, 1);
        // Compared first, so the volume is written only on passes where the slider moved.
        if (after != before) game_mix::SetVolume(world, MixGroup::Master, after, true);
      }
      break;
    }
    default: {  // the buttons
      const bool pressed = GUI::Button(r, content);
      if (pressed && !locked) Press(world);
      // Looked at on each pass, not just the one with the click, because the wait for the click
      // sound spans many frames.
      if (type == Kind::button_LoadLevel && beenClicked) {
        AudioSource* source = SourceOf(parentElement.Get());
        if (source && !source->isPlaying()) LoadLevel(world);
      }
      break;
    }
  }

  // Drawn last so that the lock lies on top of the element, whatever its kind.
  if (locked)
    if (Texture2D* lock = lockImage.Get()) GUI::DrawTexture(r, lock, ScaleMode::ScaleToFit, true);
}

// Field entries describe the element as set up, while RunTime entries hold what is worked out
// during play. Note that Init also rewrites three of the fields: size, position and
// animationSpeed.
void RegisterMenuElement(Registry& r) {
  r.Enum<MenuElement::ElementTypes>();
  r.Record<MenuElement>("MenuElement")
      .Field("caption", &MenuElement::caption)
      .Field("icon", &MenuElement::icon)
      .Field("type", &MenuElement::type)
      .Field("size", &MenuElement::size)
      .Field("globalAligment", &MenuElement::globalAligment)
      .Field("position", &MenuElement::position)
      .Field("startAnimation", &MenuElement::startAnimation)
      .Field("animationSpeed", &MenuElement::animationSpeed)
      .Field("skin", &MenuElement::skin)
      .Field("parameter", &MenuElement::parameter)
      .Field("parameterFloat", &MenuElement::parameterFloat)
      .Field("locked", &MenuElement::locked)
      .Field("lockImage", &MenuElement::lockImage)
      .RunTime("parentElement", &MenuElement::parentElement)
      .RunTime("ambientLight", &MenuElement::ambientLight)
      .RunTime("parentSize", &MenuElement::parentSize)
      .RunTime("currentPosition", &MenuElement::currentPosition)
      .RunTime("scrollPosition", &MenuElement::scrollPosition)
      .RunTime("Fullscreen_toggleBool", &MenuElement::Fullscreen_toggleBool)
      .RunTime("MouseSens", &MenuElement::MouseSens)
      .RunTime("initialAnimation", &MenuElement::initialAnimation)
      .RunTime("beenClicked", &MenuElement::beenClicked)
      .RunTime("oldMasterVolume", &MenuElement::oldMasterVolume)
      .RunTime("isMouseInverted", &MenuElement::isMouseInverted)
      .RunTime("MouseInverted", &MenuElement::MouseInverted);
}
