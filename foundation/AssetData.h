// One loaded custom asset pack: its name and its bytes. The scene manager's
// pack loader keeps them. Plain data; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qw {

class AssetData {
 public:
  AssetData() = default;
  AssetData(std::string name_, std::vector<uint8_t> data_)
      : name(std::move(name_)), data(std::move(data_)) {}

  std::string name;
  std::vector<uint8_t> data;
};

}  // namespace qw
