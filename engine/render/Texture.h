// A picture as the render description holds it: a name and 8-bit RGBA
// pixels. A real back end uploads these; the server and the tests only keep
// them. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/io/Picture.h"

namespace qw::engine {

class Texture {
 public:
  // How a back end samples between texels.
  enum class FilterMode { Point, Bilinear, Trilinear };

  Texture() = default;
  explicit Texture(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  int width() const { return picture_.width; }
  int height() const { return picture_.height; }
  const Picture& picture() const { return picture_; }
  void SetPicture(Picture p) { picture_ = std::move(p); }

  // Replaces the pixels with an encoded PNG or JPEG picture; false (pixels
  // kept) when the bytes are not one.
  bool LoadImage(std::span<const uint8_t> bytes);

  FilterMode filterMode = FilterMode::Bilinear;

 private:
  std::string name_;
  Picture picture_;
};

}  // namespace qw::engine
