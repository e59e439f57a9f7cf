/*
 * Adds one Consume entry after the equipable's own, and picks its request by where the consumable
 * is: a world entity is named by ID, anything else by index.
 */
#include "entities/core/ClConsumable.h"

namespace qw {

void ClConsumable::Awake() {
  ClEquipable::Awake();
  consumable = GetComponent<ShConsumable>();
}

void ClConsumable::ConsumeAction() {
  if (!consumable) return;
  if (consumable->isWorldEntity)
    Request(msg::sv::Collect{consumable->ID, true});
  else
    Request(msg::sv::Consume{consumable->index});
}

void ClConsumable::RefreshActions() {
  ClEquipable::RefreshActions();
  actions->emplace_back(
      ButtonIndex::Consumable, [this] { return ConsumeTest(); }, [this] { ConsumeAction(); });
}

}  // namespace qw
