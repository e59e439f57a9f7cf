// The shared model of an item: what lies in the world, is held or sits in
// an inventory. (Only its trade price so far; the item family brings the
// rest.) Main thread only.
#pragma once

#include "entities/core/ShMountable.h"

namespace qw {

class ShItem : public ShMountable {
 public:
  // The unit trade price when count units are held by the trading side.
  int GetValue(int count, bool markup) const { return ItemTradeValue(value, count, markup); }
};

}  // namespace qw
