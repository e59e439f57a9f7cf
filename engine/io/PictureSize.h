// The size a PNG or JPEG picture claims, read from its header without
// decoding the pixels, so a picture from outside can be refused before a
// small file unpacks into a huge one. Pure function: any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace qw::engine {

struct PictureSize {
  int width = 0;
  int height = 0;
};

// None when the bytes do not start a PNG or JPEG picture.
std::optional<PictureSize> ReadPictureSize(std::span<const uint8_t> bytes);

}  // namespace qw::engine
