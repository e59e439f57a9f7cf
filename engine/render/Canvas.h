// Interface surfaces of the headless render description: a Canvas is the
// root object of a piece of interface, a Graphic any visible element drawn
// on the nearest canvas above it. The interface's widget tree builds on
// these. Main thread only.
#pragma once

#include "engine/core/PresentationComponent.h"

namespace qw::engine {

class Canvas : public PresentationComponent {};

class Graphic : public PresentationComponent {
 public:
  // The nearest enabled canvas on this object or above it; null when none.
  Canvas* canvas() const;
};

}  // namespace qw::engine
