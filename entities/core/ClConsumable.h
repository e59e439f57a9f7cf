// The client half of a consumable: the equipable's actions, then Consume
// (not for revive items): a world item is collected and consumed at once,
// an inventory item consumed. Main thread only, on a client.
#pragma once

#include "entities/core/ClEquipable.h"
#include "entities/core/ShConsumable.h"

namespace qw {

class ClConsumable : public ClEquipable {
 public:
  ShConsumable* consumable = nullptr;

  bool ConsumeTest() const { return consumable && !consumable->canRevive; }
  void ConsumeAction();

  void RefreshActions() override;

 protected:
  void Awake() override;
};

}  // namespace qw
