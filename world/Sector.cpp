#include "world/Sector.h"

#include "world/ShEntity.h"
#include "world/SvEntity.h"

namespace qw {

std::vector<ShEntity*> SectorMembers::ToVector() const {
  std::vector<ShEntity*> out;
  out.reserve(count_);
  for (ShEntity* e : *this) out.push_back(e);
  return out;
}

Sector::Limits Sector::GetSectorLimits() const {
  return {position.x - Util::sectorRange, position.x + Util::sectorRange, position.y - Util::sectorRange,
          position.y + Util::sectorRange};
}

bool Sector::HumanControlled() const {
  for (ShEntity* e : controlled)
    if (e->isHuman) return true;
  return false;
}

int Sector::AreaTypeCount(WaypointType type) const {
  int n = 0;
  for (ShEntity* e : controlled)
    if (e->svEntity && e->svEntity->randomSpawn && e->svEntity->WaypointProperty() == type) ++n;
  return n;
}

bool Sector::Controls(const ShEntity* entity) const {
  return entity && entity->svEntity && entity->svEntity->localSectors.Find(tuple) == this;
}

uint32_t Sector::AddControlled(ShEntity* entity) {
  controlled.slots_.push_back(entity);
  ++controlled.count_;
  return static_cast<uint32_t>(controlled.slots_.size() - 1);
}

void Sector::RemoveControlled(uint32_t slot) {
  auto& slots = controlled.slots_;
  if (slot >= slots.size() || !slots[slot]) return;
  slots[slot] = nullptr;
  --controlled.count_;
  if (slot + 1 == slots.size()) {
    while (!slots.empty() && !slots.back()) slots.pop_back();
  } else if (slots.size() > 16 && slots.size() > 2 * controlled.count_) {
    Compact();
  }
}

void Sector::Compact() {
  auto& slots = controlled.slots_;
  uint32_t j = 0;
  for (ShEntity* e : slots) {
    if (!e) continue;
    if (SectorWindow::Slot* s = e->svEntity->localSectors.SlotOf(*this)) s->member = j;
    slots[j++] = e;
  }
  slots.resize(j);
}

}  // namespace qw
