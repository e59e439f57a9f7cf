// A picture control waiting for the picture at an address; the interface's
// image queue holds these. The control is held weakly: a menu closed while the
// download runs simply drops the picture. Main thread only.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "engine/render/ImageControl.h"

namespace qw {

class ImageItem {
 public:
  ImageItem() = default;
  ImageItem(engine::Handle<engine::ImageControl> image_, std::string URL_)
      : image(std::move(image_)), URL(std::move(URL_)) {}

  engine::Handle<engine::ImageControl> image;  // the picture control
  std::string URL;
};

}  // namespace qw
