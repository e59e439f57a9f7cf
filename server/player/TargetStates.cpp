/*
 * Drives a character's behaviour towards its current target, tick by tick, from running for cover
 * and chasing to robbing, fighting and reviving. Each UpdateState calls its base first and stops
 * if StateChanged() holds, since the base may already have left the state; the checks thus stack
 * from target validity through movement and aiming to firing. The states share the target, its
 * last position and the planned path through SvPlayer, and hand over with SetState, SetAttackState
 * or ResetAI. ExitState undoes what would otherwise linger, such as the siren, pointing or
 * crouching.
 */
#include "server/player/TargetStates.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvMountable.h"
#include "entities/items/ShProjectile.h"
#include "entities/transports/SvTransport.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "server/player/SvPlayer.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/Template.h"

namespace qw {

using engine::Vector3;

namespace {

// Follows the planned path with the controlled mount; false once used up.
bool FollowPath(ShPlayer& player) {
  ShMountable* controlled = player.GetControlled();
  return controlled && controlled->svMountable && controlled->svMountable->MoveLookNavPath();
}

// The siren of the emergency vehicle the character drives.
void Siren(ShPlayer& player, bool on) {
  ShMountable* mount = player.curMount.Get();
  if (!mount || mount->controller != &player) return;
  if (auto* vehicle = dynamic_cast<SvEmergencyVehicle*>(mount->svEntity)) vehicle->SvSetSiren(on);
}

// 0 stands for no template; Holds() refuses that index, so an unset tool counts as not held.
std::int32_t IndexOf(const std::shared_ptr<const Template>& t) {
  return t ? Util::GetPrefabIndex(t->name()) : 0;
}

bool Holds(const ShPlayer& player, std::int32_t index) {
  const ShEquipable* held = player.curEquipable.Get();
  return index != 0 && held && held->index == index;
}

}  // namespace

// ---- TargetState -------------------------------------------------------------------------------

bool TargetState::EnterTest() { return Sv().IsTargetValid(); }

void TargetState::UpdateState() {
  MovingState::UpdateState();
  if (StateChanged()) return;
  if (!Sv().IsTargetValid()) Sv().ResetAI();
}

// ---- TakeCoverState ----------------------------------------------------------------------------

Vector3 TakeCoverState::ProbeStart(Vector3 origin, Vector3 toTarget, float width, int c) {
  // With width 1 and c = -2 the start lies 4 back and 4 to the negative side. A zero toTarget
  // makes both offsets zero, so the probe starts at the origin.
  const Vector3 side = Vector3::Cross(toTarget, Vector3::Up());
  return origin - toTarget * (2 * width * static_cast<float>(std::abs(c))) +
         side * (2 * width * static_cast<float>(c));
}

// Casts up to ten rays from points fanned out behind the character towards the target's last
// position. The first usable hit plans the path and sets the facing right here, so a passed test
// has already prepared the state for UpdateState.
bool TakeCoverState::EnterTest() {
  if (!TargetState::EnterTest()) return false;
  SvPlayer& sv = Sv();
  ShMountable* controlled = player->GetControlled();
  const float width = controlled->bounds.size.x;
  const float depth = controlled->bounds.extents().z;
  const Vector3 goal = sv.lastTargetPosition;
  Vector3 toTarget = goal - controlled->GetOrigin();
  toTarget = toTarget.Magnitude() < 1e-5f ? Vector3::Zero() : toTarget.Normalized();
  const Vector3 origin = player->GetOrigin();
  const engine::Scene& scene = *player->gameObject()->scene();
  for (int probe = 0; probe < kProbes; ++probe) {
    const int c = ProbeStep(probe);
    const Vector3 start = ProbeStart(origin, toTarget, width, c);
    const Vector3 ray = goal - start;
    const float length = ray.Magnitude();
    // The ray is divided by its length below, so a start on the goal itself is skipped.
    if (length <= 0) continue;
    auto hit = engine::Physics::Raycast(scene, start, ray / length, length, MaskIndex::hard);
    // The normal may tilt at most 30 degrees from the horizontal: a wall has y = 0, while a floor
    // or ceiling has 1 or -1 and gives no cover.
    if (!hit || std::fabs(hit->normal.y) > 0.5f) continue;
    const Vector3 cover = hit->point + hit->normal * depth;
    if (sv.NodeNear(cover) == 0) continue;
    sv.GetPath(cover);
    reachedCover = false;
    // The cross product runs level along the wall, and its sign follows the side the probe came
    // from.
    coverOrientation = Vector3::Cross(hit->normal, Vector3::Up() * (c < 0 ? -1.0f : 1.0f));
    return true;
  }
  return false;
}

void TakeCoverState::UpdateState() {
  TargetState::UpdateState();
  if (StateChanged()) return;
  SvPlayer& sv = Sv();
  if (!reachedCover) {
    if (!FollowPath(*player)) {
      player->ZeroInputs();
      reachedCover = true;
      waitTime = Now() + kWaitTime;
    }
    return;
  }
  ShEntity* target = sv.targetEntity.Get();
  // Sight is tested before the clock, so a target coming into view ends the wait early. Once the
  // time is up, an even draw decides between attacking anyway and giving up.
  if (target && player->CanSeeEntity(*target, Util::visibleRange)) {
    sv.SetAttackState(target);
  } else if (Now() <= waitTime) {
    sv.LookAt(coverOrientation);
  } else if (Util::RandomValue() < 0.5f) {
    sv.SetAttackState(target);
  } else {
    sv.ResetAI();
  }
}

// ---- ChaseState --------------------------------------------------------------------------------

void ChaseState::EnterState() {
  TargetState::EnterState();
  if (Sv().TargetNear())
    Sv().ResetTargetPosition();
  else
    Sv().PathToTarget();
}

void ChaseState::UpdateState() {
  TargetState::UpdateState();
  if (StateChanged()) return;
  if (!Sv().TargetNear()) HandleDistantTarget();
}

void ChaseState::HandleDistantTarget() {
  // Planning and following happen in separate ticks. With the path used up the inputs are cleared,
  // or the last ones could go on moving the character.
  if (Sv().TargetMoved())
    Sv().PathToTarget();
  else if (!FollowPath(*player))
    player->ZeroInputs();
}

// ---- FollowState -------------------------------------------------------------------------------

void FollowState::UpdateState() {
  ChaseState::UpdateState();
  if (StateChanged()) return;
  SvPlayer& sv = Sv();
  ShEntity* target = sv.targetEntity.Get();
  ShPlayer* leader = target ? target->Player() : nullptr;
  if (!leader) return;
  if (sv.TargetNear()) player->ZeroInputs();
  ShMountable* ride = leader->GetMount();
  // GetMount() yielding the leader itself means the leader is on foot, and the follower then gets
  // off as well.
  if (ride != static_cast<ShMountable*>(leader)) {
    if (player->curMount.Get() != ride) {
      if (player->IsMounted()) sv.SvDismount();
      sv.SvTryMount(ride->ID, true);
    }
  } else if (player->IsMounted()) {
    sv.SvDismount();
  }
}

// ---- AimState ----------------------------------------------------------------------------------

void AimState::EnterState() {
  ChaseState::EnterState();
  if (player->IsDriving()) Siren(*player, true);
}

void AimState::UpdateState() {
  ChaseState::UpdateState();
  if (StateChanged()) return;
  SvPlayer& sv = Sv();
  if (!sv.TargetNear()) return;
  ShEntity* target = sv.targetEntity.Get();
  if (!target) return;
  ShMountable* mount = player->curMount.Get();
  // A vehicle without weapons is kept only for a fast target: at 5 m/s the square is 25 and the
  // character gets off, at 7 m/s it is 49 and it stays in.
  if (mount && !mount->HasWeapons() && target->Velocity().SqrMagnitude() <= kDismountSpeedSqr)
    sv.SvDismount();
  sv.AimSmart();
  ShMountable* weapon = player->ActiveWeapon();
  const float reach = (weapon ? weapon->Range() : 0) + player->GetRotationT()->localPosition().z;
  // Half the distance error, limited to full input. A reach of 20 is capped at 12, so the wanted
  // distance is 6: at 9 m the result 1.5 is cut to 1, at 7 m it is 0.5, and at 5 m it is -0.5 and
  // the character backs away.
  const float forward =
      std::clamp((player->Distance(*target) - DesiredDistance(reach)) * 0.5f, -1.0f, 1.0f);
  player->TrySetInput(forward, 0, player->Perlin(0.25f) - 0.5f);
}

void AimState::ExitState() {
  ChaseState::ExitState();
  if (player->IsDriving()) Siren(*player, false);
}

// ---- FireState ---------------------------------------------------------------------------------

void FireState::UpdateState() {
  AimState::UpdateState();
  if (StateChanged()) return;
  Sv().FireLogic();
  // Firing may have finished the target, so validity is tested again before a derived state goes
  // on.
  if (!Sv().IsTargetValid()) Sv().ResetAI();
}

// ---- RobState ----------------------------------------------------------------------------------

void RobState::EnterState() {
  AimState::EnterState();
  threatened = false;
}

// Runs in steps over several ticks: close in, threaten once, wait up to eight seconds for the
// surrender, then take items in a single tick and record the theft.
void RobState::UpdateState() {
  AimState::UpdateState();
  if (StateChanged()) return;
  SvPlayer& sv = Sv();
  ShEntity* target = sv.targetEntity.Get();
  ShPlayer* victim = target ? target->Player() : nullptr;
  if (!victim) {
    sv.ResetAI();
    return;
  }
  if (!threatened) {
    if (!sv.TargetNear()) return;
    threatened = true;
    stopTime = Now() + kSurrenderTime;
    sv.SvHandsUp(target->ID);
    sv.SvAlert();
    sv.SvPoint(true);
    return;
  }
  // The deadline is checked first, so a surrender noticed after it no longer counts.
  if (Now() > stopTime) {
    sv.SetAttackState(victim);
    return;
  }
  if (!victim->IsSurrendered() || victim->switching || !sv.TargetNear()) return;
  // The draws run over the inventory as it was before the first transfer.
  std::vector<std::pair<std::int32_t, std::int32_t>> slots;
  for (const auto& [index, item] : victim->myItems) slots.emplace_back(index, item.count);
  for (const auto& [index, count] : slots) {
    if (Util::RandomValue() >= kTakeChance) continue;
    // The draw leaves out its upper bound: a stack of 5 loses 1 to 4, a stack of 2 loses 1, and
    // only a single item goes whole.
    const std::int32_t amount = count <= 1 ? 1 : Util::RandomRange(1, count);
    // Only what left the victim reaches the robber (a rule may have changed
    // the inventory during an earlier removal).
    const std::int32_t before = victim->MyItemCount(index);
    victim->TransferItem(DeltaInv::RemoveFromMe, index, amount, true);
    // With 10 before, 4 asked for and 7 left, 3 are handed on; with 2 left, the 4 asked for is
    // still the limit.
    const std::int32_t taken = std::min(amount, before - victim->MyItemCount(index));
    if (taken > 0) player->TransferItem(DeltaInv::AddToMe, index, taken, true);
  }
  sv.SvAddCrime(kTheft, victim);
  sv.ResetAI();
}

void RobState::ExitState() {
  AimState::ExitState();
  if (player->pointing) Sv().SvPoint(false);
}

// ---- FreeState ---------------------------------------------------------------------------------

void FreeState::UpdateState() {
  AimState::UpdateState();
  if (StateChanged()) return;
  SvPlayer& sv = Sv();
  ShEntity* target = sv.targetEntity.Get();
  if (target && sv.TargetNear()) {
    sv.SvFree(target->ID);
    sv.ResetAI();
    return;
  }
  ShPlayer* restrained = target ? target->Player() : nullptr;
  if (!restrained || !restrained->IsRestrained()) sv.ResetAI();
}

// ---- AttackState -------------------------------------------------------------------------------

void AttackState::EnterState() {
  AimState::EnterState();
  // UpdateState takes a non-null projectile as a throw in progress, so one left from an earlier
  // fight must not survive into this one.
  projectile = nullptr;
  projectileIndex = 0;
  Sv().SvSetBestEquipable();
}

void AttackState::HandleDistantTarget() {
  SvPlayer& sv = Sv();
  ShEntity* target = sv.targetEntity.Get();
  // Unlike in the base, a moved target is pursued only while it can be seen. Out of sight, the
  // character finishes the old path and then waits.
  if (target && sv.TargetMoved() && player->CanSeeEntity(*target, Util::visibleRange))
    sv.PathToTarget();
  else if (!FollowPath(*player))
    sv.SetState(static_cast<int>(StateIndex::Wait));
}

void AttackState::UpdateState() {
  FireState::UpdateState();
  if (StateChanged()) return;
  SvPlayer& sv = Sv();
  if (!player->CanFireEquipable()) return;
  // A throw takes at least two ticks: an earlier one chose the projectile and asked for it to be
  // equipped, and here the switch has to end before it is fired.
  if (projectile) {
    if (player->switching) return;
    player->Fire(projectileIndex);
    sv.SvSetBestEquipable();
    sv.SetState(static_cast<int>(StateIndex::TakeCover));
    return;
  }
  ShEntity* target = sv.targetEntity.Get();
  if (target && target->MountHealth() >= player->MountHealth() &&
      player->CanSeeEntity(*target, Util::visibleRange)) {
    // One draw serves both chances. On foot, 0.003 tries a throw and, without a projectile or the
    // range for it, falls through to cover because it is also below 0.01; 0.007 goes straight to
    // cover.
    const float u = Util::RandomValue();
    if (u < kThrowChance && !player->IsMounted()) {
      SceneManager* scene = SceneManager::Current();
      const Template* carried = player->GetCachedItem("ShProjectile");
      projectileIndex = carried ? Util::GetPrefabIndex(carried->name()) : 0;
      projectile = carried && scene ? scene->GetEntity<ShProjectile>(projectileIndex) : nullptr;
      Vector3 flat;
      float flatMag = 0;
      if (projectile &&
          sv.InBallisticRange(target->GetOrigin(), projectile->WeaponVelocity(), flat, flatMag)) {
        sv.SvTrySetEquipable(projectileIndex, false);
        return;
      }
    }
    if (u < kCoverChance) {
      sv.SetState(static_cast<int>(StateIndex::TakeCover));
      return;
    }
  }
  if (player->stances[static_cast<std::size_t>(StanceIndex::Crouch)].input > 0)
    sv.SvCrouch(player->Perlin(0.1f) < 0.3f);
  if (player->CurrentAmmoTotal() == 0) sv.SvSetBestEquipable();
}

void AttackState::ExitState() {
  AimState::ExitState();
  Sv().SvCrouch(false);
}

// ---- ReviveState and ExtinguishState -----------------------------------------------------------

void ReviveState::EnterState() {
  AimState::EnterState();
  if (player->manager) Sv().SvSetEquipable(IndexOf(player->manager->defibrillator));
}

void ReviveState::UpdateState() {
  FireState::UpdateState();
  if (StateChanged()) return;
  SvPlayer& sv = Sv();
  ShEntity* target = sv.targetEntity.Get();
  ShPlayer* patient = target ? target->Player() : nullptr;
  // Without the test for the tool, the inherited firing would go on with whatever else is in hand.
  const bool holding = player->manager && Holds(*player, IndexOf(player->manager->defibrillator));
  if (!holding || !patient || !patient->IsKnockedOut()) sv.ResetAI();
}

void ExtinguishState::EnterState() {
  AimState::EnterState();
  if (player->manager) Sv().SvSetEquipable(IndexOf(player->manager->extinguisher));
}

void ExtinguishState::UpdateState() {
  FireState::UpdateState();
  if (StateChanged()) return;
  // The fire itself is not tested here: the base ends the job when the target is no longer valid,
  // this line when the extinguisher is not in hand.
  if (!player->manager || !Holds(*player, IndexOf(player->manager->extinguisher))) Sv().ResetAI();
}

}  // namespace qw
