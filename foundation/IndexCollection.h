// Entities keyed by their template index, in insertion order. See
// KeyedCollection. Main thread only.
#pragma once

#include "foundation/KeyedCollection.h"

namespace qw {

struct KeyByTemplateIndex {
  template <class T>
  int operator()(const T& entity) const {
    return entity.index;
  }
};

template <class T>
class IndexCollection : public KeyedCollection<T, KeyByTemplateIndex> {};

}  // namespace qw
