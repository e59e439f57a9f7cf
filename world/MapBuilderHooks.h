// What the map reader, writer and placement ask of the world builder: its
// decoration components on objects being set up for editing, the far clip
// distance of its camera (checked saves drop objects beyond it), its
// selection, the place it shows and its undo history. The builder installs
// its implementation while its scene runs; with none installed (a server,
// a game client) the operations do nothing. Main thread only.
#pragma once

#include "engine/core/GameObject.h"

namespace qw {

class MapBuilderHooks {
 public:
  virtual ~MapBuilderHooks() = default;
  virtual void StripEditorComponents(engine::GameObject* object) = 0;
  virtual float FarClip() const = 0;
  virtual void ClearSelection() = 0;
  virtual void SetInterior(int index) = 0;
  virtual void AppendHistory() = 0;

  static MapBuilderHooks* Current();
  static void Install(MapBuilderHooks* hooks);  // null removes them
};

}  // namespace qw
