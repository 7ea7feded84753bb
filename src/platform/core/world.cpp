/*
 * Runs the game world: Step drives one frame through input, clocks, starts, fixed steps, updates,
 * routines, delayed calls, systems, rendering and destruction. Objects live in objects_, their
 * behaviours in per-callback lists of raw pointers, and UpdateActiveState turns activity changes
 * into Awake, OnEnable and OnDisable. Destroy only queues; DestroyNow runs the last callbacks and
 * clears the handles, and CompactLists frees the memory once stepping_ is off, which lets loops
 * over the lists go on through a destroy.
 */
#include "platform/core/world.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unordered_map>

#include "platform/reflect/registry.h"

// One started coroutine. owner and ownerObject are plain pointers, so ownerHandle tells whether
// they may still be read; running is true while its code executes, and dead means it will not be
// resumed again.
struct World::RunningRoutine {
  int id = 0;
  Behaviour* owner = nullptr;
  std::shared_ptr<ObjectHandle> ownerHandle;
  GameObject* ownerObject = nullptr;
  std::string name;
  Routine::Handle handle;
  double deadline = 0;
  int suspendFrame = 0;
  bool running = false;
  bool dead = false;
};

// A delayed call. A repeatRate above 0 makes it repeat, anything else runs it once, and seq keeps
// calls with equal due times in the order they were added.
struct World::PendingInvoke {
  Ref<Behaviour> owner;
  std::string operation;
  double due = 0;
  float repeatRate = -1;
  long long seq = 0;
  bool cancelled = false;
};

// Holds the handle and not the object, so an entry whose target died earlier reads null.
struct World::PendingDestroy {
  std::shared_ptr<ObjectHandle> target;
  double due = 0;  // game time; <0: this frame
};

struct World::Watch {
  Ref<Behaviour> watcher;
  Ref<GameObject> target;
};

nlohmann::json WorldSystem::Dump() const { return nullptr; }

// Services come before systems, since each system is made from this world and may use the pointers
// cached from the services. The member initialisers read options_, because the parameter has been
// moved from.
World::World(WorldOptions options, WorldServicesFactory makeServices)
    : options_(std::move(options)),
      registry_(options_.registry ? options_.registry : &Registry::Default()),
      random_(options_.seed),
      assets_(std::make_unique<AssetDatabase>(*this, options_.assetsDir)) {
  log_.echo = options_.echoLog;
  if (!registry_->finished()) registry_->Finish();

  if (makeServices) services_ = makeServices(*this);
  if (!services_)
    throw std::invalid_argument("a World needs its services: make it with MakeWorld (platform/engine/engine_world.h)");
  input_ = &services_->input();
  prefs_ = &services_->prefs();
  project_ = &services_->project();
  scenes_ = &services_->scenes();

  auto regs = registry_->systems();
  std::stable_sort(regs.begin(), regs.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  for (const auto& r : regs) {
    auto sys = r.make(*this);
    systemsByType_[r.type] = sys.get();
    systems_.push_back(std::move(sys));
  }
}

// Ends routines first, while the objects their locals may refer to still exist, then objects,
// services, assets and systems. Only roots are collected, since DestroyNow takes each whole
// subtree.
World::~World() {
  // Tear down scene objects while the systems they talk to still exist.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  std::vector<GameObject*> roots;
  for (auto& go : objects_)
    if (go->registered_ && !go->transform()->parent()) roots.push_back(go.get());
  // The lists are freed once for the lot below, not once per root.
  stepping_ = true;
  for (GameObject* r : roots) DestroyNow(r);
  stepping_ = false;
  objects_.clear();
  for (auto* list : {&behaviours_, &updateList_, &lateUpdateList_, &fixedUpdateList_, &guiList_}) list->clear();
  services_->Shutdown();
  scenes_ = nullptr;
  assets_->Clear();
  systems_.clear();
}

// --- the frame ---------------------------------------------------------------

// Runs one phase on every system, adding each one's time to its share of the frame.
template <class F>
void World::ForEachSystemTimed(F&& call) {
  using Clock = std::chrono::steady_clock;
  if (systemSeconds_.size() != systems_.size()) systemSeconds_.assign(systems_.size(), 0.0);
  for (size_t i = 0; i < systems_.size(); ++i) {
    const auto start = Clock::now();
    call(*systems_[i]);
    systemSeconds_[i] += std::chrono::duration<double>(Clock::now() - start).count();
  }
}

// Runs one frame for realDelta seconds of real time. Game code depends on the order: Start before
// Update, routines after Update, LateUpdate after the systems advance, and queued destruction
// after rendering.
void World::Step(float realDelta) {
  const auto stepStart = std::chrono::steady_clock::now();
  systemSeconds_.assign(systems_.size(), 0.0);
  if (realDelta < 0) realDelta = 0;
  stepping_ = true;
  log_.frame = time_.frameCount;
  ++stepCounter_;

  // Input.
  services_->BeginFrame(realDelta, time_.realtimeSinceStartup + realDelta);
  for (auto& s : systems_) s->BeginFrame();

  // Time.
  time_.unscaledDeltaTime = realDelta;
  // The cap applies before the scale: a 0.5 s frame with a 1/3 s maximum and timeScale 2 gives
  // 0.667 s of game time. A negative timeScale counts as 0.
  float clamped = std::min(realDelta, time_.maximumDeltaTime);
  time_.deltaTime = clamped * std::max(0.0f, time_.timeScale);
  // A running average, four parts old to one part new: 0.020 followed by a 0.030 frame gives
  // 0.022.
  time_.smoothDeltaTime = time_.smoothDeltaTime * 0.8f + time_.deltaTime * 0.2f;
  time_.time += time_.deltaTime;
  time_.timeSinceLevelLoad += time_.deltaTime;
  time_.unscaledTime += realDelta;
  time_.realtimeSinceStartup += realDelta;

  // Start, then the fixed steps.
  RunStarts();
  // The second RunStarts, after this, catches behaviours that the fixed steps created or enabled,
  // so they get Start before their first Update.
  FixedSteps();

  // Update.
  RunStarts();
  Dispatch(updateList_, "Update", [](Behaviour* b) { b->Update(); });

  // Routines and delayed calls.
  ResumeRoutines(WaitKind::NextFrame);
  RunInvokes();

  // Animation, agents, pointer events.
  ForEachSystemTimed([this](WorldSystem& s) { s.Advance(time_.deltaTime); });
  ForEachSystemTimed([](WorldSystem& s) { s.DispatchEvents(); });

  // LateUpdate.
  Dispatch(lateUpdateList_, "LateUpdate", [](Behaviour* b) { b->LateUpdate(); });

  // Render and the interface pass.
  ForEachSystemTimed([](WorldSystem& s) { s.Render(); });
  bool guiPassDone = false;
  ForEachSystemTimed([&guiPassDone](WorldSystem& s) {
    if (guiPassDone || !s.RunsGuiPass()) return;
    s.GuiPass();
    guiPassDone = true;
  });

  // End of frame.
  ResumeRoutines(WaitKind::EndOfFrame);
  ProcessDestroys();
  services_->EndFrame();
  ForEachSystemTimed([](WorldSystem& s) { s.EndFrame(); });
  // Must be off before CompactLists, which returns at once while it is on.
  stepping_ = false;
  CompactLists();
  ++time_.frameCount;
  lastFrameSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart).count();
  lastSystemSeconds_.swap(systemSeconds_);
}

namespace {
// However long the frame, no more fixed steps than this run in it.
constexpr int kMaxFixedStepsPerFrame = 1000;
}  // namespace

// Turns the frame's scaled time into whole physics steps and carries the remainder over in
// fixedAccumulator_. With frames of 1/60 s and a step of 0.02 s, the first frame runs none and
// each of the next five runs one, which makes five steps in 0.1 s.
void World::FixedSteps() {
  if (time_.timeScale <= 0) return;
  fixedAccumulator_ += time_.deltaTime;
  // Read once, so a FixedUpdate that changes fixedDeltaTime affects the next frame and not this
  // loop.
  const float step = time_.fixedDeltaTime;
  if (step <= 0) return;
  float savedDelta = time_.deltaTime;
  // A frame runs at most the steps its longest allowed delta needs; a tiny
  // step set at run time drops the rest instead of stalling the frame.
  const double wanted = std::ceil(time_.maximumDeltaTime * std::max(1.0f, time_.timeScale) / step) + 1;
  // With a 1/3 s maximum, scale 1 and step 0.02, wanted is 17 + 1 = 18; a step of 0.0001 would
  // want 3335 and is held to 1000.
  const int limit = static_cast<int>(std::clamp(wanted, 1.0, static_cast<double>(kMaxFixedStepsPerFrame)));
  int steps = 0;
  // A small tolerance so 1/60 frames against a 0.02 step do not drift.
  while (fixedAccumulator_ >= step - 1e-6) {
    if (steps++ == limit) {
      if (!fixedStepsDropped_)
        log_.Warning("physics fell behind: " + std::to_string(limit) + " fixed steps of " + std::to_string(step) +
                     " s in one frame, the rest of the frame's fixed time is dropped");
      fixedStepsDropped_ = true;
      // Without this the debt would carry over and the next frames could hit the limit again.
      fixedAccumulator_ = 0;
      break;
    }
    fixedAccumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedTimeStep = true;
    time_.deltaTime = step;
    Dispatch(fixedUpdateList_, "FixedUpdate", [](Behaviour* b) { b->FixedUpdate(); });
    ForEachSystemTimed([step](WorldSystem& s) { s.FixedStep(step); });
    // Runs after each step, so a routine that waits for the fixed update in a loop advances
    // several times in a frame with several steps.
    ResumeRoutines(WaitKind::FixedUpdate);
    time_.inFixedTimeStep = false;
  }
  time_.deltaTime = savedDelta;
}

// Calls Start on queued behaviours, oldest first. The outer loop goes round again because a Start
// may create or enable others, which land in the emptied startQueue_.
void World::RunStarts() {
  while (!startQueue_.empty()) {
    std::vector<Behaviour*> queue;
    queue.swap(startQueue_);
    std::stable_sort(queue.begin(), queue.end(),
                     [](Behaviour* a, Behaviour* b) { return a->creationIndex_ < b->creationIndex_; });
    for (Behaviour* b : queue) {
      // Cleared before the checks, so a behaviour skipped here because it is disabled can be
      // queued again when it is next enabled.
      b->startQueued_ = false;
      if (!b->handle()->object || b->started_ || !b->activeAndEnabled_) continue;
      b->SetStarted();
      Guard(b, "Start", [b] { b->Start(); });
    }
  }
}

void World::CallOnGUI() {
  if (inGuiPass_) return;
  inGuiPass_ = true;
  Dispatch(guiList_, "OnGUI", [](Behaviour* b) { b->OnGUI(); });
  inGuiPass_ = false;
}

// Logs one line per object path, class and callback. Later errors with that key are only counted,
// even when the message differs, so an Update that fails each frame does not flood the log.
void World::ReportError(Behaviour* b, const char* callback, const std::string& what) {
  std::string path = b ? b->Path() : "(none)";
  std::string type = b ? b->TypeName() : "";
  std::string key = path + "|" + type + "|" + callback;
  log_.Once(key, LogLevel::Error, "MissingReferenceError in " + path + " (" + type + "." + callback + "): " + what);
}

// --- routines -----------------------------------------------------------------

Coroutine World::StartRoutine(Behaviour* owner, Routine routine, const std::string& name) {
  if (!owner || !routine.valid()) return {};
  if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
    log_.Warning("Coroutine couldn't be started because the game object '" +
                 (owner->gameObject() ? owner->gameObject()->name : std::string("?")) + "' is inactive");
    return {};
  }
  auto r = std::make_unique<RunningRoutine>();
  r->id = nextRoutineId_++;
  r->owner = owner;
  r->ownerHandle = owner->handle();
  r->ownerObject = owner->gameObject();
  r->name = name;
  r->handle = routine.Release();
  RunningRoutine* raw = r.get();
  routines_.push_back(std::move(r));
  int id = raw->id;
  // Runs to the first wait before returning. The record is held by unique_ptr, so raw stays good
  // even if the routine starts others and routines_ grows. The id is returned even when the
  // routine has already ended; a wait for it is then due at once.
  ResumeOne(*raw);
  return Coroutine{id};
}

void World::ResumeOne(RunningRoutine& r) {
  // While this is set StopOne leaves the coroutine frame alone, since destroying a coroutine that
  // is not suspended is undefined.
  r.running = true;
  r.handle.promise().wait = {};
  r.handle.resume();
  r.running = false;
  auto& promise = r.handle.promise();
  // unhandled_exception stored the error in the promise instead of letting it leave resume, so it
  // is rethrown here to sort it by type.
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const MissingReferenceError& e) {
      ReportError(r.ownerHandle->object ? r.owner : nullptr, r.name.empty() ? "coroutine" : r.name.c_str(), e.what());
    } catch (const std::exception& e) {
      log_.Error("Exception in coroutine of " + (r.ownerHandle->object ? r.owner->Path() : std::string("?")) + ": " +
                 e.what());
    }
    r.dead = true;
  }
  if (r.handle.done()) r.dead = true;
  // Also true when the routine was stopped by its own code during resume; StopOne left the frame
  // to be freed here.
  if (r.dead) {
    r.handle.destroy();
    r.handle = {};
    return;
  }
  // NextFrame, timed and Until waits are due only once stepCounter_ has passed this value. A
  // WaitForSeconds(0.5f) made at game time 2.0 gets deadline 2.5.
  r.suspendFrame = stepCounter_;
  const WaitRequest& w = promise.wait;
  if (w.kind == WaitKind::Seconds)
    r.deadline = time_.time + w.seconds;
  else if (w.kind == WaitKind::Realtime)
    r.deadline = time_.realtimeSinceStartup + w.seconds;
}

// Resumes what is due at one point of the frame. Fixed-step and end-of-frame waits match only
// their own phase; the other kinds are looked at in the NextFrame phase.
void World::ResumeRoutines(WaitKind phase) {
  // Routines started by the ones resumed here have already run to their first wait, so they are
  // left for a later pass.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    RunningRoutine* r = routines_[i].get();
    if (r->dead || r->running || !r->handle) continue;
    const WaitRequest& w = r->handle.promise().wait;
    bool due = false;
    if (phase == WaitKind::FixedUpdate) {
      due = w.kind == WaitKind::FixedUpdate;
    } else if (phase == WaitKind::EndOfFrame) {
      due = w.kind == WaitKind::EndOfFrame;
    } else {
      bool laterFrame = r->suspendFrame < stepCounter_;
      switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame:
          due = laterFrame;
          break;
        case WaitKind::Seconds:
          due = laterFrame && time_.time >= r->deadline - 1e-9;
          break;
        case WaitKind::Realtime:
          due = laterFrame && time_.realtimeSinceStartup >= r->deadline - 1e-9;
          break;
        case WaitKind::Until:
          due = laterFrame && (!w.predicate || w.predicate());
          break;
        case WaitKind::Routine: {
          // Due unless a live routine with that id exists, so a finished or stopped one lets the
          // waiter go on, even in the frame in which it began to wait.
          due = true;
          for (auto& other : routines_)
            if (other->id == w.routineId && !other->dead) due = false;
          break;
        }
        default:
          break;
      }
    }
    if (due) ResumeOne(*r);
  }
  // Erased only after the loop, so the indexes stay put; a routine still running keeps its record
  // for the ResumeOne that is on the stack.
  routines_.erase(
      std::remove_if(routines_.begin(), routines_.end(), [](const auto& r) { return r->dead && !r->running; }),
      routines_.end());
}

// A running routine (one stopping itself) is freed once it suspends.
void World::StopOne(RunningRoutine& r) {
  // The record stays in routines_ until a later cleanup, so callers may stop routines while
  // looping over the list.
  r.dead = true;
  if (!r.running && r.handle) {
    r.handle.destroy();
    r.handle = {};
  }
}

void World::StopRoutine(Behaviour* owner, int id) {
  for (auto& r : routines_)
    if (r->id == id && r->owner == owner && !r->dead) StopOne(*r);
}

void World::StopRoutines(Behaviour* owner, const std::string& name) {
  for (auto& r : routines_)
    if (r->owner == owner && !r->dead && (name.empty() || r->name == name)) StopOne(*r);
}

int World::RunningRoutineCount(const Behaviour* owner) const {
  int n = 0;
  for (auto& r : routines_)
    if (!r->dead && (!owner || r->owner == owner)) ++n;
  return n;
}

// --- delayed calls --------------------------------------------------------------

void World::AddInvoke(Behaviour* owner, const std::string& operation, float delay, float repeatRate) {
  if (!owner) return;
  const ClassInfo* info = Registry::Default().FindByType(typeid(*owner));
  if (!info || !info->FindOperation(operation)) {
    log_.Error("Trying to Invoke method: " + owner->TypeName() + "." + operation + " couldn't be called.");
    return;
  }
  // A negative delay counts as 0. Added at game time 10 with delay 2 and rate 0.5, the call is due
  // at 12, then at 12.5 and so on.
  invokes_.push_back({Ref<Behaviour>(owner), operation, time_.time + std::max(0.0f, delay), repeatRate, ++invokeSeq_});
}

// Works in three stages: order the due calls, copy them while rescheduling or cancelling the
// originals, and only then call. An operation may add delayed calls and make invokes_ reallocate,
// so no index into it is used while operations run.
void World::RunInvokes() {
  std::vector<size_t> due;
  for (size_t i = 0; i < invokes_.size(); ++i)
    if (!invokes_[i].cancelled && invokes_[i].due <= time_.time + 1e-9) due.push_back(i);
  std::stable_sort(due.begin(), due.end(), [this](size_t a, size_t b) {
    if (invokes_[a].due != invokes_[b].due) return invokes_[a].due < invokes_[b].due;
    return invokes_[a].seq < invokes_[b].seq;
  });
  std::vector<PendingInvoke> toRun;
  for (size_t i : due) {
    toRun.push_back(invokes_[i]);
    // The next time counts from the due time and not from now, so late frames do not shift the
    // schedule. With due 1.0, rate 0.1 and game time 1.25 the call runs once now and is next due
    // at 1.1.
    if (invokes_[i].repeatRate > 0)
      invokes_[i].due += invokes_[i].repeatRate;
    else
      invokes_[i].cancelled = true;
  }
  for (auto& inv : toRun) {
    Behaviour* b = inv.owner.Get();
    if (!b) continue;
    CallOperation(b, inv.operation, {});
  }
  invokes_.erase(
      std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& p) { return p.cancelled || !p.owner; }),
      invokes_.end());
}

// Only marks the calls; RunInvokes erases them, which keeps the indexes that DestroyNow holds
// valid.
void World::CancelInvokes(Behaviour* owner, const std::string& operation) {
  for (auto& inv : invokes_)
    if (inv.owner.Get() == owner && (operation.empty() || inv.operation == operation)) inv.cancelled = true;
}

bool World::HasInvoke(const Behaviour* owner, const std::string& operation) const {
  for (auto& inv : invokes_)
    if (!inv.cancelled && inv.owner.Get() == owner && (operation.empty() || inv.operation == operation)) return true;
  return false;
}

// --- calls by name ----------------------------------------------------------------

bool World::CallOperation(Object* target, const std::string& operation, const Arg& arg, bool logMissing) {
  // The result says whether the operation was found and called; it is true as well when the call
  // ended in a MissingReferenceError, which goes to the log. Other exceptions pass on to the
  // caller.
  if (!target) return false;
  const ClassInfo* info = Registry::Default().FindByType(typeid(*target));
  const OperationInfo* op = info ? info->FindOperation(operation) : nullptr;
  if (!op) {
    if (logMissing) log_.Error((info ? info->name : target->TypeName()) + " has no operation \"" + operation + "\"");
    return false;
  }
  void* self = op->owner->Self(target);
  auto* b = dynamic_cast<Behaviour*>(target);
  try {
    op->call(self, arg);
  } catch (const MissingReferenceError& e) {
    ReportError(b, operation.c_str(), e.what());
  }
  return true;
}

// Calls each component that has the operation and skips the rest without an error. The loop
// rereads the size, because an operation may add components.
void World::SendMessage(GameObject* go, const std::string& operation, const Arg& arg) {
  if (!go || !go->activeInHierarchy()) return;
  for (size_t i = 0; i < go->components().size(); ++i) {
    Component* c = go->components()[i].get();
    if (c->destroyRequested()) continue;
    const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
    if (info && info->FindOperation(operation)) CallOperation(c, operation, arg, false);
  }
}

void World::BroadcastMessage(GameObject* go, const std::string& operation, const Arg& arg) {
  if (!go) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(go, subtree);
  for (GameObject* g : subtree) SendMessage(g, operation, arg);
}

// --- objects ------------------------------------------------------------------------

GameObject* World::CreateGameObject(const std::string& name, Transform* parent) {
  auto go = std::make_unique<GameObject>(name);
  GameObject* raw = go.get();
  raw->sceneHandle_ = scenes_ ? services_->activeSceneHandle() : 0;
  RegisterObject(raw, std::move(go));
  // Passing false keeps the local pose rather than the world pose. The parent is set before
  // UpdateActiveState, so activity is worked out under the right parent.
  if (parent) raw->transform()->SetParent(parent, false);
  UpdateActiveState(raw, true);
  return raw;
}

// Registers staged objects in the given order, which decides their ids and the order of their
// Starts. Ownership moves to objects_ and leaves null entries in owned; no callback runs here.
void World::AdoptStaged(const std::vector<GameObject*>& order, std::vector<std::unique_ptr<GameObject>>& owned) {
  for (GameObject* go : order)
    for (auto& o : owned)
      if (o.get() == go) {
        RegisterObject(go, std::move(o));
        break;
      }
}

void World::RegisterObject(GameObject* go, std::unique_ptr<GameObject> owned) {
  go->world_ = this;
  go->instanceId_ = ++instanceCounter_;
  go->registered_ = true;
  go->creationIndex_ = nextCreationIndex();
  for (auto& c : go->components_) {
    c->world_ = this;
    c->instanceId_ = ++instanceCounter_;
    c->gameObject_ = go;
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) RegisterBehaviour(b);
  }
  if (owned) objects_.push_back(std::move(owned));
}

void World::RegisterBehaviour(Behaviour* b) {
  b->creationIndex_ = nextCreationIndex();
  behaviours_.push_back(b);
  // Only the callbacks its class overrides (see MakeComponent).
  if (!(b->runFlags_ & Behaviour::kUpdateBit)) updateList_.push_back(b);
  if (!(b->runFlags_ & Behaviour::kLateUpdateBit)) lateUpdateList_.push_back(b);
  if (!(b->runFlags_ & Behaviour::kFixedUpdateBit)) fixedUpdateList_.push_back(b);
  if (!(b->runFlags_ & Behaviour::kOnGUIBit)) guiList_.push_back(b);
}

// Takes a component added to a live object through registration, Awake, OnEnable and the Start
// queue. While a scene is being built, or on an inactive object, it stops after registering, and
// UpdateActiveState does the rest later.
void World::ComponentAdded(Component* c) {
  GameObject* go = c->gameObject();
  c->world_ = this;
  if (!go->registered_) return;  // a template or an object being built
  c->instanceId_ = ++instanceCounter_;
  auto* b = dynamic_cast<Behaviour*>(c);
  if (!b) return;
  RegisterBehaviour(b);
  if (go->activeInHierarchy_ && !IsBuildingScene()) {
    b->awoken_ = true;
    Guard(b, "Awake", [b] { b->Awake(); });
    if (b->enabled_ && b->handle()->object) {
      b->SetActiveAndEnabled(true);
      Guard(b, "OnEnable", [b] { b->OnEnable(); });
      if (!b->started_ && !b->startQueued_) {
        b->startQueued_ = true;
        startQueue_.push_back(b);
      }
    }
  }
}

// Turns a change of enabled_ into OnEnable or OnDisable when the object is active; on an inactive
// one the flag waits for UpdateActiveState. Disabling does not stop routines or delayed calls,
// while deactivating the object does.
void World::OnBehaviourEnabledChanged(Behaviour* b) {
  GameObject* go = b->gameObject();
  if (!go->registered_ || !go->activeInHierarchy_) return;
  bool now = b->enabled_;
  if (now == b->activeAndEnabled_) return;
  b->SetActiveAndEnabled(now);
  if (now) {
    Guard(b, "OnEnable", [b] { b->OnEnable(); });
    if (!b->started_ && !b->startQueued_) {
      b->startQueued_ = true;
      startQueue_.push_back(b);
    }
  } else {
    Guard(b, "OnDisable", [b] { b->OnDisable(); });
  }
}

// Lists a parent before its children, which UpdateActiveState relies on when it reads the parent's
// new state.
void World::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) const {
  out.push_back(go);
  for (Transform* c : go->transform()->children()) CollectSubtree(c->gameObject(), out);
}

// Recomputes activity for a whole tree and calls back only where it changed. An object is active
// when its own switch and its parent's result are both on. The subtree is a snapshot, since
// callbacks may move objects.
void World::UpdateActiveState(GameObject* go, bool notify) {
  if (!go->registered_ || IsBuildingScene()) return;
  std::vector<GameObject*> subtree;
  CollectSubtree(go, subtree);
  for (GameObject* g : subtree) {
    if (!g->registered_ || g->destroyRequested()) continue;
    Transform* p = g->transform()->parent();
    bool parentActive = !p || p->gameObject()->activeInHierarchy_;
    bool now = g->activeSelf_ && parentActive;
    if (now == g->activeInHierarchy_) continue;
    g->activeInHierarchy_ = now;
    if (now) {
      for (size_t i = 0; i < g->components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(g->components_[i].get());
        if (!b || !b->handle()->object) continue;
        if (!b->awoken_) {
          b->awoken_ = true;
          Guard(b, "Awake", [b] { b->Awake(); });
        }
        // Awake may have switched the object off again.
        if (!g->activeInHierarchy_) break;
        if (b->enabled_ && !b->activeAndEnabled_) {
          b->SetActiveAndEnabled(true);
          Guard(b, "OnEnable", [b] { b->OnEnable(); });
          // Start is queued just once: a started behaviour that is switched on again gets OnEnable
          // alone.
          if (!b->started_ && !b->startQueued_) {
            b->startQueued_ = true;
            startQueue_.push_back(b);
          }
        }
      }
    } else {
      for (size_t i = 0; i < g->components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(g->components_[i].get());
        if (!b || !b->activeAndEnabled_) continue;
        b->SetActiveAndEnabled(false);
        Guard(b, "OnDisable", [b] { b->OnDisable(); });
      }
      // Comes after the OnDisable calls, so work that they start is stopped too.
      StopObjectWork(g);
    }
  }
}

void World::ActivateTree(GameObject* root) { UpdateActiveState(root, true); }

void World::StopObjectWork(GameObject* go) {
  for (auto& r : routines_)
    if (r->ownerObject == go && !r->dead) StopOne(*r);
  for (auto& inv : invokes_)
    if (Behaviour* b = inv.owner.Get(); b && b->gameObject() == go) inv.cancelled = true;
}

GameObject* World::Instantiate(GameObject* original, Transform* parent) {
  if (!original) {
    log_.Error("Instantiate: the object to copy is null");
    return nullptr;
  }
  return services_->Instantiate(original, parent);
}

// Only queues the request; ProcessDestroys carries it out near the end of a frame. With delay 2 at
// game time 10 it is due at 12, and a delay of 0 or less means the next pass. A second request
// finds a cleared handle and is skipped.
void World::Destroy(Object* target, float delay) {
  if (!target) return;
  double due = delay > 0 ? time_.time + delay : -1;
  destroys_.push_back({target->handle(), due});
}

// Applies to the whole tree from its root, because UnloadScene picks roots by scene handle and
// takes their children along.
void World::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  GameObject* root = go->transform()->root()->gameObject();
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  for (GameObject* g : subtree) g->sceneHandle_ = kDontDestroyOnLoadScene;
}

void World::WatchDestroy(Behaviour* watcher, GameObject* target) {
  if (!watcher || !target) return;
  for (auto& w : watches_)
    if (w.watcher.Get() == watcher && w.target.Get() == target) return;
  watches_.push_back({Ref<Behaviour>(watcher), Ref<GameObject>(target)});
}

void World::UnwatchDestroy(Behaviour* watcher, GameObject* target) {
  watches_.erase(std::remove_if(watches_.begin(), watches_.end(),
                                [&](const Watch& w) { return w.watcher.Get() == watcher && w.target.Get() == target; }),
                 watches_.end());
}

void World::ProcessDestroys() {
  if (destroys_.empty()) return;
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (auto& d : destroys_) {
    if (d.due < 0 || d.due <= time_.time + 1e-9)
      due.push_back(d);
    else
      later.push_back(d);
  }
  // Replaced before the callbacks run, so a Destroy requested by an OnDestroy goes into the new
  // list and waits for the next pass.
  destroys_ = std::move(later);
  for (auto& d : due) {
    Object* o = d.target->object;
    if (!o) continue;
    if (auto* go = dynamic_cast<GameObject*>(o)) {
      if (go->isTemplate_) {
        log_.Error("Destroying assets is not permitted: " + go->name);
        continue;
      }
      DestroyNow(go);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
      DestroyComponentNow(c);
    }
  }
}

// Removes one component. The callbacks come first, while its handle still works; then its routines
// and delayed calls stop, and its raw pointers leave the lists before the object lets it go.
void World::DestroyComponentNow(Component* c) {
  if (!c->handle()->object) return;
  if (dynamic_cast<Transform*>(c)) {
    log_.Error("Destroying the Transform of " + c->Path() + " is not allowed; destroy the object instead");
    return;
  }
  GameObject* go = c->gameObject();
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    if (b->activeAndEnabled_) {
      b->SetActiveAndEnabled(false);
      Guard(b, "OnDisable", [b] { b->OnDisable(); });
    }
    if (b->awoken_) Guard(b, "OnDestroy", [b] { b->OnDestroy(); });
    StopRoutines(b);
    CancelInvokes(b);
  }
  c->OnDestroyComponent();
  c->destroyRequested_ = true;
  c->KillHandle();
  for (auto* list : {&behaviours_, &updateList_, &lateUpdateList_, &fixedUpdateList_, &guiList_})
    list->erase(std::remove(list->begin(), list->end(), c), list->end());
  startQueue_.erase(std::remove(startQueue_.begin(), startQueue_.end(), c), startQueue_.end());
  go->RemoveComponent(c);
}

// Destroys a tree in stages: watchers are told, then each OnDisable, then OnDestroy object by
// object, then the handles are cleared. CompactLists frees the memory, now or at the frame's end.
// A nested call on a tree already in progress returns at once.
void World::DestroyNow(GameObject* go) {
  if (!go || !go->handle()->object || go->destroyRequested_) return;
  // The lists stay put while callbacks run (the indexes below point into them).
  const bool wasStepping = stepping_;
  stepping_ = true;
  // Watchers may take back what they had parented inside (a hand on a crate).
  std::vector<GameObject*> subtree;
  CollectSubtree(go, subtree);
  std::vector<Watch> told;
  Transform* top = go->transform();
  for (auto& w : watches_) {
    GameObject* t = w.target.Get();
    if (!t) continue;
    // Walks up from the target, so a watch on something deep inside the destroyed tree counts too.
    Transform* up = t->transform();
    while (up && up != top) up = up->parent();
    if (up) told.push_back(w);
  }
  for (auto& w : told) {
    Behaviour* watcher = w.watcher.Get();
    GameObject* t = w.target.Get();
    if (watcher && t) Guard(watcher, "OnBeforeDestroy", [&] { watcher->OnBeforeDestroy(t); });
  }
  // Collected again, since watchers may have taken objects out of the tree.
  subtree.clear();
  CollectSubtree(go, subtree);

  // Marked for the whole tree before OnDisable and OnDestroy run, so Find skips these objects and
  // a nested DestroyNow on one of them returns.
  for (GameObject* g : subtree) g->destroyRequested_ = true;
  // Each object's routines and delayed calls stop right after its OnDestroy.
  // They are found through one index of the lists per tree, so a large tree
  // costs one pass; anything an OnDestroy starts lands past the indexed part
  // and is looked at directly.
  std::unordered_map<GameObject*, std::vector<size_t>> routinesOf, invokesOf;
  const size_t indexedRoutines = routines_.size(), indexedInvokes = invokes_.size();
  for (size_t i = 0; i < indexedRoutines; ++i)
    if (!routines_[i]->dead && routines_[i]->ownerHandle && routines_[i]->ownerHandle->object &&
        routines_[i]->ownerObject->destroyRequested_)
      routinesOf[routines_[i]->ownerObject].push_back(i);
  for (size_t i = 0; i < indexedInvokes; ++i)
    if (Behaviour* b = invokes_[i].owner.Get(); b && b->gameObject()->destroyRequested_)
      invokesOf[b->gameObject()].push_back(i);
  auto StopWorkOf = [&](GameObject* g) {
    if (auto it = routinesOf.find(g); it != routinesOf.end())
      for (size_t i : it->second)
        if (!routines_[i]->dead) StopOne(*routines_[i]);
    if (auto it = invokesOf.find(g); it != invokesOf.end())
      for (size_t i : it->second) invokes_[i].cancelled = true;
    for (size_t i = indexedRoutines; i < routines_.size(); ++i)
      if (routines_[i]->ownerObject == g && !routines_[i]->dead) StopOne(*routines_[i]);
    for (size_t i = indexedInvokes; i < invokes_.size(); ++i)
      if (Behaviour* b = invokes_[i].owner.Get(); b && b->gameObject() == g) invokes_[i].cancelled = true;
  };
  for (GameObject* g : subtree) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(g->components_[i].get());
      if (b && b->activeAndEnabled_) {
        b->SetActiveAndEnabled(false);
        Guard(b, "OnDisable", [b] { b->OnDisable(); });
      }
    }
  }
  for (GameObject* g : subtree) {
    for (size_t i = 0; i < g->components_.size(); ++i) {
      auto* b = dynamic_cast<Behaviour*>(g->components_[i].get());
      if (b && b->awoken_) Guard(b, "OnDestroy", [b] { b->OnDestroy(); });
    }
    StopWorkOf(g);
    for (auto& s : systems_) s->ObjectDestroyed(g);
    for (auto& c : g->components_) c->OnDestroyComponent();
  }
  // Only the top is unlinked from its parent; the links inside the tree stay as they are.
  if (Transform* p = go->transform()->parent()) {
    auto& siblings = p->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), go->transform()), siblings.end());
    go->transform()->parent_ = nullptr;
  }
  // Handles are cleared last, so Refs between objects of the tree still work in the callbacks
  // above.
  for (GameObject* g : subtree) {
    for (auto& c : g->components_) {
      c->destroyRequested_ = true;
      c->KillHandle();
    }
    g->KillHandle();
    g->registered_ = false;
    g->activeInHierarchy_ = false;
  }
  listsDirty_ = true;
  // Free now unless a dispatch loop is running over the lists.
  stepping_ = wasStepping;
  CompactLists();
}

// Drops what has died from the lists and frees it. The behaviour lists come before objects_,
// because testing a behaviour reads its memory, which goes with its object.
void World::CompactLists() {
  // Inside a frame the dispatch loops may be walking the lists (a scene
  // loaded at once from a callback): dead objects wait for the frame's end.
  if (!listsDirty_ || stepping_) return;
  listsDirty_ = false;
  auto dead = [](Behaviour* b) { return !b->handle()->object; };
  for (auto* list : {&behaviours_, &updateList_, &lateUpdateList_, &fixedUpdateList_, &guiList_})
    list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
  startQueue_.erase(std::remove_if(startQueue_.begin(), startQueue_.end(), dead), startQueue_.end());
  for (auto& r : routines_)
    if (r->dead && !r->running && r->handle) {
      r->handle.destroy();
      r->handle = {};
    }
  routines_.erase(
      std::remove_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->handle && !r->running; }),
      routines_.end());
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& g) { return !g->handle()->object; }),
                 objects_.end());
  watches_.erase(
      std::remove_if(watches_.begin(), watches_.end(), [](const Watch& w) { return !w.watcher || !w.target; }),
      watches_.end());
}

// Destroys the roots that carry the scene's handle, with everything under them; trees given
// another handle by DontDestroyOnLoad stay.
void World::UnloadScene(int sceneHandle) {
  std::vector<GameObject*> roots;
  for (auto& go : objects_)
    if (go->registered_ && !go->transform()->parent() && go->sceneHandle_ == sceneHandle) roots.push_back(go.get());
  // Free the lists once for the whole scene, not once per root.
  const bool wasStepping = stepping_;
  stepping_ = true;
  for (GameObject* r : roots) DestroyNow(r);
  stepping_ = wasStepping;
  CompactLists();
  // Pending destroys and delayed calls of the old scene's objects are void now.
  destroys_.erase(
      std::remove_if(destroys_.begin(), destroys_.end(), [](const PendingDestroy& d) { return !d.target->object; }),
      destroys_.end());
}

// --- queries --------------------------------------------------------------------------

std::vector<GameObject*> World::AllObjects() const {
  // Inactive objects are included; destroyed ones that still wait in objects_ to be freed are not.
  std::vector<GameObject*> out;
  for (auto& go : objects_)
    if (go->registered_ && go->handle()->object) out.push_back(go.get());
  return out;
}

std::vector<GameObject*> World::RootObjects(int sceneHandle) const {
  std::vector<GameObject*> out;
  for (auto& go : objects_)
    if (go->registered_ && go->handle()->object && !go->transform()->parent() &&
        (sceneHandle == 0 || go->sceneHandle_ == sceneHandle))
      out.push_back(go.get());
  return out;
}

// A plain name such as Door matches at any depth, /Door matches a root only, and Level/Door starts
// at a root named Level and follows the rest down. Only active objects are returned, the earliest
// registered match first.
GameObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  bool rootOnly = nameOrPath.front() == '/';
  if (rootOnly) nameOrPath.remove_prefix(1);
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos && !rootOnly) {
    for (auto& go : objects_)
      if (go->registered_ && go->activeInHierarchy_ && !go->destroyRequested_ && go->name == nameOrPath)
        return go.get();
    return nullptr;
  }
  std::string_view first = nameOrPath.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
  // Several roots may share the first name, so the search goes on when one lacks the rest of the
  // path or its match is inactive.
  for (auto& go : objects_) {
    if (!go->registered_ || go->destroyRequested_ || go->transform()->parent() || go->name != first) continue;
    Transform* t = rest.empty() ? go->transform() : go->transform()->Find(rest);
    if (t && t->gameObject()->activeInHierarchy_) return t->gameObject();
  }
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  for (auto& go : objects_)
    if (go->registered_ && go->activeInHierarchy_ && !go->destroyRequested_ && go->tag == tag) return go.get();
  return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& go : objects_)
    if (go->registered_ && go->activeInHierarchy_ && !go->destroyRequested_ && go->tag == tag) out.push_back(go.get());
  return out;
}

// --- application ------------------------------------------------------------------------

void World::RequestQuit() {
  if (quitRequested_) return;
  quitRequested_ = true;
  log_.Info("Application quit requested");
}

// Systems hear of the change first, then active behaviours, and the services last and only when
// pausing. The index loop allows for behaviours added by a callback.
void World::SetPaused(bool paused) {
  for (auto& s : systems_) s->Pause(paused);
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b->activeAndEnabled_) Guard(b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
  }
  if (paused) services_->Paused();
}
