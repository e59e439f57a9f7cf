// The levels that carry a rigid body. ShPhysical: every entity moved by
// physics (players, transports, thrown objects): the shared physics step
// (grounding, water drag and buoyancy, recovery of bodies that fell out of
// the world), pose changes and forces. ShMovable: bodies a controller
// steers; they are not destroyed when they die, and raise their own health
// events (SvMovable). Main thread only.
#pragma once

#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "entities/core/ShDestroyable.h"
#include "foundation/Enums.h"

namespace qw {

class ClMovable;
class ClPhysical;
class SvPhysical;
class SvMovable;

class ShPhysical : public ShDestroyable {
 public:
  static constexpr float kFallOutHeight = -100;
  static constexpr float kGroundProbeHeight = 0.5f;
  static constexpr float kGroundProbeLength = 1;
  static constexpr float kMaxBuoyancyDepth = 5;

  ClPhysical* clPhysical = nullptr;
  SvPhysical* svPhysical = nullptr;
  engine::Rigidbody* positionRB = nullptr;
  float spawnVelocity = 0;  // template setting: m/s along the forward axis at a server spawn
  float waterDrag = 2;      // template setting
  float originalDrag = 0, originalAngularDrag = 0;
  // Holds a player on a moving ground (made by the player level).
  engine::SpringJoint* joint = nullptr;
  bool destroyedJoint = false;
  // What it stood on in the last step; another object's, so it reads as
  // gone once that object is destroyed.
  engine::Handle<engine::Collider> ground;
  engine::Vector3 lastPosition;

  template <class V>
  void VisitFields(V& v) {
    ShDestroyable::VisitFields(v);
    v("spawnVelocity", spawnVelocity);
    v("waterDrag", waterDrag);
  }

  // The acceleration that lifts a body at a depth (negative below the
  // surface): gravity times the depth, at most five times gravity.
  static engine::Vector3 Buoyancy(engine::Vector3 gravity, float depth) {
    return gravity * std::max(depth, -kMaxBuoyancyDepth);
  }

  virtual StanceIndex GetStanceIndex() const { return StanceIndex{}; }
  virtual void UpdateGrounded();
  // The physics step; the fixed step calls it.
  virtual void Move();

  bool SyncTransform() const override { return true; }
  bool Grounded() const override { return ground != nullptr || isUnderwater; }
  engine::Vector3 Velocity() const override;
  engine::Vector3 Waterline() const override;
  bool IsPhysical() const override { return true; }
  bool IsKinematic() const override { return positionRB && positionRB->isKinematic(); }
  void UpdatePhysics() override;
  void Restore(engine::Vector3 position, engine::Quaternion rotation,
               engine::Transform* place) override;
  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;
  void Initialize() override;
  void Spawn(engine::Vector3 position, engine::Quaternion rotation,
             engine::Transform* place) override;
  void SetTransform(engine::Vector3 position, engine::Quaternion rotation,
                    bool zeroVelocity) override;
  // Removes the ground joint, then pushes with the force as an impulse.
  void AddForce(engine::Vector3 force) override;
  void SetVelocity(engine::Vector3 v);
  void SetAngularVelocity(engine::Vector3 w);
  void DestroyJoint(bool immediate);
  // Own pose relative to the physical entity under the body; false (with
  // ID 0, zero offset and an all-zero rotation) when there is none.
  bool GroundEntityOffsets(int32_t& groundID, engine::Vector3& offset,
                           engine::Quaternion& rotationOffset) const;

 protected:
  void FixedUpdate() override { Move(); }
};

class ShMovable : public ShPhysical {
 public:
  ClMovable* clMovable = nullptr;
  SvMovable* svMovable = nullptr;
  float maxSpeed = 0;    // template setting
  float speedLimit = 0;  // template setting

  template <class V>
  void VisitFields(V& v) {
    ShPhysical::VisitFields(v);
    v("maxSpeed", maxSpeed);
    v("speedLimit", speedLimit);
  }

  // Steering by the controller; players and transports implement it.
  virtual void MoveControlled() {}
  // Clears the controls; players and transports implement it.
  void ResetInputs() override {}

  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;
  void Move() override;
  // A dead or inactive movable is spawned there; any other is moved there.
  void Restore(engine::Vector3 position, engine::Quaternion rotation,
               engine::Transform* place) override;
  void RestoreStats() override;
  // Clean-up, controls reset, health 0, DestroyableDeath, then (server)
  // MovableDeath. The movable stays.
  void ShDie(ShPlayer* attacker) override;
  bool DestroyOnDeath() const override { return false; }

 private:
  bool spawning_ = false;
};

}  // namespace qw
