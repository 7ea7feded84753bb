/*
 * Tracks a world's enabled canvases, sizes root canvases to the screen and folds canvas group
 * settings up the hierarchy. Enabling and disabling a canvas update two records in the world's
 * shared CanvasList: the list itself and a count per object. Upward searches consult the count
 * first and look up components only on objects that have an entry. Layout uses such a search to
 * skip nested canvases, while the group queries share one walk and differ only in the test they
 * pass.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/rect_transform.h"

void Canvas::OnEnable() {
  auto& shared = world().Shared<CanvasList>();
  auto& list = shared.canvases;
  // A repeated enable must not count twice, or the holder entry would outlast its canvas.
  if (std::find(list.begin(), list.end(), this) != list.end()) return;
  list.push_back(this);
  ++shared.holders[gameObject()];
}

void Canvas::OnDisable() {
  auto& shared = world().Shared<CanvasList>();
  auto& list = shared.canvases;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The entry goes at zero, because EnabledCanvasOn takes its mere presence to mean an enabled
  // canvas.
  if (auto h = shared.holders.find(gameObject()); h != shared.holders.end() && --h->second <= 0)
    shared.holders.erase(h);
}

namespace {
// The object's own canvas, looked up only on objects known to hold an enabled one.
Canvas* EnabledCanvasOn(const CanvasList& shared, GameObject* go) {
  if (!shared.holders.contains(go)) return nullptr;
  Canvas* c = go->GetComponent<Canvas>();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}
}  // namespace

bool Canvas::isRootCanvas() const {
  const auto& shared = world().Shared<CanvasList>();
  // Starts at the parent, so the canvas's own object is not considered, unlike in Of.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (EnabledCanvasOn(shared, t->gameObject())) return false;
  return true;
}

Canvas* Canvas::Of(GameObject* go) {
  if (!go) return nullptr;
  const auto& shared = go->world().Shared<CanvasList>();
  for (Transform* t = go->transform(); t; t = t->parent())
    if (Canvas* c = EnabledCanvasOn(shared, t->gameObject())) return c;
  return nullptr;
}

void Canvas::Layout(const Vector2& screen) {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt || !isScreenSpace() || !isRootCanvas()) return;
  float s = 1;
  if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
    // Blending logarithms lets opposite ratios cancel: 1600x300 against 800x600 gives 1 and -1, so
    // a match of 0.5 yields scale 1.
    float lw = std::log2(screen.x / referenceResolution.x), lh = std::log2(screen.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    s = std::pow(2.0f, lw + (lh - lw) * m);
  }
  scaleFactor_ = s;
  // The root fills the screen: centred, its size in reference units. With no
  // interface parent its anchor point is the origin, so the anchored
  // position is the screen position of its centre.
  Vector3 scale(s, s, 1);
  if (rt->localRotation() != Quaternion::identity) rt->SetLocalRotation(Quaternion::identity);
  if (rt->localScale() != scale) rt->SetLocalScale(scale);
  if (rt->pivot() != Vector2(0.5f, 0.5f)) rt->SetPivot(Vector2(0.5f, 0.5f));
  // Anchors brought together have no span, so the size delta set below is the whole size.
  if (rt->anchorMin() != rt->anchorMax()) rt->SetAnchorMax(rt->anchorMin());
  Vector2 size(screen.x / s, screen.y / s);
  if (rt->sizeDelta().x != size.x || rt->sizeDelta().y != size.y) rt->SetSizeDelta(size);
  Vector2 centre(screen.x * 0.5f, screen.y * 0.5f);
  Vector2 ap = rt->anchoredPosition();
  if (ap.x != centre.x || ap.y != centre.y) rt->SetAnchoredPosition(centre);
  rt->Relayout();
}

namespace {
template <class F>
bool AllGroups(GameObject* go, F test) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
      if (!g->isActiveAndEnabled()) continue;
      if (!test(g)) return false;
      // Checked after the test, so this group still counts and only groups not yet visited are
      // skipped.
      if (g->ignoreParentGroups) return true;
    }
  }
  return true;
}
}  // namespace

float CanvasGroup::AlphaOf(GameObject* go) {
  float a = 1;
  AllGroups(go, [&](CanvasGroup* g) {
    a *= std::clamp(g->alpha, 0.0f, 1.0f);
    return true;
  });
  return a;
}

bool CanvasGroup::InteractableOf(GameObject* go) {
  return AllGroups(go, [](CanvasGroup* g) { return g->interactable; });
}

bool CanvasGroup::BlocksRaycastsOf(GameObject* go) {
  return AllGroups(go, [](CanvasGroup* g) { return g->blocksRaycasts; });
}
