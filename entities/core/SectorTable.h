// The sectors of the server by key, owned here: an open-addressing table
// (linear probing, at most half full, backward-shift removal) so a lookup
// costs one cache line where a node-based map costs three. A window move
// looks up every cell that enters it, thousands of times a second on a
// busy server. Sectors never move: windows point at them. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "entities/core/Sector.h"

namespace qw {

class SectorTable {
 public:
  SectorTable() : slots_(kMinCapacity) {}
  SectorTable(const SectorTable&) = delete;
  SectorTable& operator=(const SectorTable&) = delete;

  Sector* Find(const SectorKey& key) const {
    for (size_t i = Home(key);; i = Next(i)) {
      const Slot& s = slots_[i];
      if (!s.sector) return nullptr;
      if (s.key == key) return s.sector.get();
    }
  }

  // The stored sector of the key; made when missing, or the given one
  // taken in when it is passed.
  Sector* GetOrMake(const SectorKey& key, std::unique_ptr<Sector> fresh = nullptr) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Home(key);
    for (;; i = Next(i)) {
      Slot& s = slots_[i];
      if (!s.sector) break;
      if (s.key == key) return s.sector.get();
    }
    slots_[i].key = key;
    slots_[i].sector = fresh ? std::move(fresh) : std::make_unique<Sector>(key);
    ++count_;
    return slots_[i].sector.get();
  }

  bool Erase(const SectorKey& key) {
    size_t i = Home(key);
    for (;; i = Next(i)) {
      if (!slots_[i].sector) return false;
      if (slots_[i].key == key) break;
    }
    slots_[i] = {};
    --count_;
    // Pull later entries of the run back so no lookup meets a gap too soon.
    for (size_t j = Next(i);; j = Next(j)) {
      Slot& s = slots_[j];
      if (!s.sector) break;
      size_t home = Home(s.key);
      // s may move to i when i lies cyclically within [home, j).
      bool movable = (j > i) ? (home <= i || home > j) : (home <= i && home > j);
      if (movable) {
        slots_[i] = std::move(s);
        s = {};
        i = j;
      }
    }
    return true;
  }

  size_t size() const { return count_; }
  void Prefetch(const SectorKey& key) const { __builtin_prefetch(&slots_[Home(key)]); }

  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.sector) f(*s.sector);
  }

 private:
  static constexpr size_t kMinCapacity = 1024;
  struct Slot {
    SectorKey key;
    std::unique_ptr<Sector> sector;
  };
  size_t Home(const SectorKey& key) const { return SectorKeyHash{}(key) & (slots_.size() - 1); }
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    count_ = 0;
    for (Slot& s : old)
      if (s.sector) {
        size_t i = Home(s.key);
        while (slots_[i].sector) i = Next(i);
        slots_[i] = std::move(s);
        ++count_;
      }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace qw
