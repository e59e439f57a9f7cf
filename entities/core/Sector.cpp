/*
 * Keeps both sides of the link between a sector's member list and an entity's window in step. The
 * list holds pool indices and each window slot holds its position in that list, so removal needs
 * no search. Pool entries outlive their use and are recycled, which is why a window must leave its
 * sectors before its entry goes back.
 */
#include "entities/core/Sector.h"

#include "entities/core/SectorWindow.h"
#include "entities/core/Sectors.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"

namespace qw {

std::vector<ShEntity*> SectorMembers::ToVector() const {
  std::vector<ShEntity*> out;
  out.reserve(count_);
  for (ShEntity* e : *this) out.push_back(e);
  return out;
}

// Both ends are inclusive: position.x = 5 gives minX = -3 and maxX = 13, which is 17 cells.
Sector::Limits Sector::GetSectorLimits() const {
  return {position.x - Util::sectorRange, position.x + Util::sectorRange,
          position.y - Util::sectorRange, position.y + Util::sectorRange};
}

int Sector::AreaTypeCount(WaypointType type) const {
  // Every spawn draw asks this of a sector that every nearby player's window
  // lists: the members' packed views give the server halves without a look
  // at the entities.
  int n = 0;
  for (const SectorMember* m : controlled.members()) {
    const SvEntity* half = SectorMemberPool::View(*m).half;
    if (half && half->randomSpawn && half->WaypointProperty() == type) ++n;
  }
  return n;
}

bool Sector::Controls(const ShEntity* entity) const {
  // Comparing addresses means another Sector object with the same key does not count.
  return entity && entity->svEntity && entity->svEntity->localSectors.Find(tuple) == this;
}

uint32_t Sector::AddControlled(SectorMember* window) {
  controlled.slots_.push_back(window->index);
  ++controlled.count_;
  if (window->human) ++humanMembers_;
  return static_cast<uint32_t>(controlled.slots_.size() - 1);
}

bool Sector::RemoveControlled(uint32_t slot) {
  auto& slots = controlled.slots_;
  // A hole or an out-of-range slot answers false even if the set is empty, so only the removal
  // that empties it answers true.
  if (slot >= slots.size() || slots[slot] == SectorMemberPool::kNone) return false;
  if (SectorMemberPool::At(slots[slot])->human) --humanMembers_;
  slots[slot] = SectorMemberPool::kNone;
  --controlled.count_;
  // Trimming the tail shifts no remaining member, so no window needs telling.
  if (slot + 1 == slots.size()) {
    while (!slots.empty() && slots.back() == SectorMemberPool::kNone) slots.pop_back();
  } else if (slots.size() > 16 && slots.size() > 2 * controlled.count_) {
    // With 17 slots this runs at 8 members but not at 9.
    Compact();
  }
  return controlled.count_ == 0;
}

void Sector::Compact() {
  auto& slots = controlled.slots_;
  uint32_t j = 0;
  for (uint32_t index : slots) {
    if (index == SectorMemberPool::kNone) continue;
    // The window must learn its new slot, or its later removal would hit another member.
    if (SectorWindow::Slot* s = SectorMemberPool::At(index)->window->SlotOf(*this)) s->member = j;
    slots[j++] = index;
  }
  slots.resize(j);
}

}  // namespace qw

namespace qw {

SectorMember* SectorMemberPool::Take() {
  if (free_.empty()) {
    uint32_t first = static_cast<uint32_t>(chunks_.size()) * kChunk;
    chunks_.push_back(std::make_unique<SectorMember[]>(kChunk));
    // Growth may move these arrays, so pointers from Stamps, Records or Views do not survive a
    // Take.
    stamps_.resize(stamps_.size() + kChunk, 0);
    records_.resize(records_.size() + kChunk);
    views_.resize(views_.size() + kChunk);
    // Pushed in descending order so that the lowest index is taken first.
    for (uint32_t i = kChunk; i-- > 0;) {
      chunks_.back()[i].index = first + i;
      free_.push_back(&chunks_.back()[i]);
    }
  }
  SectorMember* m = free_.back();
  free_.pop_back();
  return m;
}

void SectorMemberPool::Give(SectorMember* m) {
  uint32_t index = m->index;
  *m = SectorMember{};
  m->index = index;
  // Keeps the next holder from being sent with the old record.
  stamps_[index] = 0;
  views_[index] = {};
  free_.push_back(m);
}

SectorMember& SectorWindow::Member() {
  if (!member_) {
    member_ = SectorMemberPool::Take();
    member_->window = this;
  }
  return *member_;
}

// An entity whose object goes without leaving its sectors (a scene torn
// down) takes itself out of them, so no sector keeps a dead member.
SectorWindow::~SectorWindow() {
  if (count_ > 0 && grid_ && member_) {
    // The middle cell, 144 = 8 * 17 + 8, is the centre.
    Sector* own = (*grid_)[kCells / 2].sector;
    const int32_t id = SectorMemberPool::View(*member_).id;
    // The entry is removed only if the ID still maps to this owner.
    if (own && static_cast<ShEntity*>(own->humans.TryGetValue(id)) == member_->owner)
      own->humans.RemoveKey(id);
    for (Slot& slot : *grid_)
      if (slot.sector && slot.sector->RemoveControlled(slot.member) && member_->table)
        member_->table->NoteEmpty(*slot.sector);
  }
  // Comes last because RemoveControlled reads the member's human flag through the pool.
  if (member_) SectorMemberPool::Give(member_);
}

void SectorWindow::Forget() {
  if (count_ == 0) return;  // the table meets a window once per sector it covers
  if (grid_) grid_->fill({});
  count_ = 0;
  if (member_) member_->covering = false;
}

}  // namespace qw
