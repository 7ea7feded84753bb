// The same headless run on two machines (x86-64 and the phone's aarch64)
// must end in the same game. Bit-equal floats are not promised: the aarch64
// compiler fuses multiply-adds (in Bullet, which ships built that way, as
// much as in our code), so a rigid body's step rounds differently and a
// rolling body's spin drifts by a degree or two over a few seconds. Nothing
// the game keeps depends on that: a replay re-applies input frame by frame
// and a checkpoint is a name, and what a player sees is within these bounds:
//   - every string, flag, count, name and reference exactly equal;
//   - numbers within kDistance (positions in metres, velocities in m/s);
//   - orientations (Euler "rotation"/"localRotation") within kAngleDegrees of
//     each other as rotations, so 359° and -1° agree;
//   - the poses of a rigged model and its joints within kCarried: the model
//     rides a body whose spin may drift kAngleDegrees apart (the rolling
//     crawler), so a joint 0.4 m out lies that far apart too, though the body's
//     own centre agrees to a millionth of a metre. The model is only drawn.
// scripts/arm64-test.sh gives the two dumps through GAME_DUMP_NATIVE and
// GAME_DUMP_OTHER; without them the check on real dumps is skipped.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/math/quaternion.h"

namespace {

using Json = nlohmann::json;

constexpr double kDistance = 1e-4;
constexpr float kAngleDegrees = 3.0f;
constexpr double kCarried = 0.4 * kAngleDegrees * 3.14159265358979 / 180;  // about 2 cm

bool IsPose(const std::string& key) { return key == "position" || key == "localPosition"; }

bool IsEuler(const std::string& key) { return key == "rotation" || key == "localRotation"; }

bool IsVector3(const Json& j) {
  return j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number();
}

void Compare(const Json& a, const Json& b, const std::string& where, const std::string& key,
             std::vector<std::string>& out, bool carried = false) {
  if (IsEuler(key) && IsVector3(a) && IsVector3(b)) {
    Quaternion qa = Quaternion::Euler(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
    Quaternion qb = Quaternion::Euler(b[0].get<float>(), b[1].get<float>(), b[2].get<float>());
    const float angle = Quaternion::Angle(qa, qb);
    if (!(angle <= kAngleDegrees)) out.push_back(where + ": turned " + std::to_string(angle) + " degrees apart");
    return;
  }
  if (a.is_number() && b.is_number()) {
    const double d = std::fabs(a.get<double>() - b.get<double>());
    if (!(d <= (carried && IsPose(key) ? kCarried : kDistance)))
      out.push_back(where + ": " + a.dump() + " vs " + b.dump());
    return;
  }
  if (a.type() != b.type()) {
    out.push_back(where + ": " + a.dump() + " vs " + b.dump());
    return;
  }
  if (a.is_object()) {
    for (const auto& [k, v] : a.items()) {
      if (!b.contains(k))
        out.push_back(where + "/" + k + ": only in the first");
      else
        Compare(v, b[k], where + "/" + k, k, out, carried);
    }
    for (const auto& [k, v] : b.items())
      if (!a.contains(k)) out.push_back(where + "/" + k + ": only in the second");
    return;
  }
  if (a.is_array()) {
    if (a.size() != b.size()) {
      out.push_back(where + ": " + std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " entries");
      return;
    }
    for (size_t i = 0; i < a.size(); ++i) Compare(a[i], b[i], where + "/" + std::to_string(i), key, out, carried);
    return;
  }
  if (a != b) out.push_back(where + ": " + a.dump() + " vs " + b.dump());
}

// Whether the object at `path` is a rigged model or one of its joints.
bool OnRiggedModel(const std::vector<std::string>& models, const std::string& path) {
  for (const std::string& m : models)
    if (path == m || path.starts_with(m + "/")) return true;
  return false;
}

std::vector<std::string> Differences(const Json& a, const Json& b) {
  std::vector<std::string> out;
  if (!a.is_object() || !b.is_object() || !a.contains("objects") || !b.contains("objects") ||
      !a["objects"].is_array() || !b["objects"].is_array() || a["objects"].size() != b["objects"].size()) {
    Compare(a, b, "", "", out);
    return out;
  }
  std::vector<std::string> models;
  for (const Json& o : a["objects"])
    for (const Json& c : o.value("components", Json::array()))
      if (c.is_object() && c.value("type", "") == "SkinnedMesh") models.push_back(o.value("path", ""));
  Json restA = a, restB = b;
  restA.erase("objects");
  restB.erase("objects");
  Compare(restA, restB, "", "", out);
  for (size_t i = 0; i < a["objects"].size(); ++i) {
    const Json& oa = a["objects"][i];
    const bool carried = oa.is_object() && OnRiggedModel(models, oa.value("path", ""));
    Compare(oa, b["objects"][i], "/objects/" + std::to_string(i), "", out, carried);
  }
  return out;
}

Json Dump(const char* positions, const char* rotation, const char* name = "Crawler") {
  return Json::parse(std::string(R"({"frame": 299, "objects": [{"path": ")") + name + R"(", "position": )" + positions +
                     R"(, "rotation": )" + rotation + R"(, "components": [{"isKinematic": false}]}]})");
}

}  // namespace

TEST(CrossMachineDump, ToleratesRoundingButNotADifferentGame) {
  // The base dump also holds a rigged model on the crawler, with one joint.
  auto withModel = [](Json d, const char* jointPosition) {
    d["objects"].push_back(Json::parse(R"({"path": "Crawler/Model", "position": [1.0, 0.55, -2.0],
                                          "components": [{"type": "SkinnedMesh"}]})"));
    d["objects"].push_back(Json::parse(std::string(R"({"path": "Crawler/Model/Leg", "position": )") + jointPosition +
                                       R"(, "components": []})"));
    return d;
  };
  auto Dump = [&](const char* positions, const char* rotation, const char* name = "Crawler") {
    return withModel(::Dump(positions, rotation, name), "[1.0, 0.55, -2.0]");
  };
  auto Joint = [&](const char* jointPosition) {
    return withModel(::Dump("[1.0, 0.55, -2.0]", "[21.4, 16.5, 121.5]"), jointPosition);
  };
  const Json base = Dump("[1.0, 0.55, -2.0]", "[21.4, 16.5, 121.5]");
  struct Case {
    const char* what;
    Json other;
    bool agrees;
  };
  const Case cases[] = {
      {"the same dump", base, true},
      {"positions a rounding apart", Dump("[1.00000006, 0.5500001, -2.0]", "[21.4, 16.5, 121.5]"), true},
      {"a rolling body's spin two degrees apart", Dump("[1.0, 0.55, -2.0]", "[22.6, 14.7, 122.9]"), true},
      {"the same orientation written another way", Dump("[1.0, 0.55, -2.0]", "[21.4, 16.5, -238.5]"), true},
      {"a body a millimetre off", Dump("[1.001, 0.55, -2.0]", "[21.4, 16.5, 121.5]"), false},
      {"a body turned the other way", Dump("[1.0, 0.55, -2.0]", "[21.4, 196.5, 121.5]"), false},
      {"a rigged model's joint carried a centimetre off", Joint("[1.01, 0.55, -2.0]"), true},
      {"a rigged model's joint a metre off", Joint("[2.0, 0.55, -2.0]"), false},
      {"another object", Dump("[1.0, 0.55, -2.0]", "[21.4, 16.5, 121.5]", "Spindra"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(Differences(base, c.other).empty(), c.agrees) << c.what;

  Json missing = base;
  missing["objects"][0]["components"][0].erase("isKinematic");
  EXPECT_EQ(Differences(base, missing),
            std::vector<std::string>{"/objects/0/components/0/isKinematic: only in the first"});
  Json extra = base;
  extra["objects"].push_back(base["objects"][0]);
  EXPECT_FALSE(Differences(base, extra).empty());
}

TEST(CrossMachineDump, NativeAndOtherMachineAgree) {
  const char* native = std::getenv("GAME_DUMP_NATIVE");
  const char* other = std::getenv("GAME_DUMP_OTHER");
  if (!native || !other) GTEST_SKIP() << "no dumps to compare (scripts/arm64-test.sh gives them)";
  std::ifstream fa(native), fb(other);
  const Json a = Json::parse(fa, nullptr, false);
  const Json b = Json::parse(fb, nullptr, false);
  ASSERT_TRUE(a.is_object()) << native;
  ASSERT_TRUE(b.is_object()) << other;
  ASSERT_FALSE(a["objects"].empty());
  std::string report;
  for (const std::string& d : Differences(a, b)) report += d + "\n";
  EXPECT_TRUE(report.empty()) << report;
}
