// Wearables: items worn by a player, one per body slot (WearableType); the
// shared empty wearable of a slot stands for nothing worn. Their protection
// sums into the wearer's armour level. The player model puts them on
// (SetWearable) and reads type, protection and characterType.
// Main thread only.
#pragma once

#include "entities/core/ShItem.h"
#include "foundation/Enums.h"

namespace qw {

class ClWearable;

class ShWearable : public ShItem {
 public:
  ClWearable* clWearable = nullptr;
  CharacterType characterType = CharacterType::All;  // template setting
  // The skinned mesh bound to the wearer's skeleton (client); optional.
  engine::Component* skinnedMesh = nullptr;
  WearableType type = WearableType::Head;  // template setting: the slot
  float protection = 0;                    // template setting: added to the armour level

  template <class V>
  void VisitFields(V& v) {
    ShItem::VisitFields(v);
    v("characterType", characterType);
    v("type", type);
    v("protection", protection);
  }

  int Slot() const { return static_cast<int>(type); }

  void Initialize() override;
  std::string GetTooltip() const override;
  void InitializeOnPlayer(ShPlayer* player) override;
};

}  // namespace qw
