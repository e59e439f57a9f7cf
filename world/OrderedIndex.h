// A map from template index to a value that enumerates in insertion order
// (registries whose order shows in menus and lists). Replacing a value
// keeps its position. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qw {

template <class V>
class OrderedIndex {
 public:
  using Item = std::pair<int32_t, V>;

  bool Contains(int32_t key) const { return slots_.count(key) != 0; }
  const V* Find(int32_t key) const {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &items_[it->second].second;
  }
  V* Find(int32_t key) {
    auto it = slots_.find(key);
    return it == slots_.end() ? nullptr : &items_[it->second].second;
  }
  void Set(int32_t key, V value) {
    if (auto it = slots_.find(key); it != slots_.end()) {
      items_[it->second].second = std::move(value);
      return;
    }
    slots_.emplace(key, items_.size());
    items_.emplace_back(key, std::move(value));
  }
  bool Remove(int32_t key) {
    auto it = slots_.find(key);
    if (it == slots_.end()) return false;
    const size_t at = it->second;
    slots_.erase(it);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& [k, slot] : slots_)
      if (slot > at) --slot;
    return true;
  }
  void clear() {
    items_.clear();
    slots_.clear();
  }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Item> items_;
  std::unordered_map<int32_t, size_t> slots_;
};

}  // namespace qw
