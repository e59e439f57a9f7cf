// One inventory slot: the item template, how many, and the unit price the
// slot currently asks in a shop. An inventory maps an item template index to
// one InventoryItem. Main thread only (it refers to a scene object).
#pragma once

#include <utility>

#include "engine/core/Object.h"

namespace qw {

class ShItem;

class InventoryItem {
 public:
  InventoryItem() = default;
  InventoryItem(engine::Handle<ShItem> item_, int count_, int currentValue_)
      : item(std::move(item_)), count(count_), currentValue(currentValue_) {}

  engine::Handle<ShItem> item;  // the item template
  int count = 0;
  int currentValue = 0;  // unit price in a shop
};

}  // namespace qw
