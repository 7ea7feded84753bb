#pragma once
// A headless world with the whole game registered, and builders for the small
// scenes the enemy tests play: a floor to walk on, a player, and AI rigs.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "enemies/kestra/ai_data.h"
#include "enemies/kestra/enemy_ai.h"
#include "enemies/kestra/enemy_radar.h"
#include "enemies/kestra/health_and_damage.h"
#include "enemy_scene_test.h"
#include "platform/audio/audio_system.h"
#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/reflect/registry.h"
#include "platform/testing/test_world.h"

using Json = nlohmann::json;
using Tarnel::Kestra::Enemy::AIData;
using Tarnel::Kestra::Enemy::EnemyAI;
using Tarnel::Kestra::Enemy::EnemyRadar;
using Tarnel::Kestra::HealthAndDamage::EnemyHealthManager;
using Tarnel::Kestra::HealthAndDamage::PlayerHealthManager;

class EnemyTest : public EnemySceneTest {
 protected:
  // Scene pieces besides the floor and walls; ids below 100 are free for a
  // test's own objects.
  // The player: a capsule carrying the health manager (unless told not to).
  static Json Player(std::vector<float> pos, bool withHealth = true) {
    Json components = Json::array({{{"component", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}},
                                   {{"component", "AudioSource"}, {"playOnAwake", false}, {"volume", 0.3}}});
    if (withHealth) components.push_back({{"component", "Tarnel.Kestra.HealthAndDamage.PlayerHealthManager"}});
    return {{"id", 50}, {"name", "Player"}, {"tag", "Player"}, {"position", pos}, {"components", components}};
  }
  // A rig: root `id` with AIData settings, waypoints at root-local points,
  // the body at `body` (local) turned by `yaw`, with optional animator controller.
  static std::vector<Json> Rig(int id, Json data, std::vector<std::vector<float>> waypoints, std::vector<float> body,
                               float yaw = 0, const std::string& controller = "") {
    data["component"] = "Tarnel.Kestra.Enemy.AIData";
    std::vector<Json> out;
    out.push_back({{"id", id},
                   {"name", "Rig" + std::to_string(id)},
                   {"components", Json::array({data, {{"component", "Tarnel.Kestra.Enemy.KestraIdentifier"}}})}});
    for (size_t i = 0; i < waypoints.size(); ++i)
      out.push_back({{"id", id + 1 + static_cast<int>(i)},
                     {"name", "Waypoint" + std::to_string(i)},
                     {"parent", id},
                     {"position", waypoints[i]},
                     {"components", Json::array({{{"component", "WaypointIdentifier"}}})}});
    Json components = Json::array({{{"component", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}},
                                   {{"component", "NavMeshAgent"}, {"baseOffset", 1}, {"radius", 0.4}}});
    if (!controller.empty()) components.push_back({{"component", "Animator"}, {"controller", controller}});
    components.push_back({{"component", "Tarnel.Kestra.Enemy.EnemyAI"}});
    components.push_back({{"component", "Tarnel.Kestra.HealthAndDamage.EnemyHealthManager"}});
    out.push_back({{"id", id + 50},
                   {"name", "Body"},
                   {"tag", "Enemy"},
                   {"parent", id},
                   {"position", body},
                   {"rotation", {0, yaw, 0}},
                   {"components", components}});
    return out;
  }
  template <class... Parts>
  static std::vector<Json> Scene(Parts&&... parts) {
    std::vector<Json> all;
    (Append(all, std::forward<Parts>(parts)), ...);
    return all;
  }
  static void Append(std::vector<Json>& all, const Json& one) { all.push_back(one); }
  static void Append(std::vector<Json>& all, const std::vector<Json>& many) {
    all.insert(all.end(), many.begin(), many.end());
  }

  EnemyAI* AI(int rig) {
    GameObject* body = Find("Rig" + std::to_string(rig) + "/Body");
    return body ? body->GetComponent<EnemyAI>() : nullptr;
  }
  EnemyRadar* Radar(int rig) {
    EnemyAI* ai = AI(rig);
    return ai && ai->radar() ? ai->radar()->GetComponent<EnemyRadar>() : nullptr;
  }
  float& PlayerHealth() { return PlayerHealthManager::currentPlayerHealth(world()); }

  int SoundCount(const std::string& clip) {
    int n = 0;
    for (const auto& s : world().Get<AudioSystem>()->sounds())
      if (s.clip == clip) ++n;
    return n;
  }
};
