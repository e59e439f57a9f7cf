/*
 * Decodes PNG or JPEG bytes from memory into a Picture, using a copy of stb_image private to this
 * source.
 */
#include "world/detail/PictureStopgap.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace qw::engine {

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes) {
  // The decoder takes its length as an int, so larger input is refused before the cast.
  if (bytes.empty() || bytes.size() > 0x7fffffff) return std::nullopt;
  int w = 0, h = 0, n = 0;
  // The final 4 forces four channels whatever the input holds, so a 2 by 3 picture gives 24 bytes.
  unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return std::nullopt;
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.assign(px, px + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(px);
  return p;
}

}  // namespace qw::engine
