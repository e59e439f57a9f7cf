// The sectors an entity's window covers (SvEntity::localSectors): the
// 17 x 17 cells of one place around the entity's own sector, as a fixed
// grid, so asking whether a sector is in the window is arithmetic and a
// sector change costs one table lookup per cell that newly enters. Each
// slot also keeps the entity's place in that sector's member list. Main
// thread only; changed only by the entity's own sector operations.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

#include "entities/core/Sector.h"
#include "foundation/Util.h"

static_assert(qw::SectorMember::kRange == qw::Util::sectorRange);

namespace qw {

class SectorWindow {
 public:
  SectorWindow() = default;
  ~SectorWindow();
  SectorWindow(const SectorWindow&) = delete;
  SectorWindow& operator=(const SectorWindow&) = delete;

  // This window's entry in the sectors' member lists; made on first use.
  SectorMember& Member();

  static constexpr int kSide = 2 * Util::sectorRange + 1;  // 17
  static constexpr int kCells = kSide * kSide;             // 289

  struct Slot {
    Sector* sector = nullptr;
    uint32_t member = 0;  // the entity's slot in sector->controlled
  };
  using Grid = std::array<Slot, kCells>;

  bool empty() const { return count_ == 0; }
  int size() const { return count_; }
  // The centre cell's key; meaningful while not empty.
  const SectorKey& centre() const { return centre_; }

  // The grid slot of a key, or -1 when the key lies outside the window.
  int IndexOf(const SectorKey& k) const {
    if (count_ == 0 || k.place != centre_.place) return -1;
    int dx = k.x - centre_.x, dy = k.y - centre_.y;
    if (std::abs(dx) > Util::sectorRange || std::abs(dy) > Util::sectorRange) return -1;
    return (dx + Util::sectorRange) * kSide + (dy + Util::sectorRange);
  }
  Sector* Find(const SectorKey& k) const {
    int i = IndexOf(k);
    return i < 0 ? nullptr : (*grid_)[i].sector;
  }
  bool Contains(const SectorKey& k) const { return Find(k) != nullptr; }
  Slot* SlotOf(const Sector& s) {
    int i = IndexOf(s.tuple);
    return i < 0 ? nullptr : &(*grid_)[i];
  }

  // Iterates (key, sector) in grid order: x outer, z inner.
  class Iterator {
   public:
    Iterator(const Slot* p, const Slot* end) : p_(p), end_(end) { Skip(); }
    std::pair<SectorKey, Sector*> operator*() const { return {p_->sector->tuple, p_->sector}; }
    Iterator& operator++() {
      ++p_;
      Skip();
      return *this;
    }
    bool operator==(const Iterator& o) const { return p_ == o.p_; }

   private:
    void Skip() {
      while (p_ != end_ && !p_->sector) ++p_;
    }
    const Slot* p_;
    const Slot* end_;
  };
  Iterator begin() const {
    if (count_ == 0) return {nullptr, nullptr};
    return {grid_->data(), grid_->data() + kCells};
  }
  Iterator end() const {
    if (count_ == 0) return {nullptr, nullptr};
    return {grid_->data() + kCells, grid_->data() + kCells};
  }

  // Used by SvEntity's sector operations.
  Grid& grid() {
    if (!grid_) grid_ = std::make_unique<Grid>();
    return *grid_;
  }
  void SetCentre(const SectorKey& k, int count) {
    centre_ = k;
    count_ = count;
    SectorMember& m = Member();
    m.centre = k;
    m.covering = count > 0;
  }
  // The table of the sectors is going away: drop them without touching them.
  void Forget();
  void clear() {
    if (grid_) grid_->fill({});
    count_ = 0;
    if (member_) member_->covering = false;
  }

 private:
  SectorMember* member_ = nullptr;
  std::unique_ptr<Grid> grid_;
  SectorKey centre_;
  int count_ = 0;
};

}  // namespace qw
