#include "entities/core/Sectors.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>

#include "entities/core/EntityCollections.h"
#include "entities/core/EntityCoreService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/Buffers.h"
#include "foundation/ClPacket.h"
#include "foundation/SharedWriterGuard.h"
#include "foundation/messages/ToClient.h"

namespace qw {

Sectors::Sectors() = default;
// Entities that outlive the table forget their windows and sector.
Sectors::~Sectors() {
  table_.ForEach([](const Sector& s) {
    for (SectorMember* m : s.controlled.members()) {
      SvEntity* half = SectorMemberPool::View(*m).half;
      if (half && half->sector) half->sector = nullptr;
      m->window->Forget();
    }
  });
}

Sector* Sectors::Find(const SectorKey& key) const { return table_.Find(key); }

Sector* Sectors::GetOrMake(const SectorKey& key) { return table_.GetOrMake(key); }

Sector* Sectors::Probe(const SectorKey& key) {
  if (Sector* s = Find(key)) return s;
  scratch_ = std::make_unique<Sector>(key);
  return scratch_.get();
}

Sector* Sectors::Store(Sector* s) {
  if (!s) return nullptr;
  if (s == scratch_.get()) {
    // A sector stored meanwhile under that key keeps its members.
    if (Sector* stored = table_.Find(s->tuple)) {
      scratch_.reset();
      return stored;
    }
    SectorKey key = s->tuple;
    return table_.GetOrMake(key, std::move(scratch_));
  }
  return s;
}

void Sectors::NoteHumans(Sector* s) {
  if (!s || s->listed_ || s->humans.empty()) return;
  s->listed_ = true;
  humanSectors_.push_back(s);
}

// The records of the members gathered this pass. A body's CheckUpdatable
// also records its pose history, so it runs once per pass. The entities
// are spread over memory: each batch reads the members' packed views (in
// pool order, so nearly in sequence) and fetches the objects they point at
// ahead in bulk, so the memory waits overlap instead of queueing (batches
// small enough that what was fetched is still cached).
// The records are copied whole into UpdateSmooth messages: their layout
// is the message's PoseRecord.
static_assert(Sectors::kUpdateRecord == msg::cl::PoseRecord::kSize);

void Sectors::MakeRecords() {
  constexpr size_t kBatch = 256;
  uint32_t* stamps = SectorMemberPool::Stamps();
  SectorMemberPool::Record* records = SectorMemberPool::Records();
  const SectorMemberPool::PassView* views = SectorMemberPool::Views();
  for (size_t from = 0; from < stale_.size(); from += kBatch) {
    std::span<const uint32_t> batch(stale_.data() + from, std::min(kBatch, stale_.size() - from));
    for (uint32_t index : batch) {
      const SectorMemberPool::PassView& v = views[index];
      __builtin_prefetch(v.half);
      v.mainT->PrefetchPose();
      if (v.rotationT != v.mainT) v.rotationT->PrefetchPose();
    }
    for (uint32_t index : batch) {
      const SectorMemberPool::PassView& v = views[index];
      bool updatable = v.half && v.half->CheckUpdatable();
      stamps[index] = pass_ | (updatable ? 1u : 0u);
      if (!updatable) continue;
      engine::Vector3 p = v.mainT->position();
      engine::Quaternion r = v.rotationT->rotation();
      uint8_t* out = records[index].bytes;
      std::memcpy(out, &v.id, 4);
      std::memcpy(out + 4, &p, 12);
      std::memcpy(out + 16, &r, 16);
    }
  }
}

void Sectors::SendSector(Sector& s, EntityCoreService& service) {
  const uint32_t* stamps = SectorMemberPool::Stamps();
  const SectorMemberPool::Record* records = SectorMemberPool::Records();
  auto& w = Buffers::writer;
  // One packet shared by the sector's humans.
  receivers_.clear();
  for (ShPlayer* h : s.humans)
    if (h->svEntity && h->svEntity->playerService)
      receivers_.push_back(h->svEntity->playerService->Connection());
  auto flush = [&] { service.SendToConnections(receivers_, Channel::Unreliable); };
  SharedWriterGuard::Scope scope;
  msg::Encode(w, msg::cl::UpdateSmooth{});
  int written = 0;
  const uint32_t sends = pass_ | 1u;
  for (uint32_t index : s.controlled.slots_) {
    if (index == SectorMemberPool::kNone || stamps[index] != sends) continue;
    if (w.Position() > kUpdateClose) {
      flush();
      msg::Encode(w, msg::cl::UpdateSmooth{});
      written = 0;
    }
    w.WriteBytes(std::span<const uint8_t>(records[index].bytes, kUpdateRecord));
    ++written;
  }
  if (written > 0) flush();
}

void Sectors::BeginUpdatePass(EntityCoreService& service) {
  if (passOpen_) SendUpdatesUpTo(passSize_, service);
  pass_ = SectorMemberPool::NextPass();
  // The sectors with humans; those that lost theirs leave the list.
  size_t kept = 0;
  for (Sector* s : humanSectors_) {
    if (s->humans.empty()) {
      s->listed_ = false;
      continue;
    }
    humanSectors_[kept++] = s;
  }
  humanSectors_.resize(kept);
  passSize_ = kept;
  passSent_ = 0;
  passOpen_ = true;
}

void Sectors::SendUpdatesUpTo(size_t end, EntityCoreService& service) {
  if (!passOpen_) return;
  end = std::min(end, passSize_);
  uint32_t* stamps = SectorMemberPool::Stamps();
  // The members these sectors list, each once a pass: all records are made
  // first, then the messages are copied out of them.
  stale_.clear();
  for (size_t i = passSent_; i < end; ++i)
    for (uint32_t index : humanSectors_[i]->controlled.slots_)
      if (index != SectorMemberPool::kNone && (stamps[index] & ~1u) != pass_) {
        stamps[index] = pass_;
        stale_.push_back(index);
      }
  // In pool order the members, and mostly their entities, come in the
  // order they were made, close together in memory.
  std::sort(stale_.begin(), stale_.end());
  MakeRecords();
  for (size_t i = passSent_; i < end; ++i)
    if (!humanSectors_[i]->controlled.empty()) SendSector(*humanSectors_[i], service);
  passSent_ = end;
  if (passSent_ < passSize_) return;
  passOpen_ = false;
  // Then drop the sectors no entity covers any more.
  for (const SectorKey& k : empty_) {
    Sector* s = table_.Find(k);
    if (s && s->controlled.empty() && !s->listed_) table_.Erase(k);
  }
  empty_.clear();
}

void Sectors::Maintain(ShEntity& e) {
  SvEntity* sv = e.svEntity;
  if (!sv || !sv->sector || !e.isActiveAndEnabled() || sv->subscribers) return;
  ShPlayer* player = e.Player();
  bool follower = player && player->svEntity && player->svEntity->playerService &&
                  player->svEntity->playerService->Leader();
  bool stays = !sv->randomSpawn || !e.IsOutside() || !sv->spectators.empty() || follower ||
               sv->sector->HumanControlled();
  if (!stays) {
    sv->Despawn(true);
    return;
  }
  // Most entities stay in their cell: comparing keys spares the lookup.
  SectorKey key;
  if (sv->EntitySectorKey(key) && key == sv->sector->tuple)
    sv->SameSector();
  else
    sv->NewSector(sv->GetEntitySector());
}

void Sectors::Maintain() {
  static SectorUpkeep upkeep;
  upkeep.Begin();
  upkeep.Step(upkeep.Size());
}

void SectorUpkeep::Begin() {
  // Despawning and random spawning change the registry, so the pass works on a copy.
  entities_.clear();
  next_ = 0;
  for (ShEntity* e : EntityCollections::Entities()) entities_.push_back({e, e->ID});
}

bool SectorUpkeep::Step(size_t count, double budgetMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      budgetMs < 1e9 ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double, std::milli>(budgetMs))
                     : Clock::time_point::max();
  size_t end = std::min(entities_.size(), next_ + count);
  // The entities are spread over memory: fetch a stretch ahead in two steps
  // so the waits overlap.
  constexpr size_t kAhead = 16;
  for (size_t i = next_; i < std::min(next_ + kAhead, end); ++i)
    __builtin_prefetch(entities_[i].entity);
  for (size_t i = next_; i < end; ++i) {
    // The clock is read every few entities; the first ones always run.
    constexpr size_t kClockEvery = 16;
    if (i > next_ && (i - next_) % kClockEvery == 0 && Clock::now() >= deadline) {
      end = i;
      break;
    }
    if (i + 2 * kAhead < end) __builtin_prefetch(entities_[i + 2 * kAhead].entity);
    Entry& entry = entities_[i];
    // Between steps an entity may have been destroyed: only one still
    // registered under its ID is read.
    if (EntityCollections::FindByID(entry.id) != entry.entity) continue;
    if (i + kAhead < end) {
      const Entry& a = entities_[i + kAhead];
      if (EntityCollections::FindByID(a.id) == a.entity) {
        __builtin_prefetch(a.entity->svEntity);
        __builtin_prefetch(a.entity->gameObject());
        if (a.entity->transform()) a.entity->transform()->PrefetchPose();
      }
    }
    Sectors::Maintain(*entry.entity);
  }
  next_ = end;
  if (Done()) entities_.clear();
  return Done();
}

}  // namespace qw
