// The client halves of physical bodies. ClPhysical steers a body this client does not simulate
// toward the poses the server reports: one velocity pair per report closes
// the gap in one send interval, and a body that hears nothing for a while
// is put at its last reported pose. A hard hit sounds one of the body's
// collision clips. Main thread only, on a client.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/physics/PhysicsEvents.h"
#include "engine/time/Routine.h"
#include "entities/core/ClMountable.h"
#include "foundation/NetState.h"

namespace qw {

class ShMovable;
class ShPhysical;
class ShPlayer;

// What a movable's client half needs of the client core and interface (the
// client manager implements it; tests give a fake).
class MovableClientService {
 public:
  virtual ~MovableClientService() = default;
  // The player this client watches: its own, or the one it spectates.
  virtual ShPlayer* WatchedPlayer() const = 0;
  virtual ShPlayer* LocalPlayer() const = 0;
  // The marker pointing along the world direction (cos angle, 0, sin angle).
  virtual void StartDamageMarker(float angle) = 0;
  // The HUD's line for the local player's mount: its health, "N HP".
  virtual void UpdateMountHealth() = 0;
};

class ClPhysical : public ClDestroyable, public engine::ContactListener {
 public:
  static constexpr float kResetInterval = 5;   // s
  static constexpr float kStaleAfter = 0.25f;  // s

  ShPhysical* physical = nullptr;
  NetState latestState;
  NetState previousState;
  // Template: the clips a hard hit draws from, and the path of the sound
  // object they play through (none: the body is silent).
  std::vector<std::string> collisionClips;
  std::string collisionSourcePath;
  engine::Handle<engine::AudioSource> collisionSource;

  template <class V>
  void VisitFields(V& v) {
    ClDestroyable::VisitFields(v);
    v("collisionClips", collisionClips);
    v("collisionSource", collisionSourcePath);
  }

  // The volume of the collision sound for an impact (closing speed along
  // the contact normal); none at or below the collision threshold.
  static std::optional<float> CollisionVolume(float impact);

  // A reported pose (UpdateSmooth) for a body that the local player does
  // not control.
  void UpdateLatestState(engine::Vector3 position, engine::Quaternion rotation);
  // Steers toward latestState; players override it.
  virtual void SetVelocities();
  // Both states at the body's pose now.
  void ForceLatestState();
  // Put at its last reported pose when it has heard nothing for a while;
  // started at activation, runs until the object goes inactive.
  engine::Routine Resetter();
  // A body's own report of where it ended (bullets show their impact).
  virtual void ClCollision(engine::Vector3) {}
  // The collision sound; the collision-enter report of the physics world.
  void OnCollisionEnter(const engine::Collision& collision) override { OnContact(collision); }
  void OnContact(const engine::Collision& collision);
  void ClRelocate(engine::Vector3 position, engine::Quaternion rotation) override;
  // The mountable's record, then velocity and angular velocity.
  bool ClActivateEntity(MyReader& reader, engine::Transform* place) override;

  void Initialize() override;
};

// The client half of a movable: its health as the server tells it.
class ClMovable : public ClPhysical {
 public:
  ShMovable* movable = nullptr;

  // New health from an activation (activate) or an UpdateHealth message,
  // whose hit angle is passed here (0: no marker). A health of 0 or less
  // kills the copy unless it is dead already outside an activation.
  virtual void ClUpdateHealth(float health, bool activate, float hitAngle = 0);
  // The physical record, then health.
  bool ClActivateEntity(MyReader& reader, engine::Transform* place) override;

  void Initialize() override;

 protected:
  MovableClientService* Service() const;
};

}  // namespace qw
