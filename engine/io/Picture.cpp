/*
 * Converts between PNG or JPEG bytes and RGBA pixels through the stb libraries, whose
 * implementations are compiled here and must not be defined in a second source file.
 */
#include "engine/io/Picture.h"

#include <limits>

#include "engine/io/PictureSize.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace qw::engine {

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes) {
  // stb takes the length as an int, so a larger input is refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return std::nullopt;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) return std::nullopt;
  Picture p;
  p.width = w;
  p.height = h;
  // The cast comes first so that the product is computed in size_t, not int.
  p.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return p;
}

std::optional<PictureSize> ReadPictureSize(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return std::nullopt;
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
    return std::nullopt;
  return PictureSize{w, h};
}

std::optional<std::string> EncodePng(const Picture& picture) {
  // A 50 by 20 picture must hold exactly 4000 bytes, or stb would read past the end.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<size_t>(picture.width) * picture.height * 4)
    return std::nullopt;
  std::string out;
  // Appends, so the output may come in several pieces.
  auto sink = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), size);
  };
  if (!stbi_write_png_to_func(sink, &out, picture.width, picture.height, 4, picture.rgba.data(),
                              picture.width * 4))
    return std::nullopt;
  return out;
}

}  // namespace qw::engine
