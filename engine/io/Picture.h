// Decoding of PNG and JPEG pictures into 8-bit RGBA pixels and encoding of
// pixels as PNG, on stb_image and stb_image_write. Pure functions: any
// thread may call them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qw::engine {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first
};

// None when the bytes are not a PNG or JPEG picture this decoder reads.
std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes);
// The PNG file bytes; none when the picture is malformed.
std::optional<std::string> EncodePng(const Picture& picture);

}  // namespace qw::engine
