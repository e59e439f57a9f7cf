// Entities keyed by their ID, in insertion order (the entity registries,
// subscribers of private entities, mission players). See KeyedCollection.
// Main thread only.
#pragma once

#include "foundation/KeyedCollection.h"

namespace qw {

struct KeyById {
  template <class T>
  int operator()(const T& entity) const {
    return entity.ID;
  }
};

template <class T>
class IDCollection : public KeyedCollection<T, KeyById> {};

}  // namespace qw
