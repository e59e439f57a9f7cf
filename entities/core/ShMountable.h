// The level of everything that can be occupied, held or fired: the seats
// and their occupants, the controller, the mounted weapons with their clip
// and fire timing, rearming and the turret that follows the controller's
// aim. Templates name the seat, muzzle, turret and barrel objects by their
// path under the entity; Initialize finds them. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/time/Routine.h"
#include "entities/core/ShEntity.h"

namespace qw {

class ClMountable;
class SvMountable;

struct Seat {
  std::string seatPosition;  // template: path of the seat object under the entity
  StanceIndex stanceIndex = StanceIndex::Stand;
  // Inactive while the seat is free, active while occupied.
  engine::Transform* seatPositionT = nullptr;

  template <class V>
  void VisitFields(V& v) {
    v("seatPosition", seatPosition);
    v("stanceIndex", stanceIndex);
  }
};

// One mounted weapon: the thrown-object template it fires and its muzzle.
struct ThrownEntity {
  std::string thrownName;
  std::string startPosition;  // template: path of the muzzle object
  FireEffect fireEffect = FireEffect::None;
  engine::Transform* startPositionT = nullptr;

  template <class V>
  void VisitFields(V& v) {
    v("thrownName", thrownName);
    v("startPosition", startPosition);
    v("fireEffect", fireEffect);
  }
};

class ShMountable : public ShEntity {
 public:
  // Seated stances are raised by this much when mobsUpdate is off.
  static constexpr float kSeatRaise = 1.436f;  // m
  static constexpr float kSeatBoundsEdge = 2.5f;
  static constexpr float kSeatBoundsHeight = 3;
  static constexpr float kEmptyClipLock = 0.5f;  // s
  static constexpr float kRearmDelay = 3;        // s
  static constexpr float kRearmFraction = 0.1f;

  ClMountable* clMountable = nullptr;
  SvMountable* svMountable = nullptr;
  bool mobsUpdate = true;   // template setting
  std::vector<Seat> seats;  // template setting; seat 0 controls
  std::string turret;       // template: path of turretT
  std::string barrel;       // template: path of barrelT
  std::string exit;         // template: path of exitTransform
  // Template: path of the interior model a client hides while the player it
  // watches drives from seat 0 in first person; null without one.
  std::string hideInteriorPath;
  engine::GameObject* hideInterior = nullptr;
  engine::Transform* exitTransform = nullptr;
  float viewAngleLimit = 89;  // template setting, degrees
  engine::Transform* turretT = nullptr;
  engine::Transform* barrelT = nullptr;
  std::vector<ThrownEntity> thrownEntities;  // template setting
  float thrownDelay = 0;                     // template setting, s
  // Template: path of the object whose sound plays on clients at each shot.
  std::string thrownSound;
  int clipSize = 1;  // template setting
  // One slot per seat, null when free.
  std::vector<engine::Handle<ShPlayer>> occupants;
  // The occupant of seat 0 of a vehicle, the holder of an item, the player
  // itself for a player; null once that player is destroyed.
  engine::Handle<ShPlayer> controller;
  int currentClip = 0;
  double nextFire = 0;  // engine time

  template <class V>
  void VisitFields(V& v) {
    ShEntity::VisitFields(v);
    v("mobsUpdate", mobsUpdate);
    v("seats", seats);
    v("hideInterior", hideInteriorPath);
    v("exitTransform", exit);
    v("viewAngleLimit", viewAngleLimit);
    v("turretT", turret);
    v("barrelT", barrel);
    v("thrownEntities", thrownEntities);
    v("thrownDelay", thrownDelay);
    v("thrownSound", thrownSound);
    v("clipSize", clipSize);
  }

  // Properties and operations, in slot order.
  virtual bool ServersideAmmo() const { return false; }
  // The template index of the ammunition item, 0 for none.
  virtual int32_t AmmoItem() const { return 0; }
  virtual bool UseClips() const { return false; }
  virtual bool MustAim() const { return false; }
  virtual float Range() const;
  virtual bool CanUse();
  virtual float CameraDistance() const { return 7; }
  virtual float WeaponVelocity() const { return ThrownVelocity(); }
  virtual void ResetAmmo() { currentClip = clipSize; }
  virtual void Mounted(ShPlayer* occupant, int seatIndex);
  virtual bool IsAccessible(const ShPlayer* attempter, bool checkOwner) const;
  virtual void ResetInputs() {}
  virtual void AddForce(engine::Vector3) {}
  // ShTransport answers true: transports do not rearm on their own.
  virtual bool IsTransport() const { return false; }
  // Aircraft answer true (their seat 0 flies).
  virtual bool IsAircraft() const { return false; }
  // Mounts with a hidden-interior object answer true: the rider of seat 0
  // is hidden.
  virtual bool HasHiddenInterior() const { return hideInterior != nullptr; }

  ShMountable* GetMount() const override { return const_cast<ShMountable*>(this); }
  void CleanUp() override;
  void PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) override;
  void Initialize() override;
  void Spawn(engine::Vector3 position, engine::Quaternion rotation,
             engine::Transform* place) override;

  // True on the server and for bodies that do not synchronise their pose;
  // on a client otherwise only while the local player controls it.
  virtual bool IsSimulated() const;
  // A controller exists and it is not the mountable itself.
  bool OutsideController() const;
  bool HasWeapons() const { return !thrownEntities.empty(); }
  // 0 without weapons, else the spawnVelocity of a random weapon's thrown template.
  float ThrownVelocity() const;
  // The muzzle of a random weapon; without weapons the rotation transform.
  engine::Transform* WeaponTransform() const;
  // Sets nextFire delay seconds from now (server: 0.7 of it for a human).
  void IncrementFireTime(float delay);
  void DeltaClip(int delta);
  void UpdatePrimaryAmmo(int delta);
  void UpdateSecondaryAmmo(int delta);
  // Adds ceil(clipSize × fraction) shots up to a full clip and tells the
  // controller how many.
  void Rearm(float fraction);
  // Server, unless ammo is server-side: tells the controller its ammo item.
  void UpdateAmmo();
  // Fires every mounted weapon once (after CanUse passed): the simulating
  // side spends the shot and announces it, the server makes the thrown
  // objects, clients show the fire effects.
  void MountFire();
  // Nothing hard overlaps the entity's bounds placed at that pose.
  bool CanSpawn(engine::Vector3 position, engine::Quaternion rotation) const;
  // The seat of an occupant, -1 when it sits in none.
  int SeatIndex(const ShPlayer* occupant) const;
  // Frees the seat (an occupant leaving it); seat 0 also clears controller.
  void Dismounted(int seatIndex);

  engine::Routine RearmRoutine();
  // Runs on the mountable while it has a controller, turning the turret and
  // barrel after the controller's view.
  engine::Routine MoveTurret();

 protected:
  // The own player's use of an empty clip (client): the click.
  virtual void EmptyClipUsed();

 private:
  int turretRoutine_ = 0;
};

}  // namespace qw
