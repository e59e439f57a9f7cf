// Reading a picture file chosen by the user (the builder's texture
// inspector, the workshop uploader's preview). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace qw {

class Restricted {
 public:
  // A new picture named after the file (without extension) holding the
  // decoded PNG or JPEG; none when the file does not exist or is not such
  // a picture (the latter logged).
  static std::shared_ptr<engine::Texture> LoadPNG(const std::string& filePath);
};

}  // namespace qw
