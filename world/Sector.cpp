/*
 * Keeps two records in step: a sector's slot list points at pooled members, and each window's grid
 * remembers which slot its member has in that sector. Adding returns the slot, removal needs it
 * back, and compaction rewrites it through the member's window. A window borrows its member on
 * first use and returns it in its destructor, after the sectors have let go of it.
 */
#include "world/Sector.h"

#include "world/SectorWindow.h"
#include "world/Sectors.h"
#include "world/ShEntity.h"
#include "world/ShPlayer.h"
#include "world/SvEntity.h"

namespace qw {

std::vector<ShEntity*> SectorMembers::ToVector() const {
  std::vector<ShEntity*> out;
  out.reserve(count_);
  for (ShEntity* e : *this) out.push_back(e);
  return out;
}

Sector::Limits Sector::GetSectorLimits() const {
  // With a range of 8, cell (10, 3) gives x from 2 to 18 and z from -5 to 11, both ends included;
  // the cell's y is the world's z.
  return {position.x - Util::sectorRange, position.x + Util::sectorRange,
          position.y - Util::sectorRange, position.y + Util::sectorRange};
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
  // Compares the object as well as the key, so another Sector with an equal key answers false.
  return entity && entity->svEntity && entity->svEntity->localSectors.Find(tuple) == this;
}

uint32_t Sector::AddControlled(SectorMember* window) {
  controlled.slots_.push_back(window);
  ++controlled.count_;
  return static_cast<uint32_t>(controlled.slots_.size() - 1);
}

bool Sector::RemoveControlled(uint32_t slot) {
  auto& slots = controlled.slots_;
  if (slot >= slots.size() || !slots[slot]) return false;
  slots[slot] = nullptr;
  --controlled.count_;
  if (slot + 1 == slots.size()) {
    while (!slots.empty() && !slots.back()) slots.pop_back();
  } else if (slots.size() > 16 && slots.size() > 2 * controlled.count_) {
    // With 20 slots, 10 remaining members change nothing; the removal that leaves 9 makes 20 > 18
    // and squeezes the list to 9.
    Compact();
  }
  return controlled.count_ == 0;
}

void Sector::Compact() {
  auto& slots = controlled.slots_;
  uint32_t j = 0;
  for (SectorMember* m : slots) {
    if (!m) continue;
    if (SectorWindow::Slot* s = m->window->SlotOf(*this)) s->member = j;
    // j never passes the slot being read, so the list can be packed in place.
    slots[j++] = m;
  }
  slots.resize(j);
}

}  // namespace qw

namespace qw {

namespace {
// Members in chunks that never move, with a free list. Main thread only.
class MemberPool {
 public:
  SectorMember* Take() {
    if (free_.empty()) {
      chunks_.push_back(std::make_unique<SectorMember[]>(kChunk));
      // Pushed from the highest address down, so Take hands out a fresh chunk from its first
      // member upwards.
      for (size_t i = kChunk; i-- > 0;) free_.push_back(&chunks_.back()[i]);
    }
    SectorMember* m = free_.back();
    free_.pop_back();
    return m;
  }
  void Give(SectorMember* m) {
    *m = SectorMember{};
    free_.push_back(m);
  }

 private:
  static constexpr size_t kChunk = 1024;
  std::vector<std::unique_ptr<SectorMember[]>> chunks_;
  std::vector<SectorMember*> free_;
};

MemberPool& Pool() {
  static MemberPool pool;
  return pool;
}
}  // namespace

SectorMember& SectorWindow::Member() {
  if (!member_) {
    member_ = Pool().Take();
    member_->window = this;
  }
  return *member_;
}

// An entity whose object goes without leaving its sectors (a scene torn
// down) takes itself out of them, so no sector keeps a dead member.
SectorWindow::~SectorWindow() {
  if (count_ > 0 && grid_ && member_) {
    Sector* own = (*grid_)[kCells / 2].sector;
    // The owner is compared too, so another player listed under the same id stays.
    if (own && static_cast<ShEntity*>(own->humans.TryGetValue(member_->id)) == member_->owner)
      own->humans.RemoveKey(member_->id);
    for (Slot& slot : *grid_)
      if (slot.sector && slot.sector->RemoveControlled(slot.member) && member_->table)
        member_->table->NoteEmpty(*slot.sector);
  }
  if (member_) Pool().Give(member_);
}

void SectorWindow::Forget() {
  if (grid_) grid_->fill({});
  count_ = 0;
  if (member_) member_->covering = false;
}

}  // namespace qw
