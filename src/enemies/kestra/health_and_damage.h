#pragma once
// Health bookkeeping of the player and of the configurable enemies, and the
// player's bullets.
//
// PlayerHealthManager sits on the player object: enemies send it the message
// "PlayerTakeDamage" with a float, it flashes a full-screen image, moves a
// health slider and plays hurt and death sounds. The player's health is one
// value for the whole class (per World), read and reset by the enemy
// controllers. EnemyHealthManager is its twin on an enemy body, with health of
// its own per enemy. PlayerAttack fires a physical bullet every frame its key
// is held; PlayerBullet damages what carries its enemy tag. TimedDestroy
// removes a dropped death item after the rig's delay.

#include <string>

#include "platform/anim/animator.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/input/keycode.h"
#include "platform/math/color.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectables.h"

class Registry;
void RegisterHealthAndDamage(Registry& r);

namespace Tarnel::Kestra::Enemy {
class AIData;
}

namespace Tarnel::Kestra::HealthAndDamage {

// What the player and enemy health managers share: the settings, the damage
// flash and the hurt/death sound rule. Subclasses say where the health lives.
class HealthManagerBase : public Behaviour {
 public:
  float startingHealth = 100;
  float currentHealth = 0;  // mirror of the health, refreshed every frame
  Ref<Slider> healthSlider;
  Ref<Image> damageImage;  // full-screen overlay that flashes on damage
  Ref<AudioClip> deathAudio;
  float flashSpeed = 5;  // fade rate of the flash, per second
  Color flashColour = Color(1, 0, 0, 0.1f);

  void Awake() override;
  void Update() override;

  bool dead() const { return isDead; }

 protected:
  template <class T>
  friend void RegisterHealthFields(T& builder);
  virtual float& Health() = 0;
  virtual float& StartingH() = 0;
  virtual bool SetsSliderAtCreation() const = 0;
  void Damage(float amount);

  Ref<Animator> anim;
  Ref<AudioSource> playerAudio;
  bool isDead = false;
  bool damaged = false;
};

class PlayerHealthManager : public HealthManagerBase {
 public:
  PlayerHealthManager() { currentHealth = 100; }

  void PlayerTakeDamage(float amount) { Damage(amount); }
  void ResetHealthOp() { ResetHealth(world()); }

  // Class-wide (one per World): the health every enemy reads, and what a reset restores.
  static float& currentPlayerHealth(World& world);
  static float& startingH(World& world);
  static void ResetHealth(World& world);
  float currentPlayerHealthValue() const;
  float startingHValue() const;

 protected:
  float& Health() override { return currentPlayerHealth(world()); }
  float& StartingH() override { return startingH(world()); }
  bool SetsSliderAtCreation() const override { return true; }
};

class EnemyHealthManager : public HealthManagerBase {
 public:
  float currentEnemyHealth = 0;  // this enemy's own health
  float startingH = 100;         // what ResetHealth restores

  void TakeDamage(float amount) { Damage(amount); }
  void ResetHealth() { currentEnemyHealth = startingH; }

 protected:
  float& Health() override { return currentEnemyHealth; }
  float& StartingH() override { return startingH; }
  bool SetsSliderAtCreation() const override { return false; }
};

// Held key fires one bullet per frame from the shooter's "BulletSpawnPos" child.
class PlayerAttack : public Behaviour {
 public:
  KeyCode shootKey = KeyCode::LeftControl;
  Ref<Rigidbody> bulletPrefab;
  Ref<GameObject> spawnPoint;
  std::string enemyTag;
  float damageAmmount = 10;  // carried for the inspector; bullets take the rig's value
  float bulletRange = 10;

  void Awake() override;
  void Update() override;

 private:
  friend void ::RegisterHealthAndDamage(Registry& r);
  RaycastHit hit;
  Ref<GameObject> enemyObj;
  std::string lastHitTag_;  // the aiming ray's report goes out when what it rests on changes
  bool aimed_ = false;
};

// True when `body` is an enemy body that has died: it takes no more hits.
bool IsCorpse(GameObject* body);

// A shot that lands on the body of a rig: the body's health manager and its
// controller both lose the rig's enemyTakeDamageValue. Returns the rig settings,
// or null when the body has no rig around it (then nothing is hurt).
Enemy::AIData* HitRigBody(GameObject* body);

class PlayerBullet : public Behaviour {
 public:
  std::string enemyTag;

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  friend void ::RegisterHealthAndDamage(Registry& r);
  Ref<Enemy::AIData> info;
};

}  // namespace Tarnel::Kestra::HealthAndDamage

namespace Tarnel::Kestra::Enemy {

// Removes its object after the class-wide AIData.delayB4Destroy, as it read
// when it was made.
class TimedDestroy : public Behaviour {
 public:
  void Awake() override;
  void Start() override;

 private:
  friend void ::RegisterHealthAndDamage(Registry& r);
  float _delay = 0;
};

}  // namespace Tarnel::Kestra::Enemy

void RegisterHealthAndDamage(Registry& r);
