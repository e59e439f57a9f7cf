// An item list entry set on templates (collected items, job upgrades, the
// inputs and outputs of processing): a template name and a count.
// Plain data; any thread.
#pragma once

#include <string>

namespace qw {

struct InventoryStruct {
  InventoryStruct() = default;
  InventoryStruct(std::string itemName_, int count_)
      : itemName(std::move(itemName_)), count(count_) {}
  bool operator==(const InventoryStruct&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("itemName", itemName);
    v("count", count);
  }

  std::string itemName;  // template name
  int count = 0;
};

}  // namespace qw
