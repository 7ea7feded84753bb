#pragma once
// The immediate-mode interface pass. Once per frame, after the 3D frame, it
// opens a Dear ImGui frame sized to the screen, feeds it the pointer from the
// world's input, lets every painter (the retained UI) paint into it, calls
// OnGUI on the behaviours, and closes the frame. The frame is opened lazily:
// a world with no canvas and no OnGUI control pays only for the OnGUI loop.
// Headless worlds run the same code on a context whose font atlas is built
// but never uploaded; only a window with a GL context draws the result.
//
// Coordinates: the retained UI and the input use pixels with the origin at
// the bottom left; ImGui and the GUI functions use the top left. The
// conversion happens here and in the painters, nowhere else.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/gui/gui.h"
#include "platform/math/vector2.h"

struct ImGuiContext;
struct ImDrawList;
struct ImFont;
struct ImFontAtlas;
struct GuiPassState;
class GuiGlRenderer;
class Texture2D;

// The screen the interface lays out against, in pixels.
Vector2 ScreenSize(World& world);

// Something that paints into the interface frame before OnGUI runs (the
// retained UI). Systems implementing it are found among the world's systems.
class GuiPainter {
 public:
  virtual ~GuiPainter() = default;
  // True when there is something to paint this frame.
  virtual bool WantsPaint() = 0;
  // Paints into the back of the frame; screenHeight flips bottom-left y.
  virtual void Paint(ImDrawList* drawList, Vector2 screen) = 0;
};

class GuiSystem : public WorldSystem {
 public:
  explicit GuiSystem(World& world);
  ~GuiSystem() override;

  bool RunsGuiPass() const override { return true; }
  void BeginFrame() override;
  void GuiPass() override;
  nlohmann::json Dump() const override;

  // Opens this frame's ImGui frame if it is not open yet; GUI calls use it.
  // False outside the pass.
  bool EnsureFrame();
  bool inPass() const { return inPass_; }
  // The frame's draw data, after the pass (for the GL overlay).
  bool frameDrawn() const { return frameDrawn_; }
  // Draws the last frame with GL; call with the GL context current.
  void DrawOverlay();

  // The GL texture name of a texture, uploaded if needed; set from the
  // renderer once it has a GPU. Unset (headless): pictures draw nothing,
  // colours still do.
  std::function<unsigned int(Texture2D*)> textureBinder;
  GuiImage ImageOf(Texture2D* texture);
  // A texture by assets path (skin backgrounds), loaded once.
  GuiImage ResolveTexture(const std::string& path);
  // The GL name of this world's copy of the font atlas (0 without a GPU).
  unsigned int FontTextureName();
  // A draw list of the interface's context for drawing outside the pass
  // (the world-space interface, in the 3D pass): emptied, unclipped, with the
  // font as its texture. Valid until the next call.
  ImDrawList* ScratchDrawList();

  // Text typed into the window (UTF-8, from the platform's text events).
  // Once any arrives, typing comes from these alone, not from key presses,
  // so layouts and input methods type what the player sees on the keys.
  void AddTextInput(const char* utf8);
  // Whether a text control has the keyboard (a phone shows its keyboard).
  bool wantsTextInput() const { return wantsTextInput_; }

  // While open, the inspector owns the pointer and the keyboard: the game's
  // input is swallowed (no looking or firing), the cursor is free, objects
  // under the mouse are outlined and a click selects one.
  bool inspectorOpen = false;
  // An on-screen frame counter in the top right corner (the inspector always has one).
  bool showFrameCounter = false;
  // "16.7 ms 60 fps | logic 40% physics 20% navigation 5% rendering 35%", averaged
  // over the last frames: the frame interval, and how the game's own work split.
  std::string FrameCounterText() const;
  // Which share a system's time counts to: 1 physics, 2 navigation; anything
  // else is logic. The renderer and this pass are rendering. Set by the app,
  // which knows every system.
  std::function<int(const WorldSystem&)> frameShareOf;
  // Instance ids of the object the inspector shows and the one under the mouse (0: none).
  int selectedObject() const { return selectedObject_; }
  int hoveredObject() const { return hoveredObject_; }
  // Number of frames in which the pass opened an ImGui frame (cheapness check).
  int framesOpened = 0;

  ImGuiContext* context() const { return context_; }
  // Windows are named by their callers' ids, and instance ids never repeat: after a
  // scene load that left many windows behind, the context starts afresh so a long
  // session does not keep every window it ever drew.
  void SceneLoaded() override;
  static constexpr int kWindowsKeptAcrossLoads = 64;
  // The system whose pass is running (GUI functions draw through it).
  static GuiSystem* Current();

 private:
  friend GuiPassState* CurrentGuiPass();
  friend GuiPassSettings* CurrentGuiSettings();
  ImFontAtlas* Atlas();  // built from this world's font on first use
  void EnsureContext();
  void BindToGpu();  // sets textureBinder once the renderer has a GPU
  void FeedInput(const Input& in);
  void DrawInspector();
  void PickInScene(bool overInspector);
  void TrackFrameTimes();
  void HookOverlay();

  ImGuiContext* context_ = nullptr;
  ImFontAtlas* atlas_ = nullptr;
  std::unique_ptr<GuiPassState> pass_;
  Ref<Texture2D> fontTexture_;
  std::unique_ptr<ImDrawList> scratch_;
  std::string pendingText_;
  bool textEvents_ = false;
  bool wantsTextInput_ = false;
  std::unique_ptr<GuiGlRenderer> gl_;
  bool inPass_ = false;
  bool frameOpen_ = false;
  bool frameDrawn_ = false;
  bool overlayHooked_ = false;
  double lastTime_ = 0;
  int selectedObject_ = 0;  // instance id
  int hoveredObject_ = 0;
  // Smoothed frame interval and work shares (logic, physics, navigation, rendering), in seconds.
  double frameInterval_ = 0;
  double work_[4] = {0, 0, 0, 0};
  // The frame's input as it was before the inspector swallowed it.
  std::unique_ptr<Input> inspectorInput_;
  std::string focusedName_;
  int padFocus_ = 0;     // which control the pad's focus is on, in drawing order
  int padControls_ = 0;  // how many controls the last pass drew
};
