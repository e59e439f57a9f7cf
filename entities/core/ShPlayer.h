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
  // The entity whose inventory the player has open.
  engine::Handle<ShEntity> otherEntity;
  // What the player sits on or is carried by; empty on foot.
  engine::Handle<ShMountable> curMount;

  ShPlayer* Player() const override { return const_cast<ShPlayer*>(this); }
  // The player stands inside an apartment copy that the player owns.
  virtual bool InOwnApartment() const { return false; }
  // In seat 0 of a mount with a hidden interior; the seat state answers it
  // once players sit in mounts.
  virtual bool IsHiddenInterior() const { return false; }

  // Controls itself; joins the player indexes after the entity index.
  void Initialize() override;
  // Leaves the player indexes, then goes like every entity.
  void Destroy() override;
};

}  // namespace qw
