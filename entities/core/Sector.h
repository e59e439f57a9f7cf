// One 30 m square cell of one place on the server: the humans whose watched
// entity stands in it and the entities whose 17 x 17 window covers it.
// Sectors are owned by the server's sector table (Sectors); an entity's
// window (SectorWindow) points at the sectors it covers. Visibility is set
// arithmetic over these cells, never a distance test per pair. Main thread
// only; changed by the sector upkeep, spawns and message handlers.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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

// Mixes every bit into the low ones: neighbouring cells are looked up
// together and must not land in neighbouring buckets.
struct SectorKeyHash {
  size_t operator()(const SectorKey& k) const {
    uint64_t h = static_cast<uint64_t>(k.place) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(static_cast<uint32_t>(k.x)) << 32 | static_cast<uint32_t>(k.y);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
  }
};

class SectorWindow;
class Sectors;

// What a sector keeps of each covering entity. Each window has one; they
// live in one pool (SectorMemberPool) and sectors list them by pool index.
struct SectorMember {
  static constexpr int kRecord = 32;  // ID, position, rotation
  SectorWindow* window = nullptr;
  ShEntity* owner = nullptr;
  Sectors* table = nullptr;  // that holds the window's sectors
  SectorKey centre;          // of the window, while it covers sectors
  uint32_t index = 0;        // in the pool, fixed
  bool covering = false;
  // owner->isHuman, taken while the window covers nothing, so every sector
  // counts the member the same way when it joins and when it leaves.
  bool human = false;

  // Whether the window covers the key: arithmetic on the centre, no look
  // at the entity.
  bool Covers(const SectorKey& k) const {
    if (!covering || k.place != centre.place) return false;
    int dx = k.x - centre.x, dy = k.y - centre.y;
    return dx >= -kRange && dx <= kRange && dy >= -kRange && dy <= kRange;
  }
  static constexpr int kRange = 8;  // Util::sectorRange
};

// Every member in chunks that never move, with a free list. Beside them,
// by the same index, the position pass keeps each member's record of the
// current pass and a stamp (pass * 2 + 1 when the entity sends a record,
// pass * 2 when not): sending a sector then reads 4-byte indices, stamps
// and 32-byte records that stay in cache, made once per pass however many
// sectors list the entity. Main thread only.
class SectorMemberPool {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  struct Record {
    uint8_t bytes[SectorMember::kRecord];
  };
  // What the pass reads of a member, packed two to a line; the member's
  // own server half and ID live here only. mainT is the
  // entity's main transform and rotationT its GetRotationT, whose world
  // rotation is the entity's rotation; both are read again at every window
  // move (they are parts of the entity's object, fixed for its life).
  struct PassView {
    SvEntity* half = nullptr;
    engine::Transform* mainT = nullptr;
    engine::Transform* rotationT = nullptr;
    int32_t id = 0;
  };
  static SectorMember* At(uint32_t index) {
    return chunks_[index >> kShift].get() + (index & (kChunk - 1));
  }
  static SectorMember* Take();
  static void Give(SectorMember* m);
  static uint32_t* Stamps() { return stamps_.data(); }
  // The stamp base of a new pass (never 0, the stamp of no pass): one
  // count for every table, so a member moving between tables never meets
  // an old stamp of the same number.
  static uint32_t NextPass() {
    if (++pass_ >= (1u << 30)) {
      std::fill(stamps_.begin(), stamps_.end(), 0u);
      pass_ = 1;
    }
    return pass_ << 1;
  }
  static Record* Records() { return records_.data(); }
  static PassView* Views() { return views_.data(); }
  static PassView& View(const SectorMember& m) { return views_[m.index]; }

 private:
  static constexpr uint32_t kShift = 10;
  static constexpr uint32_t kChunk = 1u << kShift;
  inline static std::vector<std::unique_ptr<SectorMember[]>> chunks_;
  inline static std::vector<SectorMember*> free_;
  inline static std::vector<uint32_t> stamps_;
  inline static std::vector<Record> records_;
  inline static std::vector<PassView> views_;
  inline static uint32_t pass_ = 0;
};

// The entities whose window covers one sector, in the order they came, as
// pool indices. Removal leaves a hole that iteration skips; holes are
// squeezed out once they outnumber the members (the windows are told the
// new slots), so adding and removing cost O(1) and the order is kept.
class SectorMembers {
 public:
  template <class Out>
  class BasicIterator {
   public:
    BasicIterator(const uint32_t* p, const uint32_t* end) : p_(p), end_(end) { Skip(); }
    Out operator*() const {
      SectorMember* m = SectorMemberPool::At(*p_);
      if constexpr (std::is_same_v<Out, ShEntity*>)
        return m->owner;
      else
        return m;
    }
    BasicIterator& operator++() {
      ++p_;
      Skip();
      return *this;
    }
    bool operator==(const BasicIterator& o) const { return p_ == o.p_; }

   private:
    void Skip() {
      while (p_ != end_ && *p_ == SectorMemberPool::kNone) ++p_;
    }
    const uint32_t* p_;
    const uint32_t* end_;
  };
  using Iterator = BasicIterator<ShEntity*>;

  Iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
  Iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }
  // The members themselves.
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
  std::vector<uint32_t> slots_;  // pool indices; kNone for a hole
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
  bool HumanControlled() const { return humanMembers_ > 0; }
  // Random spawns among the covering entities whose waypoint kind is type.
  int AreaTypeCount(WaypointType type) const;

  bool Controls(const ShEntity* entity) const;

  // Window upkeep (SvEntity): Add answers the slot, Remove takes it and
  // answers whether the set became empty.
  uint32_t AddControlled(SectorMember* window);
  // Fetches ahead what AddControlled will touch.
  void PrefetchJoin() const {
    __builtin_prefetch(controlled.slots_.data() + controlled.slots_.size(), 1);
    __builtin_prefetch(&humans);
  }
  // Fetches ahead what RemoveControlled (slot) will touch.
  void PrefetchLeave(uint32_t slot) const {
    if (slot < controlled.slots_.size()) __builtin_prefetch(controlled.slots_.data() + slot, 1);
    __builtin_prefetch(&humans);
  }
  bool RemoveControlled(uint32_t slot);

 private:
  friend class Sectors;
  void Compact();
  bool listed_ = false;   // in the table's list of sectors with humans
  int humanMembers_ = 0;  // covering members that are human
};

}  // namespace qw
