#include "platform/anim/animator_controller.h"

#include <cmath>

#include "platform/anim/animation_clip.h"
#include "platform/core/world.h"

using Json = nlohmann::json;

float AnimatorState::Length() const {
  AnimationClip* c = clip.Get();
  return c ? c->length : 1.0f;
}

bool AnimatorState::Loops() const {
  if (loop >= 0) return loop != 0;
  AnimationClip* c = clip.Get();
  return c ? c->loop : false;
}

int AnimatorLayer::FindState(const std::string& n) const {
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

bool ParseMode(const std::string& s, AnimatorConditionMode& out) {
  static const std::pair<const char*, AnimatorConditionMode> kModes[] = {
      {"If", AnimatorConditionMode::If},           {"IfNot", AnimatorConditionMode::IfNot},
      {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
      {"Equals", AnimatorConditionMode::Equals},   {"NotEqual", AnimatorConditionMode::NotEqual}};
  for (auto& [n, m] : kModes)
    if (s == n) {
      out = m;
      return true;
    }
  return false;
}

float Number(const Json& j, const char* key, float fallback) {
  auto it = j.find(key);
  return it != j.end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<float>() : fallback;
}

}  // namespace

std::unique_ptr<AnimatorController> AnimatorController::FromJson(World& world, const Json& j, const std::string& file,
                                                                 std::string& error) {
  if (!j.is_object()) {
    error = "a controller must be a JSON object";
    return nullptr;
  }
  Log& log = world.log();
  auto ctl = std::make_unique<AnimatorController>();
  ctl->path = file;
  if (auto it = j.find("parameters"); it != j.end() && it->is_array()) {
    for (const Json& p : *it) {
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
        log.Warning(file + ": a parameter needs a \"name\": " + p.dump());
        continue;
      }
      AnimatorParameter ap;
      ap.name = p["name"].get<std::string>();
      std::string type = p.value("type", "Float");
      if (type == "Float")
        ap.type = AnimatorControllerParameterType::Float;
      else if (type == "Int")
        ap.type = AnimatorControllerParameterType::Int;
      else if (type == "Bool")
        ap.type = AnimatorControllerParameterType::Bool;
      else if (type == "Trigger")
        ap.type = AnimatorControllerParameterType::Trigger;
      else {
        log.Warning(file + ": parameter \"" + ap.name + "\" has unknown type \"" + type + "\"; using Float");
      }
      if (auto d = p.find("default"); d != p.end()) {
        if (d->is_boolean())
          ap.defaultBool = d->get<bool>();
        else if (d->is_number()) {
          ap.defaultFloat = d->get<float>();
          ap.defaultInt = static_cast<int>(std::lround(d->get<double>()));
          ap.defaultBool = d->get<double>() != 0;
        }
      }
      if (ctl->FindParameter(ap.name) >= 0) {
        log.Warning(file + ": parameter \"" + ap.name + "\" is declared twice; the first counts");
        continue;
      }
      ctl->parameters.push_back(ap);
    }
  }
  auto it = j.find("layers");
  if (it == j.end() || !it->is_array() || it->empty()) {
    error = "a controller needs at least one layer";
    return nullptr;
  }
  for (const Json& lj : *it) {
    AnimatorLayer layer;
    layer.name = lj.value("name", ctl->layers.empty() ? "Base Layer" : "Layer " + std::to_string(ctl->layers.size()));
    layer.weight = Number(lj, "weight", 1);
    std::string where = file + ": layer \"" + layer.name + "\"";
    if (auto sj = lj.find("states"); sj != lj.end() && sj->is_array()) {
      for (const Json& s : *sj) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
          log.Warning(where + ": a state needs a \"name\"");
          continue;
        }
        AnimatorState st;
        st.name = s["name"].get<std::string>();
        st.speed = Number(s, "speed", 1);
        if (auto l = s.find("loop"); l != s.end() && l->is_boolean()) st.loop = l->get<bool>() ? 1 : 0;
        if (auto c = s.find("clip"); c != s.end() && c->is_string() && !c->get<std::string>().empty()) {
          st.clipPath = c->get<std::string>();
          st.clip = world.assets().Load<AnimationClip>(st.clipPath);  // a failure is logged by the loader
        }
        if (auto b = s.find("behaviours"); b != s.end() && b->is_array())
          for (const Json& bj : *b) {
            if (!bj.is_object() || !bj.contains("behaviour") || !bj["behaviour"].is_string()) {
              log.Warning(where + ": state \"" + st.name + "\": a behaviour needs \"behaviour\": its class name");
              continue;
            }
            StateBehaviourEntry entry;
            entry.className = bj["behaviour"].get<std::string>();
            entry.fields = bj;
            entry.fields.erase("behaviour");
            st.behaviours.push_back(std::move(entry));
          }
        if (layer.FindState(st.name) >= 0) {
          log.Warning(where + ": state \"" + st.name + "\" is declared twice; the first counts");
          continue;
        }
        layer.states.push_back(std::move(st));
      }
    }
    if (layer.states.empty()) {
      log.Warning(where + " has no states");
    }
    std::string entry = lj.value("entry", "");
    if (!entry.empty()) {
      int e = layer.FindState(entry);
      if (e < 0)
        log.Warning(where + ": entry state \"" + entry + "\" does not exist; using the first state");
      else
        layer.entry = e;
    }
    // Transitions may sit in the layer (with "from") or inside their state.
    std::vector<std::pair<std::string, const Json*>> pending;
    if (auto tj = lj.find("transitions"); tj != lj.end() && tj->is_array())
      for (const Json& t : *tj) pending.push_back({t.is_object() ? t.value("from", "") : "", &t});
    if (auto sj = lj.find("states"); sj != lj.end() && sj->is_array())
      for (const Json& s : *sj)
        if (s.is_object() && s.contains("transitions") && s["transitions"].is_array())
          for (const Json& t : s["transitions"]) pending.push_back({s.value("name", ""), &t});
    for (auto& [from, tp] : pending) {
      const Json& t = *tp;
      if (!t.is_object()) continue;
      AnimatorTransition tr;
      bool any = from == "Any State" || from == "AnyState";
      tr.from = any ? -1 : layer.FindState(from);
      tr.to = layer.FindState(t.value("to", ""));
      if ((!any && tr.from < 0) || tr.to < 0) {
        log.Warning(where + ": transition " + from + " -> " + t.value("to", "") + " names a state that does not exist");
        continue;
      }
      tr.hasExitTime = t.value("hasExitTime", false);
      tr.exitTime = Number(t, "exitTime", tr.exitTime);
      tr.duration = std::max(0.0f, Number(t, "duration", 0));
      tr.offset = Number(t, "offset", 0);
      tr.canTransitionToSelf = t.value("canTransitionToSelf", true);
      bool ok = true;
      if (auto cj = t.find("conditions"); cj != t.end() && cj->is_array())
        for (const Json& c : *cj) {
          AnimatorCondition cond;
          std::string param = c.is_object() ? c.value("parameter", "") : "";
          cond.parameter = ctl->FindParameter(param);
          std::string mode = c.is_object() ? c.value("mode", "If") : "";
          if (cond.parameter < 0 || !ParseMode(mode, cond.mode)) {
            log.Warning(where + ": transition " + from + " -> " + t.value("to", "") + ": condition on \"" + param +
                        "\" (" + mode + ") names no parameter or mode; the transition is left out");
            ok = false;
            break;
          }
          cond.threshold = Number(c, "threshold", 0);
          tr.conditions.push_back(cond);
        }
      if (!ok) continue;
      if (tr.conditions.empty() && !tr.hasExitTime) {
        log.Warning(where + ": transition " + from + " -> " + t.value("to", "") +
                    " has neither conditions nor an exit time; it would fire at once, so it is left out");
        continue;
      }
      (any ? layer.anyState : layer.transitions).push_back(std::move(tr));
    }
    ctl->layers.push_back(std::move(layer));
  }
  return ctl;
}
