// Marks a component that only shows or sounds (renderers, mesh holders,
// lights, sound sources, effects, canvases and interface elements). A server
// strips these from its objects; simulation parts (transforms, colliders,
// bodies, joints, animators and game scripts) never derive from it.
// Main thread only, like every component.
#pragma once

#include "engine/core/Component.h"

namespace qw::engine {

class PresentationComponent : public Component {};

}  // namespace qw::engine
