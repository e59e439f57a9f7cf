// SvPlayer: the brain of a computer-controlled player: the fallback choice
// of a behaviour state, the leader and follower link, the target with its
// tests, and the stop pose.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Enums.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "server/player/State.h"
#include "server/player/SvPlayer.h"

namespace qw {

namespace {

// Passes on whether SetState took the state. The callers read false as a cue to try their next
// choice.
bool Enter(SvPlayer& sv, StateIndex index) { return sv.SetState(static_cast<int>(index)); }

// Set while a fallback choice runs its restore; the nested choice the
// restore starts then skips that step.
class Guard {
 public:
  // The destructor sets the flag to false, not to its earlier value, so a Guard belongs only where
  // the flag was false before. Copying is barred because the end of a copy would clear the flag
  // too early.
  explicit Guard(bool& flag) : flag_(flag) { flag_ = true; }
  ~Guard() { flag_ = false; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

// A ladder of choices in order of priority: the first state that accepts ends the call, and a
// refused one falls through to the next. Moving a step changes which condition wins when several
// hold.
void SvPlayer::ResetAI() {
  if (states.empty()) return;  // humans have no brain
  if (targetPlayer.Get() && !preFrame) {
    // A hunter's hunt ends with its first fallback after the spawn frame.
    targetPlayer = {};
    // targetPlayer is already empty here, so a fallback started from within the respawn would not
    // take this branch again.
    Respawn();
    return;
  }
  if (player->IsKnockedOut() && Enter(*this, StateIndex::Null)) return;
  if (player->IsRestrained() && Enter(*this, StateIndex::Restrained)) return;
  SvTrySetEquipable(player->HandsIndex(), false);
  // Comes before the passenger test, so a passenger with a leader still tries to follow. If that
  // is refused, SetFollowState has dropped the leader and the next fallback does not try it again.
  if (ShPlayer* l = leader.Get(); l && SetFollowState(l)) return;
  if (player->IsPassenger() && Enter(*this, StateIndex::Null)) return;
  // Dropped only now, because the follow choice above needs its target. This also removes the one
  // a refused SetFollowState leaves behind.
  targetEntity = {};
  if (player->IsDriving() && Enter(*this, StateIndex::Waypoint)) return;
  if (CurrentState() == static_cast<int>(StateIndex::Freeze) && !stop &&
      Enter(*this, StateIndex::Flee))
    return;
  // A targetPlayer still set here means preFrame is true, since the test at the top returns
  // otherwise. The attack therefore starts in the spawn frame.
  if (ShPlayer* t = targetPlayer.Get(); t && SetAttackState(t)) return;
  // The flag stops the restore from being started again by a choice nested in it. The leader is
  // gone by this point, so ResetOriginal resolves to the original pose and not to a pointed one.
  if (!resettingOrigin && player->GetParent() != originalParent.Get()) {
    Guard guard(resettingOrigin);
    ResetOriginal();
  }
  // The job decides when no state above was accepted, and also after a restore.
  if (job) job->ResetJobAI();
}

// ---- leader and follower -----------------------------------------------------------------------

void SvPlayer::ClearLeader() {
  ShPlayer* l = leader.Get();
  if (!l) return;
  // A later follower took the link over: that link stays.
  if (SvPlayer* sv = SvPlayer::Of(l); sv && sv->follower.Get() == player) sv->follower = {};
  // Both ends of the link are cleared in one place. The leader's end goes first because it is
  // found through this pointer.
  leader = {};
}

// Both ends of the link and the target are set before the state is entered, so the state finds
// them ready. On refusal ClearLeader undoes the link, but targetEntity keeps the new leader.
bool SvPlayer::SetFollowState(ShPlayer* newLeader) {
  if (!newLeader) return false;
  leader = newLeader;
  targetEntity = newLeader;
  if (SvPlayer* sv = SvPlayer::Of(newLeader)) sv->follower = player;
  if (Enter(*this, StateIndex::Follow)) return true;
  ClearLeader();
  return false;
}

// Leader and target must be the same player. A follower that has turned to another target stops
// counting as one until it targets its leader again.
bool SvPlayer::IsFollower(const ShPlayer* target) const {
  return target && leader.Get() == target && targetEntity.Get() == target;
}

void SvPlayer::SvFollower(std::int32_t otherID) {
  auto* other = EntityCollections::FindByID<ShPlayer>(otherID);
  if (!other || !other->isActiveAndEnabled()) return;
  GameEvents::Raise(GameSourceEvent::PlayerFollower, player, other);
}

// ---- attack and go-to --------------------------------------------------------------------------

bool SvPlayer::SetAttackState(ShEntity* target) {
  // Without this, leader and target would both be the victim, IsFollower would hold, and
  // IsReachable would treat the hunt as following.
  if (target && target == leader.Get()) ClearLeader();
  targetEntity = target;
  ShMountable* controlled = player->GetControlled();
  // The air attack needs the driver of an armed aircraft. A passenger, or the driver of an unarmed
  // one, gets the ordinary attack.
  const bool air =
      player->IsDriving() && controlled && controlled->IsAircraft() && controlled->HasWeapons();
  return Enter(*this, air ? StateIndex::AirAttack : StateIndex::Attack);
}

// The point is stored before Stop is entered, so the state can read it at once. It counts only
// while HasPointedLocation holds; without a leader or a parent, the stop pose is the original one.
void SvPlayer::SetGoToState(engine::Vector3 position, engine::Quaternion rotation,
                            engine::Transform* parent) {
  pointPosition = position;
  pointRotation = rotation;
  pointParent = parent;
  Enter(*this, StateIndex::Stop);
}

// Position, rotation and parent of the stop pose all go through this test, so they come from the
// same source. When the leader or the parent is lost, all three fall back to the original
// together.
bool SvPlayer::HasPointedLocation() const {
  return leader.Get() != nullptr && pointParent.Get() != nullptr;
}

engine::Vector3 SvPlayer::StopPosition() const {
  return HasPointedLocation() ? pointPosition : originalPosition;
}

engine::Quaternion SvPlayer::StopRotation() const {
  return HasPointedLocation() ? pointRotation : originalRotation;
}

engine::Transform* SvPlayer::StopParent() const {
  return HasPointedLocation() ? pointParent.Get() : originalParent.Get();
}

void SvPlayer::ResetOriginal() {
  engine::Transform* parent = StopParent();
  // The place index is the parent's position among its siblings, or 0 without a parent.
  SvRestore(StopPosition(), StopRotation(), parent ? parent->GetSiblingIndex() : 0);
}

// A different parent counts as off origin at any distance. On a mount, the mount's own distance is
// measured, and its waypoint range applies if it has a server side. Both sides of the comparison
// are squared.
bool SvPlayer::IsOffOrigin() const {
  if (player->GetParent() != StopParent()) return true;
  ShMountable* mount = player->GetMount();
  const float range =
      mount && mount->svMountable ? mount->svMountable->WaypointRangeSqr() : WaypointRangeSqr();
  return (mount ? mount->DistanceSqr(StopPosition()) : player->DistanceSqr(StopPosition())) > range;
}

ShTerritory* SvPlayer::GetTerritory() const {
  SvManager* manager = Manager();
  return manager ? manager->GetTerritory(player->GetPosition()) : nullptr;
}

// ---- target tests ------------------------------------------------------------------------------

bool SvPlayer::IsTargetValid() {
  // More than a query: a failed test clears targetEntity, and the reachability test may move this
  // player to its leader. The target's server side answers, with this player as the chaser.
  ShEntity* target = targetEntity.Get();
  if (!target) return false;
  if (player->IsRestrained() || player->IsDead() || !target->svEntity ||
      !target->svEntity->IsReachable(player)) {
    targetEntity = {};
    return false;
  }
  return true;
}

// Here player is the one being chased and chaser the one asking, so the roles are the reverse of
// those in IsTargetValid.
bool SvPlayer::IsReachable(const ShPlayer* chaser) const {
  if (!SvMovable::IsReachable(chaser)) return false;
  SvPlayer* hunter = SvPlayer::Of(chaser);
  const bool follows = hunter && hunter->IsFollower(player);
  // A chaser from law enforcement gives up a target that is restrained or no longer wanted. A
  // follower is exempt, so an officer can still follow a leader with wantedLevel 0.
  if (!follows && hunter &&
      hunter->JobGroupIndex() == static_cast<int>(GroupIndex::LawEnforcement) &&
      (player->IsRestrained() || player->wantedLevel == 0))
    return false;
  if (chaser->GetPlaceIndex() == player->GetPlaceIndex()) return true;
  // For a chaser that is not following, a target in another place is out of reach.
  if (!follows) return false;
  // A follower goes where its leader went (an interior, say).
  hunter->SvRelocate(player->MainT(), player->GetParent());
  return true;
}

bool SvPlayer::TargetNear() const {
  ShEntity* target = targetEntity.Get();
  if (!target) return false;
  if (player->GetMount() == target->GetMount()) return true;
  // The distance test comes first, so the sight test is made only for targets beyond close range.
  return player->DistanceSqr(*target) <= Util::closeRangeSqr ||
         player->CanSeeEntity(*target, Util::pathfindRange);
}

bool SvPlayer::TargetMoved() const {
  ShEntity* target = targetEntity.Get();
  // Measured from the position ResetTargetPosition last saved, not from the previous tick, so slow
  // movement adds up until it passes the limit. Without a target the answer is false.
  return target &&
         (target->GetOrigin() - lastTargetPosition).SqrMagnitude() > Util::pathfindRangeSqr;
}

void SvPlayer::ResetTargetPosition() {
  if (ShEntity* target = targetEntity.Get()) lastTargetPosition = target->GetOrigin();
}

}  // namespace qw
