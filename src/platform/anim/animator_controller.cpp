/*
 * Builds an AnimatorController from its JSON and looks up states and parameters by name. LoadAsset
 * reads the file and hands it to FromJson, which takes the parameters first, then for each layer
 * its states, its entry and its transitions. That order matters, since AddTransition turns state
 * and parameter names into indexes into lists that must already be filled. Reordering those lists
 * later would break the stored indexes. A bad entry is logged and skipped, while an unreadable
 * record or a lack of layers fails the whole load.
 */
#include "platform/anim/animator_controller.h"

#include <cmath>

#include "platform/anim/anim_files.h"
#include "platform/anim/animation_clip.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"

using Json = nlohmann::json;

float AnimatorState::Length() const {
  // A state without a loaded clip counts as one second long, so it still has a length to measure
  // normalised time against.
  AnimationClip* c = clip.Get();
  return c ? c->length : 1.0f;
}

bool AnimatorState::Loops() const {
  // The state's own setting, 0 or 1, wins over the clip's; -1 defers to the clip, and without a
  // clip the state does not loop.
  if (loop >= 0) return loop != 0;
  AnimationClip* c = clip.Get();
  return c ? c->loop : false;
}

int AnimatorLayer::FindState(const std::string& n) const {
  // The plain name is tried first, so a state whose own name contains a dot is found before the
  // prefix is stripped. In layer "Base Layer", "Base Layer.Open" fails here and is searched again
  // as "Open".
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  // "Layer.State" names a state too.
  if (n.size() > name.size() + 1 && n.compare(0, name.size(), name) == 0 && n[name.size()] == '.')
    return FindState(n.substr(name.size() + 1));
  return -1;
}

int AnimatorController::FindParameter(const std::string& n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

std::unique_ptr<AnimatorController> AnimatorController::LoadAsset(World& world, const std::string& path,
                                                                  std::string& error) {
  Json j;
  if (!world.assets().reader().ReadJson(path, j, error)) return nullptr;
  return FromJson(world, j, path, error);
}

namespace {

// Links one transition of the file to the layer's states and the parameters.
void AddTransition(AnimatorController& ctl, AnimatorLayer& layer, const ControllerTransitionFile& t,
                   const std::string& from, const std::string& where, Log& log) {
  AnimatorTransition tr;
  const std::string name = where + ": transition " + from + " -> " + t.to;
  bool any = from == "Any State" || from == "AnyState";
  // -1 stands both for any state and for a failed lookup, so the check below needs the flag to
  // tell them apart.
  tr.from = any ? -1 : layer.FindState(from);
  tr.to = layer.FindState(t.to);
  if ((!any && tr.from < 0) || tr.to < 0) {
    log.Warning(name + " names a state that does not exist");
    return;
  }
  tr.hasExitTime = t.hasExitTime;
  tr.exitTime = t.exitTime;
  // A negative duration becomes 0, a switch without a fade.
  tr.duration = std::max(0.0f, t.duration);
  tr.offset = t.offset;
  tr.canTransitionToSelf = t.canTransitionToSelf;
  for (const ControllerConditionFile& c : t.conditions) {
    AnimatorCondition cond;
    cond.parameter = ctl.FindParameter(c.parameter);
    std::optional<int> mode = EnumNamesOf<AnimatorConditionMode>().ValueOf(c.mode);
    if (cond.parameter < 0 || !mode) {
      // One bad condition drops the whole transition, so a transition that is kept has every
      // condition its record listed.
      log.Warning(name + ": condition on \"" + c.parameter + "\" (" + c.mode +
                  ") names no parameter or mode; the transition is left out");
      return;
    }
    cond.mode = static_cast<AnimatorConditionMode>(*mode);
    cond.threshold = c.threshold;
    tr.conditions.push_back(cond);
  }
  if (tr.conditions.empty() && !tr.hasExitTime) {
    log.Warning(name + " has neither conditions nor an exit time; it would fire at once, so it is left out");
    return;
  }
  (any ? layer.anyState : layer.transitions).push_back(std::move(tr));
}

AnimatorState MakeState(World& world, const ControllerStateFile& s, const std::string& where) {
  AnimatorState st;
  st.name = s.name;
  st.speed = s.speed;
  // Anything but a JSON boolean leaves loop at -1, the clip's own setting.
  if (s.loop.is_boolean()) st.loop = s.loop.get<bool>() ? 1 : 0;
  if (!s.clip.empty()) {
    st.clipPath = s.clip;
    st.clip = world.assets().Load<AnimationClip>(st.clipPath);  // a failure is logged by the loader
  }
  for (const Json& bj : s.behaviours) {
    if (!bj.is_object() || !bj.contains("behaviour") || !bj["behaviour"].is_string()) {
      world.log().Warning(where + ": state \"" + st.name + "\": a behaviour needs \"behaviour\": its class name");
      continue;
    }
    StateBehaviourEntry entry;
    entry.className = bj["behaviour"].get<std::string>();
    entry.fields = bj;
    // The class name is taken out so that what remains holds just the behaviour's own field
    // values.
    entry.fields.erase("behaviour");
    st.behaviours.push_back(std::move(entry));
  }
  return st;
}

}  // namespace

std::unique_ptr<AnimatorController> AnimatorController::FromJson(World& world, const Json& j, const std::string& file,
                                                                 std::string& error) {
  ControllerFile in;
  if (!ReadFileRecord(world, file, j, in, error)) return nullptr;
  Log& log = world.log();
  auto ctl = std::make_unique<AnimatorController>();
  ctl->path = file;
  for (const ControllerParameterFile& p : in.parameters) {
    if (p.name.empty()) {
      log.Warning(file + ": a parameter needs a \"name\"");
      continue;
    }
    AnimatorParameter ap;
    ap.name = p.name;
    ap.type = p.type;
    const Json& d = p.defaultValue;
    if (d.is_boolean()) {
      ap.defaultBool = d.get<bool>();
    } else if (d.is_number()) {
      // A number fills all three forms whatever the declared type: 2.5 gives 2.5, 3 (halves round
      // away from zero) and true. A boolean default sets only the bool.
      ap.defaultFloat = d.get<float>();
      ap.defaultInt = static_cast<int>(std::lround(d.get<double>()));
      ap.defaultBool = d.get<double>() != 0;
    }
    if (ctl->FindParameter(ap.name) >= 0) {
      log.Warning(file + ": parameter \"" + ap.name + "\" is declared twice; the first counts");
      continue;
    }
    ctl->parameters.push_back(ap);
  }
  if (in.layers.empty()) {
    // This and an unreadable record are the two failures that return null here; the problems found
    // further down are only logged.
    error = "a controller needs at least one layer";
    return nullptr;
  }
  for (const ControllerLayerFile& lf : in.layers) {
    AnimatorLayer layer;
    layer.name = !lf.name.empty()
                     ? lf.name
                     : (ctl->layers.empty() ? "Base Layer" : "Layer " + std::to_string(ctl->layers.size()));
    layer.weight = lf.weight;
    std::string where = file + ": layer \"" + layer.name + "\"";
    for (const ControllerStateFile& s : lf.states) {
      if (s.name.empty()) {
        log.Warning(where + ": a state needs a \"name\"");
        continue;
      }
      if (layer.FindState(s.name) >= 0) {
        log.Warning(where + ": state \"" + s.name + "\" is declared twice; the first counts");
        continue;
      }
      layer.states.push_back(MakeState(world, s, where));
    }
    // The empty layer is still added, so later layers keep the index they have in the file.
    if (layer.states.empty()) log.Warning(where + " has no states");
    if (!lf.entry.empty()) {
      // A missing or unknown entry leaves the index at 0, the first state that was kept.
      int e = layer.FindState(lf.entry);
      if (e < 0)
        log.Warning(where + ": entry state \"" + lf.entry + "\" does not exist; using the first state");
      else
        layer.entry = e;
    }
    // Transitions may sit in the layer (with "from") or inside their state.
    for (const ControllerTransitionFile& t : lf.transitions) AddTransition(*ctl, layer, t, t.from, where, log);
    // The enclosing state's name serves as the source here, and a "from" inside the record is not
    // read. These land after the layer's own transitions in the lists.
    for (const ControllerStateFile& s : lf.states)
      for (const ControllerTransitionFile& t : s.transitions) AddTransition(*ctl, layer, t, s.name, where, log);
    ctl->layers.push_back(std::move(layer));
  }
  return ctl;
}
