// A reference from one map record to another placed object: the place's
// sibling index under the scene root and the object's sibling index inside
// that place. It holds only against the sibling order of the map it was
// captured from; every map reader makes one object per record, in record
// order, which restores the same indices. A ChildIndexActionPair defers the
// resolution until the whole map is placed (MapReader::ProcessMap).
// Plain data; main thread only for the pairs' actions.
#pragma once

#include <cstdint>
#include <functional>

namespace qw {

class Serialized;

struct ChildIndex {
  int32_t interiorIndex = -1;
  int32_t siblingIndex = -1;

  constexpr bool operator==(const ChildIndex&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("interiorIndex", interiorIndex);
    v("siblingIndex", siblingIndex);
  }
};

struct ChildIndexActionPair {
  ChildIndex childIndex;
  // Gets the Serialized found at childIndex; null when that object has none.
  std::function<void(Serialized*)> action;
};

}  // namespace qw
