// What the foundation's scene-object utilities ask of the world builder:
// its icon component, so an object without renderers can be seen and
// picked, and its selection outline. The world builder installs its
// implementation while its scene runs; with none installed (a server, a
// game client) the utilities do nothing. Main thread only.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"

namespace qw {

class WorldBuilderHooks {
 public:
  virtual ~WorldBuilderHooks() = default;
  // Adds the builder's icon component to the object.
  virtual void AddGizmoIcon(engine::GameObject* object) = 0;
  // Adds the outline component with that box (empty: the outline measures
  // the object itself) and returns it.
  virtual engine::Component* AddBoundsHighlight(engine::GameObject* object,
                                                const engine::Bounds& bounds) = 0;
  // Destroys the object's outline component.
  virtual void RemoveBoundsHighlight(engine::GameObject* object) = 0;

  static WorldBuilderHooks* Current();
  static void Install(WorldBuilderHooks* hooks);  // null removes them
};

}  // namespace qw
