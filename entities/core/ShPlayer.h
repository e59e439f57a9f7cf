// The shared model of a player: human players, computer-controlled
// characters and animals. (Only what the entity core needs so far: the
// account name, the entity the player has open, the own-apartment and
// hidden-interior tests and the registry upkeep of its life cycle; its body
// is a movable one.) Main thread only.
#pragma once

#include <string>

#include "entities/core/ShPhysical.h"

namespace qw {

class ShPlayer : public ShMovable {
 public:
  std::string username;
  std::string displayName;
  int experience = 5;
  int rank = 0;
  // The entity whose inventory the player has open.
  engine::Handle<ShEntity> otherEntity;
  // What the player sits on or is carried by; empty on foot.
  engine::Handle<ShMountable> curMount;

  ShPlayer* Player() const override { return const_cast<ShPlayer*>(this); }
  // The current mount, else the player itself.
  ShMountable* GetMount() const override {
    if (ShMountable* m = curMount.Get()) return m;
    return ShMovable::GetMount();
  }
  // The player stands inside an apartment copy that the player owns.
  virtual bool InOwnApartment() const { return false; }
  // In seat 0 of a mount with a hidden interior; the seat state answers it
  // once players sit in mounts.
  virtual bool IsHiddenInterior() const { return false; }
  // A held weapon may fire: not switching, not sprinting, up, and aiming
  // when the weapon must be aimed. The player's body answers it.
  virtual bool CanFireHeld(bool /*mustAim*/) const { return true; }
  // Free to act (the body adds restraints and stances).
  virtual bool IsMobile() const { return !IsDead(); }
  // The player may pick up the entity; equipment answers it.
  virtual bool CanCollectEntity(const ShEntity&) const { return false; }
  // The player may take a seat of the mount (owner and restraint tests as
  // asked); the body answers it.
  virtual bool CanMount(const ShMountable&, bool /*checkOwner*/, bool /*checkRestrained*/) const {
    return false;
  }
  // The view transform whose rotation is the player's aim; the body has it.
  virtual engine::Transform* ViewT() const { return nullptr; }

  // Controls itself; joins the player indexes after the entity index.
  void Initialize() override;
  // Leaves the player indexes, then goes like every entity.
  void Destroy() override;
};

}  // namespace qw
