#include "foundation/Restricted.h"

#include <filesystem>

#include "engine/io/Files.h"
#include "engine/log/Log.h"

namespace qw {

std::shared_ptr<engine::Texture> Restricted::LoadPNG(const std::string& filePath) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(filePath, ec)) return nullptr;
  auto bytes = engine::ReadFile(filePath);
  if (!bytes) return nullptr;
  auto texture = std::make_shared<engine::Texture>(std::filesystem::path(filePath).stem().string());
  if (!texture->LoadImage(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()),
                                                   bytes->size()))) {
    engine::Log::Error("[CLIENT] Not a PNG or JPEG picture: {}", filePath);
    return nullptr;
  }
  return texture;
}

}  // namespace qw
