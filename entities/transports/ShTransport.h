// The shared level of every vehicle: lock and sale state with its owner,
// the wheel colliders a template lists, and the control step that turns
// the driver's throttle and steering into a speed limit and a steer angle
// (each kind adds its own forces on top, see ShWheeled.h and ShAircraft.h).
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/physics/WheelCollider.h"
#include "entities/core/ShPhysical.h"
#include "foundation/Enums.h"

namespace qw {

class ApartmentPlace;
class ClTransport;
class SvTransport;

// One wheel of a template: the object under the entity that carries it and
// its collider's settings.
struct TransportWheel {
  std::string wheel;  // path of the wheel's object
  float radius = 0.4f;
  float suspensionDistance = 0.3f;
  float spring = 35000;
  float damper = 4500;
  float mass = 20;

  template <class V>
  void VisitFields(V& v) {
    v("wheel", wheel);
    v("radius", radius);
    v("suspensionDistance", suspensionDistance);
    v("spring", spring);
    v("damper", damper);
    v("mass", mass);
  }
};

class ShTransport : public ShMovable {
 public:
  static constexpr float kGarageRangeSqr = 900;  // 30 m
  static constexpr float kLockSpeed = 9;         // m/s at which the lock is maxSteeringAngle
  static constexpr float kOrientLookGain = 4;

  ClTransport* clTransport = nullptr;
  SvTransport* svTransport = nullptr;
  EntityState state = EntityState::Unlocked;
  engine::Vector3 orientStrength{1, 1, 1};  // template setting
  // A destroyed player counts as no owner.
  engine::Handle<ShPlayer> owner;
  std::vector<TransportWheel> wheelSettings;  // template setting
  std::vector<engine::WheelCollider*> wheels;
  int steeringCount = 2;        // template setting
  float forwardVelocity = 0;    // m/s along the body's forward axis
  float maxSteeringAngle = 45;  // template setting, degrees at standstill
  float minSteeringAngle = 45;  // degrees at full speed
  float absoluteInput = 0;

  ShTransport();

  template <class V>
  void VisitFields(V& v) {
    ShMovable::VisitFields(v);
    v("state", state);
    v("orientStrength", orientStrength);
    v("wheels", wheelSettings);
    v("steeringCount", steeringCount);
    v("maxSteeringAngle", maxSteeringAngle);
  }

  // The lock at full speed: maxSteeringAngle × 9 / maxSpeed, never more
  // than maxSteeringAngle; maxSteeringAngle when there is no top speed.
  static float MinSteeringAngle(float maxSteeringAngle, float maxSpeed);
  // The speed limit of a control step for a throttle and move mode.
  static float SpeedLimit(float maxSpeed, float throttle, uint8_t mode);
  // The steer angle of a control step: full lock at standstill, the lock
  // at speed at or above the limit; 0 fraction when the limit is 0.
  static float SteeringAngle(float steering, float forwardVelocity, float speedLimit,
                             float maxSteeringAngle, float minSteeringAngle);

  // Turns the first steeringCount wheels (never more than there are).
  virtual void SetSteeringAngle(float angle);
  // The controller's input turned toward where a human looks, per axis
  // scaled by orientStrength: a torque about the body's x, y and z axes.
  engine::Vector3 GetOrientInput() const;
  // Nobody drives, nobody owns it, and it stands in the exterior.
  bool IsAbandoned() const;
  // The first owned garage apartment within 30 m of a transport in the
  // exterior; false (and nulls) otherwise.
  bool GetSuitableGarage(const ShPlayer& player, ShEntity*& apartment,
                         ApartmentPlace*& place) const;
  // The owner, unless it was destroyed.
  ShPlayer* Owner() const;

  bool IsTransport() const override { return true; }
  // A driver taking seat 0 starts the client's engine.
  void Mounted(ShPlayer* occupant, int seatIndex) override;
  float CameraDistance() const override { return bounds.size.z; }
  bool IsAccessible(const ShPlayer* attempter, bool checkOwner) const override;
  void ResetInputs() override { SetSteeringAngle(0); }
  void Move() override;
  void MoveControlled() override;
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;
  void Restore(engine::Vector3 position, engine::Quaternion rotation,
               engine::Transform* place) override;
  void DestroyExtras() override;
  void Destroy() override;
  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;
  void Initialize() override;
  void Spawn(engine::Vector3 position, engine::Quaternion rotation,
             engine::Transform* place) override;

 protected:
  // Wheel colliders for the template's wheel list, on the named objects.
  void BuildWheels();
};

}  // namespace qw
