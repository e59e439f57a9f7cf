// Ground and water vehicles. ShWheeled drives through its wheel colliders
// (motor and brake torque per wheel, friction curves by the ground's tag);
// steerables, bikes, cars and emergency cars add steering, lean, wheel
// models and the siren; tracked vehicles turn on the spot; boats push at
// their motor and damp their drift. Main thread only.
#pragma once

#include <string>

#include "entities/transports/ShTransport.h"

namespace qw {

class ClEmergencyVehicle;
class ClSteerable;
class ClVehicle;
class SvEmergencyVehicle;

class ShWheeled : public ShTransport {
 public:
  static constexpr float kCentreOfMassScale = 0.4f;
  static constexpr float kReverseBrakeSpeed = 0.1f;  // m/s
  static constexpr float kThrottleDeadZone = 0.05f;

  float engineFactor = 1;  // template setting
  float brakeFactor = 1;   // template setting
  float engineStrength = 0;
  float brakeStrength = 0;
  double nextBoostTime = 0;

  template <class V>
  void VisitFields(V& v) {
    ShTransport::VisitFields(v);
    v("engineFactor", engineFactor);
    v("brakeFactor", brakeFactor);
  }

  // The motor torque of one wheel: falls to nothing at the speed limit and
  // reverses beyond it; none without a limit.
  static float MotorTorque(float engineStrength, float throttle, float wheelSpeed,
                           float speedLimit);
  // The coasting brake: half the brake strength at the speed limit.
  static float CoastingBrake(float brakeStrength, float forwardVelocity, float speedLimit);
  // Wheel surface speed (m/s) from radius and rpm.
  static float WheelSpeed(float radius, float rpm);

  // The body's first physics frame: lowers the centre of mass.
  virtual void OnStarted();
  void SetMotorBrake(float motor, float brake);

  void Initialize() override;
  void ResetInputs() override;
  void UpdateGrounded() override;
  void MoveControlled() override;

 protected:
  void Start() override { OnStarted(); }
};

class ShSteerable : public ShWheeled {
 public:
  ClSteerable* clSteerable = nullptr;
  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;
};

class ShBike : public ShSteerable {
 public:
  static constexpr float maxLean = 0.6283185f;
  static constexpr float leanScale = 0.5f;
  static constexpr float kTurnRate = 0.1f;  // rad/s below which the bike stands upright

  float leanForce = 0;        // template setting
  float airControl = 0;       // template setting
  std::string kickStandPath;  // template: path of the kick stand's collider object
  engine::Collider* kickStand = nullptr;

  template <class V>
  void VisitFields(V& v) {
    ShSteerable::VisitFields(v);
    v("leanForce", leanForce);
    v("airControl", airControl);
    v("kickStand", kickStandPath);
  }

  // The lean a turn asks for (radians, at most maxLean × leanScale in size).
  static float TargetLean(float yawRate, engine::Vector3 localAngular, float forwardVelocity,
                          float gravityY);

  void Initialize() override;
  void OnStarted() override;
  void ResetInputs() override;
  void MoveControlled() override;
};

class ShVehicle : public ShSteerable {
 public:
  ClVehicle* clVehicle = nullptr;
  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;
  void DestroyExtras() override;
};

class ShEmergencyVehicle : public ShVehicle {
 public:
  ClEmergencyVehicle* clEmergencyVehicle = nullptr;
  SvEmergencyVehicle* svEmergencyVehicle = nullptr;
  bool siren = false;

  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;
  void CleanUp() override;
  void DestroyExtras() override;
};

class ShTracked : public ShWheeled {
 public:
  static constexpr float kFreeTrackShare = 0.1f;

  float rotateStrength = 0;  // template setting
  float rotateLimit = 0;     // template setting, rad/s

  template <class V>
  void VisitFields(V& v) {
    ShWheeled::VisitFields(v);
    v("rotateStrength", rotateStrength);
    v("rotateLimit", rotateLimit);
  }

  void MoveControlled() override;
};

class ShBoat : public ShTransport {
 public:
  static constexpr float kRightingLimit = 0.25f;
  static constexpr float kRightingGain = 10;

  std::string motorPath;  // template: path of motorT
  engine::Transform* motorT = nullptr;
  float engineFactor = 0;  // template setting
  float turnFactor = 0;    // template setting

  template <class V>
  void VisitFields(V& v) {
    ShTransport::VisitFields(v);
    v("motorT", motorPath);
    v("engineFactor", engineFactor);
    v("turnFactor", turnFactor);
  }

  engine::Vector3 Waterline() const override { return GetOrigin(); }
  void SetSteeringAngle(float angle) override;
  void Initialize() override;
  void Move() override;
  void MoveControlled() override;
};

}  // namespace qw
