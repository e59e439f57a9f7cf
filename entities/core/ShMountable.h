// The level of everything that can be occupied, held or fired. (Only what
// the levels above need so far: the controller, who simulates the body,
// and a mountable being its own mount; seats, riders and mounted weapons
// come with the mountables.) Main thread only.
#pragma once

#include "entities/core/ShEntity.h"

namespace qw {

class ShMountable : public ShEntity {
 public:
  // The occupant of seat 0 of a vehicle, the holder of an item, the player
  // itself for a player.
  ShPlayer* controller = nullptr;

  ShMountable* GetMount() const override { return const_cast<ShMountable*>(this); }
  // True on the server and for bodies that do not synchronise their pose;
  // on a client otherwise only while the local player controls it.
  virtual bool IsSimulated() const;
  // A controller exists and it is not the mountable itself.
  bool OutsideController() const;
};

}  // namespace qw
