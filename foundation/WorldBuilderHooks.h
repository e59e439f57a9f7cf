// What the lower layers ask of the world builder, in one place: the scene
// utilities its icon component and selection outline; the scene manager
// its forced icon; the map reader, writer and placement its decoration
// components, the far clip distance of its camera (checked saves drop
// objects beyond it), its selection, the place it shows and its undo
// history. The builder installs its implementation while its scene runs;
// with none installed (a server, a game client) the operations do nothing.
// An implementation overrides what it offers. Main thread only.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"

namespace qw {

class WorldBuilderHooks {
 public:
  virtual ~WorldBuilderHooks() = default;
  // Adds the builder's icon component to the object.
  virtual void AddGizmoIcon(engine::GameObject*) {}
  // Adds the outline component with that box (empty: the outline measures
  // the object itself) and returns it.
  virtual engine::Component* AddBoundsHighlight(engine::GameObject*, const engine::Bounds&) {
    return nullptr;
  }
  // Destroys the object's outline component.
  virtual void RemoveBoundsHighlight(engine::GameObject*) {}
  // on: the object carries an enabled forced icon (one is added when it has
  // none or only a disabled one); off: its forced icon is disabled and removed.
  virtual void SetForcedIcon(engine::GameObject*, bool) {}
  virtual void StripEditorComponents(engine::GameObject*) {}
  // Objects farther than this from the builder's camera are dropped by a checked save.
  virtual float FarClip() const { return kNoFarClip; }
  virtual void ClearSelection() {}
  virtual void SetInterior(int) {}
  virtual void AppendHistory() {}

  static constexpr float kNoFarClip = 1e30f;
  static WorldBuilderHooks* Current();
  static void Install(WorldBuilderHooks* hooks);  // null removes them
};

}  // namespace qw
