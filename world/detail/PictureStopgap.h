// Stand-in for the engine's picture decoding, which is being built in
// parallel; goes once it lands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qw::engine {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

std::optional<Picture> DecodePicture(std::span<const uint8_t> bytes);

}  // namespace qw::engine
