#include "world/Sectors.h"

#include <cstring>

#include "foundation/Buffers.h"
#include "foundation/ClPacket.h"
#include "foundation/SharedWriterGuard.h"
#include "world/EntityCollections.h"
#include "world/EntityCoreService.h"
#include "world/ShPlayer.h"
#include "world/SvEntity.h"

namespace qw {

Sectors::Sectors() = default;
// Entities that outlive the table forget their windows and sector.
Sectors::~Sectors() {
  for (auto& [key, s] : table_)
    for (SectorMember* m : s->controlled.members()) {
      if (m->half && m->half->sector) m->half->sector = nullptr;
      m->window->Forget();
    }
}

Sector* Sectors::Find(const SectorKey& key) const {
  auto it = table_.find(key);
  return it == table_.end() ? nullptr : it->second.get();
}

Sector* Sectors::GetOrMake(const SectorKey& key) {
  auto& slot = table_[key];
  if (!slot) slot = std::make_unique<Sector>(key);
  return slot.get();
}

Sector* Sectors::Probe(const SectorKey& key) {
  if (Sector* s = Find(key)) return s;
  scratch_ = std::make_unique<Sector>(key);
  return scratch_.get();
}

Sector* Sectors::Store(Sector* s) {
  if (!s) return nullptr;
  if (s == scratch_.get()) {
    auto& slot = table_[s->tuple];
    // A sector stored meanwhile under that key keeps its members.
    if (!slot) slot = std::move(scratch_);
    scratch_.reset();
    return slot.get();
  }
  return s;
}

void Sectors::NoteHumans(Sector* s) {
  if (!s || s->listed_ || s->humans.empty()) return;
  s->listed_ = true;
  humanSectors_.push_back(s);
}

// Each entity's record is made once per pass, however many sectors list it:
// a body's CheckUpdatable also records its pose history, once per send.
void Sectors::Record(SectorMember& m) {
  m.pass = pass_;
  m.updatable = m.half && m.half->CheckUpdatable();
  if (!m.updatable) return;
  int32_t id = m.owner->ID;
  engine::Vector3 p = m.mainT->position();
  engine::Quaternion r = m.owner->GetRotation();
  std::memcpy(m.record, &id, 4);
  std::memcpy(m.record + 4, &p, 12);
  std::memcpy(m.record + 16, &r, 16);
}

void Sectors::SendSector(Sector& s, EntityCoreService& service) {
  // Records not made yet this pass are gathered first with their objects
  // fetched ahead, so the memory waits overlap instead of queueing.
  constexpr size_t kAhead = 8;
  stale_.clear();
  {
    const auto& slots = s.controlled.slots_;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (i + kAhead < slots.size()) __builtin_prefetch(slots[i + kAhead]);
      SectorMember* m = slots[i];
      if (!m || m->pass == pass_) continue;
      __builtin_prefetch(m->half);
      __builtin_prefetch(m->owner);
      __builtin_prefetch(m->mainT);
      stale_.push_back(m);
    }
  }
  // The owner's main transform sits behind a handle: read it for all first
  // (independent loads, so their waits overlap), then make the records.
  for (SectorMember* m : stale_) __builtin_prefetch(static_cast<const Serialized*>(m->owner));
  for (SectorMember* m : stale_) {
    m->mainT = m->owner->MainT();
    __builtin_prefetch(m->mainT);
  }
  for (SectorMember* m : stale_) Record(*m);

  auto& w = Buffers::writer;
  auto flush = [&] {
    for (ShPlayer* h : s.humans)
      if (h->svEntity && h->svEntity->playerService)
        service.SendToConnection(h->svEntity->playerService->Connection(), Channel::Unreliable);
  };
  SharedWriterGuard::Scope scope;
  w.SeekZero();
  w.WriteClPacket(ClPacket::UpdateSmooth);
  int records = 0;
  for (SectorMember* m : s.controlled.members()) {
    if (!m->updatable) continue;
    if (w.Position() > kUpdateClose) {
      flush();
      w.SeekZero();
      w.WriteClPacket(ClPacket::UpdateSmooth);
      records = 0;
    }
    w.WriteBytes(std::span<const uint8_t>(m->record, kUpdateRecord));
    ++records;
  }
  if (records > 0) flush();
}

void Sectors::SendUpdatesToPlayers(EntityCoreService& service) {
  if (++pass_ == 0) pass_ = 1;
  // The sectors with humans; those that lost theirs leave the list.
  size_t kept = 0;
  for (Sector* s : humanSectors_) {
    if (s->humans.empty()) {
      s->listed_ = false;
      continue;
    }
    humanSectors_[kept++] = s;
    if (!s->controlled.empty()) SendSector(*s, service);
  }
  humanSectors_.resize(kept);
  // Then drop the sectors no entity covers any more.
  for (const SectorKey& k : empty_) {
    auto it = table_.find(k);
    if (it != table_.end() && it->second->controlled.empty() && !it->second->listed_)
      table_.erase(it);
  }
  empty_.clear();
}

void Sectors::Maintain() {
  // Despawning and random spawning change the registry, so the pass works on a copy.
  static std::vector<ShEntity*> entities;
  entities.clear();
  for (ShEntity* e : EntityCollections::Entities()) entities.push_back(e);
  for (ShEntity* e : entities) {
    SvEntity* sv = e->svEntity;
    if (!sv || !sv->sector || !e->isActiveAndEnabled() || sv->subscribers) continue;
    ShPlayer* player = e->Player();
    bool follower = player && player->svEntity && player->svEntity->playerService &&
                    player->svEntity->playerService->Leader();
    bool stays = !sv->randomSpawn || !e->IsOutside() || !sv->spectators.empty() || follower ||
                 sv->sector->HumanControlled();
    if (stays) {
      Sector* now = sv->GetEntitySector();
      if (now != sv->sector)
        sv->NewSector(now);
      else
        sv->SameSector();
    } else {
      sv->Despawn(true);
    }
  }
  entities.clear();
}

}  // namespace qw
