// The server halves of the transports: ownership and lock state with its
// messages, the periodic checks for abandoned and wrecked vehicles, the
// explosion of a vehicle that disappears, garage parking, and the computer
// driver's steering (toward a point, watching the road ahead for
// obstacles, red lights and crossing traffic). Main thread only, on a
// server.
#pragma once

#include <optional>

#include "engine/physics/PhysicsWorld.h"
#include "entities/core/SvPhysical.h"
#include "foundation/ConstantSets.h"

namespace qw {

class ShAircraft;
class ShEmergencyVehicle;
class ShHelo;
class ShTransport;
class PlaceEntity;

class SvTransport : public SvMovable {
 public:
  static constexpr float followDistance = 5;
  static constexpr float brakeDistance = 25;
  static constexpr float trafficRange = 20;
  static constexpr float kAbandonInterval = 3;    // s
  static constexpr float kAbandonDelay = 240;     // s
  static constexpr float kAbandonRangeSqr = 900;  // 30 m
  static constexpr float kHazardInterval = 2;     // s
  static constexpr float kContactWindow = 0.1f;   // s
  static constexpr float kUprightLimit = 0.3f;
  static constexpr float kExplosionRange = 20;
  static constexpr float kExplosionDamage = 1500;

  ShTransport* transport = nullptr;
  double collisionTime = -1e9;
  float hazardDamage = 0;
  engine::Vector3 frontOffset, rearOffset;
  EntityState initialState = EntityState::Unlocked;

  // With a buyer: owned by it (and out of a previous owner's set) and
  // Locked; without: back to the initial state. Either way the state is sent.
  void SvSetTransportOwner(ShPlayer* buyer);
  void SendTransportState();
  // Moves the vehicle out of that door when it fits there.
  bool TryParking(const PlaceEntity& otherDoor);

  // The road ahead: a hit that blocks (obstacle, red light, crossing traffic).
  bool IsBlocked(engine::RaycastHit& hit);
  static bool HasTraffic(const engine::Transform& junction);
  // Throttle and steering toward a point for a ground vehicle or boat.
  static engine::Vector3 DriveInput(engine::Vector3 forward, engine::Vector3 toPoint,
                                    float speedLimit, float forwardVelocity, float maxSteeringAngle,
                                    std::optional<float> blockedAt);

  engine::Routine AbandonedCheck();
  engine::Routine CheckHazardDamage();

  // Overridden by boats: water is their element.
  virtual bool IsBoat() const { return false; }

  float WaypointRangeSqr() const override;
  void MoveTo(engine::Vector3 next) override;
  void Disappear() override;
  void RefreshActivateArgs(MyWriter& record) override;
  void Initialize() override;
  void Despawn(bool removeSectors) override;
  void OnCollisionStay(const engine::Collision& collision) override;
};

class SvWheeled : public SvTransport {
 public:
  WaypointType WaypointProperty() const override { return WaypointType::Vehicle; }
};
class SvSteerable : public SvWheeled {};
class SvBike : public SvSteerable {};
class SvVehicle : public SvSteerable {};
class SvTracked : public SvWheeled {};

class SvEmergencyVehicle : public SvVehicle {
 public:
  static constexpr float kClearInterval = 0.25f;  // s
  static constexpr float kClearRange = 50;        // m

  ShEmergencyVehicle* emergencyVehicle = nullptr;

  void RefreshActivateArgs(MyWriter& record) override;
  // The driver's siren request: an unchanged setting does nothing; else it
  // is stored and sent, and switching on starts ClearPath. False when
  // nothing changed.
  bool SvSetSiren(bool setting);
  // While the siren is on: computer drivers ahead pull over.
  engine::Routine ClearPath();
  void Initialize() override;
};

class SvBoat : public SvTransport {
 public:
  WaypointType WaypointProperty() const override { return WaypointType::Boat; }
  int NavMask() const override { return NavMaskIndex::waterMask; }
  bool IsBoat() const override { return true; }
};

class SvAircraft : public SvTransport {
 public:
  static constexpr float rollLimit = 1.0995574f;
  static constexpr float pitchLimit = 0.7853982f;
  static constexpr float turnStrength = 2;

  ShAircraft* aircraft = nullptr;

  // Pitch, yaw and roll inputs toward a point given in forwardT's frame and
  // forwardT's current roll and pitch.
  static engine::Vector3 PilotInput(engine::Vector3 local, float roll, float pitch);

  float DamageScalar() const override { return 0.016f; }
  WaypointType WaypointProperty() const override { return WaypointType::Aircraft; }
  void MoveTo(engine::Vector3 next) override;
  void Initialize() override;
};

class SvFixedWing : public SvAircraft {};

class SvAirplane : public SvFixedWing {
 public:
  void MoveTo(engine::Vector3 next) override;
};

class SvParachute : public SvFixedWing {
 public:
  void OnContact(const engine::Collision& collision) override;

 protected:
  // Each frame: gone in water or without a rider.
  void Update() override;
};

class SvHelo : public SvAircraft {
 public:
  ShHelo* helo = nullptr;
  void OnContact(const engine::Collision& collision) override;
  void MoveTo(engine::Vector3 next) override;
  void Initialize() override;
};

}  // namespace qw
