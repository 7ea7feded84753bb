/*
 * Builds animation clips from clip JSON or from a model's rigged animation, then turns a clip and
 * a time into changes on game objects. Sample evaluates the curves into a list, BlendSamples can
 * mix a second list into it, and ApplySamples writes the result to transforms, active flags and
 * component fields. Samples point at the curves inside their clip, so the clip must stay alive and
 * its curves unchanged until they are applied. Events take a separate path: EventsBetween picks
 * them by time and FireClipEvent delivers them.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/anim/anim_files.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/math/quaternion.h"
#include "platform/reflect/registry.h"
#include "platform/render/mesh.h"
#include "platform/render/skinned_mesh.h"

using Json = nlohmann::json;

// Writes Width() floats to out and leaves the others alone; with no keys it writes nothing. The
// keys must be in ascending time order. Times outside the keys hold the nearest end, so wrapping
// the time for a loop is up to the caller.
void ClipCurve::Evaluate(float t, float out[4]) const {
  int w = Width();
  if (keys.empty()) return;
  // A clip time gone bad (NaN from a runaway speed) holds the first key.
  if (std::isnan(t) || t <= keys.front().time) {
    std::copy(keys.front().value, keys.front().value + w, out);
    return;
  }
  if (t >= keys.back().time) {
    std::copy(keys.back().value, keys.back().value + w, out);
    return;
  }
  // Finds the first key strictly later than t. With keys at 0, 1 and 2 and t = 1, b is the key at
  // 2 and a the key at 1, so a time that falls on a key gives exactly that key's value.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const ClipKey& k) { return v < k.time; });
  // With sorted keys the two checks above already rule this out; it keeps *it and it - 1 inside
  // the vector if the times are out of order.
  if (it == keys.end() || it == keys.begin()) {
    const ClipKey& k = it == keys.end() ? keys.back() : keys.front();
    std::copy(k.value, k.value + w, out);
    return;
  }
  const ClipKey& b = *it;
  const ClipKey& a = *(it - 1);
  // A stepped curve keeps the earlier key until the next one's time. Active steps whatever its
  // interpolation, since an object cannot be half on.
  if (constant || property == CurveProperty::Active) {
    std::copy(a.value, a.value + w, out);
    return;
  }
  // Keys at 1 and 3 with t = 1.5 give a span of 2 and u = 0.25, so values 10 and 20 yield 12.5. A
  // zero span takes the later key instead of dividing by zero.
  float span = b.time - a.time;
  float u = span > 0 ? (t - a.time) / span : 1;
  if (property == CurveProperty::LocalQuaternion) {
    Quaternion q = Quaternion::Slerp(Quaternion(a.value[0], a.value[1], a.value[2], a.value[3]),
                                     Quaternion(b.value[0], b.value[1], b.value[2], b.value[3]), u);
    out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    return;
  }
  // Euler rotations are mixed number by number too, so keys of 0 and 360 pass through 180 and make
  // a full turn, which a quaternion blend would lose.
  for (int i = 0; i < w; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
}

namespace {

Arg ArgOf(const Json& v) { return reflect_detail::ArgFromJson(v); }

// Width 1 takes a number or a boolean, stored as 1 or 0; any other width needs an array of exactly
// three numbers. On false, out may be partly written. Four-value quaternions never come this way,
// because ReadTarget does not choose LocalQuaternion.
bool ReadValue(const Json& v, int width, float out[3]) {
  if (width == 1) {
    if (v.is_boolean())
      out[0] = v.get<bool>() ? 1.0f : 0.0f;
    else if (v.is_number())
      out[0] = v.get<float>();
    else
      return false;
    return std::isfinite(out[0]);
  }
  if (!v.is_array() || v.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

}  // namespace

// A '#' in the path selects a clip inside a model: "hero.glb#Walk" loads Walk from hero.glb. Any
// other path is read as a clip JSON file.
std::unique_ptr<AnimationClip> AnimationClip::LoadAsset(World& world, const std::string& path, std::string& error) {
  if (size_t hash = path.find('#'); hash != std::string::npos)
    return FromModel(world, path.substr(0, hash), path.substr(hash + 1), error);
  Json j;
  if (!world.assets().reader().ReadJson(path, j, error)) return nullptr;
  return FromJson(world, j, path, error);
}

namespace {

// Which transform property or component field a curve drives; false for an unknown name.
bool ReadTarget(const ClipCurveFile& c, ClipCurve& curve) {
  curve.path = c.path;
  curve.component = c.component;
  const std::string& prop = c.property;
  // The field name is accepted unchecked, since the component it belongs to is only found when
  // ApplySamples runs; a wrong name is reported there.
  if (!curve.component.empty() && curve.component != "Transform" && curve.component != "GameObject") {
    curve.property = CurveProperty::ComponentFloat;
    curve.field = prop;
  } else if (prop == "localPosition" || prop == "position") {
    // The short names are aliases, so "position" also drives the local position, not a world one.
    curve.property = CurveProperty::LocalPosition;
  } else if (prop == "localRotation" || prop == "localEulerAngles" || prop == "rotation") {
    curve.property = CurveProperty::LocalRotation;
  } else if (prop == "localScale" || prop == "scale") {
    curve.property = CurveProperty::LocalScale;
  } else if (prop == "active" || prop == "m_IsActive") {
    curve.property = CurveProperty::Active;
  } else {
    return false;
  }
  return true;
}

// Accepts [0.5, [0, 90, 0]] as well as {"time": 0.5, "value": true}, the value's shape depending
// on the curve's width. On false the key may be half filled and must be dropped.
bool ReadKey(const Json& k, int width, ClipKey& key) {
  bool ok = false;
  if (k.is_array() && k.size() == 2 && k[0].is_number()) {
    key.time = k[0].get<float>();
    ok = ReadValue(k[1], width, key.value);
  } else if (k.is_object() && k.contains("time") && k["time"].is_number() && k.contains("value")) {
    key.time = k["time"].get<float>();
    ok = ReadValue(k["value"], width, key.value);
  }
  return ok && std::isfinite(key.time);
}

}  // namespace

// Returns null only when the file cannot be read into a ClipFile. A bad curve, key or event is
// logged and left out, so the rest of the clip still plays.
std::unique_ptr<AnimationClip> AnimationClip::FromJson(World& world, const Json& j, const std::string& file,
                                                       std::string& error) {
  ClipFile in;
  if (!ReadFileRecord(world, file, j, in, error)) return nullptr;
  Log& log = world.log();
  auto clip = std::make_unique<AnimationClip>();
  clip->path = file;
  if (in.length > 0)
    clip->length = in.length;
  else
    log.Warning(file + ": length: must be a positive number; using 1");
  clip->loop = in.loop;
  for (size_t i = 0; i < in.curves.size(); ++i) {
    const ClipCurveFile& c = in.curves[i];
    std::string where = file + ": curves[" + std::to_string(i) + "]";
    ClipCurve curve;
    if (!ReadTarget(c, curve)) {
      log.Warning(where + ": unknown property \"" + c.property + "\" (a component float needs \"component\")");
      continue;
    }
    curve.constant = c.interpolation == "constant";
    for (const Json& k : c.keys) {
      ClipKey key;
      // Width() depends on the property, so ReadTarget has to run before any key is read.
      if (ReadKey(k, curve.Width(), key))
        curve.keys.push_back(key);
      else
        log.Warning(where + ": a key is not [time, value] of the right kind: " + k.dump());
    }
    // Evaluate's binary search needs this order. A stable sort keeps file order for equal times,
    // so two middle keys at time 1 with values 0 and 5 make a jump: just before 1 the curve nears
    // 0, at 1 it is 5.
    std::stable_sort(curve.keys.begin(), curve.keys.end(),
                     [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
    if (curve.keys.empty()) {
      log.Warning(where + " has no keys");
      continue;
    }
    clip->curves.push_back(std::move(curve));
  }
  for (size_t i = 0; i < in.events.size(); ++i) {
    const ClipEventFile& e = in.events[i];
    // A missing "time" arrives as NaN, the record's default, and is caught by the finite check.
    if (!std::isfinite(e.time) || e.function.empty()) {
      log.Warning(file + ": events[" + std::to_string(i) + "]: an event needs a numeric \"time\" and a \"function\"");
      continue;
    }
    ClipEvent ev;
    ev.time = e.time;
    ev.function = e.function;
    ev.arg = ArgOf(e.arg);
    clip->events.push_back(std::move(ev));
  }
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
  return clip;
}

// Copies the tracks of a model's clip into curves aimed at joint paths. The keys are copied by
// value, so the finished clip does not point into the model.
std::unique_ptr<AnimationClip> AnimationClip::FromModel(World& world, const std::string& modelPath,
                                                        const std::string& clipName, std::string& error) {
  Mesh* model = world.assets().Load<Mesh>(modelPath);
  if (!model) {
    error = "the model " + modelPath + " did not load";
    return nullptr;
  }
  const MeshClip* source = model->FindClip(clipName);
  // The clip's tracks refer to joints by index in the skin, so a model without a skin is refused
  // even if it has a clip of that name.
  if (!model->skin || !source) {
    std::string names;
    if (model->clips)
      for (const MeshClip& c : *model->clips) names += (names.empty() ? "" : ", ") + c.name;
    error = modelPath + " has no rigged animation \"" + clipName + "\"" +
            (names.empty() ? std::string(" (it has none)") : " (it has " + names + ")");
    return nullptr;
  }
  auto clip = std::make_unique<AnimationClip>();
  clip->name = clipName;
  clip->length = source->length > 0 ? source->length : 1;
  clip->loop = source->loop;
  for (const MeshClip::Track& track : source->tracks) {
    if (track.joint < 0 || track.joint >= static_cast<int>(model->skin->joints.size())) continue;
    ClipCurve curve;
    curve.path = model->skin->joints[track.joint].path;
    curve.constant = track.step;
    // Joint paths start at the skeleton, not at the animated object; this flag makes ApplySamples
    // look them up from the SkinnedMesh's transform.
    curve.onSkeleton = true;
    curve.property = track.channel == MeshClip::Channel::Rotation      ? CurveProperty::LocalQuaternion
                     : track.channel == MeshClip::Channel::Translation ? CurveProperty::LocalPosition
                                                                       : CurveProperty::LocalScale;
    const size_t width = curve.Width();
    // Stops before a key whose values are incomplete: with width 3, three times and 8 values give
    // two keys, as the third would need 9. Keys keep the track's order, which must already be
    // ascending for Evaluate.
    for (size_t k = 0; k < track.times.size() && (k + 1) * width <= track.values.size(); ++k) {
      ClipKey key;
      key.time = track.times[k];
      std::copy(track.values.begin() + k * width, track.values.begin() + (k + 1) * width, key.value);
      curve.keys.push_back(key);
    }
    if (!curve.keys.empty()) clip->curves.push_back(std::move(curve));
  }
  return clip;
}

// "hero.glb#Walk" gives "Walk" and "anims/walk.anim.json" gives "walk". The name member is used
// only when the path yields nothing.
std::string AnimationClip::ClipName() const {
  if (path.find('#') != std::string::npos) return path.substr(path.find('#') + 1);
  std::string n = path.substr(path.find_last_of('/') + 1);
  // The longer suffix is tried first; otherwise "walk.anim.json" would become "walk.anim".
  for (const char* suffix : {".anim.json", ".json"})
    if (n.size() > std::strlen(suffix) && n.compare(n.size() - std::strlen(suffix), std::string::npos, suffix) == 0)
      return n.substr(0, n.size() - std::strlen(suffix));
  return n.empty() ? name : n;
}

// Gives one sample per curve, in curve order. Clearing keeps the vector's capacity, so a caller
// can reuse it each frame without allocating again.
void AnimationClip::Sample(float time, std::vector<CurveSample>& out) const {
  out.clear();
  out.reserve(curves.size());
  for (const ClipCurve& c : curves) {
    CurveSample s;
    s.curve = &c;
    c.Evaluate(time, s.value);
    out.push_back(s);
  }
}

void AnimationClip::EventsBetween(float from, float to, std::vector<const ClipEvent*>& out) const {
  for (const ClipEvent& e : events)
    if (e.time > from && e.time <= to) out.push_back(&e);
}

namespace {
// Euler and quaternion rotations of one object count as different targets, because their values
// are laid out differently and cannot be mixed directly.
bool SameTarget(const ClipCurve& a, const ClipCurve& b) {
  return a.property == b.property && a.path == b.path && a.component == b.component && a.field == b.field;
}
}  // namespace

// Moves a towards b in place: t = 0 keeps a, t = 1 gives b. A target found only in b is added at
// full value whatever t is, and one found only in a stays as it was.
void BlendSamples(std::vector<CurveSample>& a, const std::vector<CurveSample>& b, float t) {
  for (const CurveSample& sb : b) {
    auto it = std::find_if(a.begin(), a.end(), [&](const CurveSample& s) { return SameTarget(*s.curve, *sb.curve); });
    if (it == a.end()) {
      a.push_back(sb);
      continue;
    }
    const ClipCurve& c = *sb.curve;
    if (c.property == CurveProperty::Active) {
      if (t >= 0.5f) it->value[0] = sb.value[0];
    } else if (c.property == CurveProperty::LocalQuaternion) {
      Quaternion q = Quaternion::Slerp(Quaternion(it->value[0], it->value[1], it->value[2], it->value[3]),
                                       Quaternion(sb.value[0], sb.value[1], sb.value[2], sb.value[3]), t);
      it->value[0] = q.x, it->value[1] = q.y, it->value[2] = q.z, it->value[3] = q.w;
    } else if (c.property == CurveProperty::LocalRotation) {
      // Mixing the raw angles would take 350 and 10 to 180 at the halfway point, so the blend goes
      // through quaternions and back to the Euler angles this sample must hold.
      Quaternion q = Quaternion::Slerp(Quaternion::Euler(it->value[0], it->value[1], it->value[2]),
                                       Quaternion::Euler(sb.value[0], sb.value[1], sb.value[2]), t);
      Vector3 e = q.eulerAngles();
      it->value[0] = e.x;
      it->value[1] = e.y;
      it->value[2] = e.z;
    } else {
      for (int i = 0; i < c.Width(); ++i) it->value[i] += (sb.value[i] - it->value[i]) * t;
    }
  }
}

// Finds each curve's target by path below root and writes only values that differ. A missing
// target is logged once and skipped, so the other curves still apply and the log does not fill up
// every frame.
void ApplySamples(World& world, GameObject* root, const std::vector<CurveSample>& samples) {
  Transform* skeleton = nullptr;
  // Tells "not searched yet" from "searched and found none", so a root without a SkinnedMesh is
  // searched once per call, not once per curve.
  bool skeletonLooked = false;
  for (const CurveSample& s : samples) {
    const ClipCurve& c = *s.curve;
    Transform* base = root->transform();
    if (c.onSkeleton) {
      if (!skeletonLooked) {
        skeletonLooked = true;
        auto* rigged = root->GetComponentInChildren<SkinnedMesh>();
        skeleton = rigged ? rigged->transform() : nullptr;
        if (!skeleton)
          world.log().Once("anim-skeleton:" + root->Path(), LogLevel::Warning,
                           "Animation: '" + root->Path() + "' plays a model's clip but has no SkinnedMesh to pose");
      }
      if (!skeleton) continue;
      base = skeleton;
    }
    Transform* t = c.path.empty() ? base : base->Find(c.path);
    if (!t) {
      world.log().Once("anim-path:" + root->Path() + "/" + c.path, LogLevel::Warning,
                       "Animation: '" + root->Path() + "' has no child '" + c.path + "' to animate");
      continue;
    }
    Vector3 v(s.value[0], s.value[1], s.value[2]);
    switch (c.property) {
      case CurveProperty::LocalPosition:
        if (t->localPosition() != v) t->SetLocalPosition(v);
        break;
      case CurveProperty::LocalRotation: {
        Quaternion q = Quaternion::Euler(v);
        // For unit quaternions the dot product is the cosine of half the angle between them, so a
        // value near 1 means there is nothing to change.
        if (Quaternion::Dot(q, t->localRotation()) < 0.9999999f) t->SetLocalRotation(q);
        break;
      }
      case CurveProperty::LocalScale:
        if (t->localScale() != v) t->SetLocalScale(v);
        break;
      case CurveProperty::LocalQuaternion: {
        // Held and stepped keys arrive as copied from the model, so the length is brought back to
        // 1 before the comparison and the write.
        Quaternion q = Quaternion(s.value[0], s.value[1], s.value[2], s.value[3]).Normalized();
        if (Quaternion::Dot(q, t->localRotation()) < 0.9999999f) t->SetLocalRotation(q);
        break;
      }
      case CurveProperty::Active: {
        bool on = s.value[0] > 0.5f;
        if (t->gameObject()->activeSelf() != on) t->gameObject()->SetActive(on);
        break;
      }
      case CurveProperty::ComponentFloat: {
        Component* comp = t->gameObject()->GetComponent(c.component);
        // The lookup uses the component's runtime type. The field may be declared by a base class,
        // which is why its owner converts the pointer before the read below.
        const ClassInfo* info = comp ? Registry::Default().FindByType(typeid(*comp)) : nullptr;
        const FieldInfo* field = nullptr;
        if (info) field = info->FindField(c.field);
        if (!field || !field->read) {
          world.log().Once(
              "anim-field:" + t->gameObject()->Path() + ":" + c.component + "." + c.field, LogLevel::Warning,
              "Animation: '" + t->gameObject()->Path() + "' has no " + c.component + "." + c.field + " to animate");
          break;
        }
        LoadContext ctx;
        ctx.world = &world;
        ctx.objectPath = t->gameObject()->Path();
        ctx.component = c.component;
        try {
          // Passing the sample through the field's JSON reader lets one path serve fields of
          // different types. A reader that throws on a number is logged, and the remaining samples
          // go on.
          field->read(field->owner->Self(comp), Json(s.value[0]), ctx);
        } catch (const std::exception& e) {
          world.log().Once("anim-field-type:" + ctx.objectPath + ":" + c.field, LogLevel::Warning,
                           "Animation: " + c.component + "." + c.field + " on '" + ctx.objectPath +
                               "' does not take a number: " + e.what());
        }
        break;
      }
    }
  }
}

// Looks for a receiver first, so that a misspelled function name is reported, once per object and
// name, instead of vanishing silently.
void FireClipEvent(World& world, GameObject* go, const ClipEvent& e) {
  bool received = false;
  for (const auto& c : go->components()) {
    // A component about to be destroyed does not count as a receiver.
    if (c->destroyRequested()) continue;
    const ClassInfo* info = Registry::Default().FindByType(typeid(*c));
    if (info && info->FindOperation(e.function)) received = true;
  }
  if (!received) {
    world.log().Once("anim-event:" + go->Path() + ":" + e.function, LogLevel::Error,
                     "AnimationEvent '" + e.function + "' on '" + go->Path() + "' has no receiver!");
    return;
  }
  // Sent after the loop over the components has ended, so a handler that adds or removes
  // components cannot upset that loop.
  world.SendMessage(go, e.function, e.arg);
}
