/*
 * Decodes first and replaces the picture only on success, so a failed load leaves the version
 * unchanged too.
 */
#include "engine/render/Texture.h"

namespace qw::engine {

bool Texture::LoadImage(std::span<const uint8_t> bytes) {
  auto p = DecodePicture(bytes);
  if (!p) return false;
  SetPicture(std::move(*p));
  return true;
}

}  // namespace qw::engine
