/*
 * Keeps health for the player and the enemies and carries a shot from key press to wound.
 * PlayerAttack spawns a bullet; when that touches a body with its enemy tag, HitRigBody charges
 * both the body's health manager and its EnemyAI. Both managers run the same Damage and Update
 * code and reach their number through the virtual Health(), which leads to a World-wide value for
 * the player and to a member for an enemy. Damage raises a flag that the next Update turns into a
 * screen flash and then lowers. Awake must come first, as it fills in the health.
 */
#include "enemies/kestra/health_and_damage.h"

#include "enemies/kestra/ai_data.h"
#include "enemies/kestra/enemy_ai.h"
#include "enemies/scene_refs.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/input/keycode_codec.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/reflect/registration.h"

namespace Tarnel::Kestra::HealthAndDamage {

namespace {
// Kept per World rather than in the component, so enemies can read it without holding the player's
// manager. currentPlayerHealth is 0 until a PlayerHealthManager wakes or a reset runs.
struct PlayerHealthShared {
  float startingH = 100;
  float currentPlayerHealth = 0;
};
}  // namespace

// --- both health managers -------------------------------------------------------

void HealthManagerBase::Awake() {
  anim = GetComponent<Animator>();
  playerAudio = GetComponent<AudioSource>();
  StartingH() = startingHealth;
  Health() = startingHealth;
  if (SetsSliderAtCreation() && healthSlider) healthSlider->SetValue(Health());
}

void HealthManagerBase::Update() {
  // A missing overlay only loses the flash; the bookkeeping goes on.
  if (Image* image = damageImage.Get()) {
    if (damaged) {
      image->color = flashColour;
    } else {
      // At flashSpeed 5 and a 0.02 s frame t is 0.1, so an alpha of 0.1 drops to 0.09. The clamp
      // matters on long frames: 0.5 s would give 2.5 and overshoot the transparent target.
      const float t = Mathf::Clamp01(flashSpeed * time().deltaTime);
      image->color = Color::LerpUnclamped(image->color, Color(0, 0, 0, 0), t);
    }
  }
  // Cleared after the image is handled, so one hit shows the full flash colour for one frame
  // before the fade.
  damaged = false;
  currentHealth = Health();
}

void HealthManagerBase::Damage(float amount) {
  damaged = true;
  // Nothing holds the health at 0: 10 left minus 25 gives -15, hence the <= test below.
  Health() -= amount;
  if (SetsSliderAtCreation() && healthSlider) healthSlider->SetValue(Health());
  // deathAudio doubles as the switch for the hurt sound: the source's own clip
  // plays until death swaps the death clip in.
  if (deathAudio && playerAudio) playerAudio->Play();
  // isDead latches, so the death clip is swapped in once however many hits follow.
  if (Health() <= 0 && !isDead) {
    isDead = true;
    if (deathAudio && playerAudio) {
      playerAudio->clip = deathAudio;
      playerAudio->Play();
    }
  }
}

// --- the player's -------------------------------------------------------------

float& PlayerHealthManager::currentPlayerHealth(World& world) {
  return world.Shared<PlayerHealthShared>().currentPlayerHealth;
}
float& PlayerHealthManager::startingH(World& world) { return world.Shared<PlayerHealthShared>().startingH; }
void PlayerHealthManager::ResetHealth(World& world) { currentPlayerHealth(world) = startingH(world); }
// Without a game object there is no World to ask, so both getters fall back to the defaults of
// PlayerHealthShared.
float PlayerHealthManager::currentPlayerHealthValue() const {
  return gameObject() ? currentPlayerHealth(world()) : 0.0f;
}
float PlayerHealthManager::startingHValue() const { return gameObject() ? startingH(world()) : 100.0f; }

// --- the player's attack -----------------------------------------------------------

void PlayerAttack::Awake() {
  // An empty or unknown tag finds nothing; that is all.
  enemyObj = enemyTag.empty() ? nullptr : FindWithTag(enemyTag);
  Transform* spawn = transform()->Find("BulletSpawnPos");
  spawnPoint = spawn ? spawn->gameObject() : nullptr;
  if (!spawnPoint) log().Error(Path() + ": PlayerAttack needs a child named \"BulletSpawnPos\"");
}

void PlayerAttack::Update() {
  if (!input().GetKey(shootKey)) {
    // Letting go forgets the last report, so the next press logs its tag even when it is
    // unchanged.
    aimed_ = false;
    return;
  }
  Rigidbody* prefab = Needed(*this, bulletPrefab, "bulletPrefab");
  GameObject* spawn = Needed(*this, spawnPoint, "spawnPoint");
  if (!prefab || !spawn) return;
  GameObject* bullet =
      Instantiate(prefab->gameObject(), spawn->transform()->position(), spawn->transform()->rotation());
  if (!bullet) return;
  // PlayerBullet's Awake schedules the bullet's removal after 3 s; a prefab without it would leave
  // a new body behind every frame.
  if (!bullet->GetComponent<PlayerBullet>()) bullet->AddComponent<PlayerBullet>();
  if (auto* body = bullet->GetComponent<Rigidbody>()) body->SetVelocity(transform()->forward() * 100);
  // The bullet starts close to the shooter and could otherwise strike the shooter's own root
  // collider.
  Collider* own = transform()->root()->gameObject()->GetComponent<Collider>();
  Collider* shot = bullet->GetComponent<Collider>();
  if (own && shot) physics().IgnoreCollision(shot, own);
  // Said once per press and again whenever the ray comes to rest on another
  // tag, not once a frame for as long as the key is held.
  if (physics().Raycast(transform()->position(), transform()->forward(), hit, bulletRange)) {
    // The ray serves only this log line; damage comes from the bullet's collision.
    const std::string& tag = hit.gameObject()->tag;
    if (!aimed_ || tag != lastHitTag_) log().Info("Has hit of tag: " + tag);
    lastHitTag_ = tag;
    aimed_ = true;
  }
}

// --- bullets -------------------------------------------------------------------

void PlayerBullet::Awake() { Destroy(gameObject(), 3); }

bool IsCorpse(GameObject* body) {
  auto* ai = body ? body->GetComponent<Enemy::EnemyAI>() : nullptr;
  return ai && ai->killed();
}

// The rig must be the body's direct parent. A corpse still returns its settings but takes no
// damage. With enemyTakeDamageValue 25, a health manager at 100 goes to 75, and the message has
// EnemyAI subtract its own ammountOfEnemyDamage.
Enemy::AIData* HitRigBody(GameObject* body) {
  Transform* parent = body ? body->transform()->parent() : nullptr;
  auto* rig = parent ? parent->gameObject()->GetComponent<Enemy::AIData>() : nullptr;
  if (!rig || IsCorpse(body)) return rig;
  if (auto* health = body->GetComponent<EnemyHealthManager>()) health->TakeDamage(rig->enemyTakeDamageValue);
  // The controller keeps its own health; the hit reaches it too, so a shot
  // enemy can die. No receiver is required.
  body->SendMessage("enemyTakeDamage");
  return rig;
}

void PlayerBullet::OnCollisionEnter(const Collision& collision) {
  GameObject* touched = collision.gameObject;
  // The empty-tag test comes before CompareTag, so a bullet without a tag hurts nothing.
  if (!touched || enemyTag.empty() || !touched->CompareTag(enemyTag) || IsCorpse(touched)) return;
  log().Info("Bullet Hit Enemy");
  info = HitRigBody(touched);
}

}  // namespace Tarnel::Kestra::HealthAndDamage

namespace Tarnel::Kestra::Enemy {

void TimedDestroy::Awake() { _delay = AIData::delayB4Destroy(world()); }

void TimedDestroy::Start() { Destroy(gameObject(), _delay); }

}  // namespace Tarnel::Kestra::Enemy

namespace Tarnel::Kestra::HealthAndDamage {

// A template because the two managers have different builder types; it is a friend of
// HealthManagerBase to reach the protected fields.
template <class T>
void RegisterHealthFields(T& b) {
  b.Field("flashSpeed", &HealthManagerBase::flashSpeed)
      .Field("flashColour", &HealthManagerBase::flashColour)
      .RunTime("anim", &HealthManagerBase::anim)
      .RunTime("playerAudio", &HealthManagerBase::playerAudio)
      .RunTime("isDead", &HealthManagerBase::isDead)
      .RunTime("damaged", &HealthManagerBase::damaged);
}

}  // namespace Tarnel::Kestra::HealthAndDamage

void RegisterHealthAndDamage(Registry& r) {
  using namespace Tarnel::Kestra::HealthAndDamage;
  using Tarnel::Kestra::Enemy::TimedDestroy;
  // The player's startingH and currentPlayerHealth go through getters because they live in the
  // World and have no member to point at; the enemy's are plain members.
  auto player = r.Class<PlayerHealthManager, Behaviour>("Tarnel.Kestra.HealthAndDamage.PlayerHealthManager");
  player.Field("startingHealth", &HealthManagerBase::startingHealth)
      .ReadOnly("startingH", &PlayerHealthManager::startingHValue)
      .ReadOnly("currentPlayerHealth", &PlayerHealthManager::currentPlayerHealthValue)
      .Field("currentHealth", &HealthManagerBase::currentHealth)
      .Field("healthSlider", &HealthManagerBase::healthSlider)
      .Field("damageImage", &HealthManagerBase::damageImage)
      .Field("deathAudio", &HealthManagerBase::deathAudio);
  RegisterHealthFields(player);
  player.Op("PlayerTakeDamage", &PlayerHealthManager::PlayerTakeDamage)
      .Op("ResetHealth", &PlayerHealthManager::ResetHealthOp);

  auto enemy = r.Class<EnemyHealthManager, Behaviour>("Tarnel.Kestra.HealthAndDamage.EnemyHealthManager");
  enemy.Field("startingHealth", &HealthManagerBase::startingHealth)
      .RunTime("startingH", &EnemyHealthManager::startingH)
      .Field("currentEnemyHealth", &EnemyHealthManager::currentEnemyHealth)
      .Field("currentHealth", &HealthManagerBase::currentHealth)
      .Field("healthSlider", &HealthManagerBase::healthSlider)
      .Field("damageImage", &HealthManagerBase::damageImage)
      .Field("deathAudio", &HealthManagerBase::deathAudio);
  RegisterHealthFields(enemy);
  enemy.Op("TakeDamage", &EnemyHealthManager::TakeDamage).Op("ResetHealth", &EnemyHealthManager::ResetHealth);

  r.Class<PlayerAttack, Behaviour>("Tarnel.Kestra.HealthAndDamage.PlayerAttack")
      .Field("shootKey", &PlayerAttack::shootKey)
      .Field("bulletPrefab", &PlayerAttack::bulletPrefab)
      .Field("spawnPoint", &PlayerAttack::spawnPoint)
      .Field("enemyTag", &PlayerAttack::enemyTag)
      .Field("damageAmmount", &PlayerAttack::damageAmmount)
      .Field("bulletRange", &PlayerAttack::bulletRange)
      .RunTime("enemyObj", &PlayerAttack::enemyObj);
  r.Class<PlayerBullet, Behaviour>("Tarnel.Kestra.HealthAndDamage.PlayerBullet")
      .RunTime("info", &PlayerBullet::info)
      .Field("enemyTag", &PlayerBullet::enemyTag);
  r.Class<TimedDestroy, Behaviour>("Tarnel.Kestra.Enemy.TimedDestroy").RunTime("_delay", &TimedDestroy::_delay);
}
