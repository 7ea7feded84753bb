/*
 * Each state's enter call caches the player, and the navigation agent where one is used, for the
 * per-frame call that follows, so updates rely on enter having run. The states share no data
 * directly: they hand over through the animator's booleans. What they do leave behind is the
 * agent's destination and speed, which is why patrol and chase tidy these on exit. A missing
 * player counts as infinitely far away, so "closer than" tests fail by themselves while "farther
 * than" tests need an early return.
 */
#include "enemies/state_brains.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/math/mathf.h"
#include "platform/math/random.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/reflect/registration.h"

namespace {

// Called only from the enter methods, so a player object that appears or is replaced during a
// state is picked up at the next state entry.
Transform* LookUpPlayer(Animator* animator) {
  GameObject* p = animator->FindWithTag("Player");
  return p ? p->transform() : nullptr;
}

// The player looked up on entry, or null (said once per monster) when nothing
// carries the tag: the monster then never starts or ends a chase by distance.
Transform* ThePlayer(Animator* animator, const Ref<Transform>& player) {
  if (Transform* p = player.Get()) return p;
  // The key holds the animator's instance ID and no state name, so all states of one monster share
  // a single warning.
  animator->log().Once(Str("state-brain-player:", animator->GetInstanceID()), LogLevel::Warning,
                       animator->Path() + ": no object is tagged \"Player\"; the monster chases no one");
  return nullptr;
}

// Infinity stands for "no player": it fails every `< chaseRange` test but would pass a `> 10`
// test, so callers with such a test check ThePlayer first.
float DistanceTo(Animator* animator, const Ref<Transform>& player) {
  Transform* p = ThePlayer(animator, player);
  return p ? (p->position() - animator->transform()->position()).Magnitude() : Mathf::Infinity;
}

}  // namespace

void IdleBehaviour::OnStateEnter(Animator* animator, const AnimatorStateInfo&, int) {
  // The timer survives between entries; without this reset a second idle would end on its first
  // update.
  timer = 0;
  player = LookUpPlayer(animator);
}

void IdleBehaviour::OnStateUpdate(Animator* animator, const AnimatorStateInfo&, int) {
  timer += animator->time().deltaTime;
  if (timer > 5) animator->SetBool("isPatroll", true);
  // The test is strict, as is the one that ends a chase: with chaseRange 10, a player at 9.9 units
  // starts a chase, one at 10.1 ends it, and one at exactly 10 changes neither.
  if (DistanceTo(animator, player) < chaseRange) animator->SetBool("Chase", true);
}

void PatrolBehaviour::OnStateEnter(Animator* animator, const AnimatorStateInfo&, int) {
  timer = 0;
  // Refilled on each entry (not appended to): the list stays the children of "Points".
  points.clear();
  if (GameObject* holder = animator->FindWithTag("Points")) {
    for (Transform* child : holder->transform()->children()) points.push_back(child);
  }
  if (points.empty())
    animator->log().Warning(animator->Path() +
                            ": PatrolBehaviour finds no children under the object tagged "
                            "\"Points\"; the monster stands still");
  agent = animator->GetComponent<NavMeshAgent>();
  // A patrol begins at the first child; random picks start once that point is reached.
  if (NavMeshAgent* a = agent.Get(); a && !points.empty()) a->SetDestination(points.front()->position());
  player = LookUpPlayer(animator);
}

void PatrolBehaviour::OnStateUpdate(Animator* animator, const AnimatorStateInfo&, int) {
  NavMeshAgent* a = agent.Get();
  if (a && !points.empty() && a->remainingDistance() <= a->stoppingDistance) {
    // The index is used without a bounds check, so Range must leave out its upper bound: 3 points
    // need a pick of 0, 1 or 2. The point just reached may be drawn again, and a later update then
    // draws anew.
    int pick = animator->random().Range(0, static_cast<int>(points.size()));
    if (Transform* p = points[pick].Get()) a->SetDestination(p->position());
  }
  timer += animator->time().deltaTime;
  if (timer > 10) animator->SetBool("isPatroll", false);
  if (DistanceTo(animator, player) < chaseRange) animator->SetBool("Chase", true);
}

void PatrolBehaviour::OnStateExit(Animator* animator, const AnimatorStateInfo&, int) {
  // Making the monster's own position the target ends the walk to the last patrol point.
  if (NavMeshAgent* a = agent.Get()) a->SetDestination(animator->transform()->position());
}

void ChaseBehaviour::OnStateEnter(Animator* animator, const AnimatorStateInfo&, int) {
  agent = animator->GetComponent<NavMeshAgent>();
  if (NavMeshAgent* a = agent.Get()) a->speed = 4;
  player = LookUpPlayer(animator);
}

void ChaseBehaviour::OnStateUpdate(Animator* animator, const AnimatorStateInfo&, int) {
  Transform* p = ThePlayer(animator, player);
  // Going on without a player would read an infinite distance and switch Chase off.
  if (!p) return;
  if (NavMeshAgent* a = agent.Get()) a->SetDestination(p->position());
  if (DistanceTo(animator, player) > 10) animator->SetBool("Chase", false);
}

void ChaseBehaviour::OnStateExit(Animator* animator, const AnimatorStateInfo&, int) {
  if (NavMeshAgent* a = agent.Get()) {
    a->SetDestination(animator->transform()->position());
    // A fixed walking speed, not the one the agent had before the chase, so a different speed set
    // elsewhere is lost after the first chase.
    a->speed = 2;
  }
}

void AttackBehaviour::OnStateEnter(Animator* animator, const AnimatorStateInfo&, int) {
  player = LookUpPlayer(animator);
}

void AttackBehaviour::OnStateUpdate(Animator* animator, const AnimatorStateInfo&, int) {
  Transform* p = ThePlayer(animator, player);
  if (!p) return;
  animator->transform()->LookAt(p->position());
  // One reading serves both limits: at 4 units only isAttacking is cleared, at 16 both are, and at
  // exactly 3 neither is.
  const float d = DistanceTo(animator, player);
  if (d > 3) animator->SetBool("isAttacking", false);
  if (d > 15) animator->SetBool("isChasing", false);
}

// The quoted names are separate from the C++ identifiers: renaming a member leaves its registered
// name as it was until the string is changed too.
void RegisterStateBrains(Registry& r) {
  RegisterStateMachineBehaviour<IdleBehaviour>(r, "IdleBehaviour")
      .Field("timer", &IdleBehaviour::timer)
      .Field("player", &IdleBehaviour::player)
      .Field("chaseRange", &IdleBehaviour::chaseRange);
  RegisterStateMachineBehaviour<PatrolBehaviour>(r, "PatrolBehaviour")
      .Field("timer", &PatrolBehaviour::timer)
      .Field("points", &PatrolBehaviour::points)
      .Field("agent", &PatrolBehaviour::agent)
      .Field("player", &PatrolBehaviour::player)
      .Field("chaseRange", &PatrolBehaviour::chaseRange);
  RegisterStateMachineBehaviour<ChaseBehaviour>(r, "ChaseBehaviour")
      .Field("agent", &ChaseBehaviour::agent)
      .Field("player", &ChaseBehaviour::player)
      .Field("attackRange", &ChaseBehaviour::attackRange)
      .Field("chaseRange", &ChaseBehaviour::chaseRange);
  RegisterStateMachineBehaviour<AttackBehaviour>(r, "AttackBehaviour").Field("player", &AttackBehaviour::player);
}
