#pragma once
// Pointer events of the retained interface. Each frame, at pointer dispatch, every
// pointer — the mouse buttons (ids -1 left, -2 right, -3 middle), each
// finger (its finger id) — is cast against the graphics of the enabled
// canvases; the topmost hit receives enter/exit, and a press goes to the
// nearest object up the hierarchy that handles it. Drag and release go to
// the object that took the press, wherever the pointer is by then; a click
// is a release over the object that took the press.
//
// A behaviour receives events by implementing the handler interfaces below
// next to Behaviour. EventTrigger binds scene event lists (and code
// listeners) per event type.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/reflect/enum_names.h"
#include "platform/reflect/event_list.h"

class GameObject;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  Vector2 position;  // pixels, origin bottom left
  Vector2 delta;     // since the last frame
  Vector2 pressPosition;
  GameObject* pointerEnter = nullptr;     // the object under the pointer
  GameObject* pointerPress = nullptr;     // the object that took the press
  GameObject* rawPointerPress = nullptr;  // what was hit at the press
  GameObject* pointerDrag = nullptr;      // the object receiving drags
  GameObject* pointerCurrentRaycast = nullptr;
  const Component* pressEventCamera = nullptr;  // null for screen-space canvases
  const Component* enterEventCamera = nullptr;
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  float clickTime = 0;
  mutable bool used = false;

  // Marks the event as handled (handlers later in the chain may check).
  void Use() const { used = true; }
  bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
};

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerEnter(const PointerEventData& e) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerExit(const PointerEventData& e) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnInitializePotentialDrag(const PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(const PointerEventData& e) = 0;
};

enum class EventTriggerType {
  PointerEnter = 0,
  PointerExit = 1,
  PointerDown = 2,
  PointerUp = 3,
  PointerClick = 4,
  Drag = 5,
  InitializePotentialDrag = 12,
  BeginDrag = 13,
  EndDrag = 14
};
GAME_ENUM_NAMES(EventTriggerType, PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Drag,
                InitializePotentialDrag, BeginDrag, EndDrag)

// One binding of an EventTrigger: scene event list plus code listeners
// that receive the pointer data.
struct EventTriggerEntry {
  EventTriggerType eventID = EventTriggerType::PointerClick;
  EventList callback;
  std::vector<std::function<void(const PointerEventData&)>> listeners;
};

class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  std::vector<EventTriggerEntry> triggers;

  // Appends an entry for the event type with one code listener.
  void AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn);

  void OnPointerEnter(const PointerEventData& e) override { Fire(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(const PointerEventData& e) override { Fire(EventTriggerType::PointerExit, e); }
  void OnPointerDown(const PointerEventData& e) override { Fire(EventTriggerType::PointerDown, e); }
  void OnPointerUp(const PointerEventData& e) override { Fire(EventTriggerType::PointerUp, e); }
  void OnPointerClick(const PointerEventData& e) override { Fire(EventTriggerType::PointerClick, e); }
  void OnInitializePotentialDrag(const PointerEventData& e) override {
    Fire(EventTriggerType::InitializePotentialDrag, e);
  }
  void OnBeginDrag(const PointerEventData& e) override { Fire(EventTriggerType::BeginDrag, e); }
  void OnDrag(const PointerEventData& e) override { Fire(EventTriggerType::Drag, e); }
  void OnEndDrag(const PointerEventData& e) override { Fire(EventTriggerType::EndDrag, e); }

 private:
  void Fire(EventTriggerType type, const PointerEventData& e);
};

// Scene marker and settings of the pointer dispatch (the dispatch runs with
// or without one).
class EventSystem : public Behaviour {
 public:
  int pixelDragThreshold = 10;
};

// Scene marker that canvases carry; graphics are cast against per canvas.
class GraphicRaycaster : public Behaviour {
 public:
  bool ignoreReversedGraphics = true;
};
