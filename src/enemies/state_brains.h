#pragma once
// A monster whose brain lives in its animation states: the idle, patrol and chase
// states each carry one of these, steering the object's navigation agent and flipping
// the state machine's booleans "isPatroll" and "Chase" that its transitions follow. It
// idles 5 s, patrols the children of the object tagged "Points" for 10 s, idles again,
// and chases a player who comes within 10 units until the player is farther than 10.
// AttackBehaviour serves the attack state of a variant using "isAttacking"/"isChasing".

#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/object.h"

class NavMeshAgent;
class Registry;
class Transform;

class IdleBehaviour : public StateMachineBehaviour {
 public:
  float timer = 0;
  Ref<Transform> player;
  float chaseRange = 10;

  void OnStateEnter(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateUpdate(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

class PatrolBehaviour : public StateMachineBehaviour {
 public:
  float timer = 0;
  std::vector<Ref<Transform>> points;
  Ref<NavMeshAgent> agent;
  Ref<Transform> player;
  float chaseRange = 10;

  void OnStateEnter(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateUpdate(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateExit(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

class ChaseBehaviour : public StateMachineBehaviour {
 public:
  Ref<NavMeshAgent> agent;
  Ref<Transform> player;
  float attackRange = 2;  // not read: the give-up distance is fixed at 10
  float chaseRange = 10;  // not read

  void OnStateEnter(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateUpdate(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateExit(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

class AttackBehaviour : public StateMachineBehaviour {
 public:
  Ref<Transform> player;

  void OnStateEnter(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateUpdate(Animator* animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

void RegisterStateBrains(Registry& r);
