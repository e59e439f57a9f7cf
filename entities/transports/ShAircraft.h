// Flying transports. Every aircraft is righted toward upright and turned
// into its flight direction; winged ones turn speed into lift and control
// authority, aeroplanes add thrust and landing gear that retracts in the
// air, parachutes glide, and helicopters hold themselves up with a
// collective. Main thread only.
#pragma once

#include <string>

#include "entities/transports/ShTransport.h"

namespace qw {

class SvHelo;

class ShAircraft : public ShTransport {
 public:
  static constexpr float kLiftSaturation = 0.15f;  // sine of the flow angle of full lift

  float uprightStrength = 0;    // template setting
  float stabilityStrength = 0;  // template setting
  float angleOfAttack = 0;      // template setting, degrees
  engine::Transform* forwardT = nullptr;

  template <class V>
  void VisitFields(V& v) {
    ShTransport::VisitFields(v);
    v("uprightStrength", uprightStrength);
    v("stabilityStrength", stabilityStrength);
    v("angleOfAttack", angleOfAttack);
  }

  // |v| / maxSpeed; 0 without a top speed.
  float SpeedRatio() const;
  // The world torque that turns the flight direction into the velocity.
  engine::Vector3 WindVaneTorque(engine::Vector3 velocity) const;
  void WindVane(engine::Vector3 velocity);

  bool IsAircraft() const override { return true; }
  void Initialize() override;
  void MoveControlled() override;
};

class ShFixedWing : public ShAircraft {
 public:
  float liftStrength = 0;  // template setting

  template <class V>
  void VisitFields(V& v) {
    ShAircraft::VisitFields(v);
    v("liftStrength", liftStrength);
  }

  // The lift along the body's down axis (relative, as an acceleration).
  static float Lift(engine::Vector3 up, engine::Vector3 velocity, float speedRatio,
                    float liftStrength);

  void MoveControlled() override;
};

class ShAirplane : public ShFixedWing {
 public:
  static constexpr float kGearInterval = 0.2f;  // s

  std::string wheelsParentPath;  // template: path of the landing gear's object
  engine::GameObject* wheelsParent = nullptr;
  float thrustStrength = 0;  // template setting

  template <class V>
  void VisitFields(V& v) {
    ShFixedWing::VisitFields(v);
    v("wheelsParent", wheelsParentPath);
    v("thrustStrength", thrustStrength);
  }

  // The forward thrust of a move mode.
  static float Thrust(float thrustStrength, uint8_t mode);

  void Initialize() override;
  void Spawn(engine::Vector3 position, engine::Quaternion rotation,
             engine::Transform* place) override;
  void MoveControlled() override;
  // Lowers the gear near the ground and raises it in the air, keeping the
  // body's velocities.
  engine::Routine SetWheels();
};

class ShParachute : public ShFixedWing {};

class ShHelo : public ShAircraft {
 public:
  std::string rotorColliderPath;  // template: path of the rotor disc's object
  engine::Collider* rotorCollider = nullptr;
  float collectiveStrength = 0;

  template <class V>
  void VisitFields(V& v) {
    ShAircraft::VisitFields(v);
    v("rotorCollider", rotorColliderPath);
  }

  // The collective's upward acceleration for a move mode.
  static float Collective(float collectiveStrength, uint8_t mode);

  void Initialize() override;
  void MoveControlled() override;
};

}  // namespace qw
