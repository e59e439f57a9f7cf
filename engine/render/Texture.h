// A picture as the render description holds it: a name and 8-bit RGBA
// pixels. A real back end uploads these; the server and the tests only keep
// them. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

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
  void SetPicture(Picture p) {
    picture_ = std::move(p);
    ++version_;
  }
  // Trades pixels with p (a video hands its buffers round this way).
  void SwapPicture(Picture& p) {
    std::swap(picture_, p);
    ++version_;
  }
  // Changes with every new set of pixels, so a back end uploads again.
  uint64_t version() const { return version_; }

  // Replaces the pixels with an encoded PNG or JPEG picture; false (pixels
  // kept) when the bytes are not one.
  bool LoadImage(std::span<const uint8_t> bytes);

  FilterMode filterMode = FilterMode::Bilinear;

 private:
  std::string name_;
  Picture picture_;
  uint64_t version_ = 0;
};

}  // namespace qw::engine
