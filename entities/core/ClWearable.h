// The client half of a wearable: the put-on and take-off actions of its
// inventory button. Main thread only, on a client.
#pragma once

#include "entities/core/ClItem.h"
#include "entities/core/ShWearable.h"

namespace qw {

class ClWearable : public ClItem {
 public:
  ShWearable* wearable = nullptr;

  void PutOnAction();
  void TakeOffAction();

  void RefreshActions() override;
  bool EquipTest() const override;

 protected:
  void Awake() override;
};

}  // namespace qw
