// A list of entities in insertion order with a lookup by an int key that is
// read from the entity when it is added (IDCollection: its ID;
// IndexCollection: its template index). A second entity with a key already
// present is refused. It holds references only: it never creates or
// destroys what it lists, and its owner removes an entity before that
// entity is destroyed. Main thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qw {

template <class T, class KeyOf>
class KeyedCollection {
 public:
  struct Entry {
    int key;
    T* item;
  };

  // False (nothing changed) when the item is null or its key is present.
  bool Add(T* item) {
    if (!item) return false;
    int key = KeyOf{}(*item);
    if (!lookup_.emplace(key, item).second) return false;
    entries_.push_back({key, item});
    return true;
  }
  // Removes by the key the item had when it was added.
  bool Remove(T* item) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [item](const Entry& e) { return e.item == item; });
    if (it == entries_.end()) return false;
    lookup_.erase(it->key);
    entries_.erase(it);
    return true;
  }
  bool RemoveKey(int key) {
    auto found = lookup_.find(key);
    if (found == lookup_.end()) return false;
    return Remove(found->second);
  }
  // The item under the key, or null.
  T* TryGetValue(int key) const {
    auto it = lookup_.find(key);
    return it == lookup_.end() ? nullptr : it->second;
  }
  bool ContainsKey(int key) const { return lookup_.count(key) != 0; }
  bool Contains(const T* item) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [item](const Entry& e) { return e.item == item; });
  }
  size_t Count() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void Clear() {
    entries_.clear();
    lookup_.clear();
  }
  // Insertion order.
  T* operator[](size_t i) const { return entries_[i].item; }
  const std::vector<Entry>& entries() const { return entries_; }

  class Iterator {
   public:
    explicit Iterator(typename std::vector<Entry>::const_iterator it) : it_(it) {}
    T* operator*() const { return it_->item; }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    typename std::vector<Entry>::const_iterator it_;
  };
  Iterator begin() const { return Iterator(entries_.begin()); }
  Iterator end() const { return Iterator(entries_.end()); }

 private:
  std::vector<Entry> entries_;
  std::unordered_map<int, T*> lookup_;
};

}  // namespace qw
