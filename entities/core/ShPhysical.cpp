/*
 * Drives entities through a rigidbody, in two levels: ShPhysical handles drag, ground contact,
 * buoyancy and a joint, and ShMovable adds controlled movement, revival and death. Each Move
 * records the old position, lets the server reset a body that left the world, refreshes ground and
 * drag, and then applies buoyancy; ShMovable runs its controlled step after that. Setting a pose
 * or adding a force first drops any joint. Most body access tolerates a missing rigidbody, which
 * Initialize finds or adds.
 */
#include "entities/core/ShPhysical.h"

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvPhysical.h"
#include "foundation/ConstantSets.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

void ShPhysical::PreInitialize(int32_t id, ShManager* sharedManager,
                               engine::Component* roleManager) {
  ShDestroyable::PreInitialize(id, sharedManager, roleManager);
  svPhysical = dynamic_cast<SvPhysical*>(svEntity);
  if (svPhysical) svPhysical->physical = this;
  clPhysical = dynamic_cast<ClPhysical*>(clEntity);
  if (clPhysical) clPhysical->physical = this;
}

void ShPhysical::Initialize() {
  positionRB = MainT()->gameObject()->GetComponent<engine::Rigidbody>();
  if (!positionRB) positionRB = MainT()->gameObject()->AddComponent<engine::Rigidbody>();
  // Saved before the first UpdatePhysics, which overwrites both values on the body and needs these
  // to restore them.
  originalDrag = positionRB->drag();
  originalAngularDrag = positionRB->angularDrag();
  positionRB->SetKinematic(false);
  if (positionRB->collisionDetection() == engine::CollisionDetection::ContinuousSpeculative)
    positionRB->SetCollisionDetection(engine::CollisionDetection::ContinuousDynamic);
  ShDestroyable::Initialize();
}

engine::Vector3 ShPhysical::Velocity() const {
  return positionRB ? positionRB->velocity() : engine::Vector3{};
}

engine::Vector3 ShPhysical::Waterline() const {
  return positionRB ? positionRB->worldCenterOfMass() : GetOrigin();
}

void ShPhysical::Spawn(engine::Vector3 position, engine::Quaternion rotation,
                       engine::Transform* place) {
  // Uses the rotation argument because the base call below has not placed the body yet. With a
  // spawnVelocity of 20 the body starts at 20 along its new forward direction.
  if (ShManager::isServer && spawnVelocity != 0)
    SetVelocity(rotation * engine::Vector3::Forward() * spawnVelocity);
  ShDestroyable::Spawn(position, rotation, place);
}

void ShPhysical::SetTransform(engine::Vector3 position, engine::Quaternion rotation,
                              bool zeroVelocity) {
  // Must come before the move, or the joint would still tie the body to its old place.
  DestroyJoint(true);
  ShDestroyable::SetTransform(position, rotation, zeroVelocity);
  // A body with a spawnVelocity keeps its speed even when zeroing is asked for, so being placed
  // does not cancel the launch that Spawn set.
  if (zeroVelocity && spawnVelocity == 0) {
    SetVelocity({});
    SetAngularVelocity({});
    if (!ShManager::isServer && clPhysical) clPhysical->ForceLatestState();
  }
}

void ShPhysical::Restore(engine::Vector3 position, engine::Quaternion rotation,
                         engine::Transform* place) {
  ShDestroyable::Restore(position, rotation, place);
  if (ShManager::isServer && svPhysical) svPhysical->PushStateUpdate(true);
}

// The joint object outlives this call until the scene removes it, so its spring, damper and break
// limits are zeroed first to stop it pulling meanwhile. Does nothing without a joint.
void ShPhysical::DestroyJoint(bool immediate) {
  if (!joint) return;
  joint->damper = 0;
  joint->spring = 0;
  joint->breakForce = 0;
  joint->breakTorque = 0;
  destroyedJoint = true;
  // Fetched while the joint pointer is still set, as it is cleared at the end.
  engine::Scene* scene = joint->scene();
  if (immediate)
    joint->SetEnabled(false);  // out of the world now; the object goes at the end of the frame
  scene->Destroy(joint);
  joint = nullptr;
}

void ShPhysical::AddForce(engine::Vector3 force) {
  DestroyJoint(true);
  if (positionRB) positionRB->AddForce(force, engine::ForceMode::Impulse);
}

void ShPhysical::SetVelocity(engine::Vector3 v) {
  if (positionRB) positionRB->SetVelocity(v);
}

void ShPhysical::SetAngularVelocity(engine::Vector3 w) {
  if (positionRB) positionRB->SetAngularVelocity(w);
}

void ShPhysical::UpdatePhysics() {
  ShDestroyable::UpdatePhysics();
  // Runs before the rigidbody check, so ground is refreshed even for an entity without a body.
  UpdateGrounded();
  if (!positionRB) return;
  // Drag is rewritten on each call, so a value set on the body elsewhere does not last. A body not
  // simulated here gets none, as slowing it locally would work against the motion it is given.
  if (!IsSimulated()) {
    positionRB->SetDrag(0);
    positionRB->SetAngularDrag(0);
  } else if (isUnderwater) {
    positionRB->SetDrag(waterDrag);
    positionRB->SetAngularDrag(waterDrag);
  } else {
    positionRB->SetDrag(originalDrag);
    positionRB->SetAngularDrag(originalAngularDrag);
  }
}

void ShPhysical::UpdateGrounded() {
  // Cleared first, so a miss or being underwater leaves no stale ground behind.
  ground = nullptr;
  if (isUnderwater) return;
  // The ray starts above the position, so it does not begin inside the floor the entity stands on.
  engine::Vector3 from = GetPosition() + engine::Vector3{0, kGroundProbeHeight, 0};
  if (auto hit = engine::Physics::Raycast(*gameObject()->scene(), from, engine::Vector3::Down(),
                                          kGroundProbeLength, MaskIndex::hard))
    ground = hit->collider;
}

void ShPhysical::Move() {
  // Must be read before anything below can move the entity.
  lastPosition = GetPosition();
  if (ShManager::isServer && svEntity) {
    engine::Vector3 local = MainT()->localPosition();
    // Catches both a fall below the height limit and a position too far out in any direction; the
    // distance is compared squared, which saves a square root.
    if (local.y < kFallOutHeight || local.SqrMagnitude() > Util::maxFloatSqr) {
      svEntity->ResetOriginal();
    }
  }
  UpdatePhysics();
  // Applied as an acceleration, so the lift does not depend on the body's mass.
  if (isUnderwater && positionRB)
    positionRB->AddForce(Buoyancy(gameObject()->scene()->physics().gravity(), depth),
                         engine::ForceMode::Acceleration);
}

bool ShPhysical::GroundEntityOffsets(int32_t& groundID, engine::Vector3& offset,
                                     engine::Quaternion& rotationOffset) const {
  ShPhysical* under = ground ? ground->gameObject()->GetComponentInParent<ShPhysical>() : nullptr;
  if (!under) {
    groundID = 0;
    offset = {};
    // An all-zero quaternion is no rotation, so callers check the return value or the zero ID
    // before using the offsets. Ground that belongs to no physical entity also ends here.
    rotationOffset = {0, 0, 0, 0};
    return false;
  }
  groundID = under->ID;
  offset = GetPosition() - under->GetPosition();
  // Both offsets are in world space: adding offset to the ground entity's position gives this
  // position, and rotationOffset times its rotation gives this rotation.
  rotationOffset = GetRotation() * engine::Quaternion::Inverse(under->GetRotation());
  return true;
}

// ---- ShMovable ----------------------------------------------------------------

void ShMovable::PreInitialize(int32_t id, ShManager* sharedManager,
                              engine::Component* roleManager) {
  ShPhysical::PreInitialize(id, sharedManager, roleManager);
  svMovable = dynamic_cast<SvMovable*>(svEntity);
  if (svMovable) svMovable->movable = this;
  clMovable = dynamic_cast<ClMovable*>(clEntity);
  if (clMovable) clMovable->movable = this;
}

void ShMovable::Move() {
  ShPhysical::Move();
  // The base step comes first, so the controlled step works with this step's ground and drag.
  if (IsSimulated() && !IsDead() && controller) MoveControlled();
}

void ShMovable::Restore(engine::Vector3 position, engine::Quaternion rotation,
                        engine::Transform* place) {
  // The spawn restores through here again: once in it, move as usual (a
  // template whose full health is 0 stays dead rather than looping).
  if (!spawning_ && (IsDead() || !Go()->activeSelf())) {
    // Activated before Spawn, since the object may have been switched off.
    Go()->SetActive(true);
    // Spawn comes back into Restore; the flag sends that inner call to the plain path below.
    spawning_ = true;
    Spawn(position, rotation, place);
    spawning_ = false;
    return;
  }
  ShPhysical::Restore(position, rotation, place);
  ResetInputs();
}

void ShMovable::RestoreStats() {
  health = maxStat;
  if (!ShManager::isServer)
    if (clMovable) clMovable->ClUpdateHealth(maxStat, true);
}

void ShMovable::ShDie(ShPlayer* attacker) {
  // Runs while health still has its old value; on the server it makes the riders leave.
  CleanUp();
  ResetInputs();
  // Set before the base call and the death event, so both find the entity at zero health.
  health = 0;
  ShPhysical::ShDie(attacker);
  if (ShManager::isServer) GameEvents::Raise(GameSourceEvent::MovableDeath, this, attacker);
}

}  // namespace qw
