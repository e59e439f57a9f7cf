// The state object of each StateIndex, and the states that pursue no target.
#include "server/player/States.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvMountable.h"
#include "entities/transports/ShAircraft.h"
#include "foundation/ConstantSets.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "server/player/SvPlayer.h"
#include "server/player/TargetStates.h"
#include "world/Template.h"

namespace qw {

// Index values outside the listed cases also get the plain State, so the caller never receives
// null. A plain State only sets the move mode and turns a passenger along its seat.
std::unique_ptr<State> MakeState(StateIndex index) {
  switch (index) {
    // Movement states.
    case StateIndex::Null:
      return std::make_unique<State>();
    case StateIndex::Freeze:
      return std::make_unique<FreezeState>();
    case StateIndex::Restrained:
      return std::make_unique<RestrainedState>();
    case StateIndex::Wait:
      return std::make_unique<WaitState>();
    case StateIndex::AirAttack:
      return std::make_unique<AirAttackState>();
    case StateIndex::Unstuck:
      return std::make_unique<UnstuckState>();
    case StateIndex::PullOver:
      return std::make_unique<PullOverState>();
    case StateIndex::Stop:
      return std::make_unique<StopState>();
    case StateIndex::Waypoint:
      return std::make_unique<WaypointState>();
    case StateIndex::Flee:
      return std::make_unique<FleeState>();
    case StateIndex::Wander:
      return std::make_unique<WanderState>();
    // Target states.
    case StateIndex::TakeCover:
      return std::make_unique<TakeCoverState>();
    case StateIndex::Follow:
      return std::make_unique<FollowState>();
    case StateIndex::Rob:
      return std::make_unique<RobState>();
    case StateIndex::Free:
      return std::make_unique<FreeState>();
    case StateIndex::Attack:
      return std::make_unique<AttackState>();
    case StateIndex::Revive:
      return std::make_unique<ReviveState>();
    case StateIndex::Extinguish:
      return std::make_unique<ExtinguishState>();
  }
  return std::make_unique<State>();
}

namespace {

void Equip(SvPlayer& sv, const Template* item) {
  if (item) sv.SvSetEquipable(Util::GetPrefabIndex(item->name()));
}

SvMountable* Walker(const ShPlayer& player) {
  ShMountable* controlled = player.GetControlled();
  return controlled ? controlled->svMountable : nullptr;
}

}  // namespace

// ---- Freeze, Restrained, Wait ------------------------------------------------------

void FreezeState::EnterState() {
  State::EnterState();
  stopFreezeTime = Now() + kFreezeTime;
  Sv().SvDismount();
  if (StateChanged()) return;
  Equip(Sv(), player->Surrender());
}

void FreezeState::UpdateState() {
  State::UpdateState();
  if (StateChanged()) return;
  // Both conditions must hold: after 8 s with a viewer still present the freeze goes on, and it
  // ends on the first tick that finds no viewer.
  if (Now() > stopFreezeTime && player->viewers.empty()) Sv().ResetAI();
}

void RestrainedState::EnterState() {
  State::EnterState();
  stopRestrainTime = Now() + Util::RandomRange(kMinTime, kMaxTime);
}

void RestrainedState::UpdateState() {
  State::UpdateState();
  if (StateChanged()) return;
  // A character freed early goes straight to ResetAI. Otherwise it stays until the random time
  // between 60 and 180 s is over, then equips its hands and dismounts, checking after each step
  // that this state still applies.
  if (player->IsRestrained()) {
    if (Now() < stopRestrainTime) return;
    Equip(Sv(), player->Hands());
    if (StateChanged()) return;
    Sv().SvDismount();
    if (StateChanged()) return;
  }
  Sv().ResetAI();
}

void WaitState::EnterState() {
  State::EnterState();
  waitTime = Now() + kWaitTime;
}

void WaitState::UpdateState() {
  State::UpdateState();
  if (StateChanged()) return;
  if (Sv().IsTargetValid() && Now() <= waitTime) {
    ShEntity* target = Sv().TargetEntity();
    if (target && player->CanSeeEntity(*target, Util::visibleRange)) Sv().SetAttackState(target);
  } else {
    Sv().ResetAI();
  }
}

// ---- AirAttack ---------------------------------------------------------------------

bool AirAttackState::EnterTest() {
  if (!Sv().IsTargetValid()) return false;
  // Kept for the whole attack: SafePos and both FlySmart forms use it without a null check, so the
  // state must be entered only after this test has passed.
  aircraft = dynamic_cast<ShAircraft*>(player->GetControlled());
  if (!aircraft || !aircraft->HasWeapons()) return false;
  airState = AirState::Attack;
  return true;
}

engine::Vector3 AirAttackState::SafePos(engine::Vector3 goal) const {
  const engine::Vector3 from = aircraft->GetPosition();
  const engine::Vector3 d = goal - from;
  const float length = d.Magnitude();
  engine::Scene* scene = aircraft->scene();
  // The length test guards the division when the goal is the aircraft's own position. A hit sets
  // the height from the struck point alone: ground at 25 gives 65, whatever height the goal had.
  // With no hit the goal is only lifted to at least 40.
  if (scene && length > 0) {
    if (auto hit = engine::Physics::SphereCast(*scene, from, kSafeRadius, d * (1 / length), length,
                                               MaskIndex::world))
      return {goal.x, hit->point.y + kSafeHeight, goal.z};
  }
  return {goal.x, std::max(goal.y, kSafeHeight), goal.z};
}

void AirAttackState::FlySmart(engine::Vector3 goal) {
  const engine::Vector3 safe = SafePos(goal);
  if (aircraft->svMountable) aircraft->svMountable->MoveTo(safe);
  Sv().LookAt(safe - player->GetOrigin());
}

void AirAttackState::FlySmart() {
  ShEntity* target = Sv().TargetEntity();
  if (!target || !aircraft->svMountable) return;
  if (Sv().AimSmart()) {
    // The safe point is worked out before firing, because FireLogic can end this state; the
    // aircraft moves only if the state still holds.
    const engine::Vector3 safe = SafePos(Sv().PredictedTarget());
    Sv().FireLogic();
    if (StateChanged()) return;
    aircraft->svMountable->MoveTo(safe);
  } else {
    aircraft->svMountable->MoveTo(SafePos(target->GetOrigin()));
  }
}

void AirAttackState::UpdateState() {
  State::UpdateState();
  if (StateChanged()) return;
  ShEntity* target = Sv().IsTargetValid() ? Sv().TargetEntity() : nullptr;
  ShMountable* targetMount = target ? target->GetMount() : nullptr;
  engine::Transform* weaponT = targetMount ? targetMount->WeaponTransform() : nullptr;
  // A null weapon transform stands for an invalid target, no mount or no weapon alike. Leaving the
  // aircraft also ends the attack, as the stored pointer then no longer matches the mount.
  if (!weaponT || player->curMount.Get() != aircraft) {
    Sv().ResetAI();
    return;
  }
  engine::Transform* aircraftT = aircraft->MainT();
  const engine::Vector3 w = weaponT->position();
  const engine::Vector3 a = aircraft->GetPosition();
  const float distance = (a - w).Magnitude();
  // Negative local z means the target is behind the aircraft. Only then, and within 70% of the
  // visible range, does it evade or extend; a target ahead or farther off is attacked.
  if (aircraftT->InverseTransformPoint(w).z < 0 && distance <= 0.7f * Util::visibleRange) {
    const engine::Vector3 fromWeapon = weaponT->InverseTransformPoint(a);
    // A normalised z of 0.9 is the cosine of about 26 degrees, so this asks whether the aircraft
    // is close and inside a narrow cone in front of the target's weapon.
    if (distance <= 0.3f * Util::visibleRange && fromWeapon.Normalized().z >= 0.9f) {
      airState = AirState::Evade;
      // The goal is 100 up in the aircraft's own axes and shifted sideways by noise: a value of
      // 0.8 gives 30 to one side, 0.2 gives 30 to the other.
      FlySmart(aircraftT->TransformPoint({(player->Perlin(0.1f) - 0.5f) * 100, 100, 1}));
    } else {
      airState = AirState::Extend;
      const float forward = aircraftT->InverseTransformDirection(aircraft->Velocity()).z;
      // Horizontally the target is mirrored through the aircraft, so it flies straight away:
      // aircraft at 100 and target at 60 give 140. The height depends on speed: with a top speed
      // of 60, flying forward at 50 aims 40 above the target and at 20 aims 20 below it, before
      // SafePos adjusts it.
      FlySmart({2 * a.x - w.x, w.y + 2 * forward - aircraft->maxSpeed, 2 * a.z - w.z});
    }
  } else {
    airState = AirState::Attack;
    FlySmart();
  }
}

// ---- Unstuck, PullOver ---------------------------------------------------------------

void UnstuckState::EnterState() {
  player->TrySetInput(-1, 0, Util::RandomRange(-1.0f, 1.0f));
  TimedState::EnterState();
}

void UnstuckState::ExitState() {
  TimedState::ExitState();
  // The base exit restores only the move mode, so without this the reverse input would not be
  // cleared here.
  player->ZeroInputs();
}

void PullOverState::EnterState() {
  player->TrySetInput(0.5f, 0, -0.5f);
  TimedState::EnterState();
}

void PullOverState::ExitState() {
  TimedState::ExitState();
  player->ZeroInputs();
}

// ---- Stop ------------------------------------------------------------------------------

void StopState::EnterState() {
  MovingState::EnterState();
  Sv().SvDismount();
  if (StateChanged()) return;
  unreachable = false;
  if (!Sv().IsOffOrigin()) {
    onOrigin = true;
  } else if (player->MainT()->parent() != Sv().StopParent()) {
    onOrigin = true;
    // The restore runs the fallback, which chooses Stop again: only the
    // outermost entry restores, so a parent it cannot reach ends the chain.
    SvPlayer& sv = Sv();
    if (sv.resettingOrigin) {
      unreachable = true;
      return;
    }
    // The flag lives on the server player and is set around the restore because ResetOriginal can
    // enter this same state object again; the nested entry sees the flag and stops above.
    sv.resettingOrigin = true;
    sv.ResetOriginal();
    sv.resettingOrigin = false;
    if (player->MainT()->parent() != sv.StopParent()) unreachable = true;
  } else {
    onOrigin = false;
    Sv().GetPath(Sv().StopPosition());
  }
}

void StopState::UpdateState() {
  MovingState::UpdateState();
  if (StateChanged()) return;
  // Moved off its place, the character enters Stop afresh, which chooses between restore and path
  // again. Otherwise it turns to the stop rotation.
  if (onOrigin) {
    if (Sv().IsOffOrigin() && !unreachable)
      Sv().SetState(static_cast<int>(StateIndex::Stop));
    else
      Sv().LookAt(Sv().StopRotation());
    return;
  }
  SvMountable* walker = Walker(*player);
  // No walker and no path left both count as arrival; the next tick tests the real position and
  // starts over if it is still off.
  if (!walker || !walker->MoveLookNavPath()) {
    player->ZeroInputs();
    onOrigin = true;
  }
}

// ---- Waypoint, Flee --------------------------------------------------------------------

void WaypointState::EnterState() {
  MovingState::EnterState();
  if (StateChanged()) return;
  Sv().GetPathToWaypoints();
}

void WaypointState::UpdateState() {
  MovingState::UpdateState();
  if (StateChanged()) return;
  // First the path to the graph is followed; when it runs out, onWaypoints is set and the graph
  // walk starts on the next tick.
  SvMountable* walker = Walker(*player);
  if (!walker) return;
  if (Sv().onWaypoints)
    walker->MoveLookWaypointPath();
  else if (!walker->MoveLookNavPath())
    Sv().onWaypoints = true;
}

void WaypointState::ExitState() {
  MovingState::ExitState();
  if (!Sv().preFrame) Sv().onWaypoints = false;
}

void FleeState::EnterState() {
  WaypointState::EnterState();
  stopFleeTime = Now() + kFleeTime;
}

void FleeState::UpdateState() {
  WaypointState::UpdateState();
  if (StateChanged()) return;
  if (Now() > stopFleeTime) Sv().ResetAI();
}

// ---- Wander -----------------------------------------------------------------------------

bool WanderState::EnterTest() { return Sv().SelectNextNode(); }

// The node was already chosen by SelectNextNode in EnterTest; a tick only follows it, and does
// nothing while there is no walker.
void WanderState::UpdateState() {
  MovingState::UpdateState();
  if (StateChanged()) return;
  if (SvMountable* walker = Walker(*player)) walker->MoveLookNodePath();
}

}  // namespace qw
