// Firearms: the gun, a weapon with a clip, spread from the shared random
// table, recoil that kicks the view and relaxes at 1 per second, and full
// or one-cartridge-at-a-time reloads; and the ballistic gun, whose bullets
// fly under gravity. Shots run on both sides: the shooter's client traces
// and reports its hits, the server records its own shots and re-traces a
// report before dealing damage; a computer shooter is traced and damaged
// by the server alone. The player model fires them; the server player
// reloads them and re-checks their hits. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/time/Routine.h"
#include "entities/core/ShWeapon.h"

namespace qw {

class ShDestroyable;

class ShGun : public ShWeapon {
 public:
  static constexpr float kLoadDelay = 0.5f;      // s per cartridge of an incremental reload
  static constexpr float kReloadTime = 2;        // s of a full reload
  static constexpr float kVRecoilFactor = 7.5f;  // vertical view kick
  static constexpr float kHRecoilFactor = 3.5f;  // sideways view kick
  static constexpr float kMaxRecoil = 2.5f;
  static constexpr float kFleeRange = 20;  // m: computer walkers that hear a shot flee

  // Template: per AttachmentType, the path of its mount point; a missing or
  // empty entry takes no attachment of that kind.
  std::vector<std::string> attachmentPoints;
  float accuracy = 0;  // template setting: spread scale, degrees
  float recoil = 0;    // template setting: added to curRecoil per shot
  bool reloading = false;
  float curRecoil = 1;
  std::string reloadSound;         // template: path of the reload sound's object
  bool incrementalReload = false;  // template setting

  template <class V>
  void VisitFields(V& v) {
    ShWeapon::VisitFields(v);
    v("attachmentPoints", attachmentPoints);
    v("accuracy", accuracy);
    v("recoil", recoil);
    v("reloadSound", reloadSound);
    v("incrementalReload", incrementalReload);
  }

  // Not reloading, room in the clip, the holder up, ammunition beyond the clip.
  bool CanReload() const;
  // Starts a reload (server: after CanReload; clients: on the Reload message).
  void Reload();
  // Cartridges into the clip (server: the holder is told).
  void Load(int bulletCount);

  bool ServersideAmmo() const override { return false; }
  bool UseClips() const override { return true; }
  // A full reload blocks firing and aiming; an incremental one neither.
  bool CanUse() override;
  bool CanZoom() const override;
  // "clip/rest", e.g. 7/23.
  std::string AmmoString() const override;
  // The item's, then the attachment kinds the gun takes.
  std::string GetTooltip() const override;
  void InitializeOnPlayer(ShPlayer* player) override;
  engine::Transform* GetAttachmentPoint(int typeIndex) const override;
  void Use() override;
  // One ray along the shot (not the sphere of other hitscan tools).
  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;
  // The spread of the current burst shot, (pitch, yaw) degrees.
  engine::Vector2 FireOffset() const override;

 protected:
  void OnEnable() override;
  // Client: the trail from the muzzle (or the gun) to end.
  void DrawTrail(engine::Vector3 end) const;
  // The target of a hit collider: the destroyable among its parents.
  static ShDestroyable* TargetOf(engine::Collider* collider);

 private:
  engine::Routine HandleRecoil();
  int recoilRoutine_ = 0;
  engine::Routine ReloadRoutine();
  engine::Routine LoadOne();
  void SendReload();
};

class ShBallistic : public ShGun {
 public:
  static constexpr float kDeltaTime = 0.04f;  // s per step of the re-simulation

  float muzzleVelocity = 400;  // template setting, m/s

  template <class V>
  void VisitFields(V& v) {
    ShGun::VisitFields(v);
    v("muzzleVelocity", muzzleVelocity);
  }

  // Re-simulates the recorded shot in fixed steps under gravity; the first
  // hit within range of path ends it.
  bool RaycastBallistic(std::optional<engine::RaycastHit>& hit) const;
  // The target takes the gun's damage unless it is dead.
  void DoDamage(ShDestroyable& target, engine::Collider* collider, engine::Vector3 source,
                engine::Vector3 hitPoint);
  // A bullet of this gun struck a collider (client tracer, or the server's
  // bullet of a computer shooter).
  void BulletHit(engine::Collider* collider, engine::Vector3 point, engine::Vector3 normal,
                 uint8_t burst, uint8_t fireIndex);

  float WeaponVelocity() const override { return muzzleVelocity; }
  bool HitCheck(engine::Vector3& point, engine::Vector3& normal,
                engine::Collider*& collider) override;

 private:
  // A computer shooter's bullet on the server: the same steps in real time.
  engine::Routine FlyBullet(engine::Vector3 direction, uint8_t burst);
};

}  // namespace qw
