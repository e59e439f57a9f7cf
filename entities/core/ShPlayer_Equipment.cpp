// The player's equipment, bindings and inventory moves: the held item with
// its three attachments, the worn items, the two quick-equip bindings,
// firing and consuming, the weight, ammunition and item-cache bookkeeping
// after every count change, and the player's version of the inventory move
// with its notifications. The shared operations run in both roles: the
// server decides and sends; clients apply the same operations to their
// copies when the server's messages arrive.
#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShConsumable.h"
#include "entities/core/ShDeployable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShRestrained.h"
#include "entities/core/ShWeapon.h"
#include "entities/core/ShWearable.h"
#include "entities/core/SvEntity.h"
#include "entities/core/SvMountable.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToClientItems.h"
#include "foundation/messages/ToServerItems.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/Template.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {

constexpr const char* kWeaponClass = "Quenwick.Entities.ShWeapon";
constexpr const char* kEquipableClass = "Quenwick.Entities.ShEquipable";
constexpr const char* kConsumableClass = "Quenwick.Entities.ShConsumable";
constexpr const char* kFurnitureClass = "Quenwick.Entities.ShFurniture";
constexpr const char* kEffectClass = "Quenwick.Entities.ShEffect";
constexpr const char* kBulletClass = "Quenwick.Entities.ShBullet";
constexpr const char* kHandcuffs = "Handcuffs";
constexpr const char* kMobRestraint = "Muzzle";
constexpr float kSwitchDelay = 1;        // s after the last equipment change
// Together the tries span about one second, after which DelayedRemove gives up without a message.
constexpr int kDelayedRemoveTries = 10;  // checks, kDelayedRemoveStep apart
constexpr float kDelayedRemoveStep = 0.1f;

double Now() { return engine::Time::Get().time(); }

SceneManager* Scenes() { return SceneManager::Current(); }

template <class T>
T* PrototypeOf(int32_t index) {
  SceneManager* sm = Scenes();
  return sm ? sm->GetEntity<T>(index) : nullptr;
}

std::shared_ptr<const Template> TemplateOf(int32_t index) {
  SceneManager* sm = Scenes();
  return sm ? sm->GetEntity(index) : nullptr;
}

// A missing template gives 0, which the code here treats as no item; the ammunition checks in
// CheckEquipment rely on this.
int32_t IndexOf(const std::shared_ptr<const Template>& t) {
  return t ? Util::GetPrefabIndex(t->name()) : 0;
}

int32_t IndexOf(const Template* t) { return t ? Util::GetPrefabIndex(t->name()) : 0; }

bool TemplateIsA(const Template& t, const char* base) {
  return t.shared() && TemplateClasses::Instance().IsA(t.shared()->className, base);
}

std::string TemplateClass(int32_t index) {
  std::shared_ptr<const Template> t = TemplateOf(index);
  return t && t->shared() ? t->shared()->className : std::string();
}

bool IsA(const ShEntity& e, const char* base) {
  return TemplateClasses::Instance().ComponentIsA(e, base);
}

// An empty attachment place is filled by a template of its own, and this finds its index. Without
// a manager, or with a type out of range, the result is 0.
int32_t NullAttachmentIndex(int type) {
  const ShManager* m = ShManager::Current();
  if (!m || type < 0 || type >= AttachmentType::Count) return 0;
  return IndexOf(m->nullAttachment[type]);
}

int32_t NullWearableIndex(int slot) {
  const ShManager* m = ShManager::Current();
  if (!m || slot < 0 || slot >= kWearableSlotCount) return 0;
  return IndexOf(m->nullWearable[slot]);
}

ItemClientService* ClientItems() { return ItemClientService::Current(); }

void RefreshRow(int32_t itemIndex) {
  if (ItemClientService* s = ClientItems()) s->RefreshListMenu(itemIndex);
}

// A template named by a player's text that must be of a class; the shared
// default when no template has the name.
const Template* NamedOrDefault(const std::string& name, const char* cls,
                               const std::shared_ptr<const Template>& fallback) {
  std::shared_ptr<const Template> t = TemplateOf(Util::GetPrefabIndex(name));
  if (!t) return fallback.get();
  // A name that exists but belongs to another class gives null and not the default, so callers can
  // tell a wrong template from an unknown name. HandsOrDefault uses this to log the case.
  return TemplateIsA(*t, cls) ? t.get() : nullptr;
}

// Destroys the whole game object, not just the component, and accepts null, so callers can pass an
// old item that may not exist.
void DestroyObject(engine::Component* c) {
  if (c) c->gameObject()->scene()->Destroy(c->gameObject());
}

}  // namespace

// ---- equipment-facing conditions ----

const Template* ShPlayer::Hands() const {
  const ShManager* m = manager ? manager : ShManager::Current();
  static const std::shared_ptr<const Template> none;
  return NamedOrDefault(hands, kWeaponClass, m ? m->hands : none);
}

const Template* ShPlayer::Surrender() const {
  const ShManager* m = manager ? manager : ShManager::Current();
  static const std::shared_ptr<const Template> none;
  return NamedOrDefault(surrender, kEquipableClass, m ? m->surrender : none);
}

const Template* ShPlayer::HandsOrDefault() const {
  if (const Template* t = Hands()) return t;
  // A template named hands that is no weapon would leave the hands empty.
  const ShManager* m = manager ? manager : ShManager::Current();
  if (m && m->hands) {
    engine::Log::Error("[SM] Hands template of {0} is not a weapon: {1}", Go()->name(), hands);
    return m->hands.get();
  }
  return nullptr;
}

int32_t ShPlayer::HandsIndex() const { return IndexOf(HandsOrDefault()); }

const Template* ShPlayer::Handcuffs() const {
  SceneManager* sm = Scenes();
  if (!sm) return nullptr;
  return sm->GetEntity(characterType == CharacterType::Mob ? kMobRestraint : kHandcuffs).get();
}

bool ShPlayer::CanEquip(const ShEquipable* equipable) const {
  return equipable && (equipable->characterType == CharacterType::All ||
                       equipable->characterType == characterType);
}

bool ShPlayer::CanWear(const ShWearable* wearable) const {
  return wearable && (wearable->characterType == CharacterType::All ||
                      wearable->characterType == characterType);
}

// Being restrained is a matter of what the hands hold: once another equipable replaces the
// restraint through SetEquipable, the player is free.
bool ShPlayer::IsRestrained() const {
  return dynamic_cast<const ShRestrained*>(curEquipable.Get()) != nullptr;
}

bool ShPlayer::IsSurrendered() const {
  const ShEquipable* held = curEquipable.Get();
  const Template* s = Surrender();
  return held && s && held->index == IndexOf(s);
}

int ShPlayer::CurrentAmmoTotal() const {
  const ShEquipable* held = curEquipable.Get();
  return held ? held->AmmoTotal() : 0;
}

const Template* ShPlayer::GetDeployable() const {
  if (!CanDeploy()) return nullptr;
  // The cache knows exact classes only, so an item of a class derived from ShDeployable is not
  // found here. The item then names the template to place in its transport field.
  const Template* item = GetCachedItem("ShDeployable");
  if (!item) return nullptr;
  const ShDeployable* d = PrototypeOf<ShDeployable>(IndexOf(item));
  if (!d || d->transport.empty()) return nullptr;
  SceneManager* sm = Scenes();
  return sm ? sm->GetEntity(d->transport).get() : nullptr;
}

bool ShPlayer::IsBlocking(DamageIndex damageType) const {
  // Blocking needs an item without a grip and the Zoom mode, so whatever calls CancelZoom also
  // ends the block.
  const ShEquipable* held = curEquipable.Get();
  return damageType == DamageIndex::Melee && held && held->grip == Grip::None &&
         mode == MoveMode::Zoom;
}

bool ShPlayer::IsShielded(DamageIndex damageType, const engine::Collider* collider) const {
  // SetStanceColliders switches the shield collider with the stance, so a shield protects only in
  // stances that enable it, and only when the shot hits that very collider.
  return damageType == DamageIndex::Gun && shieldCollider && shieldCollider->enabled() &&
         collider == shieldCollider;
}

// Callers pass templates' objects too, whose index is their name's.
int ShPlayer::GetMyItemValue(const ShItem* item) const {
  if (!item) return 0;
  const int32_t index = Util::GetPrefabIndex(*item->Go());
  if (!ShopCanBuy(index)) return 0;
  return item->GetValue(MyItemCount(index), false);
}

int ShPlayer::GetTotalItemValue(const ShItem* item) const {
  if (!item) return 0;
  const int32_t index = Util::GetPrefabIndex(*item->Go());
  const ShEntity* other = otherEntity.Get();
  // The count that sets the price includes what the other side offers. Holding 3 while the other
  // offers 2 values the item at a count of 5.
  const int count = MyItemCount(index) + (other ? other->TradeItemCount(index) : 0);
  return item->GetValue(count, false);
}

bool ShPlayer::CanCollectEntity(const ShEntity& entity) const {
  if (!IsMobile()) return false;
  // Furniture can be collected only in one's own apartment; effects and bullets never, even if
  // they would yield items.
  if (IsA(entity, kFurnitureClass) && !InOwnApartment()) return false;
  if (IsA(entity, kEffectClass) || IsA(entity, kBulletClass)) return false;
  return !entity.CollectedItems().empty();
}

ShMountable* ShPlayer::HeldItem() const { return curEquipable.Get(); }

float ShPlayer::HeldMoveSpeed() const {
  const ShEquipable* held = curEquipable.Get();
  return held ? held->moveSpeed : 1;
}

int32_t ShPlayer::WornIndex(int slot) const {
  if (slot < 0 || slot >= kWearableSlotCount) return 0;
  const ShWearable* w = curWearables[static_cast<size_t>(slot)].Get();
  return w ? w->index : 0;
}

const Template* ShPlayer::GetCachedItem(const std::string& itemClass) const {
  // CheckEquipment keeps this cache up to date, so the lookup does not search the inventory.
  // Callers may pass the short class name, as it is completed here.
  auto it = cachedItems.find(Template::FullClassName(itemClass));
  return it == cachedItems.end() ? nullptr : TemplateOf(it->second).get();
}

ShAttachment* ShPlayer::GetAttachment(int attachmentType) const {
  const ShEquipable* held = curEquipable.Get();
  return held ? held->FittedAttachment(attachmentType) : nullptr;
}

int32_t ShPlayer::GetAmmoItem(bool underbarrel) const {
  const ShEquipable* held = curEquipable.Get();
  if (!held) return 0;
  if (!underbarrel) return held->AmmoItem();
  const ShUnderbarrel* u = held->curUnderbarrel.Get();
  return u ? u->AmmoItem() : 0;
}

// ---- holding, fitting and wearing ----

bool ShPlayer::SetEquipable(int32_t equipableIndex, bool resetAmmo) {
  std::shared_ptr<const Template> t = TemplateOf(equipableIndex);
  // An unknown template or an item for another character type is refused before anything changes.
  // After this point zoom is cancelled and, on the server, the passengers are put off, even if
  // building the item then fails.
  if (!t || !CanEquip(PrototypeOf<ShEquipable>(equipableIndex))) return false;
  CancelZoom();
  engine::Transform* parent = MainT();
  // On the server the item hangs on the body and those riding on the player get off first. On a
  // client it goes to the weapon bone when there is one.
  if (ShManager::isServer) {
    if (svMountable) svMountable->DismountAll();
  } else if (weaponBone) {
    parent = weaponBone;
  }
  ShEquipable* held = curEquipable.Get();
  // Equipping the item already held keeps its object; it is only initialized again, and its
  // attachments are emptied below.
  if (!held || held->index != equipableIndex) {
    // The new copy first: a template that does not build leaves the old one.
    engine::GameObject* o =
        Scenes()->Instantiate(t, parent, parent->position(), parent->rotation());
    ShEquipable* made = o ? o->GetComponent<ShEquipable>() : nullptr;
    if (!made) {
      if (o) o->scene()->Destroy(o);
      return false;
    }
    DestroyObject(held);
    curEquipable = made;
    held = made;
  }
  held->InitializeOnPlayer(this);
  if (resetAmmo) held->ResetAmmo();
  // Fits the empty template in each attachment place, so real attachments must be set after
  // SetEquipable and not before. Each successful call also restarts the switch delay.
  for (int type = 0; type < AttachmentType::Count; ++type) SetAttachment(NullAttachmentIndex(type));
  return true;
}

bool ShPlayer::SetAttachment(int32_t attachmentIndex) {
  std::shared_ptr<const Template> t = TemplateOf(attachmentIndex);
  const ShAttachment* proto = PrototypeOf<ShAttachment>(attachmentIndex);
  ShEquipable* held = curEquipable.Get();
  if (!t || !proto || !held) return false;
  // The held item decides whether and where the attachment fits; null means it does not, and
  // nothing has changed yet.
  engine::Transform* mount = held->AcceptAttachment(*proto);
  if (!mount) return false;
  CancelZoom();
  const int type = proto->AttachmentType();
  ShAttachment* fitted = held->FittedAttachment(type);
  // Fitting the same attachment again builds nothing and counts as success, but it still restarts
  // the delay.
  if (fitted && fitted->index == attachmentIndex) {
    StartEquipDelay();
    return true;
  }
  engine::GameObject* o = Scenes()->Instantiate(t, mount, mount->position(), mount->rotation());
  ShAttachment* made = o ? o->GetComponent<ShAttachment>() : nullptr;
  // The built object must be of the type its prototype announced, because the casts below rely on
  // that type without a check of their own. On a mismatch the new object is removed and the old
  // attachment stays.
  if (!made || made->AttachmentType() != type) {
    if (o) o->scene()->Destroy(o);
    return false;
  }
  DestroyObject(fitted);
  switch (type) {
    case AttachmentType::Muzzle:
      held->curMuzzle = static_cast<ShMuzzle*>(made);
      break;
    case AttachmentType::Sight:
      held->curSight = static_cast<ShSight*>(made);
      break;
    default:
      held->curUnderbarrel = static_cast<ShUnderbarrel*>(made);
      break;
  }
  made->InitializeOnPlayer(this);
  made->ResetAmmo();
  if (IsSimulated()) held->RecalulcateFactors();
  StartEquipDelay();
  return true;
}

void ShPlayer::StartEquipDelay() {
  // The routine is started only on an object that is active in the scene; for an inactive player
  // no delay runs at all.
  if (Go()->activeInHierarchy()) StartRoutine(SetEquipableFinish());
}

engine::Routine ShPlayer::SetEquipableFinish() {
  if (!ShManager::isServer)
    if (auto* a = dynamic_cast<engine::Animator*>(animator.Get())) {
      // The grip is set before the trigger, so the animator already knows the new grip when the
      // switch starts.
      if (const ShEquipable* held = curEquipable.Get())
        a->SetInteger("grip", static_cast<int>(held->grip));
      a->SetTrigger("startSwitch");
    }
  switchFinishTime = static_cast<float>(Now()) + kSwitchDelay;
  // A running delay now waits for the new finish time.
  if (switching) co_return;
  switching = true;
  while (Now() < switchFinishTime) co_await engine::NextFrame{};
  switching = false;
  if (ShManager::isServer && svPlayer) svPlayer->ClearPrevEquipables();
  if (IsSimulated())
    if (ShEquipable* held = curEquipable.Get())
      if (ShUnderbarrel* u = held->curUnderbarrel.Get()) u->ResetAmmo();
}

bool ShPlayer::SetWearable(int32_t wearableIndex) {
  std::shared_ptr<const Template> t = TemplateOf(wearableIndex);
  const ShWearable* proto = PrototypeOf<ShWearable>(wearableIndex);
  if (!t || !CanWear(proto)) return false;
  const int slot = proto->Slot();
  if (slot < 0 || slot >= kWearableSlotCount) return false;
  auto& worn = curWearables[static_cast<size_t>(slot)];
  ShWearable* old = worn.Get();
  // Wearing the same item again returns false, so true means that the clothing has changed.
  if (old && old->index == wearableIndex) return false;
  const int32_t oldIndex = old ? old->index : 0;
  engine::GameObject* o = Scenes()->Instantiate(t, MainT(), GetPosition(), MainT()->rotation());
  ShWearable* made = o ? o->GetComponent<ShWearable>() : nullptr;
  // The old item is destroyed only once the new one has been built, so a template that fails
  // leaves the player dressed as before.
  if (!made) {
    if (o) o->scene()->Destroy(o);
    return false;
  }
  DestroyObject(old);
  worn = made;
  made->InitializeOnPlayer(this);
  // The figures below matter only to a simulated player; other copies need just the visible item.
  if (!IsSimulated()) return true;
  UpdateWantedLevel(true);
  // The sum is made anew from every slot and not adjusted by the difference, so it cannot drift.
  // Protections of 30 and 20 give 50, capped at maxStat.
  float armor = 0;
  for (const auto& w : curWearables)
    if (const ShWearable* item = w.Get()) armor += item->protection;
  armorLevel = std::min(armor, maxStat);
  if (slot == static_cast<int>(WearableType::Back)) {
    // The empty back template counts as wearing nothing, so putting it on brings the base weight
    // limit back.
    weightLimit = wearableIndex == NullWearableIndex(slot) ? baseWeightLimit : backWeightLimit;
    if (ItemClientService* s = ClientItems()) s->UpdateWeightText();
  }
  if (!ShManager::isServer) {
    // An old index of 0 means the slot held nothing, so there is no former row to redraw.
    if (oldIndex) RefreshRow(oldIndex);
    RefreshRow(wearableIndex);
  }
  return true;
}

// ---- bindings ----

void ShPlayer::Bind(int32_t equipableIndex, uint8_t slot) {
  if (slot >= bindings.size()) return;  // a slot from the network is never trusted
  Binding& b = bindings[slot];
  // Binding what is already bound does nothing, which also spares the message, and an item that is
  // not carried cannot be bound.
  if (b.equipable == equipableIndex || !HasItem(equipableIndex)) return;
  const int32_t old = b.equipable;
  b.equipable = equipableIndex;
  // The attachments were chosen for the former item, so they are dropped. The message carries only
  // the item and the slot, because a client that runs Bind clears them itself.
  UnbindAllAttachments(slot);
  if (ShManager::isServer) {
    if (svEntity)
      svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::Bind{equipableIndex, slot});
  } else {
    RefreshRow(equipableIndex);
    RefreshRow(old);
    if (clPlayer) clPlayer->RefreshEquipmentBar();
  }
}

void ShPlayer::Unbind(uint8_t slot) {
  if (slot >= bindings.size()) return;
  Binding& b = bindings[slot];
  const int32_t handsIndex = HandsIndex();
  // A free binding holds the hands and is never blank, so a binding that already has them needs no
  // change and no message.
  if (b.equipable == handsIndex) return;
  const int32_t old = b.equipable;
  b.equipable = handsIndex;
  UnbindAllAttachments(slot);
  if (ShManager::isServer) {
    if (svEntity) svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::Unbind{slot});
  } else {
    RefreshRow(old);
    RefreshRow(handsIndex);
    if (clPlayer) clPlayer->RefreshEquipmentBar();
  }
}

void ShPlayer::UnbindAllAttachments(uint8_t slot) {
  // Works on a copy, because UnbindAttachment overwrites the entries of the list. The slot is not
  // checked here; Bind and Unbind have done so before they call.
  const std::vector<int> bound = bindings[slot].attachments;
  for (int a : bound) UnbindAttachment(a, slot);
}

bool ShPlayer::BindAttachment(int32_t attachmentIndex, uint8_t slot) {
  if (slot >= bindings.size()) return false;
  const ShAttachment* a = PrototypeOf<ShAttachment>(attachmentIndex);
  if (!a) return false;
  Binding& b = bindings[slot];
  const ShEquipable* bound = PrototypeOf<ShEquipable>(b.equipable);
  // The test runs against the prototype of the bound item, so an attachment can be bound while
  // that item is not in the hands.
  if (!bound || !bound->AcceptAttachment(*a)) return false;
  const int type = a->AttachmentType();
  if (type < 0 || type >= AttachmentType::Count) return false;
  // The list gets its full length on first use, with 0 in the new entries, so the type can serve
  // as its index.
  if (b.attachments.size() < AttachmentType::Count) b.attachments.resize(AttachmentType::Count);
  int& at = b.attachments[static_cast<size_t>(type)];
  if (at == attachmentIndex) return false;
  // The former entry is saved before it is overwritten, since its row in the menu has to be
  // redrawn too.
  const int32_t replaced = at;
  at = attachmentIndex;
  if (!ShManager::isServer && IsClientMain()) {
    RefreshRow(replaced);
    RefreshRow(attachmentIndex);
  }
  return true;
}

bool ShPlayer::UnbindAttachment(int32_t attachmentIndex, uint8_t slot) {
  if (slot >= bindings.size()) return false;
  const ShAttachment* a = PrototypeOf<ShAttachment>(attachmentIndex);
  if (!a) return false;
  Binding& b = bindings[slot];
  const int type = a->AttachmentType();
  if (type < 0 || type >= AttachmentType::Count ||
      b.attachments.size() <= static_cast<size_t>(type) ||
      b.attachments[static_cast<size_t>(type)] != attachmentIndex)
    return false;
  const int32_t empty = NullAttachmentIndex(type);
  b.attachments[static_cast<size_t>(type)] = empty;
  if (!ShManager::isServer && IsClientMain()) {
    RefreshRow(attachmentIndex);
    RefreshRow(empty);
  }
  return true;
}

// ---- use ----

void ShPlayer::Fire(int32_t mountableIndex) {
  ShEquipable* held = curEquipable.Get();
  if (!held) return;
  // The index is matched with the held item, then its underbarrel, then the mount, and the mount
  // only from seat 0. An index that matches none of them does nothing.
  if (mountableIndex == held->index) {
    if (held->CanUse()) {
      // Sent before Use, so the rotation in a client's message is the one from before the shot
      // takes effect.
      SendFire(mountableIndex);
      held->Use();
    } else {
      // When the item cannot be used, its ammunition display or state is refreshed instead, and no
      // message goes out.
      held->UpdateAmmo();
    }
    return;
  }
  // Thrown weapons of an underbarrel or of the mount in seat 0.
  if (ShUnderbarrel* u = held->curUnderbarrel.Get(); u && mountableIndex == u->index) {
    if (u->CanUse())
      u->MountFire();
    else
      u->UpdateAmmo();
    return;
  }
  if (ShMountable* mount = curMount.Get(); mount && seat == 0 && mountableIndex == mount->index) {
    if (mount->CanUse())
      mount->MountFire();
    else
      mount->UpdateAmmo();
  }
}

void ShPlayer::SendFire(int32_t mountableIndex) {
  // The server passes the shot on to the others nearby. On a client only the main player reports,
  // so copies of other players can run Fire without sending it back.
  if (ShManager::isServer) {
    if (svEntity)
      svEntity->Send(SvSendType::LocalOthers, Channel::Unsequenced,
                     msg::cl::Fire{ID, mountableIndex});
    return;
  }
  if (!IsClientMain()) return;
  ++fireIndex;  // wraps as a byte
  const ShManager* m = manager ? manager : ShManager::Current();
  auto* service = m ? dynamic_cast<EntityClientService*>(m->clManager.Get()) : nullptr;
  if (service) service->Send(Channel::Reliable, msg::sv::Fire{GetRotation(), mountableIndex});
}

void ShPlayer::Consume(int32_t consumableIndex) {
  ShConsumable* consumable = PrototypeOf<ShConsumable>(consumableIndex);
  if (!consumable) return;
  // A client only plays the animation and, for the main player, the sound. Its inventory is
  // untouched here; the count changes when the server's transfer arrives.
  if (!ShManager::isServer) {
    if (auto* a = dynamic_cast<engine::Animator*>(animator.Get())) a->SetTrigger("consume");
    if (IsClientMain())
      if (ItemClientService* s = ClientItems())
        s->PlayerConsumeSound(static_cast<int>(consumable->consumableIndex));
    return;
  }
  // The order of the tests matters: SvConsume runs only if the item is carried, and one piece is
  // taken only if it reports success, so a refused item is kept.
  if (HasItem(consumableIndex) && svPlayer && svPlayer->SvConsume(consumable, nullptr))
    TransferItem(DeltaInv::RemoveFromMe, consumableIndex, 1, true);
}

// ---- inventory bookkeeping ----

void ShPlayer::CheckEquipment(int32_t itemIndex, int change) {
  // Reads myItems after the change, so callers must update the inventory first. The weight is
  // summed anew: 3 pieces of 2 and 1 of 5 give 11.
  float total = 0;
  for (const auto& [key, entry] : myItems)
    if (const ShItem* item = entry.item.Get())
      total += item->weight * static_cast<float>(entry.count);
  weight = total;
  // Follows the new weight, so that a load which has just become too heavy slows the player at
  // once.
  CorrectMoveMode();
  if (!ShManager::isServer)
    if (ItemClientService* s = ClientItems())
      if (!s->UpdateWeightText() && !s->RefreshProcessMenu() && itemIndex == MoneyIndex())
        s->UpdateBankBalance();
  if (ShEquipable* held = curEquipable.Get()) {
    // An ammunition index of 0 means the item uses none, and the test keeps an item with index 0
    // from matching it. The change is signed, negative for a removal.
    if (held->AmmoItem() != 0 && itemIndex == held->AmmoItem()) held->UpdatePrimaryAmmo(change);
    if (ShUnderbarrel* u = held->curUnderbarrel.Get();
        u && u->AmmoItem() != 0 && itemIndex == u->AmmoItem())
      u->UpdateSecondaryAmmo(change);
  }
  // The cache holds one carried item of exactly each class.
  const std::string cls = TemplateClass(itemIndex);
  if (cls.empty()) return;
  auto it = cachedItems.find(cls);
  if (it == cachedItems.end()) {
    // The first carried item of a class becomes its entry; later ones of the same class do not
    // replace it.
    if (HasItem(itemIndex)) cachedItems.emplace(cls, itemIndex);
    return;
  }
  // An entry is given up only after a removal that used up the cached item itself. If A and B
  // share a class and A is cached, losing B changes nothing, while losing the last A makes the
  // loop below put B in its place.
  if (change >= 0 || HasItem(it->second)) return;
  cachedItems.erase(it);
  for (const auto& [key, entry] : myItems)
    if (TemplateClass(key) == cls) {
      cachedItems.emplace(cls, key);
      break;
    }
}

void ShPlayer::AddToMyItems(int32_t itemIndex, int32_t amount, bool dispatch) {
  // The base class changes the count first, because CheckEquipment sums the inventory as it then
  // stands. On a client only the main player keeps weight and cache; for other players just the
  // count changes.
  ShEntity::AddToMyItems(itemIndex, amount, dispatch);
  if (ShManager::isServer) {
    CheckEquipment(itemIndex, amount);
    GameEvents::Raise(GameSourceEvent::PlayerAddItem, this, itemIndex, amount, dispatch);
  } else if (IsClientMain()) {
    CheckEquipment(itemIndex, amount);
    if (dispatch)
      if (ItemClientService* s = ClientItems()) s->ShowInventoryMessage(itemIndex, amount);
  }
}

void ShPlayer::RemoveFromMyItems(int32_t itemIndex, int32_t amount, bool dispatch) {
  ShEntity::RemoveFromMyItems(itemIndex, amount, dispatch);
  if (ShManager::isServer) {
    if (svPlayer) svPlayer->CheckServerEquipment(itemIndex);
    // The change is passed as a negative number here, while the event below gets the plain amount:
    // removing 5 gives minus 5 to CheckEquipment and 5 to the event.
    CheckEquipment(itemIndex, -amount);
    GameEvents::Raise(GameSourceEvent::PlayerRemoveItem, this, itemIndex, amount, dispatch);
  } else if (IsClientMain()) {
    CheckEquipment(itemIndex, -amount);
    if (dispatch)
      if (ItemClientService* s = ClientItems()) s->ShowInventoryMessage(itemIndex, -amount);
  }
}

// ---- inventory moves ----

bool ShPlayer::MayTransferWith(uint8_t code, const ShEntity* other) const {
  if (!other) return false;
  // A client does not judge range or trade partners, since it repeats moves the server has already
  // decided.
  if (!ShManager::isServer) return true;
  // The server never moves items against oneself, against an entity out of
  // reach, or into and out of the trade of a player trading with another.
  if (other == this || !InActionRange(*other)) return false;
  // A partner that is a player must have this player as its own other entity, so a third person
  // cannot touch a running trade. Entities that are not players pass.
  if (code == DeltaInv::OtherToTrade || code == DeltaInv::TradeToOther)
    if (const ShPlayer* partner = other->Player(); partner && partner->otherEntity.Get() != this)
      return false;
  return true;
}

void ShPlayer::TransferItem(uint8_t code, int32_t itemIndex, int32_t amount, bool dispatch) {
  // Zero and negative amounts stop here; a negative one would pass each of the holding tests
  // below.
  if (amount <= 0 || code > DeltaInv::StealFromOther) return;
  ShEntity* other = otherEntity.Get();
  const bool server = ShManager::isServer;
  const bool usesOther = code == DeltaInv::AddToOther || code == DeltaInv::RemoveFromOther ||
                         code == DeltaInv::MeToOther || code == DeltaInv::OtherToMe ||
                         code == DeltaInv::OtherToTrade || code == DeltaInv::TradeToOther ||
                         code == DeltaInv::StealFromOther;
  // Once this has passed, the other entity exists for each code that uses it, so the cases below
  // follow the pointer without testing it again.
  if (usesOther && !MayTransferWith(code, other)) return;
  const bool iHold = MyItemCount(itemIndex) >= amount;
  const bool otherHolds = other && other->MyItemCount(itemIndex) >= amount;
  // A move that would take the receiving count past the 32-bit range is
  // refused whole.
  if (const Inventory* into = Receiving(code, other); into && !Fits(*into, itemIndex, amount))
    return;
  switch (code) {
    case DeltaInv::AddToMe:
      AddToMyItems(itemIndex, amount, dispatch);
      break;
    case DeltaInv::RemoveFromMe:
      if (!iHold) {
        // On a client the items may not have arrived yet when the removal does, so it is tried
        // again for a while. The server has the true count and simply refuses.
        if (!server) StartRoutine(DelayedRemove(itemIndex, amount, dispatch));
        return;
      }
      RemoveFromMyItems(itemIndex, amount, dispatch);
      break;
    case DeltaInv::AddToOther:
      other->AddToMyItems(itemIndex, amount, dispatch);
      break;
    case DeltaInv::RemoveFromOther:
      if (!otherHolds) return;
      other->RemoveFromMyItems(itemIndex, amount, dispatch);
      break;
    case DeltaInv::MeToOther:
      if (!iHold) {
        if (!server) StartRoutine(DelayedRemove(itemIndex, amount, dispatch));
        return;
      }
      RemoveFromMyItems(itemIndex, amount, dispatch);
      other->AddToMyItems(itemIndex, amount, dispatch);
      break;
    case DeltaInv::OtherToMe:
      if (!otherHolds) return;
      other->RemoveFromMyItems(itemIndex, amount, dispatch);
      AddToMyItems(itemIndex, amount, dispatch);
      break;
    case DeltaInv::MeToTrade:
      if (!iHold) return;
      // Offered items leave the inventory for the trade list, so they cannot be used or offered a
      // second time while the trade is open.
      RemoveFromMyItems(itemIndex, amount, dispatch);
      AddToTradeItems(itemIndex, amount);
      break;
    case DeltaInv::TradeToMe:
      if (TradeItemCount(itemIndex) < amount) return;
      RemoveFromTradeItems(itemIndex, amount);
      AddToMyItems(itemIndex, amount, dispatch);
      break;
    case DeltaInv::OtherToTrade:
      // Only the server moves the other side's inventory. On a client these two codes change just
      // the visible trade list.
      if (server) {
        if (!otherHolds) return;
        other->RemoveFromMyItems(itemIndex, amount, dispatch);
      }
      other->AddToTradeItems(itemIndex, amount);
      break;
    case DeltaInv::TradeToOther:
      if (server && other->TradeItemCount(itemIndex) < amount) return;
      other->RemoveFromTradeItems(itemIndex, amount);
      if (server) other->AddToMyItems(itemIndex, amount, dispatch);
      break;
    case DeltaInv::StealFromOther:
      if (!otherHolds) return;
      // The theft is reported before the items move, while the victim still holds them.
      if (server) ReportTheft(itemIndex, *other);
      other->RemoveFromMyItems(itemIndex, amount, dispatch);
      AddToMyItems(itemIndex, amount, dispatch);
      break;
    default:  // Null: nothing moves; the notifications still follow
      break;
  }
  // Refused moves have returned before this line, so notifications follow only a completed move or
  // the Null code.
  NotifyTransfer(code, itemIndex, amount, dispatch, other);
}

const Inventory* ShPlayer::Receiving(uint8_t code, const ShEntity* other) const {
  switch (code) {
    case DeltaInv::AddToMe:
    case DeltaInv::OtherToMe:
    case DeltaInv::TradeToMe:
    case DeltaInv::StealFromOther:
      return &myItems;
    case DeltaInv::MeToTrade:
      return &tradeItems;
    case DeltaInv::AddToOther:
    case DeltaInv::MeToOther:
    case DeltaInv::TradeToOther:
      return other ? &other->myItems : nullptr;
    case DeltaInv::OtherToTrade:
      return other ? &other->tradeItems : nullptr;
    default:
      // Codes that only remove have no receiving side; TransferItem takes null to mean that no
      // count can overflow.
      return nullptr;
  }
}

void ShPlayer::ReportTheft(int32_t itemIndex, ShEntity& other) {
  if (!svPlayer) return;
  ShPlayer* victim = other.Player();
  const ShItem* item = PrototypeOf<ShItem>(itemIndex);
  const bool officer = svPlayer->JobGroupIndex() == static_cast<int>(GroupIndex::LawEnforcement);
  // An officer may take contraband, except from a shopkeeper.
  if (officer && item && item->illegal && !(victim && victim->Shop())) return;
  // The victim is null when the robbed entity is no player; the crime is recorded even then. An
  // officer's exemption needs an illegal item, so legal goods count as theft for officers too.
  svPlayer->SvAddCrime(CrimeIndex::Theft, victim);
}

void ShPlayer::NotifyTransfer(uint8_t code, int32_t itemIndex, int32_t amount, bool dispatch,
                              ShEntity* other) {
  if (!ShManager::isServer) {
    // A client has nobody to inform and only redraws the rows of the hands and of the moved item.
    RefreshRow(HandsIndex());
    RefreshRow(itemIndex);
    return;
  }
  if (!viewers.empty()) SendViewerDelta(DeltaInv::Viewer(code), itemIndex, amount, nullptr);
  // The message to the player itself depends on dispatch, but the one to the other side below does
  // not. A quiet transfer is thus still reported to a human partner.
  if (dispatch && isHuman) SendSelfTransfer(code, itemIndex, amount);
  if (other) {
    // The other side sees the same move from its own end, so its code is the inverse; Null means
    // there is nothing to tell it.
    const uint8_t inverse = DeltaInv::Inverse(code);
    if (ShPlayer* p = other->Player(); p && p->isHuman && inverse != DeltaInv::Null)
      p->SendSelfTransfer(inverse, itemIndex, amount);
    if (!other->viewers.empty() && DeltaInv::Viewer(inverse) != DeltaInv::Null)
      other->SendViewerDelta(DeltaInv::Viewer(inverse), itemIndex, amount, this);
  }
  GameEvents::Raise(GameSourceEvent::PlayerTransferItem, this, code, itemIndex, amount, dispatch);
}

void ShPlayer::SendSelfTransfer(uint8_t code, int32_t itemIndex, int32_t amount) {
  if (svEntity)
    svEntity->Send(SvSendType::Self, Channel::Reliable,
                   msg::cl::TransferItem{code, itemIndex, amount});
}

// Waits before the first check, because the caller has just found the count too low. The removal
// goes straight to RemoveFromMyItems and does not pass through NotifyTransfer.
engine::Routine ShPlayer::DelayedRemove(int32_t itemIndex, int32_t amount, bool dispatch) {
  for (int i = 0; i < kDelayedRemoveTries; ++i) {
    co_await engine::WaitSeconds{kDelayedRemoveStep};
    if (MyItemCount(itemIndex) >= amount) {
      RemoveFromMyItems(itemIndex, amount, dispatch);
      co_return;
    }
  }
}

void ShPlayer::FinishTrade(bool accepted) {
  const ShEntity* other = otherEntity.Get();
  // An accepted trade gives this player the other's offer, a cancelled one returns its own. The
  // loop runs over a copy, so changes during the transfers cannot disturb it. The trade lists are
  // not emptied here, so each side can still read the other's offer when its turn comes.
  const Inventory offer = accepted ? (other ? other->tradeItems : Inventory{}) : tradeItems;
  // Dispatch is false, so the player gets no transfer message for each item; viewers and the
  // transfer event are still served.
  for (const auto& [key, entry] : offer) TransferItem(DeltaInv::AddToMe, key, entry.count, false);
  lockedTrade = false;
}

}  // namespace qw
