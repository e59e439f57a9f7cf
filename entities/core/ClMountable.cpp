/*
 * Offers the local player the Mount and Embark actions, sounds the horn, and fills the seats from
 * the activation record. The horn's source is looked up on first use and its voice number kept, so
 * that a second alert can tell whether the first still sounds. Activation reads the base record
 * first, then the riders.
 */
#include "entities/core/ClMountable.h"

#include "engine/audio/AudioSource.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShMountable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToServerMovement.h"

namespace qw {

void ClMountable::RefreshActions() {
  actions->emplace_back(
      ButtonIndex::Mountable, [this] { return MountTest(); }, [this] { MountAction(); });
  actions->emplace_back(
      ButtonIndex::Mountable, [this] { return EmbarkTest(); }, [this] { EmbarkAction(); });
  ClEntity::RefreshActions();
}

bool ClMountable::MountTest() const {
  const ShPlayer* p = LocalPlayer();
  return mountable && p && mountable->isWorldEntity && p->curMount.Get() != mountable &&
         p->CanMount(*mountable, true, true);
}

void ClMountable::MountAction() { SendEntityRequest<msg::sv::Mount>(); }

// Embark needs the local player's current mount to be itself a player, the one being dragged, who
// is then put into this mountable.
bool ClMountable::EmbarkTest() const {
  const ShPlayer* p = LocalPlayer();
  const ShMountable* dragged = p ? p->curMount.Get() : nullptr;
  return mountable && dragged && dragged->Player() && mountable->IsAccessible(p, true);
}

void ClMountable::EmbarkAction() { SendEntityRequest<msg::sv::Embark>(); }

// A failed lookup is tried again at the next call. While the horn still plays the method returns
// early, so the server isn't told again either.
void ClMountable::PlayAlert(bool tellServer) {
  if (!horn && mountable) horn = ItemClientService::FindSound(mountable->MainT(), hornPath);
  if (!horn || HornPlaying()) return;
  PlayHorn();
  if (!tellServer) return;
  const ShPlayer* p = LocalPlayer();
  EntityClientService* s = Service();
  if (mountable && p && mountable->controller == p && s)
    s->Send(Channel::Reliable, msg::sv::Alert{});
}

// Voice 0 means that no horn has been started yet.
bool ClMountable::HornPlaying() const {
  const ItemClientService* s = ItemClientService::Current();
  return s && hornVoice_ != 0 && s->SoundPlaying(hornVoice_);
}

void ClMountable::PlayHorn() {
  ItemClientService* s = ItemClientService::Current();
  if (const auto* source = dynamic_cast<const engine::AudioSource*>(horn); s && source)
    hornVoice_ = s->PlaySound(*source);
}

// The records lie one after another in the reader, so the base must consume its own before this
// one is read.
bool ClMountable::ClActivateEntity(MyReader& r, engine::Transform* place) {
  if (!ClEntity::ClActivateEntity(r, place)) return false;
  msg::cl::MountableActivation m;
  msg::Read(r, m);
  const std::vector<uint8_t> riders = m.riders.vector();
  DeserializeRiders(m.riders.valid() ? &riders : nullptr);
  return true;
}

void ClMountable::DeserializeRiders(const std::vector<uint8_t>* bytes) {
  if (!bytes || !mountable) return;
  std::vector<engine::Handle<ShPlayer>>& slots = mountable->occupants;
  // One slot per seat, so a seat number indexes both lists.
  slots.resize(mountable->seats.size(), nullptr);
  for (size_t i = 0; i < slots.size(); ++i) {
    // A blob shorter than the seats leaves the rest free.
    if (bytes->size() < 4 * i + 4) {
      slots[i] = nullptr;
      continue;
    }
    // Seat 1 reads bytes 4 to 7, and 00 00 01 02 gives ID 258. Each byte is widened to unsigned
    // before the shift, so a high first byte doesn't shift into the sign of an int.
    const uint8_t* b = bytes->data() + 4 * i;
    const auto id = static_cast<int32_t>(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 |
                                         uint32_t{b[2]} << 8 | uint32_t{b[3]});
    slots[i] = id == 0 ? nullptr : EntityCollections::Players().TryGetValue(id);
  }
}

}  // namespace qw
