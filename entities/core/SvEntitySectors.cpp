// SvEntity: the sector window, activation and the entity records.
//
// Entity records. Each class level that adds values overrides
// InitializeParameters / RefreshActivateArgs: it writes its base's records
// first, then its own typed record (foundation/messages/ToClient.h), so the
// records travel base level first; the client levels read them in the same
// order. A field the wire cannot encode cannot be in a record.
//
//   AddEntity (InitializeParameters)
//   | level          | record           | values                                   |
//   |----------------|------------------|------------------------------------------|
//   | SvEntity       | EntityRecord     | template index, ID, dynamic actions JSON |
//   | SvScalable     | ScalableRecord   | local scale                              |
//   | SvApartment    | ApartmentRecord  | limit (after the door, which adds none)  |
//   | SvTrigger      | TriggerRecord    | colour                                   |
//   | SvDeathZone    | DeathZoneRecord  | radius                                   |
//   | SvPlayer       | PlayerRecord     | human, own player, names, job, profile   |
//
//   ActivateEntity (RefreshActivateArgs)
//   | level              | record                     | values                     |
//   |--------------------|----------------------------|----------------------------|
//   | SvEntity           | EntityID, EntityActivation | ID; pose, in place, blob,  |
//   |                    |                            | video URL and start        |
//   | SvMountable        | MountableActivation        | riders blob                |
//   | SvPhysical         | PhysicalActivation         | velocity, angular velocity |
//   | SvMovable          | MovableActivation          | health                     |
//   | SvTransport        | TransportActivation        | state                      |
//   | SvEmergencyVehicle | EmergencyVehicleActivation | siren                      |
//   | SvExplosion        | ExplosionActivation        | armed                      |
//   | SvVault            | VaultActivation            | state                      |
//   | SvTerritory        | TerritoryActivation        | owner, attacker            |
//   | SvPlayer           | PlayerActivation           | held item, attachments,    |
//   |                    |                            | wearables, mode, mount     |
#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/anim/Animator.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/MyConverter.h"
#include "foundation/messages/ToClient.h"

namespace qw {

namespace {

int CellOf(float v) {
  float c = std::floor(v / Util::sectorSize);
  // Positions far past the world's bound are refused elsewhere; keep the cast defined.
  if (!(c > -1e9f)) return -1000000000;
  if (c > 1e9f) return 1000000000;
  return static_cast<int>(c);
}

int64_t PlaceKeyOf(const engine::Transform* parent) { return parent ? parent->InstanceId() : 0; }

void Put4(std::vector<uint8_t>& buf, size_t at, const MyConverter::Bytes& b) {
  std::copy(b.begin(), b.end(), buf.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

SectorCell Sectors::GetSectorFloor(engine::Vector3 position) {
  return {CellOf(position.x), CellOf(position.z)};
}

EntityLifeService* SvEntity::LifeService() const { return svManager; }

bool SvEntity::EntitySectorKey(SectorKey& key) const {
  ShEntity* w = entity ? entity->SpecEntity() : nullptr;
  if (!w) return false;
  const engine::Transform* t = w->MainT();
  SectorCell c = Sectors::GetSectorFloor(t->position());
  key = {PlaceKeyOf(t->parent()), c.x, c.y};
  return true;
}

Sector* SvEntity::GetEntitySector() {
  EntityLifeService* life = LifeService();
  SectorKey key;
  if (!life || !EntitySectorKey(key)) return nullptr;
  return life->sectors.Probe(key);
}

void SvEntity::TryAddHuman(Sector* s) {
  ShPlayer* p = entity->Player();
  if (s && p && p->isHuman) {
    s->humans.Add(p);
    if (EntityLifeService* life = LifeService()) life->sectors.NoteHumans(s);
  }
}

void SvEntity::TryRemoveHuman(Sector* s) {
  ShPlayer* p = entity->Player();
  if (s && p && p->isHuman) s->humans.Remove(p);
}

void SvEntity::SpawnSector(SectorCell cell) {
  if (EntityLifeService* life = LifeService()) life->SpawnRandom(cell, entity->Player());
}

void SvEntity::InitializeSectors() { NewSector(GetEntitySector()); }

void SvEntity::NewSector(Sector* next) {
  EntityLifeService* life = LifeService();
  if (!next || !life) return;
  Sectors& table = life->sectors;
  next = table.Store(next);
  SectorMember& member = localSectors.Member();
  member.owner = entity;
  SectorMemberPool::View(member) = {this, entity->MainT(), entity->GetRotationT(), entity->ID};
  if (localSectors.empty()) member.human = entity->isHuman;
  member.table = &table;
  Sector* old = sector;
  const bool live = isActiveAndEnabled();
  const Sector::Limits lim = next->GetSectorLimits();
  const int64_t place = next->placeHash;

  // The window before the move; its slots are cleared as sectors leave.
  SectorWindow::Grid before = localSectors.grid();
  const SectorKey oldCentre = localSectors.centre();
  const bool hadWindow = !localSectors.empty();

  // The cells that leave the old window and those that enter the new one
  // are found first (a slot's cell follows from its grid index, so staying
  // costs no look at the sector). Their memory is then fetched ahead in
  // steps (the leaving sectors and the entering cells' table entries; then
  // what leaving touches and the entering sectors; then what joining
  // touches), so the waits overlap. Only then are they left (2) and joined
  // (4), each in grid order: x outer, z inner.
  std::array<uint16_t, SectorWindow::kCells> leaving;
  int left = 0;
  if (old) {
    for (int i = 0; i < SectorWindow::kCells; ++i) {
      Sector* s = before[static_cast<size_t>(i)].sector;
      if (!s) continue;
      int x = oldCentre.x + i / SectorWindow::kSide - Util::sectorRange;
      int z = oldCentre.y + i % SectorWindow::kSide - Util::sectorRange;
      if (oldCentre.place == place && x >= lim.minX && x <= lim.maxX && z >= lim.minZ &&
          z <= lim.maxZ)
        continue;
      __builtin_prefetch(s);
      leaving[left++] = static_cast<uint16_t>(i);
    }
  }
  SectorWindow::Grid& grid = localSectors.grid();
  std::array<uint16_t, SectorWindow::kCells> entering;
  int entered = 0;
  int i = 0;
  for (int x = lim.minX; x <= lim.maxX; ++x) {
    for (int z = lim.minZ; z <= lim.maxZ; ++z, ++i) {
      SectorWindow::Slot kept;
      if (hadWindow && oldCentre.place == place && std::abs(x - oldCentre.x) <= Util::sectorRange &&
          std::abs(z - oldCentre.y) <= Util::sectorRange)
        kept = before[(x - oldCentre.x + Util::sectorRange) * SectorWindow::kSide +
                      (z - oldCentre.y + Util::sectorRange)];
      grid[i] = kept;
      if (kept.sector) continue;
      table.PrefetchKey({place, x, z});
      entering[entered++] = static_cast<uint16_t>(i);
    }
  }
  for (int k = 0; k < left; ++k) {
    const SectorWindow::Slot& slot = before[leaving[k]];
    slot.sector->PrefetchLeave(slot.member);
  }
  for (int k = 0; k < entered; ++k) {
    int x = lim.minX + entering[k] / SectorWindow::kSide;
    int z = lim.minZ + entering[k] % SectorWindow::kSide;
    Sector* s =
        (x == next->position.x && z == next->position.y) ? next : table.GetOrMake({place, x, z});
    __builtin_prefetch(s);
    grid[entering[k]] = {s, 0};
  }
  for (int k = 0; k < entered; ++k) grid[entering[k]].sector->PrefetchJoin();

  // 2. Leave the sectors that fall out of the new window. The messages to
  // the humans there are the same for all: encoded once, sent to each.
  bool deactivateWritten = false;
  for (int k = 0; k < left; ++k) {
    SectorWindow::Slot& slot = before[leaving[k]];
    Sector* s = slot.sector;
    if (live)
      for (ShPlayer* h : s->humans) {
        if (!h || !h->svEntity) continue;
        if (!deactivateWritten) WriteDeactivate();
        deactivateWritten = true;
        h->svEntity->Send(SvSendType::Self, Channel::Reliable);
      }
    if (s->RemoveControlled(slot.member)) table.NoteEmpty(*s);
    slot = {};
  }
  if (old && old != next) TryRemoveHuman(old);
  // 3.
  if (old != next) TryAddHuman(next);

  // 4. Join the sectors that enter it.
  std::vector<SectorCell> spawnCells;
  const bool spawner = entity->isHuman && entity->IsOutside();
  // The activation differs only by the receiver's place: it is encoded
  // again only when that changes.
  std::optional<int> activateWrittenFor;
  for (int k = 0; k < entered; ++k) {
    SectorWindow::Slot& slot = grid[entering[k]];
    Sector* s = slot.sector;
    slot.member = s->AddControlled(&member);
    if (live && !s->humans.empty()) {
      for (ShPlayer* h : s->humans) {
        if (!h || !h->svEntity) continue;
        const int place = h->SpecEntity()->GetPlaceIndex();
        if (activateWrittenFor != place) WriteActivate(place);
        activateWrittenFor = place;
        h->svEntity->Send(SvSendType::Self, Channel::Reliable);
      }
    }
    if (spawner && s->humans.empty())
      spawnCells.push_back({lim.minX + entering[k] / SectorWindow::kSide,
                            lim.minZ + entering[k] % SectorWindow::kSide});
  }
  localSectors.SetCentre(next->tuple, SectorWindow::kCells);

  // 5. A human receives the change of its own view.
  if (entity->isHuman && old != next) {
    auto& w = Buffers::writer;
    if (old) {
      msg::Encode(w, msg::cl::DeactivateEntity{});
      int n = 0;
      // The members' own fields answer these without a look at the entities.
      for (SectorMember* m : old->controlled.members()) {
        if (m->owner == entity || m->Covers(next->tuple)) continue;
        msg::Append(w, msg::cl::EntityID{SectorMemberPool::View(*m).id});
        ++n;
      }
      if (n > 0) Send(SvSendType::Self, Channel::Reliable);
    }
    msg::Encode(w, msg::cl::ActivateEntity{entity->SpecEntity()->GetPlaceIndex()});
    int n = 0;
    for (SectorMember* m : next->controlled.members()) {
      SvEntity* half = SectorMemberPool::View(*m).half;
      if (m->owner == entity || (old && m->Covers(old->tuple)) || !half) continue;
      half->RefreshActivateArgs(w);
      ++n;
    }
    if (n > 0) Send(SvSendType::Self, Channel::Reliable);
  }

  // 6.-8.
  sector = next;
  if (!spectators.empty()) {
    std::vector<ShPlayer*> watching;
    for (ShPlayer* p : spectators) watching.push_back(p);
    for (ShPlayer* p : watching)
      if (p->svEntity && p->svEntity != this) p->svEntity->NewSector(next);
  }
  for (SectorCell c : spawnCells) SpawnSector(c);
}

void SvEntity::SameSector() {
  if (!entity->isHuman || !entity->IsOutside()) return;
  // The cells first (spawning may change the window); on the stack, as
  // every human does this once a second.
  std::array<SectorCell, SectorWindow::kCells> cells;
  size_t n = 0;
  for (const auto& [key, s] : localSectors)
    if (s != sector && n < cells.size()) cells[n++] = s->position;
  for (size_t i = 0; i < n; ++i) SpawnSector(cells[i]);
}

void SvEntity::RemoveSectors(bool sendDeactivate) {
  if (subscribers) return;
  EntityLifeService* life = LifeService();
  if (!localSectors.empty()) {
    for (SectorWindow::Slot& slot : localSectors.grid()) {
      Sector* s = slot.sector;
      if (!s) continue;
      if (sendDeactivate)
        for (ShPlayer* h : s->humans) SendDeactivateToOther(h);
      if (s->RemoveControlled(slot.member) && life) life->sectors.NoteEmpty(*s);
    }
  }
  localSectors.clear();
  if (sector) {
    TryRemoveHuman(sector);
    sector = nullptr;
  }
}

void SvEntity::WriteActivate(int place) {
  msg::Encode(Buffers::writer, msg::cl::ActivateEntity{place});
  RefreshActivateArgs(Buffers::writer);
}

void SvEntity::WriteDeactivate() {
  msg::Encode(Buffers::writer, msg::cl::DeactivateEntity{});
  msg::Append(Buffers::writer, msg::cl::EntityID{entity->ID});
}

void SvEntity::SendActivateToOther(ShPlayer* other) {
  if (!other || !other->svEntity) return;
  WriteActivate(other->SpecEntity()->GetPlaceIndex());
  other->svEntity->Send(SvSendType::Self, Channel::Reliable);
}

void SvEntity::SendDeactivateToOther(ShPlayer* other) {
  if (!other || !other->svEntity) return;
  WriteDeactivate();
  other->svEntity->Send(SvSendType::Self, Channel::Reliable);
}

void SvEntity::RefreshActivateArgs(MyWriter& w) {
  SerializeParameters(parameterBlob);
  msg::Append(w, msg::cl::EntityID{entity->ID});
  msg::Append(w, msg::cl::EntityActivation{
                     entity->MainT()->position(), entity->GetRotation(), !subscribers,
                     std::span<const std::uint8_t>(parameterBlob.array.data(),
                                                   static_cast<std::size_t>(parameterBlob.size)),
                     videoURL, entity->videoStartTime});
}

void SvEntity::InitializeParameters(MyWriter& w, bool) {
  nlohmann::ordered_json actions = nlohmann::ordered_json::object();
  for (const auto& [name, label] : entity->dynamicActions) actions[name] = label;
  const std::string text = actions.dump();
  msg::Append(w, msg::cl::EntityRecord{entity->index, entity->ID, text});
}

void SvEntity::AddEntityPacket() {
  msg::Encode(Buffers::writer, msg::cl::AddEntity{});
  InitializeParameters(Buffers::writer, false);
  Send(SvSendType::AllOthers, Channel::Reliable);
}

SizedArray SvEntity::SerializeParameters() {
  SizedArray out;
  SerializeParameters(out);
  return out;
}

void SvEntity::SerializeParameters(SizedArray& out) {
  auto* animator = dynamic_cast<engine::Animator*>(entity->animator.Get());
  if (!animator) {
    out.array.assign(1, 0);
    out.size = 1;
    return;
  }
  size_t need = 8 * static_cast<size_t>(animator->parameterCount()) + 1;
  if (parameterArray.size() != need) parameterArray.assign(need, 0);
  int records = 0;
  if (animator->enabled() && entity->syncAnimator) {
    parameterArray[0] = 1;
    for (const engine::AnimatorParameter& p : animator->parameters()) {
      using T = engine::AnimatorParameterType;
      if (p.type != T::Float && p.type != T::Int && p.type != T::Bool) continue;
      size_t at = 1 + 8 * static_cast<size_t>(records);
      Put4(parameterArray, at, MyConverter::GetBytes(Util::GetPrefabIndex(p.name)));
      if (p.type == T::Float)
        Put4(parameterArray, at + 4, MyConverter::GetBytes(p.floatValue));
      else if (p.type == T::Int)
        Put4(parameterArray, at + 4, MyConverter::GetBytes(p.intValue));
      else
        Put4(parameterArray, at + 4, MyConverter::GetBytes(p.boolValue));
      ++records;
    }
  } else {
    parameterArray[0] = 0;
  }
  out.size = 1 + 8 * records;
  out.array.assign(parameterArray.begin(), parameterArray.end());
}

}  // namespace qw
