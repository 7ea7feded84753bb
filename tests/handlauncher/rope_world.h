#pragma once
// A headless world for the rope hands and the hand devices: registration of
// what they stand on, and small builders for walls, hands and triggers.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "handlauncher/hand_devices.h"
#include "handlauncher/handlauncher_classes.h"
#include "handlauncher/rope_hands.h"
#include "platform/anim/anim_classes.h"
#include "platform/audio/audio_classes.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/render_classes.h"
#include "platform/testing/test_world.h"
#include "platform/ui/ui_classes.h"

class RopeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Registry& r = Registry::Default();
    RegisterPhysicsClasses(r);
    RegisterRenderClasses(r);
    RegisterAudioClasses(r);
    RegisterAnimClasses(r);
    RegisterUiClasses(r);
    RegisterHandlauncherClasses(r);
    r.Finish();
  }
  void SetUp() override { tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR); }

  World& w() { return tw->world(); }

  GameObject* At(const std::string& name, Vector3 position, GameObject* parent = nullptr) {
    GameObject* go = tw->Create(name, parent ? parent->transform() : nullptr);
    if (parent)
      go->transform()->SetLocalPosition(position);
    else
      go->transform()->SetPosition(position);
    return go;
  }
  // A static box on the Default layer.
  GameObject* Wall(Vector3 center, Vector3 size) {
    GameObject* go = At("Wall", center);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
  }
  // A trigger box that a device sits on.
  GameObject* Zone(const std::string& name, Vector3 center, Vector3 size) {
    GameObject* go = At(name, center);
    go->layer = kIgnoreRaycastLayer;
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return go;
  }
  // Something that can touch triggers: a kinematic body with a small trigger sphere.
  GameObject* Toucher(const std::string& name, Vector3 position) {
    GameObject* go = At(name, position);
    go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* s = go->AddComponent<SphereCollider>();
    s->SetRadius(0.2f);
    s->SetIsTrigger(true);
    return go;
  }
  GrabHands* RopeHand(GameObject* go, Hands which) {
    auto* h = go->AddComponent<GrabHands>();
    h->hand = which;
    return h;
  }

  std::unique_ptr<TestWorld> tw;
};
