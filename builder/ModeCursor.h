// The scene camera's mode cursors: while the camera orbits, pans, dollies
// or looks, the system pointer is hidden and the mode's 64 x 64 picture is
// drawn at the pointer instead (its top left 8 pixels up and left of it).
// The pictures are drawn here: white strokes outlined in black on a clear
// background. The builder's interface owns the element that shows them.
// Main thread only.
#pragma once

#include <memory>

#include "builder/SceneCamera.h"
#include "client/interface/ui/Element.h"
#include "engine/render/Texture.h"

namespace qw::builder {

class ModeCursor {
 public:
  // The picture of a mode; null for None.
  static std::shared_ptr<const engine::Texture> Picture(ViewTool mode);
  // Gives the camera its four cursors and adds the (pointer-transparent)
  // element that shows them on top of the interface.
  static ui::Image* Install(SceneCamera& camera, ui::Element& root);
  // The overlay pass of a frame: places and shows the cursor of the
  // camera's mode (hiding the system pointer), or hides it in None.
  // The pointer is in pixels from the bottom left.
  static void Show(SceneCamera& camera, ui::Image& image, engine::Vector2 pointer,
                   float screenHeight);
};

}  // namespace qw::builder
