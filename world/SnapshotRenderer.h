// The thumbnail renderer of the world builder and the game client: a 128 x
// 128 picture of a template, for the custom templates of asset packs: the
// renderer builds its own copy of the template for the picture. The renderer installs itself while
// it exists; a server has none, and with none installed no thumbnails are made. Main thread only.
#pragma once

#include <memory>

#include "engine/render/Texture.h"
#include "engine/state/ProcessState.h"
#include "world/Template.h"

namespace qw {

class SnapshotRenderer {
 public:
  virtual ~SnapshotRenderer() = default;
  // The template's thumbnail, or null when none can be made.
  virtual std::shared_ptr<const engine::Texture> Render(
      const std::shared_ptr<const Template>& t) = 0;
  // Releases what rendering needed, after the last thumbnail of a load.
  virtual void Cleanup() = 0;

  static SnapshotRenderer* Current() { return installed(); }
  static void Install(SnapshotRenderer* renderer) { installed() = renderer; }  // null removes it

 private:
  static SnapshotRenderer*& installed() {
    static SnapshotRenderer*& current = engine::ProcessWide<SnapshotRenderer*>("SnapshotRenderer");
    return current;
  }
};

}  // namespace qw
