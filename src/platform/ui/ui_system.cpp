/*
 * Lays out, hit-tests, sends pointer events to and paints the canvases held in the world's shared
 * CanvasList. DispatchEvents turns touches and mouse buttons into Pointer records that live in
 * pointers_ between frames; ProcessPointer raycasts the position, lets an open dropdown list take
 * the event first and otherwise runs Press, Release or Drag, which reach handler interfaces
 * through UI_EXECUTE. Painting and raycasting share Walk, so both see a canvas's tree in one
 * order. Screen-space canvases go straight into the draw list given to Paint, while world-space
 * ones pass through a scratch list and leave as triangles in a camera pass. Rects must be laid out
 * before either job reads them.
 */
#include "platform/ui/ui_system.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/gui/gui_draw.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectables.h"

namespace {

constexpr double kDoubleClickSeconds = 0.3;

// Handlers are found by interface, not by component type. The conditions are the same as in
// Execute, so an object picked here has a handler that Execute would also accept at that moment.
template <class T>
bool HasHandler(GameObject* go) {
  for (const auto& c : go->components())
    if (dynamic_cast<T*>(c.get()))
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled() && !b->destroyRequested())
        return true;
  return false;
}

// Climbs from go towards the root and stops at the nearest object that handles T, so a press on a
// label inside a button reaches the button. A null go gives null.
template <class T>
GameObject* HandlerUp(GameObject* go) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (HasHandler<T>(t->gameObject())) return t->gameObject();
  return nullptr;
}

// Tries a and then its ancestors until one has b beneath it. Null means that an object is missing
// or that the two share no ancestor; EnterExit then walks each chain up to its root.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (Transform* t = a->transform(); t; t = t->parent())
    if (b->transform()->IsChildOf(t)) return t->gameObject();
  return nullptr;
}

// Null covers both a screen-space canvas and a world-space one with no camera set, so a caller
// that must tell them apart has to check renderMode as well.
const Component* CameraFor(Canvas* canvas) {
  return canvas && canvas->renderMode == RenderMode::WorldSpace ? canvas->worldCamera.Get() : nullptr;
}

// Screen position (top-left origin) of a point of a rect's local space.
ImVec2 ToScreen(const Matrix4x4& m, float x, float y, float screenH) {
  // The matrix yields y up while the draw list counts y down, hence the subtraction: with screenH
  // 600 a y of 100 becomes 500. With screenH 0 y is merely negated.
  Vector3 w = m.MultiplyPoint3x4(Vector3(x, y, 0));
  return ImVec2(w.x, screenH - w.y);
}

void Triangle(ImDrawList* dl, const ImVec2 p[3], const ImVec2 uv[3], ImU32 col) {
  // PrimVtx writes one index and one vertex each time without growing the buffers, so room for
  // three of both has to be reserved first.
  dl->PrimReserve(3, 3);
  for (int i = 0; i < 3; ++i) dl->PrimVtx(p[i], uv[i], col);
}

// The point where a ray from c at angle a leaves the rectangle r.
Vector2 RayToEdge(const Rect& r, Vector2 c, float a) {
  float dx = std::cos(a), dy = std::sin(a);
  float t = 1e9f;
  // Each side the ray heads for gives a distance, and the smallest one is the side it meets first.
  // From the centre (50, 50) of a 100 by 100 rectangle at angle 0, t is 50 and the result (100,
  // 50). The 1e-6 margin matters when c lies on an edge: the tiny sine of a rounded pi would
  // otherwise give a distance of zero to that edge and collapse the ray.
  if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.xMin() - c.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.yMin() - c.y) / dy);
  return Vector2(c.x + dx * t, c.y + dy * t);
}

// The painters draw a graphic's rect through m (its local space to the
// canvas's pixels, y up) into a draw list whose y runs down from screenH.
void PaintImage(ImDrawList* dl, Image* img, const RectTransform* rt, const Matrix4x4& m, Color c, GuiSystem* gui,
                float screenH) {
  Rect r = rt->rect();
  // Besides saving work, this keeps the divisions by width and height in uvOf valid.
  if (r.width <= 0 || r.height <= 0 || c.a <= 0) return;
  GuiImage tex = gui ? gui->ImageOf(img->texture.Get()) : GuiImage{};
  ImU32 col = gui_draw::ToU32(c);
  // An image without a texture is a flat colour: it samples the font atlas, and uvOf then returns
  // the atlas's white pixel for each corner.
  ImTextureID id = tex.texture ? reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex.texture))
                               : dl->_Data->Font->ContainerAtlas->TexID;
  ImVec2 white = dl->_Data->TexUvWhitePixel;
  // Texture rows are stored bottom first: v grows upwards like local y.
  auto uvOf = [&](float x, float y) { return tex.texture ? ImVec2((x - r.x) / r.width, (y - r.y) / r.height) : white; };
  float amount = img->type == ImageType::Filled ? img->fillAmount() : 1.0f;
  if (amount <= 0) return;
  // The early returns all come before this push, so it stays paired with the pop at the end.
  dl->PushTextureID(id);
  // The comparison relies on the radial methods coming after the linear ones in FillMethod. A
  // radial fill at full amount needs no fan and takes the plain quad.
  bool radial = img->type == ImageType::Filled && img->fillMethod >= FillMethod::Radial90 && amount < 1;
  if (!radial) {
    Rect q = r;
    if (img->type == ImageType::Filled && amount < 1) {
      if (img->fillMethod == FillMethod::Horizontal) {
        // Origin 1 keeps the far side: a rectangle 200 wide from x 0 with amount 0.25 leaves 50
        // units, from 0 to 50 or, with origin 1, from 150 to 200. Since uvOf measures against the
        // full rectangle, the picture is cropped and not squeezed.
        float w = r.width * amount;
        q = img->fillOrigin == 1 ? Rect(r.xMax() - w, r.y, w, r.height) : Rect(r.x, r.y, w, r.height);
      } else {
        float h = r.height * amount;
        q = img->fillOrigin == 1 ? Rect(r.x, r.yMax() - h, r.width, h) : Rect(r.x, r.y, r.width, h);
      }
    }
    // Corners run top left, top right, bottom right, bottom left, and the texture coordinates
    // below must keep the same order.
    ImVec2 p[4] = {ToScreen(m, q.xMin(), q.yMax(), screenH), ToScreen(m, q.xMax(), q.yMax(), screenH),
                   ToScreen(m, q.xMax(), q.yMin(), screenH), ToScreen(m, q.xMin(), q.yMin(), screenH)};
    dl->PrimReserve(6, 4);
    dl->PrimQuadUV(p[0], p[1], p[2], p[3], uvOf(q.xMin(), q.yMax()), uvOf(q.xMax(), q.yMax()), uvOf(q.xMax(), q.yMin()),
                   uvOf(q.xMin(), q.yMin()), col);
  } else {
    // Radial fills sweep from an edge (or corner) around a pivot: the centre
    // for 360, the origin edge's middle for 180, the origin corner for 90.
    const float pi = 3.14159265f;
    Vector2 pivot = r.center();
    float start = 0, sweep = 2 * pi;
    // The origin indexes tables of four entries, so a value out of range is pulled in before it is
    // used.
    int o = std::clamp(img->fillOrigin, 0, 3);
    if (img->fillMethod == FillMethod::Radial360) {
      static const float starts[4] = {-pi / 2, 0, pi / 2, pi};  // bottom, right, top, left
      start = starts[o];
    } else if (img->fillMethod == FillMethod::Radial180) {
      static const Vector2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
      // Each start angle points along the pivot's own edge, so a clockwise sweep crosses the
      // rectangle: from the bottom middle it begins at pi (left), passes pi / 2 (up) and ends at 0
      // (right).
      static const float starts[4] = {pi, pi / 2, 0, -pi / 2};
      pivot = Vector2(r.x + r.width * pivots[o].x, r.y + r.height * pivots[o].y);
      start = starts[o];
      sweep = pi;
    } else {
      static const Vector2 corners[4] = {
          {0, 0}, {0, 1}, {1, 1}, {1, 0}};  // bottom left, top left, top right, bottom right
      // The same idea from a corner: the bottom left one starts at pi / 2 (up) and turns clockwise
      // to 0 (right).
      static const float starts[4] = {pi / 2, 0, -pi / 2, pi};
      pivot = Vector2(r.x + r.width * corners[o].x, r.y + r.height * corners[o].y);
      start = starts[o];
      sweep = pi / 2;
    }
    // With y up, angles grow anticlockwise, so a clockwise fill has to subtract.
    float dir = img->fillClockwise ? -1.0f : 1.0f;
    // A full turn gets 48 steps and smaller sweeps a matching share, but at least 2. A half-filled
    // Radial180 gets 48 * 0.5 * 0.5 = 12.
    int steps = std::max(2, static_cast<int>(48 * amount * sweep / (2 * pi)));
    ImVec2 cp = ToScreen(m, pivot.x, pivot.y, screenH), cuv = uvOf(pivot.x, pivot.y);
    Vector2 prev = RayToEdge(r, pivot, start);
    for (int i = 1; i <= steps; ++i) {
      float a = start + dir * sweep * amount * i / steps;
      Vector2 next = RayToEdge(r, pivot, a);
      // Each step adds one triangle of a fan around the pivot, from the previous edge point to the
      // next one.
      ImVec2 p[3] = {cp, ToScreen(m, prev.x, prev.y, screenH), ToScreen(m, next.x, next.y, screenH)};
      ImVec2 uv[3] = {cuv, uvOf(prev.x, prev.y), uvOf(next.x, next.y)};
      Triangle(dl, p, uv, col);
      prev = next;
    }
  }
  dl->PopTextureID();
}

void PaintText(ImDrawList* dl, Text* text, const RectTransform* rt, const Matrix4x4& m, Color c, float screenH) {
  Vector3 corners[4];
  rt->GetLocalCorners(corners);
  for (Vector3& p : corners) p = m.MultiplyPoint3x4(p);
  ImVec2 mn(corners[0].x, screenH - corners[1].y), mx(corners[2].x, screenH - corners[0].y);
  // Elements 4 to 6 are where the matrix sends the local y axis, so their length is the vertical
  // scale: a fontSize of 20 under a scale of 1.5 is drawn at 30.
  float scale = Vector3(m.m[4], m.m[5], m.m[6]).Magnitude();
  gui_draw::Text(dl, mn, mx, text->text, text->fontSize * scale, text->alignment, c, text->wordWrap);
}

// Visits a parent before its children and the children in list order, which puts later siblings on
// top. An inactive object cuts off its whole subtree.
template <class F>
void Walk(Transform* t, F& visit, int& index) {
  GameObject* go = t->gameObject();
  if (!go->activeInHierarchy()) return;
  visit(go, index);
  for (Transform* c : t->children()) Walk(c, visit, index);
}

// Screen rows of an open dropdown's list, top-left origin.
std::vector<ImRect> DropdownRows(Dropdown* d, float screenH) {
  std::vector<ImRect> rows;
  auto* rt = dynamic_cast<RectTransform*>(d->transform());
  if (!rt) return rows;
  Vector3 c[4];
  rt->GetWorldCorners(c);
  // Rows hang from the dropdown's bottom edge and are as tall as the dropdown itself. With screenH
  // 600, a bottom edge at y 500 and a height of 30, row 0 spans 100 to 130 and row 1 spans 130 to
  // 160. Clicking and painting both use these rows, so they agree on where an option is.
  float x0 = c[0].x, x1 = c[2].x, top = screenH - c[0].y, h = c[1].y - c[0].y;
  for (size_t i = 0; i < d->options().size(); ++i) rows.emplace_back(x0, top + h * i, x1, top + h * (i + 1));
  return rows;
}

}  // namespace

UiSystem::UiSystem(World& world) : WorldSystem(world) {}

void UiSystem::BeginFrame() {
  // This runs each frame, but the pass must be added only once, or world canvases would be drawn
  // again for every extra registration.
  if (hooked_) return;
  hooked_ = true;
  // The renderer calls its camera passes only when it draws with a GPU.
  if (auto* r = world_.Get<Renderer>())
    r->AddCameraPass([this](Camera& camera, Renderer::CameraStage stage) {
      if (stage == Renderer::CameraStage::AfterScene) DrawWorldCanvases(camera);
    });
}

void UiSystem::PaintCanvas(ImDrawList* dl, Canvas* canvas, const Matrix4x4* toCanvas, float screenH) {
  GuiSystem* gui = world_.Get<GuiSystem>();
  auto visit = [&](GameObject* go, int&) {
    // Negative means not worked out yet: the group alpha is looked up at the object's first
    // drawable graphic and shared by the others on it.
    float alpha = -1;
    for (const auto& comp : go->components()) {
      auto* g = dynamic_cast<Graphic*>(comp.get());
      if (!g || !g->isActiveAndEnabled()) continue;
      auto* rt = g->rectTransform();
      if (!rt) continue;
      if (alpha < 0) alpha = CanvasGroup::AlphaOf(go);
      Color c = g->DrawColor();
      c.a *= alpha;
      // Applied from right to left: the rect's local space to the world, then the world to the
      // canvas's own units if toCanvas is given.
      Matrix4x4 m = toCanvas ? *toCanvas * rt->localToWorldMatrix() : rt->localToWorldMatrix();
      if (auto* img = dynamic_cast<Image*>(g))
        PaintImage(dl, img, rt, m, c, gui, screenH);
      else if (auto* text = dynamic_cast<Text*>(g))
        PaintText(dl, text, rt, m, c, screenH);
    }
  };
  int index = 0;
  Walk(canvas->transform(), visit, index);
}

void UiSystem::DrawWorldCanvases(Camera& camera) {
  GuiSystem* gui = world_.Get<GuiSystem>();
  Renderer* renderer = world_.Get<Renderer>();
  if (!gui || !renderer) return;
  for (Canvas* canvas : RootCanvases()) {
    // The mask holds one bit per layer, so layer 5 is tested with the value 32. Masking with 31
    // keeps the shift within the width of the int.
    if (canvas->isScreenSpace() || !(camera.cullingMask.value & (1 << (canvas->gameObject()->layer & 31)))) continue;
    // The canvas paints in its own units, as a screen-space one paints in
    // pixels (y flipped by the draw list); the vertices then go back
    // through the canvas's pose into the world.
    Matrix4x4 toWorld = canvas->transform()->localToWorldMatrix();
    Matrix4x4 toCanvas = toWorld.Inverse();
    ImDrawList* dl = gui->ScratchDrawList();
    {
      gui_draw::ContextScope scope(gui->context());
      // A height of 0 makes ToScreen only negate y, and the vertex loop below negates it back.
      PaintCanvas(dl, canvas, &toCanvas, 0);
    }
    // Zero stands for not asked yet: the font texture's name is fetched at the first command that
    // uses it and kept for the rest of this canvas.
    unsigned int font = 0;
    for (const ImDrawCmd& cmd : dl->CmdBuffer) {
      if (cmd.ElemCount == 0 || cmd.UserCallback) continue;
      unsigned int texture = 0;
      // The draw list knows the font atlas by its own id, which is swapped for the name GuiSystem
      // gives. Other ids are the integers PaintImage cast into an ImTextureID, so they are cast
      // back.
      if (cmd.TextureId == gui_draw::FontTextureId()) {
        if (!font) font = gui->FontTextureName();
        texture = font;
      } else {
        texture = static_cast<unsigned int>(reinterpret_cast<intptr_t>(cmd.TextureId));
      }
      worldVerts_.clear();
      for (unsigned int i = 0; i < cmd.ElemCount; ++i) {
        // Indices count from the command's VtxOffset. Looking each one up gives a plain list with
        // three vertices per triangle, which needs no index buffer.
        const ImDrawVert& v = dl->VtxBuffer[cmd.VtxOffset + dl->IdxBuffer[cmd.IdxOffset + i]];
        Vector3 p = toWorld.MultiplyPoint3x4(Vector3(v.pos.x, -v.pos.y, 0));
        // The packed colour is taken apart from the lowest byte up, which in ImGui's default
        // packing is red, green, blue and alpha.
        worldVerts_.push_back(DynVertex{p.x, p.y, p.z, v.uv.x, v.uv.y, static_cast<uint8_t>(v.col & 0xff),
                                        static_cast<uint8_t>((v.col >> 8) & 0xff),
                                        static_cast<uint8_t>((v.col >> 16) & 0xff), static_cast<uint8_t>(v.col >> 24)});
      }
      renderer->DrawWorldTriangles(worldVerts_, texture);
    }
  }
}

// Returns world-space roots as well as screen-space ones, so callers that want a single kind
// filter by render mode.
std::vector<Canvas*> UiSystem::RootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : world_.Shared<CanvasList>().canvases)
    if (c->isActiveAndEnabled() && !c->destroyRequested() && c->isRootCanvas()) out.push_back(c);
  // The sort is stable so that canvases with equal sortingOrder keep their list order, and
  // painting and Raycast rank them alike.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void UiSystem::Layout() {
  Vector2 screen = ScreenSize(world_);
  for (Canvas* c : RootCanvases()) c->Layout(screen);
}

// The shared list holds plain pointers, so a destroyed object's canvases must leave it before
// anything walks the list again.
void UiSystem::ObjectDestroyed(GameObject* go) {
  auto& list = world_.Shared<CanvasList>().canvases;
  list.erase(std::remove_if(list.begin(), list.end(), [go](Canvas* c) { return c->gameObject() == go; }), list.end());
}

GameObject* UiSystem::Raycast(const Vector2& screenPoint) {
  GameObject* best = nullptr;
  for (Canvas* canvas : RootCanvases()) {
    const Component* cam = CameraFor(canvas);
    // A null camera is what screen-space canvases pass to the rectangle test, so a world-space
    // canvas without one is skipped and not tested as if it lay in screen pixels.
    if (canvas->renderMode == RenderMode::WorldSpace && !cam) continue;
    // Later in the tree is drawn later, so it is on top: the last hit wins.
    auto visit = [&](GameObject* go, int&) {
      for (const auto& comp : go->components()) {
        auto* g = dynamic_cast<Graphic*>(comp.get());
        if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
        auto* rt = g->rectTransform();
        if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint, cam)) continue;
        // Only this object is passed over when its canvas groups let the pointer through; Walk
        // still goes on to its children.
        if (!CanvasGroup::BlocksRaycastsOf(go)) continue;
        // There is no early exit: a later hit replaces an earlier one across canvases too, so the
        // higher sortingOrder wins.
        best = go;
      }
    };
    int index = 0;
    Walk(canvas->transform(), visit, index);
  }
  return best;
}

// Drag squares this value, so a negative setting is raised to 0 here; otherwise -5 would act like
// 5. Without an EventSystem the threshold is 10 pixels.
int UiSystem::dragThreshold() const {
  if (auto* es = world_.FindObjectOfType<EventSystem>()) return std::max(0, es->pixelDragThreshold);
  return 10;
}

// Runs before each dispatch, so a handler sees the pointer's present targets and not those from
// before the previous call.
void UiSystem::Refresh(Pointer& p) {
  p.data.pointerEnter = p.enter.Get();
  p.data.pointerPress = p.press.Get();
  p.data.rawPointerPress = p.rawPress.Get();
  p.data.pointerDrag = p.drag.Get();
}

namespace {
template <class T>
bool Execute(World& world, GameObject* go, const PointerEventData& data, void (T::*fn)(const PointerEventData&),
             const char* name) {
  if (!go) return false;
  // Handlers are gathered before any is called, because one of them may add or remove components
  // and so disturb the list being walked.
  std::vector<std::pair<Behaviour*, T*>> handlers;
  for (const auto& c : go->components())
    if (auto* h = dynamic_cast<T*>(c.get()))
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled() && !b->destroyRequested())
        handlers.push_back({b, h});
  for (auto& [b, handler] : handlers) {
    T* h = handler;
    world.Guard(b, name, [&] { (h->*fn)(data); });
  }
  // True means that at least one handler was found, whatever it did with the event.
  return !handlers.empty();
}
}  // namespace

// Needs a Pointer named p and world_ in scope. The comma runs Refresh first and makes Execute's
// result the value. The call goes to the given object alone and does not climb to its parents.
#define UI_EXECUTE(go, Iface, Method) (Refresh(p), Execute<Iface>(world_, (go), p.data, &Iface::Method, #Method))

void UiSystem::EnterExit(Pointer& p, GameObject* target) {
  GameObject* old = p.enter.Get();
  // Entering from nowhere or leaving to nowhere: everything still listed as hovered gets its exit,
  // and with no target there is nothing more to do.
  if (!target || !old) {
    std::vector<Ref<GameObject>> hovered;
    hovered.swap(p.hovered);
    for (auto& h : hovered) UI_EXECUTE(h.Get(), IPointerExitHandler, OnPointerExit);
    p.enter.Reset();
    old = nullptr;
    if (!target) return;
  }
  if (old == target) return;
  // Only what lies below the shared ancestor changes. Moving from C in A/B/C to D in A/D sends
  // exit to C and B, then enter to D, and A hears nothing.
  GameObject* common = CommonRoot(old, target);
  for (Transform* t = old ? old->transform() : nullptr; t && t->gameObject() != common; t = t->parent()) {
    UI_EXECUTE(t->gameObject(), IPointerExitHandler, OnPointerExit);
    GameObject* g = t->gameObject();
    // References that have become empty are swept out along with g.
    p.hovered.erase(std::remove_if(p.hovered.begin(), p.hovered.end(),
                                   [g](const Ref<GameObject>& r) { return r.Get() == g || !r; }),
                    p.hovered.end());
  }
  // Set between the two loops, so exit handlers still see the old pointerEnter and enter handlers
  // see the new one.
  p.enter = target;
  for (Transform* t = target->transform(); t && t->gameObject() != common; t = t->parent()) {
    UI_EXECUTE(t->gameObject(), IPointerEnterHandler, OnPointerEnter);
    p.hovered.push_back(t->gameObject());
  }
}

// Every canvas answers the pointer, but one built without a GraphicRaycaster
// is a scene mistake that would stop it on other platforms: say so once.
void UiSystem::WarnIfNoRaycaster(GameObject* current) {
  Canvas* root = nullptr;
  bool hasRaycaster = false;
  for (Transform* t = current ? current->transform() : nullptr; t; t = t->parent()) {
    GameObject* go = t->gameObject();
    // Overwritten on the way up, so root ends as the topmost canvas, while a raycaster on any
    // object along the path is enough.
    if (Canvas* c = go->GetComponent<Canvas>()) root = c;
    if (go->GetComponent<GraphicRaycaster>()) hasRaycaster = true;
  }
  if (!root || hasRaycaster || root->warnedNoRaycaster) return;
  root->warnedNoRaycaster = true;
  world_.log().Warning("Canvas " + root->gameObject()->Path() +
                       " has no GraphicRaycaster; add one so its controls receive the pointer");
}

void UiSystem::Press(Pointer& p, GameObject* current) {
  PointerEventData& d = p.data;
  d.used = false;
  d.eligibleForClick = true;
  d.delta = Vector2();
  d.dragging = false;
  d.pressPosition = d.position;
  d.pressEventCamera = CameraFor(Canvas::Of(current));
  // A finger may land without having moved there first, so hover is brought up to date before the
  // press is sent.
  if (p.tracksHover) EnterExit(p, current);
  WarnIfNoRaycaster(current);
  // The nearest pointer-down handler takes the press. If there is none, the nearest click handler
  // is remembered instead, so objects that only handle clicks can still be clicked on release.
  GameObject* handler = HandlerUp<IPointerDownHandler>(current);
  if (handler)
    UI_EXECUTE(handler, IPointerDownHandler, OnPointerDown);
  else
    handler = HandlerUp<IPointerClickHandler>(current);
  float now = static_cast<float>(world_.time().unscaledTime);
  if (handler && handler == d.pointerPress && now - d.clickTime < kDoubleClickSeconds)
    ++d.clickCount;
  else
    d.clickCount = 1;
  d.clickTime = now;
  p.press = handler;
  p.rawPress = current;
  // Looked up separately from the press target: with a button inside a scrolling list, press can
  // be the button and drag the list.
  p.drag = HandlerUp<IDragHandler>(current);
  p.held = true;
  if (p.drag) UI_EXECUTE(p.drag.Get(), IInitializePotentialDragHandler, OnInitializePotentialDrag);
}

void UiSystem::Release(Pointer& p, GameObject* current, bool isTouch) {
  // The release goes to the object that took the press, even if the pointer has since moved off
  // it.
  UI_EXECUTE(p.press.Get(), IPointerUpHandler, OnPointerUp);
  GameObject* clickHandler = HandlerUp<IPointerClickHandler>(current);
  // A click needs the same object at both ends: pressing a button and letting go elsewhere gives
  // it the up event but no click.
  if (p.press && p.press.Get() == clickHandler && p.data.eligibleForClick)
    UI_EXECUTE(p.press.Get(), IPointerClickHandler, OnPointerClick);
  if (p.drag && p.data.dragging) UI_EXECUTE(p.drag.Get(), IEndDragHandler, OnEndDrag);
  // Cleared only now, because the up, click and end-drag calls above still read these targets.
  p.press.Reset();
  p.rawPress.Reset();
  p.drag.Reset();
  p.data.dragging = false;
  p.data.eligibleForClick = false;
  p.held = false;
  Refresh(p);
  // A lifted finger is nowhere; the mouse stays over what it is over.
  if (p.tracksHover) EnterExit(p, isTouch ? nullptr : current);
}

void UiSystem::Drag(Pointer& p) {
  if (!p.held || !p.drag) return;
  PointerEventData& d = p.data;
  float th = static_cast<float>(dragThreshold());
  // Squared lengths avoid a square root: with a threshold of 10 a move of (6, 8) gives 100 and
  // starts the drag. A threshold of 0 starts it at once.
  if (!d.dragging && (d.position - d.pressPosition).SqrMagnitude() >= th * th) {
    UI_EXECUTE(p.drag.Get(), IBeginDragHandler, OnBeginDrag);
    d.dragging = true;
  }
  if (!d.dragging) return;
  // When the drag belongs to another object, the pressed one gets its up event early and loses its
  // click, so dragging a list by one of its buttons does not click the button.
  if (p.press && p.press.Get() != p.drag.Get()) {
    UI_EXECUTE(p.press.Get(), IPointerUpHandler, OnPointerUp);
    d.eligibleForClick = false;
    p.press.Reset();
    p.rawPress.Reset();
  }
  if (d.IsPointerMoving()) UI_EXECUTE(p.drag.Get(), IDragHandler, OnDrag);
}

// Returns true when the open list has taken the event, and ProcessPointer then does nothing more
// with it. dropdownPressRow_ is the row a press began on, or -2 when no press is held on the list.
bool UiSystem::DropdownListClick(Pointer& p, const Vector2& pos, bool pressed, bool released) {
  Dropdown* d = openDropdown.Get();
  if (!d || !d->expanded() || !d->isActiveAndEnabled()) {
    dropdownPressRow_ = -2;
    return false;
  }
  float screenH = ScreenSize(world_).y;
  ImVec2 at(pos.x, screenH - pos.y);
  std::vector<ImRect> rows = DropdownRows(d, screenH);
  // Stays -1 when the pointer is over none of the rows.
  int row = -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Contains(at)) row = static_cast<int>(i);
  if (pressed) {
    if (row < 0) {
      // A press elsewhere closes the list and goes on as usual (a press on
      // the dropdown itself closes it through its click).
      if (!RectTransformUtility::RectangleContainsScreenPoint(dynamic_cast<RectTransform*>(d->transform()), pos))
        d->Hide();
      dropdownPressRow_ = -2;
      return false;
    }
    dropdownPressRow_ = row;
  }
  if (dropdownPressRow_ < 0) return false;
  if (released) {
    // An option is chosen only if press and release fall on the same row; letting go elsewhere
    // leaves the list open and the value as it was.
    if (row == dropdownPressRow_) {
      d->Hide();
      d->SetValue(row);
    }
    dropdownPressRow_ = -2;
  }
  return true;
}

void UiSystem::ProcessPointer(Pointer& p, const Vector2& pos, bool pressed, bool released, bool isTouch) {
  // A pointer that was not held and is pressed now gets no delta, so the jump from its last known
  // place does not count as movement.
  p.data.delta = p.held || !pressed ? pos - p.data.position : Vector2();
  p.data.position = pos;
  GameObject* current = Raycast(pos);
  p.data.pointerCurrentRaycast = current;
  // The list is painted over the canvases, so it is asked before whatever lies beneath it.
  if (DropdownListClick(p, pos, pressed, released)) return;
  // Both flags can be set in one call: a tap that begins and ends within a frame runs Press and
  // then Release.
  if (pressed) Press(p, current);
  if (released) {
    if (p.held) Release(p, current, isTouch);
    return;
  }
  // A touch hovers only while it is held down.
  if (p.tracksHover && (!isTouch || p.held)) EnterExit(p, current);
  Drag(p);
}

void UiSystem::DispatchEvents() {
  const auto& canvases = world_.Shared<CanvasList>().canvases;
  // With no canvases left, remaining pointers are still processed, so that they can finish their
  // exits and releases.
  if (canvases.empty() && pointers_.empty()) return;
  Layout();
  Input& in = world_.input();
  for (const Touch& t : in.touches()) {
    bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    Pointer& p = pointers_[t.fingerId];
    p.data.pointerId = t.fingerId;
    p.data.button = PointerButton::Left;
    ProcessPointer(p, t.position, t.phase == TouchPhase::Began, released, true);
    // Dropped after its release, so a later touch with the same fingerId starts from a fresh
    // Pointer.
    if (released) pointers_.erase(t.fingerId);
  }
  if (!in.mouseAsTouch && in.mousePresent) {
    Vector3 m = in.mousePosition();
    for (int b = 0; b < 3; ++b) {
      // Buttons 0, 1 and 2 share pointers_ with the fingers under the ids -1, -2 and -3.
      int id = -1 - b;
      bool pressed = in.GetMouseButtonDown(b), released = in.GetMouseButtonUp(b);
      auto it = pointers_.find(id);
      // Only the left button follows the mouse around (enter and exit).
      if (b != 0 && !pressed && (it == pointers_.end() || !it->second.held)) continue;
      Pointer& p = pointers_[id];
      p.data.pointerId = id;
      p.data.button = static_cast<PointerButton>(b);
      p.tracksHover = b == 0;
      ProcessPointer(p, Vector2(m.x, m.y), pressed, released, false);
    }
  }
}

// World-space canvases do not count here, since the camera pass draws them.
bool UiSystem::WantsPaint() {
  for (Canvas* c : world_.Shared<CanvasList>().canvases)
    if (c->isActiveAndEnabled() && c->isScreenSpace()) return true;
  return false;
}

void UiSystem::Paint(ImDrawList* dl, Vector2 screen) {
  // Objects may have moved or changed size since events were dispatched, so the rects are fitted
  // again.
  Layout();
  for (Canvas* canvas : RootCanvases())
    if (canvas->isScreenSpace()) PaintCanvas(dl, canvas, nullptr, screen.y);
  // Comes after the canvases so that the open list covers them.
  if (Dropdown* d = openDropdown.Get(); d && d->expanded() && d->isActiveAndEnabled()) {
    std::vector<ImRect> rows = DropdownRows(d, screen.y);
    float size = 14;
    // Rows match the caption's size on screen, its vertical scale included; 14 is used when there
    // is no caption.
    if (Text* t = d->captionText.Get()) size = t->fontSize * std::fabs(t->transform()->lossyScale().y);
    for (size_t i = 0; i < rows.size(); ++i) {
      bool chosen = static_cast<int>(i) == d->value();
      dl->AddRectFilled(rows[i].Min, rows[i].Max, chosen ? IM_COL32(70, 70, 80, 240) : IM_COL32(35, 35, 40, 240));
      ImVec2 mn(rows[i].Min.x + 8, rows[i].Min.y), mx(rows[i].Max.x - 8, rows[i].Max.y);
      gui_draw::Text(dl, mn, mx, d->options()[i].text, size, TextAnchor::MiddleLeft, Color::white, false);
    }
  }
}
