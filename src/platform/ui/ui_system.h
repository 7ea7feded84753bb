#pragma once
// Runs the retained interface: each frame it fits the screen-space canvases
// to the screen, dispatches pointer events (before LateUpdate) and paints the canvases
// into the interface frame (through the immediate-mode pass's draw lists,
// under anything OnGUI draws). World-space canvases are painted the same
// way into the 3D pass of every camera that sees their layer, depth-tested
// against the scene.

#include <map>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/gui/gui_system.h"
#include "platform/math/matrix4x4.h"
#include "platform/render/renderer.h"
#include "platform/ui/event_system.h"

class Camera;
class Canvas;
class Dropdown;
class Graphic;

class UiSystem : public WorldSystem, public GuiPainter {
 public:
  explicit UiSystem(World& world);

  void BeginFrame() override;
  void DispatchEvents() override;
  void ObjectDestroyed(GameObject* go) override;
  bool WantsPaint() override;
  void Paint(ImDrawList* drawList, Vector2 screen) override;

  // The topmost graphic's object under a screen point (null if none).
  GameObject* Raycast(const Vector2& screenPoint);
  // Root screen-space canvases in drawing order (lowest sortingOrder first).
  std::vector<Canvas*> RootCanvases();
  // Fits every root canvas to the screen (also done before dispatch and paint).
  void Layout();
  // The dropdown whose list is open (one at a time).
  Ref<Dropdown> openDropdown;

 private:
  struct Pointer {
    PointerEventData data;
    Ref<GameObject> enter, press, rawPress, drag;
    std::vector<Ref<GameObject>> hovered;
    bool held = false;
    bool tracksHover = true;  // the mouse's other buttons leave enter/exit to the left one
  };
  struct Hit {
    Graphic* graphic;
    int sortingOrder;
    int index;
  };
  // Paints a canvas's tree; toCanvas (null: screen space) takes world space to the canvas's own.
  void PaintCanvas(ImDrawList* dl, Canvas* canvas, const Matrix4x4* toCanvas, float screenH);
  void DrawWorldCanvases(Camera& camera);
  void ProcessPointer(Pointer& p, const Vector2& pos, bool pressed, bool released, bool isTouch);
  void Press(Pointer& p, GameObject* current);
  void WarnIfNoRaycaster(GameObject* current);
  void Release(Pointer& p, GameObject* current, bool isTouch);
  void Drag(Pointer& p);
  void EnterExit(Pointer& p, GameObject* target);
  void Refresh(Pointer& p);
  bool DropdownListClick(Pointer& p, const Vector2& pos, bool pressed, bool released);
  int dragThreshold() const;

  std::map<int, Pointer> pointers_;
  int dropdownPressRow_ = -2;
  bool hooked_ = false;
  std::vector<DynVertex> worldVerts_;  // reused every frame
};
