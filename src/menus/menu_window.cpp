/*
 * Opens, slides, draws and scrolls one menu window and passes on the requests its elements leave.
 * Enabling it computes the resting and starting corners, updates move it to rest, and the
 * interface pass draws windowRect and takes back the rectangle it returns. A request stays in
 * actionToPerform until the manager clears it, or until the window closes itself when it has no
 * manager. The manager must set the screen multiplier before the window opens, since alignment
 * depends on the final size.
 */
#include "menus/menu_window.h"

#include "menus/menu_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_system.h"
#include "platform/reflect/registration.h"

void MenuWindow::OnEnable() {
  const Vector2 screen = ScreenSize(world());
  initialAnimation = startAnimation;
  for (MenuElement& e : Elements) e.PrepareAnimations();
  // The result replaces position; an axis the alignment leaves alone keeps its value, so repeated
  // openings at the same size give the same corner.
  position = AlignBox(globalAligment, position, size, screen);
  currentPosition = AnimationStartPoint(initialAnimation, position, size, screen);
  // Filled in after scaling, so an unset scroll area matches the visible size and there is nothing
  // to scroll.
  if (scrollViewSize.SqrMagnitude() < kUnsetVectorSqr) scrollViewSize = size;
  // Reopening discards the place a draggable window was dragged to.
  windowRect = Rect(currentPosition, size);
}

void MenuWindow::Start() {
  for (MenuElement& e : Elements) {
    // The parent is set first so that an element's layout can rely on its window.
    e.SetParent(this);
    e.Init(world(), screenSizeMultiplier);
  }
  // Converts the authored hundreds into pixels per second, so 10 becomes 1000. It belongs in the
  // step that runs once, as a repeat would multiply the speed again.
  animationSpeed *= 100;
}

void MenuWindow::Update() {
  if (initialAnimation != StartAnimation::none) {
    // Paused, the window shows at its resting place but keeps its entry
    // pending, so it slides again from wherever it is once time runs.
    if (time().timeScale == 0)
      currentPosition = position;
    else if (AdvanceAnimation(initialAnimation, currentPosition, position, animationSpeed, time().deltaTime))
      initialAnimation = StartAnimation::none;
    // Written only while an entry is pending; after arrival the rectangle is left to the drawing
    // pass, so dragging is not undone.
    windowRect = Rect(currentPosition, size);
  }
  for (MenuElement& e : Elements) e.Update(world());
  if (actionToPerform == Action::none) return;
  // The manager does not trust the passed action alone: it looks for the window that still holds
  // one, so the request is kept here until then.
  if (MenuManager* manager = parentElement.Get()) {
    // Sent again every frame until the manager takes it.
    manager->SetAction(actionToPerform);
  } else if (actionToPerform == Action::close) {
    SetEnabled(false);
    actionToPerform = Action::none;
  }
}

void MenuWindow::OnGUI() {
  // An unset skin leaves the current one in force.
  if (GUISkin* s = skin.Get()) GUI::skin = s;
  // The returned rectangle carries any dragging into the next pass.
  windowRect = GUI::Window(
      GuiId(), windowRect, [this](int id) { WindowFunction(id); }, caption);
}

void MenuWindow::WindowFunction(int) {
  // Drawn before the scroll view, so the elements appear over the picture and it does not scroll
  // with them.
  if (Texture2D* picture = icon.Get()) GUI::DrawTexture(Rect(0, 0, 30, 30), picture, ScaleMode::ScaleToFit, true);
  scrollPosition =
      GUI::BeginScrollView(Rect(0, 0, size.x, size.y), scrollPosition, Rect(0, 0, scrollViewSize.x, scrollViewSize.y));
  for (MenuElement& e : Elements) e.OnGUI(world());
  GUI::EndScrollView();
  // Comes last so that the elements get the mouse press first; a drag area handled earlier would
  // take it from them.
  if (draggable) GUI::DragWindow();
}

void MenuWindow::PlayInteractionSound(bool logWhenSilent) {
  // A source without a clip stays silent and logs nothing; the hint concerns only a missing
  // AudioSource.
  if (AudioSource* source = GetComponent<AudioSource>()) {
    if (AudioClip* clip = interactionSound.Get()) source->PlayOneShot(clip);
  } else if (logWhenSilent) {
    log().Info("If you want to have  sound feedback - Please ensure that AudioSource component is attached to " +
               gameObject()->name);
  }
}

// Go-to requests need this overload, because the manager reads the target index from the
// parameter.
void MenuWindow::SetAction(Action action, float parameter) {
  actionToPerform = action;
  parameterFloat = parameter;
  PlayInteractionSound(true);
}

// Keeps the previous parameter, which starts at -1 and so names no window.
void MenuWindow::SetAction(Action action) {
  actionToPerform = action;
  PlayInteractionSound(false);
}

void MenuWindow::SetParent(MenuManager* manager) { parentElement = manager; }

void MenuWindow::ChangeActive() { SetEnabled(!enabled()); }

void MenuWindow::SetScreenSizeMultiplier(Vector2 m) {
  if (!autoAdjustSize) return;
  screenSizeMultiplier = m;
  // Scales in place, so each call compounds: (400, 240) with (2, 2) becomes (800, 480), and a
  // second call would double it again. A zero multiplier means no scaling and keeps the authored
  // size.
  if (m.SqrMagnitude() >= kUnsetVectorSqr) size = Vector2(size.x * m.x, size.y * m.y);
}

void RegisterMenuWindow(Registry& r) {
  // SetAction is overloaded, so the cast is needed to pick the version without a parameter.
  r.Class<MenuWindow, Behaviour>("MenuWindow")
      .Field("caption", &MenuWindow::caption)
      .Field("size", &MenuWindow::size)
      .Field("scrollViewSize", &MenuWindow::scrollViewSize)
      .Field("position", &MenuWindow::position)
      .Field("globalAligment", &MenuWindow::globalAligment)
      .Field("startAnimation", &MenuWindow::startAnimation)
      .Field("animationSpeed", &MenuWindow::animationSpeed)
      .Field("skin", &MenuWindow::skin)
      .Field("icon", &MenuWindow::icon)
      .Field("draggable", &MenuWindow::draggable)
      .Field("autoAdjustSize", &MenuWindow::autoAdjustSize)
      .Field("interactionSound", &MenuWindow::interactionSound)
      .Field("Elements", &MenuWindow::Elements)
      .RunTime("index", &MenuWindow::index)
      .RunTime("actionToPerform", &MenuWindow::actionToPerform)
      .RunTime("currentPosition", &MenuWindow::currentPosition)
      .RunTime("parentElement", &MenuWindow::parentElement)
      .RunTime("parameterFloat", &MenuWindow::parameterFloat)
      .RunTime("scrollPosition", &MenuWindow::scrollPosition)
      .RunTime("windowRect", &MenuWindow::windowRect)
      .RunTime("initialAnimation", &MenuWindow::initialAnimation)
      .RunTime("screenSizeMultiplier", &MenuWindow::screenSizeMultiplier)
      .Op("SetAction", static_cast<void (MenuWindow::*)(Action)>(&MenuWindow::SetAction))
      .Op("SetIndex", &MenuWindow::SetIndex)
      .Op("ChangeActive", &MenuWindow::ChangeActive);
}
