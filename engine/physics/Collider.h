// The base of every collider: a simulation part (kept on a server) that
// knows its world box. The shapes on the physics library derive from it.
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"

namespace qw::engine {

class Collider : public Component {
 public:
  bool isTrigger = false;
  // World-space box around the shape.
  virtual Bounds bounds() const = 0;
};

}  // namespace qw::engine
