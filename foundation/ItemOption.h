// One loot or start-item option: the item template's name, the chance that
// it is given and the count range (from minCount up to but excluding
// maxCount; exactly minCount when the two are equal). Plain value; any
// thread.
#pragma once

#include <cstdint>
#include <string>

namespace qw {

struct ItemOption {
  std::string itemName;
  float chance = 1;
  int32_t minCount = 1;
  int32_t maxCount = 1;

  ItemOption() = default;
  ItemOption(std::string name, float chance_, int32_t min, int32_t max)
      : itemName(std::move(name)), chance(chance_), minCount(min), maxCount(max) {}
  bool operator==(const ItemOption&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("itemName", itemName);
    v("chance", chance);
    v("minCount", minCount);
    v("maxCount", maxCount);
  }
};

}  // namespace qw
