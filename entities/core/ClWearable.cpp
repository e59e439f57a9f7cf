/*
 * Adds putting on and taking off to an item's inventory actions. Both send the same SetWearable
 * request, which differs only in the index it carries.
 */
#include "entities/core/ClWearable.h"

#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

void ClWearable::Awake() {
  ClItem::Awake();
  wearable = GetComponent<ShWearable>();
  if (wearable) wearable->clWearable = this;
}

// The button must be of the unequipped type and the local player able to wear the item.
bool ClWearable::EquipTest() const {
  const ShPlayer* p = Local();
  return ClItem::EquipTest() && p && p->CanWear(wearable);
}

void ClWearable::PutOnAction() {
  if (item) Request(msg::sv::SetWearable{item->index});
}

// Taking off means wearing the slot's null wearable, so that one's index is sent. The slot is
// range-checked before it indexes the array.
void ClWearable::TakeOffAction() {
  const ShManager* m = ShManager::Current();
  if (!wearable || !m) return;
  const int slot = wearable->Slot();
  if (slot < 0 || slot >= kWearableSlotCount || !m->nullWearable[slot]) return;
  Request(msg::sv::SetWearable{Util::GetPrefabIndex(m->nullWearable[slot]->name())});
}

void ClWearable::RefreshActions() {
  std::vector<ActionInfo>& list = *actions;
  list.emplace_back(
      ButtonIndex::Wearable, [this] { return EquipTest(); }, [this] { PutOnAction(); });
  list.emplace_back(
      ButtonIndex::Wearable, [this] { return UnequipTest(); }, [this] { TakeOffAction(); });
  ClItem::RefreshActions();
}

}  // namespace qw
