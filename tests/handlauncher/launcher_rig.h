/*
 * Prepares everything a launcher test needs before its body runs. Classes are registered once per
 * suite; then each test gets a new world, in which an object tree is built, handed piece by piece
 * to one Vexhookkit and stepped three times. From there a test places targets, presses buttons or
 * keys through helpers that also advance frames, and reads the outcome from the fixture's
 * pointers, the component states or the list of started sounds. Objects placed later need another
 * Settle before a shot can be expected to find them.
 */
#pragma once
// A headless world with the player's launcher rig built in code: the player
// body at (0, 1, 0) facing +z (no gravity, so every move is the launcher's),
// the left hand ahead of x = -0.3 and the right slot ahead of x = +0.3, and
// helpers to put targets in a hand's line of fire and to press the fire keys.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "handlauncher/handlauncher_classes.h"
#include "handlauncher/vexhookkit.h"
#include "platform/audio/audio_classes.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/effects.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_classes.h"
#include "platform/testing/test_world.h"

// Layers the rig's masks use besides the named ones of the project.
constexpr int kCrateLayer = 16;
// These are layer indices, while the kit's fields take bit masks, so each is shifted on
// assignment: layer 8 becomes 1 << 8, that is 256. An index given to a mask field directly would
// select other layers.
constexpr int kBatteryLayer = 17;
constexpr int kHandleLayer = 8;
constexpr int kScannerLayer = 9;
constexpr int kSupplyLayer = 10;
constexpr int kReceiverLayer = 11;

// All class groups go into the shared default registry first, and Finish closes the sequence, so a
// new group belongs above that call.
inline void RegisterLauncherFacilities() {
  Registry& r = Registry::Default();
  RegisterPhysicsClasses(r);
  RegisterRenderClasses(r);
  RegisterAudioClasses(r);
  RegisterHandlauncherClasses(r);
  r.Finish();
}

// Base fixture for launcher tests. A subclass that overrides SetUp must call this one first,
// because the helpers use tw and the rig pointers without checking them.
class LauncherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterLauncherFacilities(); }

  void SetUp() override {
    tw = std::make_unique<TestWorld>(GAME_ASSETS_DIR);
    BuildRig();
    Settle();
  }

  World& w() { return tw->world(); }
  float dt() const { return tw->dt; }

  // A null parent makes a root object, for which the local offset is also the world position.
  GameObject* Child(const std::string& name, GameObject* parent, Vector3 local = {}) {
    GameObject* go = tw->Create(name, parent ? parent->transform() : nullptr);
    go->transform()->SetLocalPosition(local);
    return go;
  }
  template <class T>
  T* Load(const std::string& path) {
    return w().assets().Load<T>(path);
  }

  // The object tree comes first and the kit last, since the kit's fields are filled with pointers
  // to objects that must already exist. All of it happens before the first frame is stepped.
  void BuildRig() {
    player = tw->Create("Player");
    player->tag = "Player";
    // Layer 12 is in none of the masks given to the kit below (8 to 11, 16 and 17), so the
    // player's own capsule does not count as a target.
    player->layer = 12;
    player->transform()->SetPosition(Vector3(0, 1, 0));
    body = player->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    // Contacts could otherwise turn the body away from +z, and targets placed straight ahead would
    // no longer be in line with the hands.
    body->SetConstraints(RigidbodyConstraints::FreezeRotation);
    auto* capsule = player->AddComponent<CapsuleCollider>();
    // The radius is smaller than the hands' sideways offset of 0.3, so both hands sit 0.1 outside
    // the capsule.
    capsule->SetRadius(0.2f);
    capsule->SetHeight(1.8f);
    source = player->AddComponent<AudioSource>();
    source->playOnAwake = false;

    // Holders and homes coincide at the start but have separate roles: the holders carry the
    // battery mounts and give the kit its ogpos transforms, while the homes are the parents of the
    // hands.
    GameObject* leftHolder = Child("LeftHolder", player, {-0.3f, 0, 0});
    GameObject* rightHolder = Child("RightHolder", player, {0.3f, 0, 0});
    leftHome = Child("LeftHome", player, {-0.3f, 0, 0});
    leftHand = Child("LeftHand", leftHome);
    // The green hand, the purple hand and the flare slot share one place on the right, so a target
    // at kRight is in line with whichever is in use.
    greenHome = Child("GreenHome", player, {0.3f, 0, 0});
    greenHand = Child("GreenHand", greenHome);
    purpleHome = Child("PurpleHome", player, {0.3f, 0, 0});
    purpleHand = Child("PurpleHand", purpleHome);
    flareSlot = Child("FlareSlot", player, {0.3f, 0, 0});
    barrel = Child("Barrel", flareSlot, {0, 0, 0.2f});
    // Offsets add up through the holder: the left mount ends at (-0.45, 0.7, 0) in the world,
    // outside and below the hand.
    leftMount = Child("LeftBatteryMount", leftHolder, {-0.15f, -0.3f, 0});
    rightMount = Child("RightBatteryMount", rightHolder, {0.15f, -0.3f, 0});
    GameObject* leftCableHolder = Child("LeftCableHolder", player, {-0.2f, 0.1f, -0.2f});
    GameObject* rightCableHolder = Child("RightCableHolder", player, {0.2f, 0.1f, -0.2f});
    leftCable = Child("LeftCable", player)->AddComponent<LineRenderer>();
    greenCable = Child("GreenCable", player)->AddComponent<LineRenderer>();
    purpleCable = Child("PurpleCable", player)->AddComponent<LineRenderer>();
    emptyCable = Child("EmptyCable", player)->AddComponent<LineRenderer>();
    // No cable is drawn at the start, so one found enabled later was switched on during the test.
    for (LineRenderer* l : {leftCable, greenCable, purpleCable, emptyCable}) l->SetEnabled(false);
    greenRenderer = greenHand->AddComponent<MeshRenderer>();
    effect = Child("GreenEffect", greenHand);
    light = Child("GreenLight", greenHand);
    light->AddComponent<Light>();
    ammoText = Child("AmmoText", player)->AddComponent<TextMesh>();
    reloadIcon = Child("Reloading", player);
    reloadIcon->SetActive(false);

    kit = player->AddComponent<Vexhookkit>();
    kit->audioPlayer = source;
    kit->RightBatteryLocation = rightMount;
    kit->LeftBatteryLocation = leftMount;
    kit->handgrab = Load<AudioClip>("audio/grab_clank.wav");
    kit->handretract = Load<AudioClip>("audio/cable_reel.wav");
    kit->boostsound = Load<AudioClip>("audio/boost_whoosh.wav");
    kit->ogposright = rightHolder->transform();
    kit->ogposleft = leftHolder->transform();
    kit->leftHand = leftHand->transform();
    // The right side starts with the green hand, and the matching placeholder, retract parent and
    // cable are the green ones too.
    kit->rightHand = greenHand->transform();
    kit->grabbableLayer = 1 << kCrateLayer;
    kit->purplehandscanner = 1 << kScannerLayer;
    kit->handle = 1 << kHandleLayer;
    kit->greenSupply = 1 << kSupplyLayer;
    kit->greenReceiver = 1 << kReceiverLayer;
    kit->battery = 1 << kBatteryLayer;
    kit->rigidbodyObject = body;
    kit->leftHandPlaceholder = leftHome->transform();
    kit->rightHandPlaceholder = greenHome->transform();
    // Each home serves both as placeholder and as retract parent, so the two fields of a side name
    // the same transform.
    kit->leftRetractParent = leftHome->transform();
    kit->rightRetractParent = greenHome->transform();
    kit->leftCableRenderer = leftCable;
    kit->rightCableRenderer = greenCable;
    kit->PurpleLineRenderer = purpleCable;
    // This is the renderer already given as rightCableRenderer. A change made through either field
    // shows in greenCable.
    kit->GreenLineRenderer = greenCable;
    kit->leftCableHolder = leftCableHolder->transform();
    kit->rightCableHolder = rightCableHolder->transform();
    kit->PurpleHand = purpleHand;
    kit->PurpleHandParent = purpleHome;
    kit->GreenHand = greenHand;
    kit->GreenHandParent = greenHome;
    kit->EMPTY = flareSlot;
    kit->EMPTYrenderer = emptyCable;
    kit->Greenpowereffect = effect;
    kit->GreenPowerLight = light;
    kit->GreenGlow = Load<Material>("handlauncher/materials/hand_green_glow.material.json");
    kit->normalgreen = Load<Material>("handlauncher/materials/hand_green.material.json");
    // The field takes the object, not the component. The MeshRenderer added to it above is what
    // greenRenderer points to.
    kit->greenhandmeshrenderer = greenHand;
    kit->FlareProjectile = w().assets().LoadPrefab("handlauncher/prefabs/flare.prefab.json");
    kit->Barrel = barrel;
    kit->flaresound = Load<AudioClip>("audio/flare_shot.wav");
    kit->grabElectricity = Load<AudioClip>("audio/electric_hum_loop.wav");
    kit->electricbuzz = Load<AudioClip>("audio/power_zap.wav");
    kit->textMesh = ammoText;
    kit->reloading = reloadIcon;
  }

  // Lets physics take in what was just placed.
  void Settle() { tw->Step(3); }

  // A box on a layer, centred on the line of fire of the left (x = -0.3) or
  // right (x = 0.3) hand at distance z.
  GameObject* Target(const std::string& name, int layer, float x, float z, float size = 0.5f) {
    GameObject* go = tw->Create(name);
    go->layer = layer;
    // Height 1 matches the player's, so the box is centred on the shot. The distance is to its
    // centre: at z = 5 with the default size the near face is at 4.75.
    go->transform()->SetPosition(Vector3(x, 1, z));
    go->AddComponent<BoxCollider>()->SetSize(Vector3(size, size, size));
    return go;
  }
  // These equal the hands' offsets because the player stands at x = 0. A test that moves the
  // player sideways must shift its targets as well.
  static constexpr float kLeft = -0.3f;
  static constexpr float kRight = 0.3f;

  // The button stays held after this returns, so a test can step through a long press before
  // calling Up.
  void Down(int button) {
    tw->MouseButton(button, true);
    tw->Step();
  }
  void Up(int button) {
    tw->MouseButton(button, false);
    tw->Step();
  }
  // A tap costs two frames, one with the button down and one with it released, which matters when
  // timing is checked.
  void Tap(int button) {
    Down(button);
    Up(button);
  }
  void KeyTap(KeyCode key) {
    tw->Key(key, true);
    tw->Step();
    tw->Key(key, false);
    tw->Step();
  }

  // Sounds started on the launcher's source with this clip, by volume.
  int Sounds(const Ref<AudioClip>& clip, float volume) {
    // The list covers the whole audio system and is matched by clip path, so the same clip started
    // elsewhere in the world counts too. A null clip gives 0.
    int n = 0;
    for (const auto& s : w().Get<AudioSystem>()->sounds())
      if (clip && s.clip == clip->path && std::abs(s.volumeScale - volume) < 1e-4f) ++n;
    return n;
  }
  int Sounds(const Ref<AudioClip>& clip) {
    int n = 0;
    for (const auto& s : w().Get<AudioSystem>()->sounds())
      if (clip && s.clip == clip->path) ++n;
    return n;
  }

  // The fixture owns only the world. The raw pointers below refer to objects inside it and are
  // valid only as long as that world lives.
  std::unique_ptr<TestWorld> tw;
  GameObject* player = nullptr;
  Rigidbody* body = nullptr;
  AudioSource* source = nullptr;
  GameObject *leftHome = nullptr, *leftHand = nullptr, *greenHome = nullptr, *greenHand = nullptr;
  GameObject *purpleHome = nullptr, *purpleHand = nullptr, *flareSlot = nullptr, *barrel = nullptr;
  GameObject *leftMount = nullptr, *rightMount = nullptr, *effect = nullptr, *light = nullptr;
  GameObject* reloadIcon = nullptr;
  LineRenderer *leftCable = nullptr, *greenCable = nullptr, *purpleCable = nullptr, *emptyCable = nullptr;
  MeshRenderer* greenRenderer = nullptr;
  TextMesh* ammoText = nullptr;
  Vexhookkit* kit = nullptr;
};

// Both vectors are copied first, so an argument with side effects runs once. Each axis is checked
// separately and a failure prints the first expression, while the do-while form lets the macro
// stand as one statement after an if.
#define EXPECT_VEC_NEAR(a, b, eps)        \
  do {                                    \
    const Vector3 va_ = (a), vb_ = (b);   \
    EXPECT_NEAR(va_.x, vb_.x, eps) << #a; \
    EXPECT_NEAR(va_.y, vb_.y, eps) << #a; \
    EXPECT_NEAR(va_.z, vb_.z, eps) << #a; \
  } while (0)
