// SvPlayer: requests that change what the player holds, fits, wears and
// binds, the clean-up when items leave its inventory, dropping an item and
// the placement limit, and the attachments and wearables blobs. Changing
// the held equipable on request is the plugins' (PlayerSetEquipable); the
// rest the server changes itself.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShWeapon.h"
#include "entities/core/ShWearable.h"
#include "entities/items/ShGun.h"
#include "entities/thrown/Thrown.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/MyConverter.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClientPlay.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/Template.h"

namespace qw {

namespace {

// Returns null both when no scene manager is current and when the lookup finds nothing. The
// callers treat the two alike, as a template that does not exist.
template <class T>
T* Prototype(std::int32_t index) {
  SceneManager* scene = SceneManager::Current();
  return scene ? scene->GetEntity<T>(index) : nullptr;
}

// A null template gives index 0, which the callers pass on as an ordinary index. Usable refuses it
// if nothing is registered there.
std::int32_t IndexOf(const std::shared_ptr<const Template>& t) {
  return t ? Util::GetPrefabIndex(t->name()) : 0;
}

// The type is checked against the array's range before it indexes nullAttachment, so an odd type
// gives 0 and not a read past the end.
std::int32_t NullAttachment(int type) {
  const ShManager* m = ShManager::Current();
  return m && type >= 0 && type < AttachmentType::Count ? IndexOf(m->nullAttachment[type]) : 0;
}

std::int32_t NullWearable(int slot) {
  const ShManager* m = ShManager::Current();
  return m && slot >= 0 && slot < kWearableSlotCount ? IndexOf(m->nullWearable[slot]) : 0;
}

// Values are appended without a tag or separator, so the order of the calls is the layout of the
// blob.
void PutInt(std::vector<std::uint8_t>& blob, std::int32_t value) {
  const auto b = MyConverter::GetBytes(value);
  blob.insert(blob.end(), b.begin(), b.end());
}

}  // namespace

// The template exists and the player may use it: it needs no item, or the
// player carries one.
static bool Usable(const ShPlayer& player, std::int32_t index, const ShItem* item) {
  // The index and the item must describe the same template. A null item is refused first, so
  // callers can pass a failed lookup straight in.
  return item && (!item->needItem || player.HasItem(index));
}

// The same conditions SvTrySetEquipable applies, but without touching prevEquipables or raising
// the event, so it can be asked at any time.
bool SvPlayer::MayHold(std::int32_t equipableIndex) const {
  return !player->IsRestrained() &&
         Usable(*player, equipableIndex, Prototype<ShEquipable>(equipableIndex));
}

// ---- the held equipable --------------------------------------------------------------

void SvPlayer::SvTrySetEquipable(std::int32_t equipableIndex, bool stopQuickswitch) {
  // Returns before the history is touched, so a restrained player's requests leave prevEquipables
  // as it was.
  if (player->IsRestrained()) return;
  // The guard holds one switch: requests that started none (refused, or an
  // unknown index) are not kept, so a stream of them cannot grow the queue.
  if (!player->switching) prevEquipables.clear();
  // While a switch runs, an index already in its history is dropped. Holding 5 and asking for 7
  // records {5, 7}; until switching ends, a guarded request for 5 or 7 is ignored, while 9 still
  // goes through.
  if (stopQuickswitch && std::find(prevEquipables.begin(), prevEquipables.end(), equipableIndex) !=
                             prevEquipables.end())
    return;
  // The held equipable opens the history, so switching back to it in the middle of a switch counts
  // as a repeat. This comes after the search above, so a first request for the held index itself
  // is not blocked.
  if (!player->switching)
    if (const ShEquipable* held = player->curEquipable.Get()) prevEquipables.push_back(held->index);
  const auto* equipable = Prototype<ShEquipable>(equipableIndex);
  // Only templates that exist are queued: the queue is bounded by the catalogue.
  if (equipable) prevEquipables.push_back(equipableIndex);
  // Usable also covers the null case, so an unknown index ends here without an event.
  if (Usable(*player, equipableIndex, equipable)) SvSetEquipable(equipable);
}

// Only raises the event; the held equipable does not change in this method. Neither possession nor
// restraint is checked here, so a request from a client has to come through SvTrySetEquipable. The
// const_cast is there because the event passes a mutable entity.
void SvPlayer::SvSetEquipable(const ShEquipable* equipable) {
  if (!equipable) return;
  const ShEntity* item = equipable;
  GameEvents::Raise(GameSourceEvent::PlayerSetEquipable, player, const_cast<ShEntity*>(item));
}

void SvPlayer::SvSetEquipable(std::int32_t equipableIndex) {
  SvSetEquipable(Prototype<ShEquipable>(equipableIndex));
}

// Sets the equipable directly, without the event and without the Usable check. Clients are told
// only when SetEquipable accepts the index, so a refusal leaves them as they were.
void SvPlayer::SvForceEquipable(std::int32_t equipableIndex) {
  if (!player->SetEquipable(equipableIndex, true)) return;
  Send(SvSendType::Local, Channel::Reliable, msg::cl::SetEquipable{player->ID, equipableIndex});
}

// Starts from the hands and keeps the highest score of range times damage times burst size. Range
// 50, damage 10 and burst 3 give 1500 and beat range 100, damage 12 and burst 1 with 1200. The
// result is null if the hands have no template and no weapon scores above 0; SvSetEquipable
// ignores null.
const ShEquipable* SvPlayer::GetBestWeapon() const {
  const ShEquipable* best = Prototype<ShEquipable>(player->HandsIndex());
  auto score = [](const ShEquipable* e) {
    const auto* w = dynamic_cast<const ShWeapon*>(e);
    return w ? w->range * w->damage * static_cast<float>(w->burstSize) : 0.0f;
  };
  // Law enforcement facing a target with a wanted level of 0 or 1 prefers handcuffs over any
  // weapon, whatever the scores. From level 2 on, or when no cuffs are carried, the normal choice
  // below applies.
  if (JobGroupIndex() == static_cast<int>(GroupIndex::LawEnforcement))
    if (auto* target = dynamic_cast<ShPlayer*>(targetEntity.Get());
        target && target->wantedLevel <= 1)
      if (const Template* cuffs = target->Handcuffs()) {
        // The target names which cuffs fit it, but it is this player who must carry them.
        const std::int32_t i = Util::GetPrefabIndex(cuffs->name());
        if (player->HasItem(i))
          if (const auto* e = Prototype<ShEquipable>(i)) return e;
      }
  for (const auto& [index, entry] : player->myItems) {
    const auto* weapon = Prototype<ShWeapon>(index);
    if (!weapon) continue;
    // Ammo index 0 means the weapon needs none. Otherwise a weapon without its ammo in the
    // inventory is passed over, however high its score.
    const std::int32_t ammo = weapon->AmmoItem();
    if (ammo != 0 && !player->HasItem(ammo)) continue;
    // The comparison is strict, so on equal scores the earlier candidate stays. A null best scores
    // 0, since dynamic_cast of null gives null.
    if (score(weapon) > score(best)) best = weapon;
  }
  return best;
}

void SvPlayer::SvSetBestEquipable() { SvSetEquipable(GetBestWeapon()); }

// ---- wearables and attachments ----------------------------------------------------------------

void SvPlayer::SvSetWearable(std::int32_t wearableIndex) {
  if (!Usable(*player, wearableIndex, Prototype<ShWearable>(wearableIndex))) return;
  // A refusal by the player sends nothing, so clients hear only of changes that took place.
  if (!player->SetWearable(wearableIndex)) return;
  Send(SvSendType::Local, Channel::Reliable, msg::cl::SetWearable{player->ID, wearableIndex});
}

// The item is added before it is worn because SvSetWearable refuses a wearable that needs its item
// while the player has none. A wearable that needs no item is put on without adding stock.
void SvPlayer::AddSetWearable(std::int32_t wearableIndex) {
  const auto* wearable = Prototype<ShWearable>(wearableIndex);
  if (!wearable) return;
  if (wearable->needItem) player->TransferItem(DeltaInv::AddToMe, wearableIndex, 1, true);
  SvSetWearable(wearableIndex);
}

void SvPlayer::SvSetAttachment(std::int32_t attachmentIndex) {
  if (!Usable(*player, attachmentIndex, Prototype<ShAttachment>(attachmentIndex))) return;
  if (!player->SetAttachment(attachmentIndex)) return;
  Send(SvSendType::Local, Channel::Reliable, msg::cl::SetAttachment{player->ID, attachmentIndex});
}

// Bindings are sent to the owner alone, unlike a fitted attachment, which goes to the Local
// audience.
void SvPlayer::SvBindAttachment(std::int32_t attachmentIndex, std::uint8_t slot) {
  if (!Usable(*player, attachmentIndex, Prototype<ShAttachment>(attachmentIndex))) return;
  if (!player->BindAttachment(attachmentIndex, slot)) return;
  Send(SvSendType::Self, Channel::Reliable, msg::cl::BindAttachment{attachmentIndex, slot});
}

// Possession is not checked, because CheckServerEquipment unbinds attachments whose item has
// already left the inventory.
void SvPlayer::SvUnbindAttachment(std::int32_t attachmentIndex, std::uint8_t slot) {
  if (!player->UnbindAttachment(attachmentIndex, slot)) return;
  Send(SvSendType::Self, Channel::Reliable, msg::cl::UnbindAttachment{attachmentIndex, slot});
}

void SvPlayer::SvUseBind(std::uint8_t bindIndex) {
  // The index comes with the request, so it is checked against the bindings before use.
  if (bindIndex >= player->bindings.size()) return;
  // A copy: the equip request may change the binding.
  const Binding binding = player->bindings[bindIndex];
  // The equip request uses the quickswitch guard and may be refused. The attachments are tried
  // even then, each passing its own Usable check in SvSetAttachment.
  SvTrySetEquipable(binding.equipable, true);
  for (int attachment : binding.attachments) SvSetAttachment(attachment);
}

void SvPlayer::SvUnderbarrel() {
  ShEquipable* held = player->curEquipable.Get();
  ShUnderbarrel* underbarrel = held ? held->curUnderbarrel.Get() : nullptr;
  if (!underbarrel) return;
  underbarrel->ToggleSetting();
  // The message names the player only and carries no resulting setting.
  Send(SvSendType::Local, Channel::Reliable, msg::cl::Underbarrel{player->ID});
}

void SvPlayer::SvReload() {
  // The cast gives null for empty hands as well as for anything that is not a gun, so one test
  // covers both.
  auto* gun = dynamic_cast<ShGun*>(player->curEquipable.Get());
  if (gun && gun->CanReload()) gun->Reload();
}

void SvPlayer::SvDisarm(ShExplosion* explosion) {
  if (explosion && explosion->armed && player->InActionRange(*explosion)) explosion->Disarm();
}

// ---- clean-up after items left the inventory ---------------------------------------------------

void SvPlayer::CheckServerEquipment(std::int32_t itemIndex) {
  // True once the last copy has left. Going from three copies to two keeps the item worn, fitted
  // or held.
  const bool gone = !player->HasItem(itemIndex);
  if (const auto* wearable = Prototype<ShWearable>(itemIndex)) {
    const int slot = wearable->Slot();
    // A wearable that needs no item may be worn without being carried, so its absence from the
    // inventory is no reason to take it off. The replacement passes through SvSetWearable and so
    // must be usable itself.
    if (gone && wearable->needItem && player->WornIndex(slot) == itemIndex)
      SvSetWearable(NullWearable(slot));
  } else if (const auto* attachment = Prototype<ShAttachment>(itemIndex)) {
    const int type = attachment->AttachmentType();
    const ShAttachment* fitted = player->GetAttachment(type);
    if (gone && attachment->needItem && fitted && fitted->index == itemIndex)
      SvSetAttachment(NullAttachment(type));
  } else {
    // Whatever is neither wearable nor attachment can only matter here as the held equipable. The
    // fallback to the hands goes through the event like any other switch.
    const ShEquipable* held = player->curEquipable.Get();
    const auto* item = Prototype<ShItem>(itemIndex);
    // An index without a template counts as needing its item.
    if (gone && held && held->index == itemIndex && (!item || item->needItem))
      SvSetEquipable(Prototype<ShEquipable>(player->HandsIndex()));
  }
  for (std::uint8_t slot = 0; slot < player->bindings.size(); ++slot) {
    // A binding to the equipable stays as long as one copy is left.
    if (gone && player->bindings[slot].equipable == itemIndex) player->Unbind(slot);
    SvUnbindAttachment(itemIndex, slot);
  }
}

// ---- the ground
// -----------------------------------------------------------------------------------

void SvPlayer::SvDropItem(std::int32_t itemIndex) {
  SceneManager* scene = SceneManager::Current();
  SvManager* manager = Manager();
  const auto* item = Prototype<ShItem>(itemIndex);
  bool dropped = false;
  if (scene && manager && item && item->needItem && player->HasItem(itemIndex) &&
      ServerPlacement()) {
    engine::Transform* origin = player->originT ? player->originT : player->MainT();
    // The world entity is created first and the item removed only when that succeeded, so a failed
    // drop costs the player nothing.
    if (manager->DropEntity(scene->GetEntity(itemIndex), player->GetPlace(), origin->position(),
                            origin->forward())) {
      player->TransferItem(DeltaInv::RemoveFromMe, itemIndex, 1, true);
      dropped = true;
    }
  }
  // Every refusal above, from a missing template to a reached limit, ends in this one message.
  if (!dropped) SendGameMessage("Unable to drop item");
}

// The placed-item limit applies everywhere; the apartment's own limit is added only inside the
// player's own apartment. With an apartment limit of 10, the tenth item is allowed at a count of 9
// and the next is refused at 10.
bool SvPlayer::ServerPlacement() {
  SvManager* manager = Manager();
  if (manager && manager->placedItem.Limit(player)) return false;
  if (!player->InOwnApartment()) return true;
  return player->PlaceItemCount() < player->GetPlaceItemLimit();
}

// ---- blobs
// -------------------------------------------------------------------------------------------

const std::vector<std::uint8_t>& SvPlayer::AttachmentsBlob() {
  // The buffer is a member that each call rebuilds, so the returned reference shows the new
  // content after the next call. A caller that needs the old bytes must copy them.
  attachmentArray.clear();
  for (std::int32_t index : FittedAttachments(*player)) PutInt(attachmentArray, index);
  return attachmentArray;
}

const std::vector<std::uint8_t>& SvPlayer::WearablesBlob() {
  wearableArray.clear();
  // Each slot writes one value in slot order, so the position in the blob tells the slot and none
  // may be skipped.
  for (int slot = 0; slot < kWearableSlotCount; ++slot)
    PutInt(wearableArray, player->WornIndex(slot));
  return wearableArray;
}

}  // namespace qw
