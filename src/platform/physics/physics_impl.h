#pragma once
// Inside of the physics world: the Bullet objects and the tables that tie
// them to components. Only this folder includes it (and Bullet).

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"
#include "platform/physics/collision.h"

class World;
class Physics;
class Collider;
class Collider2D;
class Rigidbody;
class Joint;
class Transform;
class GameObject;
class CharacterController;

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Which table a Bullet object's user index points into.
enum ObjectOwner : int { kOwnerNone = 0, kOwnerCollider = 1, kOwnerBody = 2 };

struct ColliderRec {
  Collider* collider = nullptr;  // null while the slot is free
  CharacterController* character = nullptr;
  Transform* transform = nullptr;
  GameObject* owner = nullptr;  // the collider's object
  uint32_t gen = 0;
  uint32_t id = 0;        // order of joining; sorts pairs and overlap results
  uint64_t stamp = 0;     // transform change stamp last seen
  uint64_t placedAt = 0;  // the step that first saw its own object where it is
  Vector3 scale = Vector3::one;
  int body = -1;  // BodyRec index, or -1 when static
  int layer = 0;
  bool trigger = false;
  bool dirty = false;  // shape or settings changed
  bool badPoseLogged = false;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArrays;  // for triangle meshes
  std::vector<int> meshIndices;
  std::vector<btScalar> meshVertices;
  // Its own Bullet object when static, a trigger or a character; null when
  // it is part of its body's shape.
  std::unique_ptr<btCollisionObject> object;
  Vector3 lastGoodPosition;
  Quaternion lastGoodRotation;
};

// Bodies live side by side in blocks, by slot, so Bullet's walks over every
// body each step read memory in order; a slot's body is only ever destroyed
// in place and its storage is reused by the next body in that slot.
struct BodyDestroy {
  void operator()(btRigidBody* b) const { b->~btRigidBody(); }
};
using BodyPtr = std::unique_ptr<btRigidBody, BodyDestroy>;

class BodyBlocks {
 public:
  static constexpr int kPerBlock = 256;
  void* At(int slot) {
    const size_t block = static_cast<size_t>(slot) / kPerBlock;
    while (blocks_.size() <= block) blocks_.push_back(std::make_unique<Storage[]>(kPerBlock));
    return &blocks_[block][slot % kPerBlock];
  }

 private:
  struct alignas(16) Storage {
    unsigned char bytes[sizeof(btRigidBody)];
  };
  std::vector<std::unique_ptr<Storage[]>> blocks_;
};

struct BodyRec {
  Rigidbody* rb = nullptr;  // null while free
  Transform* transform = nullptr;
  GameObject* owner = nullptr;  // the body's object
  uint32_t gen = 0;
  uint64_t stamp = 0;
  int layer = 0;
  bool inWorld = false;
  bool shapeDirty = true;
  bool queued = false;  // in queuedBodies
  bool badPoseLogged = false;
  BodyPtr body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<int> solids;    // collider slots in the body's shape
  std::vector<int> triggers;  // collider slots that ride along as their own objects
  Vector3 lastGoodPosition;
  Quaternion lastGoodRotation;
};

// What each step reads of every body, kept apart from the rest so the walks
// over a large pile touch little memory.
struct BodyStep {
  btRigidBody* body = nullptr;  // null while the slot is free
  Vector3 preStepVelocity;      // what contacts report as the velocity at impact
  bool activeBefore = false;    // awake as the simulation step began
  bool frozen = false;          // asleep through the whole last step
  bool settled = false;         // and still asleep as this one began: static colliders are not met again
};

struct JointRec {
  Joint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  int bodyA = -1, bodyB = -1;
  bool pending = true;  // waits for its bodies
};

// One collider pair touching after a step.
struct PairRec {
  uint64_t key = 0;            // lower id << 32 | higher id
  int slotA = -1, slotB = -1;  // slotA has the lower id
  int bodyA = -1, bodyB = -1;  // the body whose Bullet object carries each side, or -1
  uint32_t genA = 0, genB = 0;
  bool trigger = false;
  int firstContact = 0, contactCount = 0;
  Vector3 impulse;
};

struct ContactRec {
  Vector3 point;
  Vector3 normalOnB;  // from B towards A
  float distance;
};

struct PhysicsImpl {
  explicit PhysicsImpl(World& world, Physics& owner);
  ~PhysicsImpl();

  World& world;
  Physics& owner;

  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  std::unique_ptr<btOverlapFilterCallback> filter;
  btEmptyShape emptyShape;

  std::vector<ColliderRec> colliders;
  std::vector<int> freeColliders;
  BodyBlocks bodyBlocks;  // before the bodies, so it outlives them
  std::vector<BodyRec> bodies;
  // Body slots by the object that holds them, so a collider finds its body without
  // walking every component of every object above it.
  std::unordered_multimap<const GameObject*, int> bodiesByOwner;
  std::vector<BodyStep> bodySteps;  // by body slot
  std::vector<int> freeBodies;
  std::vector<JointRec> joints;
  std::vector<int> freeJoints;
  std::vector<Collider2D*> colliders2d;
  uint32_t nextColliderId = 1;
  bool anyDirty = false;
  bool jointsPending = false;
  // Bodies with forces, move targets or a kinematic switch waiting for the
  // next step; the rest are not looked at for them.
  std::vector<int> queuedBodies;
  uint64_t walkedStamp = 0;  // Transform::LatestChangeStamp() as the last walk began

  std::array<uint32_t, 32> layerCollide;
  std::unordered_set<uint64_t> ignoredPairs;  // collider ids
  Vector3 appliedGravity = Vector3(0, -9.81f, 0);
  float dampingDt = 0;

  std::vector<PairRec> pairs, previousPairs, freshPairs, frozenPairs;
  std::vector<ContactRec> contacts, previousContacts;
  // Counts changes to what colliders are, which bodies carry them and which
  // pairs may meet; contacts found before such a change are not reused.
  uint64_t structureVersion = 0;
  uint64_t gatheredStructure = ~0ull;  // structureVersion at the last gather
  // Per collider slot, the dispatch round in which it was found to have no
  // behaviour that could hear of a contact. A round lasts until a behaviour
  // changes state anywhere in the world or the colliders change, so a pile
  // of bare crates is looked at once, not every step.
  std::vector<uint32_t> quietRound;
  uint32_t dispatchRound = 0;
  uint64_t roundBehaviourChanges = ~0ull, roundStructure = ~0ull;
  uint64_t stepsDone = 0;
  // While Bullet steps: whether a static collider and a body that both stayed
  // put since the last step may be left as they were (see SettledPair).
  bool skipSettledPairs = false;
  bool lastStepSkipped = false;  // skipSettledPairs held during the last step
  bool allStay = false;          // this step's pairs are the last step's, untouched
  int restlessBodies = 0;        // bodies not asleep through the last step and the one before
  uint64_t lastStaticPlacement = 0;
  // Own objects that Bullet keeps awake (characters, triggers riding bodies),
  // counted again whenever the colliders change.
  int wakefulObjects = 0;
  uint64_t wakefulCounted = ~0ull;
  bool WorldAtRest();
  Collision scratchCollision;

  // Queries reuse these.
  std::unique_ptr<btSphereShape> querySphere;
  std::unique_ptr<btCollisionObject> queryObject;

  // Components join and leave.
  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void MarkDirty(Collider* c);
  void AddBody(Rigidbody* rb);
  void RemoveBody(Rigidbody* rb);
  void BodySettingsChanged(Rigidbody* rb);
  void QueueBody(int slot) {
    if (slot < 0 || bodies[slot].queued) return;
    bodies[slot].queued = true;
    queuedBodies.push_back(slot);
  }
  void AddJoint(Joint* j);
  void RemoveJoint(Joint* j);

  // Bookkeeping.
  int FindBodyFor(Collider* c, const Rigidbody* excluding = nullptr) const;
  void Attach(int slot);  // creates the collider's Bullet presence for its current body
  void Detach(int slot);  // removes it
  bool BuildShape(ColliderRec& rec);
  void RebuildBody(int bodyIndex);
  void ApplyBodySettings(BodyRec& b);
  void RemoveBodyFromWorld(BodyRec& b);
  void BuildJoint(int jointIndex);
  void DropJoint(JointRec& j);
  void Refilter(btCollisionObject* o);
  btTransform ColliderWorldTransform(const ColliderRec& rec) const;
  btTransform BodyWorldTransform(const BodyRec& b) const;
  void PlaceOwnObject(ColliderRec& rec);
  bool CheckPose(Transform* t, Vector3& pos, Quaternion& rot, Vector3& lastPos, Quaternion& lastRot, bool& logged);

  // The step.
  void Step(float dt);
  // A dynamic body sits below this one in the hierarchy, so the move carries it.
  bool CarriesDynamicBody(const BodyRec& carrier);
  std::unordered_set<const Transform*> carriers;  // ancestors of dynamic bodies, as of carriersFound
  uint64_t pushes = 0;                            // PushTransforms calls so far
  uint64_t carriersFound = 0;                     // the push the carriers were found in
  void PushTransforms();
  void WriteBack();
  void GatherContacts();
  void DispatchContacts();
  void CallPair(const PairRec& p, int phase);  // 0 enter, 1 stay, 2 exit
  bool Quiet(int slot);                        // nothing on its objects hears contacts
  void RefreshRound();                         // starts a new round if listeners may have changed
  void Restructured() { ++structureVersion; }
  bool SettledPair(const btCollisionObject* fixed, const btCollisionObject* body) const;
  // Whether Bullet left every contact between the two as it was during the last step.
  bool Untouched(const btCollisionObject* a, const btCollisionObject* b) const;
  bool Untouched(const PairRec& p) const;
  bool StillStatic(int slot) const;
  bool SlotLive(int slot, uint32_t gen) const {
    return slot >= 0 && slot < static_cast<int>(colliders.size()) && colliders[slot].collider &&
           colliders[slot].gen == gen;
  }

  // Queries and lookups.
  int SlotOf(const btCollisionObject* o, const btCollisionShape* leaf, int childIndex) const;
  bool PassesQuery(int slot, int layerMask, bool hitTriggers) const;
  bool HitTriggers(int q) const;
  float ClipToWorld(const btVector3& from, const btVector3& dir, float maxDistance) const;
  void FillHit(int slot, const btVector3& point, const btVector3& normal, float distance, RaycastHit& hit) const;
  bool LayersCollide(int a, int b) const { return (layerCollide[a & 31] >> (b & 31)) & 1u; }
  bool PairIgnored(uint32_t a, uint32_t b) const {
    return ignoredPairs.count(a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a)) != 0;
  }

  // Character controller support.
  struct SweepHit {
    bool hit = false;
    float distance = 0;
    Vector3 normal;
    Vector3 point;
  };
  SweepHit SweepCharacter(ColliderRec& rec, const Vector3& from, const Vector3& delta);
  Vector3 RecoverCharacter(ColliderRec& rec, Vector3 pos);
  void PlaceCharacter(ColliderRec& rec, const Vector3& capsuleCenter);
};
