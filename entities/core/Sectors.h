// The server's table of sectors by (place key, cell) (SvManager::sectors)
// and the two passes over it that the server core runs: the position
// messages every 0.125 s (which also drop sectors no entity covers) and the
// sector upkeep every second (window moves and despawning of unwatched
// random spawns). The server core owns one table; entities reach it
// through their server manager. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/net/NetHost.h"
#include "entities/core/Sector.h"
#include "entities/core/SectorTable.h"

namespace qw {

class EntityCoreService;
class ShEntity;

class Sectors {
 public:
  Sectors();
  ~Sectors();
  Sectors(const Sectors&) = delete;
  Sectors& operator=(const Sectors&) = delete;

  Sector* Find(const SectorKey& key) const;
  // The stored sector of the key, made and stored when missing.
  Sector* GetOrMake(const SectorKey& key);
  // Fetches ahead the table entry a lookup of the key will read.
  void PrefetchKey(const SectorKey& key) const { table_.Prefetch(key); }
  // The stored sector of the key, or a sector of that key that is not
  // stored (one scratch sector, overwritten by the next probe); Store
  // makes it a stored one.
  Sector* Probe(const SectorKey& key);
  // The stored sector of s's key: s itself once stored.
  Sector* Store(Sector* s);
  size_t Count() const { return table_.size(); }

  // Bookkeeping of the sector operations: a sector that gained humans, a
  // sector whose covering set became empty (dropped by the next pass).
  void NoteHumans(Sector* s);
  void NoteEmpty(const Sector& s) { empty_.push_back(s.tuple); }

  // Position messages (UpdateSmooth) of every stored sector that has a
  // human, to each of its humans' connections; then drops the sectors no
  // entity covers. Records are the covering entities whose CheckUpdatable
  // answers true.
  void SendUpdatesToPlayers(EntityCoreService& service) {
    BeginUpdatePass(service);
    SendUpdatesUpTo(UpdatePassSize(), service);
  }
  // The same pass in parts, so that its messages can leave over several
  // frames: Begin takes the sectors that have humans now (ending a pass
  // still open), SendUpdatesUpTo sends the pass's sectors before that
  // index, and the pass ends with its last sector. An entity in several
  // sectors of a pass is recorded once, when the first of them is sent.
  void BeginUpdatePass(EntityCoreService& service);
  size_t UpdatePassSize() const { return passSize_; }
  void SendUpdatesUpTo(size_t end, EntityCoreService& service);

  // The 1 s upkeep of every registered public entity with a sector: it
  // follows its position, or is despawned when it is an unwatched random
  // spawn outside. All in one go; SectorUpkeep spreads it over frames.
  static void Maintain();
  // The upkeep of one entity.
  static void Maintain(ShEntity& entity);

  // The cell of a world position: (floor(x / 30), floor(z / 30)); y is ignored.
  static SectorCell GetSectorFloor(engine::Vector3 position);

  // A message is sent and a new one begun before a record once it has
  // passed this many bytes, so none exceeds Util::maxPacketLength.
  static constexpr int kUpdateClose = 1330;
  static constexpr int kUpdateRecord = SectorMember::kRecord;

 private:
  void MakeRecords();
  void SendSector(Sector& s, EntityCoreService& service);
  uint32_t pass_ = 0;  // stamp base of the current pass
  // The pass's sectors are humanSectors_[0, passSize_); those before
  // passSent_ are sent. Sectors listed meanwhile wait for the next pass.
  size_t passSize_ = 0, passSent_ = 0;
  bool passOpen_ = false;
  std::vector<Sector*> humanSectors_;
  std::vector<uint32_t> stale_;            // pool indices
  std::vector<engine::PeerId> receivers_;  // of the sector being sent
  SectorTable table_;
  std::unique_ptr<Sector> scratch_;
  std::vector<SectorKey> empty_;
};

// One upkeep pass spread over several frames, so that no frame carries the
// whole walk: Begin takes the registry's order, each Step goes on with the
// next entities. An entity that left the registry between steps is passed
// over; one registered meanwhile waits for the next pass.
class SectorUpkeep {
 public:
  // A pass is spread over at least this many frames, and a step stops
  // early once it has taken kBudgetMs (the cost of an entity varies: a
  // human's window move costs far more than a parked car), so a busy
  // server takes a few frames more; at 50 frames/s a pass still ends well
  // inside its second.
  static constexpr size_t kFrames = 8;
  static constexpr double kBudgetMs = 5;
  void Begin();
  // Up to count more entities, fewer once budgetMs of real time is spent;
  // true once the pass is through.
  bool Step(size_t count, double budgetMs = 1e300);
  size_t Size() const { return entities_.size(); }
  bool Done() const { return next_ >= entities_.size(); }

 private:
  struct Entry {
    ShEntity* entity;
    int32_t id;
  };
  std::vector<Entry> entities_;
  size_t next_ = 0;
};

}  // namespace qw
