#pragma once
// Canvas: the root of an interface tree. A screen-space canvas lays its
// rectangle over the whole screen (pixels, origin bottom left) and scales
// its contents from the reference resolution they were authored for.
// ScreenSpaceCamera canvases are laid out the same way (drawn over the 3D
// frame); WorldSpace canvases keep their own transform and are reached by
// camera rays. CanvasGroup: opacity, interactivity and raycast blocking for
// a subtree.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/reflect/enum_names.h"

class Camera;
class GameObject;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
GAME_ENUM_NAMES(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)

class Canvas : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  Vector2 referenceResolution{800, 600};
  // 0 scales by width, 1 by height, between: a blend (in log space).
  float matchWidthOrHeight = 0;
  Ref<Camera> worldCamera;
  int sortingOrder = 0;

  void OnEnable() override;
  void OnDisable() override;

  // The factor between reference pixels and screen pixels.
  float scaleFactor() const { return scaleFactor_; }
  bool isRootCanvas() const;
  bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
  // The canvas above an object (nearest enabled one), or null.
  static Canvas* Of(GameObject* go);
  // Fits a root screen-space canvas to the screen and re-places its tree.
  void Layout(const Vector2& screen);

  // Set once the player has pressed on this canvas while it had no
  // GraphicRaycaster, so the warning about it is given once.
  bool warnedNoRaycaster = false;

 private:
  float scaleFactor_ = 1;
};

class CanvasGroup : public Behaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Product of the groups' alpha above (and on) an object; and whether they
  // all allow interaction / raycasts.
  static float AlphaOf(GameObject* go);
  static bool InteractableOf(GameObject* go);
  static bool BlocksRaycastsOf(GameObject* go);
};

// Canvases that are enabled, per world, kept by the canvases themselves.
struct CanvasList {
  std::vector<Canvas*> canvases;
  // How many enabled canvases each object holds, so finding the canvas above an
  // element never walks the components of every object on the way up.
  std::unordered_map<const GameObject*, int> holders;
};
