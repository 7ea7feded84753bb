/*
 * Runs an animator controller on one object: it keeps the live parameters, and for each layer the
 * current state, the fade target and any requested state. Advance first steps the layers, which
 * moves time, fires events, calls the state behaviours and takes transitions, and then builds one
 * pose from them all and writes it. Play and CrossFade only leave a request that the layer's next
 * step picks up. The run data is indexed in parallel with the controller, so it is rebuilt by
 * Setup when the controller changes, but not while layers are being stepped.
 */
#include "platform/anim/animator.h"

#include <cmath>
#include <map>

#include "platform/anim/animation_system.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"

std::unique_ptr<StateMachineBehaviour> CreateStateMachineBehaviour(const Registry& registry,
                                                                   const std::string& className) {
  // Null for a name that is not registered, can't be created, is the base class itself or does not
  // derive from it.
  const ClassInfo* info = registry.Find(className);
  const ClassInfo* base = registry.FindByType(typeid(StateMachineBehaviour));
  if (!info || !info->create || !base || info == base || !info->IsA(base)) return nullptr;
  std::unique_ptr<Object> made = info->create();
  auto* b = dynamic_cast<StateMachineBehaviour*>(made.get());
  if (!b) return nullptr;
  // Ownership moves only after the cast has succeeded; until then made still frees the object.
  made.release();
  return std::unique_ptr<StateMachineBehaviour>(b);
}

void Animator::Awake() { Ready(); }

void Animator::OnEnable() {
  if (auto* sys = world_->Get<AnimationSystem>()) sys->Add(this);
}

void Animator::OnDisable() {
  if (auto* sys = world_->Get<AnimationSystem>()) sys->Remove(this);
}

bool Animator::Ready() {
  // Rebuilds when another controller has been assigned, except while advancing_ is set: Setup
  // clears layers_, which StepLayer and the running callbacks still refer to. Until the swap is
  // taken over this returns false, so parameter and Play calls made in that time have no effect.
  AnimatorController* c = runtimeAnimatorController.Get();
  if (c != setupFor_ && !advancing_) Setup();
  return setupFor_ != nullptr && setupFor_ == c;
}

void Animator::Setup() {
  // Starts from nothing: parameters return to their defaults, and layers lose their states and
  // requests. No OnStateExit is called for the states dropped. Without a controller both lists
  // stay empty.
  setupFor_ = runtimeAnimatorController.Get();
  params_.clear();
  layers_.clear();
  if (!setupFor_) return;
  for (const auto& p : setupFor_->parameters) {
    Param q{p.type};
    q.f = p.defaultFloat;
    q.i = p.defaultInt;
    q.b = p.defaultBool;
    // Pushed in the controller's order, because conditions and FindParameter refer to parameters
    // by index.
    params_.push_back(q);
  }
  layers_.resize(setupFor_->layers.size());
  for (size_t l = 0; l < setupFor_->layers.size(); ++l) {
    const AnimatorLayer& layer = setupFor_->layers[l];
    LayerRun& run = layers_[l];
    // One list per state, at the state's own index, even when it has no behaviours; the callbacks
    // index it by state without a check.
    run.behaviours.resize(layer.states.size());
    for (size_t s = 0; s < layer.states.size(); ++s)
      for (const StateBehaviourEntry& entry : layer.states[s].behaviours) {
        // Each animator makes its own instances, so what a behaviour stores is not shared between
        // objects that use the same controller.
        auto b = CreateStateMachineBehaviour(world_->registry(), entry.className);
        if (!b) {
          world_->log().Once("anim-smb:" + setupFor_->path + ":" + entry.className, LogLevel::Warning,
                             setupFor_->path + ": state \"" + layer.states[s].name + "\": \"" + entry.className +
                                 "\" is not a registered state machine behaviour");
          continue;
        }
        b->name = entry.className;
        // Can't be null here, as the creation above found the same name in the same registry.
        const ClassInfo* info = world_->registry().Find(entry.className);
        LoadContext ctx;
        ctx.world = world_;
        ctx.file = setupFor_->path;
        ctx.objectPath = layer.states[s].name;
        ctx.component = entry.className;
        for (auto& [key, value] : entry.fields.items()) {
          const FieldInfo* field = info->FindField(key);
          // Fields marked runtime are refused like unknown ones. A bad field costs only its own
          // value; the behaviour is still added.
          if (!field || !field->read || field->runtime) {
            world_->log().Warning(setupFor_->path + ": " + entry.className + " has no field \"" + key + "\"");
            continue;
          }
          try {
            field->read(field->owner->Self(b.get()), value, ctx);
          } catch (const std::exception& e) {
            world_->log().Warning(setupFor_->path + ": " + entry.className + "." + key + ": " + e.what());
          }
        }
        run.behaviours[s].push_back(std::move(b));
      }
  }
}

// --- parameters ---------------------------------------------------------------------

Animator::Param* Animator::FindParam(const std::string& n, AnimatorControllerParameterType type) {
  if (n.empty() || !Ready()) return nullptr;
  int i = setupFor_->FindParameter(n);
  if (i < 0) return nullptr;
  Param& p = params_[i];
  bool boolish = [](AnimatorControllerParameterType t) {
    return t == AnimatorControllerParameterType::Bool || t == AnimatorControllerParameterType::Trigger;
  }(p.type);
  bool wantBool = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
  // Bool and Trigger stand in for each other, while Int and Float must match exactly: SetFloat on
  // an Int parameter finds nothing and is ignored without a message.
  if (boolish != wantBool || (!boolish && p.type != type)) return nullptr;
  return &p;
}

const Animator::Param* Animator::FindParamConst(const std::string& n) const {
  // Being const this can't run Setup, so it finds nothing before the first setup or while a newly
  // assigned controller waits. The type is not compared; GetInteger and GetFloat do that
  // themselves.
  if (n.empty() || !setupFor_ || setupFor_ != runtimeAnimatorController.Get()) return nullptr;
  int i = setupFor_->FindParameter(n);
  return i < 0 ? nullptr : &params_[i];
}

void Animator::SetTrigger(const std::string& n) {
  // Stays set over any number of frames until a transition that names it is taken or it is reset.
  if (Param* p = FindParam(n, AnimatorControllerParameterType::Trigger)) p->b = true;
}
void Animator::ResetTrigger(const std::string& n) {
  if (Param* p = FindParam(n, AnimatorControllerParameterType::Trigger)) p->b = false;
}
void Animator::SetBool(const std::string& n, bool v) {
  if (Param* p = FindParam(n, AnimatorControllerParameterType::Bool)) p->b = v;
}
void Animator::SetInteger(const std::string& n, int v) {
  if (Param* p = FindParam(n, AnimatorControllerParameterType::Int)) p->i = v;
}
void Animator::SetFloat(const std::string& n, float v) {
  if (Param* p = FindParam(n, AnimatorControllerParameterType::Float)) p->f = v;
}
bool Animator::GetBool(const std::string& n) const {
  const Param* p = FindParamConst(n);
  return p && p->b;
}
int Animator::GetInteger(const std::string& n) const {
  const Param* p = FindParamConst(n);
  return p && p->type == AnimatorControllerParameterType::Int ? p->i : 0;
}
float Animator::GetFloat(const std::string& n) const {
  const Param* p = FindParamConst(n);
  return p && p->type == AnimatorControllerParameterType::Float ? p->f : 0;
}
bool Animator::HasParameter(const std::string& n) const { return FindParamConst(n) != nullptr; }

// --- states -------------------------------------------------------------------------

int Animator::layerCount() const { return setupFor_ ? static_cast<int>(setupFor_->layers.size()) : 0; }
std::string Animator::GetLayerName(int layer) const {
  return layer >= 0 && layer < layerCount() ? setupFor_->layers[layer].name : "";
}

bool Animator::HasState(int layer, const std::string& stateName) const {
  // Asks the assigned controller directly, so the answer does not depend on setup having run.
  AnimatorController* c = runtimeAnimatorController.Get();
  if (!c || layer < 0 || layer >= static_cast<int>(c->layers.size())) return false;
  return c->layers[layer].FindState(stateName) >= 0;
}

int Animator::ResolveLayer(const std::string& stateName, int layer, int& state) const {
  // A negative layer searches them all and the first match wins. With three layers, -1 looks at 0
  // to 2, 1 looks at layer 1 alone and 5 looks at none, which gives -1.
  state = -1;
  if (!setupFor_) return -1;
  int n = layerCount();
  for (int l = (layer < 0 ? 0 : layer); l < (layer < 0 ? n : std::min(layer + 1, n)); ++l) {
    state = setupFor_->layers[l].FindState(stateName);
    if (state >= 0) return l;
  }
  return -1;
}

const AnimatorState& Animator::StateOf(int layer, int state) const { return setupFor_->layers[layer].states[state]; }

AnimatorStateInfo Animator::InfoOf(int layer, const Playing& p) const {
  AnimatorStateInfo info;
  if (p.state < 0 || !setupFor_) return info;
  const AnimatorState& s = StateOf(layer, p.state);
  info.name = s.name;
  info.layerName = setupFor_->layers[layer].name;
  info.length = s.Length();
  info.speed = s.speed;
  info.loop = s.Loops();
  // The time is not wrapped, so the whole part counts loops: 2.5 s in a 1 s state gives 2.5.
  info.normalizedTime = info.length > 0 ? p.time / info.length : 0;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  // Compared with layers_ and not the controller, so before setup the result is an empty info.
  // During a fade this is still the state being left; the target comes from
  // GetNextAnimatorStateInfo.
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const LayerRun& run = layers_[layer];
  Playing p = run.current;
  // Before the first frame the entry state is the current one.
  if (!run.started && p.state < 0) p.state = setupFor_->layers[layer].entry;
  if (p.state >= static_cast<int>(setupFor_->layers[layer].states.size())) return {};
  return InfoOf(layer, p);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size()) || !layers_[layer].fading) return {};
  return InfoOf(layer, layers_[layer].next);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].fading;
}

std::vector<std::string> Animator::currentStates() const {
  std::vector<std::string> out;
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) out.push_back(GetCurrentAnimatorStateInfo(l).name);
  return out;
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  if (!Ready()) return;
  int state;
  int l = ResolveLayer(stateName, layer, state);
  if (l < 0) {
    world_->log().Once("anim-play:" + std::to_string(GetInstanceID()) + ":" + stateName, LogLevel::Warning,
                       "Animator.Play: state \"" + stateName + "\" could not be found (" + Path() + ")");
    return;
  }
  // Only a request: the layer's next step carries it out, and a later call before then replaces
  // it. The fade of -1 marks a cut, and clears one left by an earlier CrossFade.
  layers_[l].pendingPlay = state;
  layers_[l].pendingTime = std::isfinite(normalizedTime) ? normalizedTime : 0;
  layers_[l].pendingFade = -1;
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer) {
  if (!Ready()) return;
  int state;
  int l = ResolveLayer(stateName, layer, state);
  if (l < 0) {
    world_->log().Once("anim-play:" + std::to_string(GetInstanceID()) + ":" + stateName, LogLevel::Warning,
                       "Animator.CrossFade: state \"" + stateName + "\" could not be found (" + Path() + ")");
    return;
  }
  layers_[l].pendingPlay = state;
  layers_[l].pendingTime = 0;
  // Zero, negative and non-finite lengths all come out as 0, which StepLayer treats as a cut.
  layers_[l].pendingFade = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0;
}

void Animator::CrossFade(const std::string& stateName, float normalizedDuration, int layer) {
  if (!Ready()) return;
  int state;
  int l = ResolveLayer(stateName, layer, state);
  // The duration is a share of the current state's length: 0.25 of a 2 s state is a 0.5 s fade.
  // With no current state it counts as seconds. An unknown name is passed on too, so that the call
  // below logs it.
  float length = 1;
  if (l >= 0 && layers_[l].current.state >= 0) length = StateOf(l, layers_[l].current.state).Length();
  CrossFadeInFixedTime(stateName, normalizedDuration * length, layer);
}

// --- running ------------------------------------------------------------------------

bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  // All conditions must hold, so an empty list passes and leaves the choice to the exit time. Each
  // parameter index must be valid for params_; it is not checked here.
  for (const AnimatorCondition& c : t.conditions) {
    const Param& p = params_[c.parameter];
    // If and IfNot read the bool instead; the other modes compare as floats, so an Int is
    // converted first.
    float v = p.type == AnimatorControllerParameterType::Int ? static_cast<float>(p.i) : p.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        ok = p.b;
        break;
      case AnimatorConditionMode::IfNot:
        ok = !p.b;
        break;
      case AnimatorConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = v < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        ok = v == c.threshold;
        break;
      case AnimatorConditionMode::NotEqual:
        ok = v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::ConsumeTriggers(const AnimatorTransition& t) {
  // Called only once the conditions and the exit time have both passed. A trigger whose transition
  // is still waiting for its exit time is therefore kept, not lost.
  for (const AnimatorCondition& c : t.conditions)
    if (params_[c.parameter].type == AnimatorControllerParameterType::Trigger) params_[c.parameter].b = false;
}

bool Animator::ExitTimeReached(const AnimatorTransition& t, int layer, const Playing& p, float prevTime) const {
  if (!t.hasExitTime) return true;
  const AnimatorState& s = StateOf(layer, p.state);
  float len = s.Length();
  // For a 1 s loop with exit time 0.75, going from 1.7 to 1.8 lifts floor(nt - 0.75) from 0 to 1
  // and opens the exit. From 1.8 to 1.9 it stays at 1, so the exit is closed until the next loop.
  float nt = p.time / len, prev = prevTime / len;
  // A looping state offers an exit below 1 once per loop; otherwise the
  // exit stays open from the exit time on (a held last pose).
  if (s.Loops() && t.exitTime < 1)
    return std::floor(nt - t.exitTime) > std::floor(prev - t.exitTime) || (p.fresh && nt >= t.exitTime);
  return nt >= t.exitTime;
}

void Animator::Enter(int layer, Playing& p) {
  // entered pairs this call with one Exit. fresh lets the first event span include time 0.
  p.entered = true;
  p.fresh = true;
  AnimatorStateInfo info = InfoOf(layer, p);
  for (auto& b : layers_[layer].behaviours[p.state])
    world_->Guard(this, "OnStateEnter", [&] { b->OnStateEnter(this, info, layer); });
}

void Animator::Exit(int layer, Playing& p) {
  // Makes a second Exit harmless, and also stops a Playing that never had a state from indexing
  // behaviours with -1.
  if (!p.entered) return;
  p.entered = false;
  AnimatorStateInfo info = InfoOf(layer, p);
  for (auto& b : layers_[layer].behaviours[p.state])
    world_->Guard(this, "OnStateExit", [&] { b->OnStateExit(this, info, layer); });
}

void Animator::UpdateCallbacks(int layer, Playing& p) {
  AnimatorStateInfo info = InfoOf(layer, p);
  for (auto& b : layers_[layer].behaviours[p.state])
    world_->Guard(this, "OnStateUpdate", [&] { b->OnStateUpdate(this, info, layer); });
}

void Animator::FireEvents(int layer, const Playing& p, float prevTime) {
  // Events come from the clip's own length, and a state without a clip has none to fire.
  AnimationClip* clip = StateOf(layer, p.state).clip.Get();
  if (!clip || clip->events.empty()) return;
  float len = clip->length;
  events_.clear();
  float from = p.fresh ? -1e-6f : prevTime;
  if (StateOf(layer, p.state).Loops()) {
    // State time runs on without wrapping, so both ends are brought back into the clip. With a 2 s
    // loop, 3.5 to 4.5 gives loops 1 and 2, a = 1.5 and b = 0.5: events in (1.5, 2] fire, then
    // those up to 0.5.
    float loopsBefore = std::floor(std::max(0.0f, from) / len), loopsNow = std::floor(p.time / len);
    float a = from - loopsBefore * len, b = p.time - loopsNow * len;
    if (loopsNow > loopsBefore) {
      clip->EventsBetween(a, len, events_);
      clip->EventsBetween(-1e-6f, b, events_);
    } else {
      clip->EventsBetween(a, b, events_);
    }
  } else if (from < len) {
    clip->EventsBetween(from, std::min(p.time, len), events_);
  }
  // Copied: an event may destroy things, but never the clip under us.
  std::vector<ClipEvent> due;
  for (const ClipEvent* e : events_) due.push_back(*e);
  for (const ClipEvent& e : due) FireClipEvent(*world_, gameObject_, e);
}

void Animator::Switch(int layer, int to, float normalizedTime) {
  // This reference stays valid through the callbacks because Ready does not rebuild layers_ while
  // advancing_ is set.
  LayerRun& run = layers_[layer];
  // The fade target has been entered as well, so it needs its own exit, and it gets it before the
  // current state.
  if (run.fading) {
    Exit(layer, run.next);
    run.fading = false;
  }
  Exit(layer, run.current);
  run.current = Playing{};
  run.current.state = to;
  // The start is a share of the new state's length: 0.5 in a 2 s state starts at 1 s.
  run.current.time = normalizedTime * StateOf(layer, to).Length();
  Enter(layer, run.current);
}

void Animator::StartTransition(int layer, int to, float duration, float offset) {
  LayerRun& run = layers_[layer];
  // A fade needs an entered state to fade from; without one, or without a duration, this is a cut.
  if (duration <= 0 || !run.current.entered) {
    Switch(layer, to, offset);
    return;
  }
  if (run.fading) {
    // A new fade replaces the running one: its target is left.
    Exit(layer, run.next);
  }
  run.next = Playing{};
  run.next.state = to;
  run.next.time = offset * StateOf(layer, to).Length();
  // The source stays current and keeps running beside the target until StepLayer finishes the
  // fade, so both states get events and updates meanwhile.
  run.fading = true;
  run.fadeTime = 0;
  run.fadeDuration = duration;
  Enter(layer, run.next);
}

void Animator::StepLayer(int l, float dt) {
  LayerRun& run = layers_[l];
  const AnimatorLayer& layer = setupFor_->layers[l];
  if (layer.states.empty()) return;
  // Requests come first, so they also break into a running fade, which transitions can't do.
  if (run.pendingPlay >= 0) {
    int to = run.pendingPlay;
    float t = run.pendingTime, fade = run.pendingFade;
    // Cleared before any callback runs, so that a Play made in OnStateEnter or OnStateExit stays
    // for the next step instead of being wiped.
    run.pendingPlay = -1;
    // A request made before the first step takes the place of the entry state, which is then not
    // entered.
    run.started = true;
    if (fade > 0 && run.current.entered)
      StartTransition(l, to, fade, 0);
    else
      Switch(l, to, t);
    return;  // a state entered this frame starts moving next frame
  }
  if (!run.started) {
    run.started = true;
    run.current = Playing{};
    run.current.state = layer.entry;
    Enter(l, run.current);
    return;
  }
  if (run.current.state < 0) return;

  // The time before the move is the lower end of the event span, and the exit time test compares
  // against it as well.
  float prev = run.current.time;
  run.current.time += dt * StateOf(l, run.current.state).speed;
  FireEvents(l, run.current, prev);
  // Cleared only after the events, which need it to include time 0.
  run.current.fresh = false;
  if (run.fading) {
    float nprev = run.next.time;
    run.next.time += dt * StateOf(l, run.next.state).speed;
    FireEvents(l, run.next, nprev);
    run.next.fresh = false;
    run.fadeTime += dt;
    if (run.fadeTime >= run.fadeDuration) {
      // The target was entered when the fade began, so it becomes current with its time and
      // entered flag and gets no second OnStateEnter. The source has its exit and no update in
      // this frame.
      UpdateCallbacks(l, run.next);
      Exit(l, run.current);
      run.current = run.next;
      run.fading = false;
    } else {
      UpdateCallbacks(l, run.current);
      UpdateCallbacks(l, run.next);
    }
    // Transitions are not looked at during a fade; a trigger set meanwhile waits for a later step.
    return;
  }
  UpdateCallbacks(l, run.current);
  if (run.pendingPlay >= 0) return;  // a callback asked for a state itself

  // Any State transitions go before the state's own, and in both lists the first one that passes
  // is taken, so their order is their priority.
  for (const AnimatorTransition& t : layer.anyState) {
    // Without this, a condition that stays true would restart the state it leads to again and
    // again.
    if (!t.canTransitionToSelf && t.to == run.current.state) continue;
    if (ConditionsHold(t) && ExitTimeReached(t, l, run.current, prev)) {
      ConsumeTriggers(t);
      StartTransition(l, t.to, t.duration, t.offset);
      return;
    }
  }
  for (const AnimatorTransition& t : layer.transitions) {
    // The list holds the transitions of the whole layer, so those leaving other states are passed
    // over.
    if (t.from != run.current.state) continue;
    if (ConditionsHold(t) && ExitTimeReached(t, l, run.current, prev)) {
      ConsumeTriggers(t);
      StartTransition(l, t.to, t.duration, t.offset);
      return;
    }
  }
}

void Animator::Advance(float dt) {
  if (!Ready()) return;
  // Set around the stepping only. The callbacks inside it may assign another controller, and the
  // run data must stay in place until they are done.
  advancing_ = true;
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
    // speed scales the fades along with the clips: at 2, a 1 s fade takes half a second.
    StepLayer(l, dt * speed);
    // A callback may have destroyed the animator or its object; the layers after that are not
    // stepped.
    if (!gameObject_ || destroyRequested() || gameObject_->destroyRequested()) break;
  }
  advancing_ = false;

  // The pose: each layer over the ones before it, fading states mixed.
  pose_.clear();
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
    const LayerRun& run = layers_[l];
    if (run.current.state < 0) continue;
    std::vector<CurveSample> layerPose;
    // Turns running time into clip time for a state 1 s long: 2.5 becomes 0.5 if it loops and 1,
    // the held last pose, if it does not.
    auto clipTime = [&](const Playing& p) {
      const AnimatorState& s = StateOf(l, p.state);
      float len = s.Length();
      return s.Loops() ? std::fmod(std::max(0.0f, p.time), len) : std::min(std::max(0.0f, p.time), len);
    };
    if (AnimationClip* c = StateOf(l, run.current.state).clip.Get()) c->Sample(clipTime(run.current), layerPose);
    if (run.fading) {
      // A target without a clip adds nothing, so the source's pose stands unmixed until the fade
      // ends.
      if (AnimationClip* c = StateOf(l, run.next.state).clip.Get()) {
        c->Sample(clipTime(run.next), blend_);
        BlendSamples(layerPose, blend_, run.fadeDuration > 0 ? std::min(1.0f, run.fadeTime / run.fadeDuration) : 1);
      }
    }
    // Layer 0 is the base and is taken whole, without regard to its weight; later layers are mixed
    // over it in order.
    if (l == 0)
      pose_ = std::move(layerPose);
    else
      BlendSamples(pose_, layerPose, setupFor_->layers[l].weight);
  }
  if (!pose_.empty() && gameObject_) ApplySamples(*world_, gameObject_, pose_);
  // A controller changed by a callback takes over from the next frame.
  if (runtimeAnimatorController.Get() != setupFor_) Setup();
}
