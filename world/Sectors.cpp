#include "world/Sectors.h"

#include "foundation/Buffers.h"
#include "foundation/ClPacket.h"
#include "foundation/SharedWriterGuard.h"
#include "world/EntityCollections.h"
#include "world/EntityCoreService.h"
#include "world/ShPlayer.h"
#include "world/SvEntity.h"

namespace qw {

Sectors::Sectors() = default;
Sectors::~Sectors() = default;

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

void Sectors::SendUpdatesToPlayers(EntityCoreService& service) {
  auto& w = Buffers::writer;
  empty_.clear();
  for (const auto& [key, s] : table_) {
    if (s->controlled.empty()) {
      empty_.push_back(key);
      continue;
    }
    if (s->humans.empty()) continue;
    auto flush = [&] {
      for (ShPlayer* h : s->humans)
        if (h->svEntity && h->svEntity->playerService)
          service.SendToConnection(h->svEntity->playerService->Connection(), Channel::Unreliable);
    };
    SharedWriterGuard::Scope scope;
    w.SeekZero();
    w.WriteClPacket(ClPacket::UpdateSmooth);
    int records = 0;
    for (ShEntity* e : s->controlled) {
      if (!e->svEntity || !e->svEntity->CheckUpdatable()) continue;
      if (w.Position() > kUpdateClose) {
        flush();
        w.SeekZero();
        w.WriteClPacket(ClPacket::UpdateSmooth);
        records = 0;
      }
      FieldWriter f = w.Claim(kUpdateRecord);
      f.WriteInt32(e->ID);
      f.WriteVector3(e->GetPosition());
      f.WriteQuaternion(e->GetRotation());
      ++records;
    }
    if (records > 0) flush();
  }
  for (const SectorKey& k : empty_) table_.erase(k);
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
      if (now != sv->sector) sv->NewSector(now);
      else sv->SameSector();
    } else {
      sv->Despawn(true);
    }
  }
  entities.clear();
}

}  // namespace qw
