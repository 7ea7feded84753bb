// The game in a window: an SDL2 window with an OpenGL ES 3.0 context, the
// real-time loop around World::Step (through the same FrameDriver as
// headless runs, so scripted input, dumps and screenshots work here too),
// SDL events fed to input, game controllers, cursor lock, pause on focus
// loss and prefs saved on quit. F1 is left to the in-game inspector.

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/runner.h"
#include "platform/core/error_text.h"
#include "platform/core/world.h"
#include "platform/gui/gui_system.h"
#include "platform/input/sdl_input.h"
#include "platform/render/gl_device.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_manager.h"

namespace {

// Longest frame the game is told about: a hitch (a debugger stop, a window
// drag) must not fling physics and timers forward.
constexpr float kMaxFrameTime = 0.25f;

std::vector<Resolution> DisplayModes(int display, Resolution& desktop) {
  std::vector<Resolution> modes;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) desktop = {mode.w, mode.h, mode.refresh_rate};
  int n = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < n; ++i)
    if (SDL_GetDisplayMode(display, i, &mode) == 0) modes.push_back({mode.w, mode.h, mode.refresh_rate});
  // SDL lists the largest first; menus list the smallest first.
  std::reverse(modes.begin(), modes.end());
  return modes;
}

struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::vector<SDL_GameController*> controllers;
  SDL_Haptic* vibrator = nullptr;  // a phone's own motor; pads rumble through their controller
  bool relativeMouse = false;
  bool grabbed = false;
  bool cursorShown = true;
  bool textInput = false;

  ~Window() {
    for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
    if (vibrator) SDL_HapticClose(vibrator);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }

  void OpenVibrator() {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    // Opened on a phone only, where the first motor is the phone's own; pads rumble as controllers.
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      if (!h) continue;
      if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        vibrator = h;
        return;
      }
      SDL_HapticClose(h);
    }
  }

  void PlayRumbles(const std::vector<Input::RumbleRequest>& requests) {
    for (const Input::RumbleRequest& r : requests) {
      const Uint32 ms = static_cast<Uint32>(r.seconds * 1000);
      const Uint16 power = static_cast<Uint16>(r.strength * 0xffff);
      for (SDL_GameController* c : controllers) SDL_GameControllerRumble(c, power, power, ms);
      if (vibrator) SDL_HapticRumblePlay(vibrator, r.strength, ms);
    }
  }

  void ApplyCursor(const Input& input) {
    const CursorState want = CursorFor(input);
    const bool lock = want.locked, confine = want.confined, show = want.shown;
    if (lock != relativeMouse) {
      SDL_SetRelativeMouseMode(lock ? SDL_TRUE : SDL_FALSE);
      relativeMouse = lock;
    }
    if (confine != grabbed) {
      SDL_SetWindowGrab(window, confine ? SDL_TRUE : SDL_FALSE);
      grabbed = confine;
    }
    if (show != cursorShown) {
      SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
      cursorShown = show;
    }
  }
};

void TellFocus(World& world, bool focused) {
  for (Behaviour* b : world.FindObjectsOfType<Behaviour>())
    world.Guard(b, "OnApplicationFocus", [b, focused] { b->OnApplicationFocus(focused); });
  world.SetPaused(!focused);
}

}  // namespace

CursorState CursorFor(const Input& input) {
  // A finger points anywhere on the screen and the tester must see where;
  // the inspector needs the pointer for itself.
  const bool free = input.mouseAsTouch || input.overlayOwnsCursor;
  CursorState s;
  s.locked = input.cursorLockState == CursorLockMode::Locked && !free;
  s.confined = input.cursorLockState == CursorLockMode::Confined && !free;
  s.shown = (input.cursorVisible || free) && !s.locked;
  return s;
}

int RunWindowed(const GameOptions& options) {
  // Mesa's EGL gives a real GLES context under X11 too.
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "[error] cannot open a window: %s (use --headless without a display)\n",
                 ErrorText(SDL_GetError()).c_str());
    return 3;
  }
  // Without a display SDL quietly falls back to its off-screen driver, and the game would
  // play where nobody sees it. Only a driver asked for by name may run without one.
  const char* videoDriver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (videoDriver && (!asked || !*asked) &&
      (std::string(videoDriver) == "offscreen" || std::string(videoDriver) == "dummy")) {
    std::fprintf(stderr,
                 "[error] cannot open a window: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "run with --headless to play without a window\n");
    SDL_Quit();
    return 3;
  }
  Window win;
#if defined(__ANDROID__)
  win.OpenVibrator();
#endif
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
#if defined(__ANDROID__)
  const bool fullscreen = true;  // a phone has no windows
#else
  const bool fullscreen = options.fullscreen;
#endif
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // The window opens at --size, made smaller (same shape) where the display could not show it whole.
  int width = options.width, height = options.height;
  SDL_Rect usable;
  if (!fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
      (width > usable.w || height > usable.h)) {
    const double scale = std::min(static_cast<double>(usable.w) / width, static_cast<double>(usable.h) / height);
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
  }
  win.window =
      SDL_CreateWindow("Hands in the Dark", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!win.window) {
    std::fprintf(stderr, "[error] cannot open a window: %s\n", ErrorText(SDL_GetError()).c_str());
    return 3;
  }
  win.context = SDL_GL_CreateContext(win.window);
  if (!win.context) {
    std::fprintf(stderr, "[error] no OpenGL ES 3.0 context: %s\n", ErrorText(SDL_GetError()).c_str());
    return 3;
  }
  SDL_GL_MakeCurrent(win.window, win.context);
  KeepDriverLoaded();
  if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
  // Desktop SDL starts with text input on; it follows the interface from here.
  win.textInput = SDL_IsTextInputActive() == SDL_TRUE;

  std::unique_ptr<World> world = MakeWorld(options, false);
  Renderer* renderer = world->Get<Renderer>();
  std::string error;
  if (!renderer || !renderer->UseWindowContext(error)) {
    std::fprintf(stderr, "[error] no renderer for the window: %s\n", renderer ? error.c_str() : "not registered");
    return 3;
  }

  Screen& screen = Screen::Of(*world);
  int display = std::max(0, SDL_GetWindowDisplayIndex(win.window));
  Resolution desktop;
  std::vector<Resolution> modes = DisplayModes(display, desktop);
  screen.SetDisplayModes(modes, desktop);
  float ddpi = 0;
  if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) screen.SetDpi(ddpi);
  int winW = 0, winH = 0;
  SDL_GL_GetDrawableSize(win.window, &winW, &winH);
  screen.SetSize(winW, winH);
  if (options.fullscreen) screen.SetFullScreen(true);
  // Requests from game code apply to the window at once; the size the
  // window really gets comes back through its resize event.
  screen.onChange = [&win](int w, int h, bool fullScreen) {
    Uint32 current = SDL_GetWindowFlags(win.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (fullScreen) {
      SDL_DisplayMode want{SDL_PIXELFORMAT_UNKNOWN, w, h, 0, nullptr}, got;
      if (SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(win.window), &want, &got))
        SDL_SetWindowDisplayMode(win.window, &got);
      if (!(current & SDL_WINDOW_FULLSCREEN)) SDL_SetWindowFullscreen(win.window, SDL_WINDOW_FULLSCREEN);
    } else {
      if (current) SDL_SetWindowFullscreen(win.window, 0);
      SDL_SetWindowSize(win.window, w, h);
    }
  };

  // A touch screen (a phone's, or a desktop's own) starts the game with the touch controls up.
  world->input().touchSupported = SDL_GetNumTouchDevices() > 0;
#if defined(__ANDROID__)
  world->input().touchSupported = true;
  world->input().mousePresent = false;
#endif

  FrameDriver driver(*world, options);
  if (int code = driver.Start()) return code;

  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  bool running = true;
  bool focused = true;
  for (int frame = 0; running && (options.frames < 0 || frame < options.frames); ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused) {
            focused = false;
            TellFocus(*world, false);
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !focused) {
            focused = true;
            TellFocus(*world, true);
          } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            SDL_GL_GetDrawableSize(win.window, &winW, &winH);
            screen.SetSize(winW, winH);
          }
          break;
        case SDL_TEXTINPUT:
          // What the keys type, after the keyboard layout and any input method.
          if (GuiSystem* gui = world->Get<GuiSystem>()) gui->AddTextInput(e.text.text);
          break;
        case SDL_CONTROLLERDEVICEADDED:
          if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) win.controllers.push_back(c);
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          for (auto it = win.controllers.begin(); it != win.controllers.end(); ++it)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
              SDL_GameControllerClose(*it);
              win.controllers.erase(it);
              break;
            }
          break;
        default:
          break;
      }
      int w = 0, h = 0;
      SDL_GetWindowSize(win.window, &w, &h);
      FeedSdlEvent(e, world->input(), w, h);
    }
    if (!running) break;
    Uint64 now = SDL_GetPerformanceCounter();
    float real = static_cast<float>((now - last) / freq);
    last = now;
    float dt = driver.BeforeStep(frame, std::min(real, kMaxFrameTime));
    world->Step(dt);
    driver.AfterStep(frame, dt);
    win.ApplyCursor(world->input());
    win.PlayRumbles(world->input().TakeRumbles());
    // Text events (and a phone's on-screen keyboard) only while a text control has the keyboard.
    if (GuiSystem* gui = world->Get<GuiSystem>()) {
      bool want = gui->wantsTextInput();
      if (want != win.textInput) {
        if (want)
          SDL_StartTextInput();
        else
          SDL_StopTextInput();
        win.textInput = want;
      }
    }
    SDL_GL_SwapWindow(win.window);
    if (world->quitRequested()) running = false;
  }
  driver.Quit();
  screen.onChange = nullptr;
  world.reset();  // GL resources go while the context is still alive
  return driver.failed() ? 1 : 0;
}
