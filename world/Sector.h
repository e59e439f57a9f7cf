// One 30 m square cell of one place on the server: the humans whose watched
// entity stands in it and the entities whose 17 x 17 window covers it.
// Sectors are owned by the server's sector table (Sectors); an entity's
// window (SectorWindow) points at the sectors it covers. Visibility is set
// arithmetic over these cells, never a distance test per pair. Main thread
// only; changed by the sector upkeep, spawns and message handlers.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "foundation/Enums.h"
#include "foundation/IDCollection.h"

namespace qw {

class ShEntity;
class ShPlayer;
class SvEntity;
namespace engine {
class Transform;
}

// A cell of the horizontal plane: x = floor(world x / 30), y = floor(world z / 30).
struct SectorCell {
  int x = 0;
  int y = 0;
  auto operator<=>(const SectorCell&) const = default;
};

// (place key, cell). The place key is the place node's instance id, which
// stays the same for the life of the process, so removing an apartment copy
// (which lowers the sibling index of every later place) moves no sector.
struct SectorKey {
  int64_t place = 0;
  int x = 0;
  int y = 0;
  auto operator<=>(const SectorKey&) const = default;
  SectorCell cell() const { return {x, y}; }
};

struct SectorKeyHash {
  size_t operator()(const SectorKey& k) const {
    uint64_t h = static_cast<uint64_t>(k.place) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.x)) << 32 | static_cast<uint32_t>(k.y)) +
         0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

class SectorWindow;
class Sectors;

// What a sector keeps of each covering entity: the entity and, for the
// position pass, its record of the current pass (computed once per pass
// however many sectors list the entity). Each window has one; they are
// packed together in one pool so the pass reads them from few pages.
struct SectorMember {
  static constexpr int kRecord = 32;  // ID, position, rotation
  SectorWindow* window = nullptr;
  ShEntity* owner = nullptr;
  SvEntity* half = nullptr;            // owner->svEntity
  engine::Transform* mainT = nullptr;  // owner->MainT()
  int32_t id = 0;                      // owner->ID
  Sectors* table = nullptr;            // that holds the window's sectors
  SectorKey centre;                    // of the window, while it covers sectors
  bool covering = false;

  // Whether the window covers the key: arithmetic on the centre, no look
  // at the entity.
  bool Covers(const SectorKey& k) const {
    if (!covering || k.place != centre.place) return false;
    int dx = k.x - centre.x, dy = k.y - centre.y;
    return dx >= -kRange && dx <= kRange && dy >= -kRange && dy <= kRange;
  }
  static constexpr int kRange = 8;  // Util::sectorRange
  uint32_t pass = 0;                // the pass the record is from; 0: none yet
  bool updatable = false;
  uint8_t record[kRecord] = {};
};

// The entities whose window covers one sector, in the order they came.
// Removal leaves a hole that iteration skips; holes are squeezed out once
// they outnumber the members (the windows are told the new slots), so
// adding and removing cost O(1) and the order is kept.
class SectorMembers {
 public:
  template <class Out>
  class BasicIterator {
   public:
    BasicIterator(SectorMember* const* p, SectorMember* const* end) : p_(p), end_(end) { Skip(); }
    Out operator*() const {
      if constexpr (std::is_same_v<Out, ShEntity*>)
        return (*p_)->owner;
      else
        return *p_;
    }
    BasicIterator& operator++() {
      ++p_;
      Skip();
      return *this;
    }
    bool operator==(const BasicIterator& o) const { return p_ == o.p_; }

   private:
    void Skip() {
      while (p_ != end_ && !*p_) ++p_;
    }
    SectorMember* const* p_;
    SectorMember* const* end_;
  };
  using Iterator = BasicIterator<ShEntity*>;

  Iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
  Iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
  // The members themselves, for the position pass.
  struct Members {
    const SectorMembers& m;
    BasicIterator<SectorMember*> begin() const {
      return {m.slots_.data(), m.slots_.data() + m.slots_.size()};
    }
    BasicIterator<SectorMember*> end() const {
      return {m.slots_.data() + m.slots_.size(), m.slots_.data() + m.slots_.size()};
    }
  };
  Members members() const { return {*this}; }
  size_t Count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // A copy in order, for callers whose action may change the set.
  std::vector<ShEntity*> ToVector() const;

 private:
  friend class Sector;
  friend class Sectors;
  std::vector<SectorMember*> slots_;
  size_t count_ = 0;
};

class Sector {
 public:
  explicit Sector(SectorKey key) : tuple(key), placeHash(key.place), position(key.cell()) {}
  Sector(const Sector&) = delete;
  Sector& operator=(const Sector&) = delete;

  SectorKey tuple;
  int64_t placeHash;
  SectorCell position;
  IDCollection<ShPlayer> humans;
  SectorMembers controlled;

  struct Limits {
    int minX, maxX, minZ, maxZ;
  };
  Limits GetSectorLimits() const;
  // Some entity whose window covers this sector is human.
  bool HumanControlled() const;
  // Random spawns among the covering entities whose waypoint kind is type.
  int AreaTypeCount(WaypointType type) const;

  bool Controls(const ShEntity* entity) const;

  // Window upkeep (SvEntity): Add answers the slot, Remove takes it and
  // answers whether the set became empty.
  uint32_t AddControlled(SectorMember* window);
  bool RemoveControlled(uint32_t slot);

 private:
  friend class Sectors;
  void Compact();
  bool listed_ = false;  // in the table's list of sectors with humans
};

}  // namespace qw
