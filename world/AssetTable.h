// A table of asset packs: pack key (the MD5 text of the pack's bytes) to
// its name and bytes, in insertion order. The order matters: a client's
// cache flags match the keys by position. Setting a key again keeps its
// position and replaces its data. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/AssetData.h"

namespace qw {

class AssetTable {
 public:
  using Item = std::pair<std::string, AssetData>;

  void Set(const std::string& key, AssetData data) {
    if (auto it = slots_.find(key); it != slots_.end()) {
      items_[it->second].second = std::move(data);
      return;
    }
    slots_.emplace(key, items_.size());
    items_.emplace_back(key, std::move(data));
  }
  const AssetData* Find(const std::string& key) const {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &items_[it->second].second;
  }
  bool Contains(const std::string& key) const { return slots_.count(key) != 0; }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, data] : items_) keys.push_back(key);
    return keys;
  }
  void clear() {
    items_.clear();
    slots_.clear();
  }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const Item& operator[](std::size_t i) const { return items_[i]; }

 private:
  std::vector<Item> items_;
  std::unordered_map<std::string, std::size_t> slots_;
};

}  // namespace qw
