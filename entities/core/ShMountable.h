// The level of everything that can be occupied, held or fired: seats,
// riders and mount points. (Only what the entity base needs so far: a
// mountable is its own mount.) Main thread only.
#pragma once

#include "entities/core/ShEntity.h"

namespace qw {

class ShMountable : public ShEntity {
 public:
  ShMountable* GetMount() const override { return const_cast<ShMountable*>(this); }
};

}  // namespace qw
