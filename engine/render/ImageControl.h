// A picture control of the interface as the layers below the interface see
// it: an object, so a weak handle can tell when it is gone, that shows a
// texture (none: nothing). The interface's image element is one; the
// client core fills it with downloaded pictures. Main thread only.
#pragma once

#include <memory>

#include "engine/core/Object.h"
#include "engine/render/Texture.h"

namespace qw::engine {

class ImageControl : public Object {
 public:
  std::shared_ptr<const Texture> texture;
};

}  // namespace qw::engine
