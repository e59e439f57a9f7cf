// SvEntity: the life of a server entity after its creation: restore,
// relocate and re-parent, respawn and despawn, restock and shops, animator
// and video in step on clients, named actions, and the services that act on
// the entities around one entity. The timed routines (restock, animator
// state) run on the shared model and end when its object is deactivated.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "foundation/GameEvents.h"
#include "foundation/MyConverter.h"
#include "world/SceneManager.h"

namespace qw {

namespace {

// RestockItems waits this long before each pass, so the first correction comes a full interval
// after the stock is recorded.
constexpr float kRestockInterval = 60;    // seconds
constexpr float kRestockFraction = 0.1f;  // of the difference to the stock
constexpr float kAnimatorSyncInterval = 1;
// One byte for the layer, four for the state's name and four for its normalized time.
constexpr int kAnimatorRecord = 9;
// Cap for SaturationLevel, which keeps a crowded area just short of full.
constexpr float kMaxSaturation = 0.95f;
constexpr float kFireProbeHeight = 1;
constexpr float kFireProbeLength = 10;
constexpr float kPushPerDamage = 3;
// Closer than this to the centre the push has no direction.
constexpr float kMinPushDistance = 0.00001f;

// A place is a direct child of the scene root, addressed by its position among the children. With
// three children the valid indices are 0 to 2; any other index, or no current scene manager, gives
// null, which callers have to handle.
engine::Transform* PlaceNode(int placeIndex) {
  SceneManager* sm = SceneManager::Current();
  if (!sm || placeIndex < 0 || placeIndex >= static_cast<int>(sm->root()->children().size()))
    return nullptr;
  return sm->root()->GetChild(placeIndex);
}

// Null both when the entity has no animator and when the component is of another type. The setters
// below then skip the local change but still send their message.
engine::Animator* AnimatorOf(const ShEntity* e) {
  return dynamic_cast<engine::Animator*>(e->animator.Get());
}

}  // namespace

// Pose and place.

void SvEntity::SvRestore(engine::Vector3 position, engine::Quaternion rotation, int placeIndex) {
  // The place is resolved before anything is sent, so a bad index changes neither the clients nor
  // the server's entity.
  engine::Transform* place = PlaceNode(placeIndex);
  if (!place) {
    engine::Log::Warn("[SVR] Restore of {0} to a missing place {1}", entity->ID, placeIndex);
    return;
  }
  Send(SvSendType::Local, Channel::Reliable,
       msg::cl::Restore{entity->ID, position, rotation, placeIndex});
  entity->Restore(position, rotation, place);
}

// The parent's sibling index serves as the place index, which fits a parent directly under the
// scene root. Without an original parent the entity goes back to place 0.
void SvEntity::ResetOriginal() {
  engine::Transform* parent = originalParent.Get();
  SvRestore(originalPosition, originalRotation, parent ? parent->GetSiblingIndex() : 0);
}

void SvEntity::SvRelocate(engine::Vector3 position, engine::Quaternion rotation,
                          engine::Transform* parent) {
  entity->SetTransform(position, rotation, true);
  Send(SvSendType::Local, Channel::Reliable, msg::cl::Relocate{entity->ID, position, rotation});
  // Only a given parent leads to a new sector lookup here; with null, this method moves the entity
  // and informs clients but leaves the sector window as it was.
  if (parent) SvSetParent(parent);
}

void SvEntity::SvRelocate(engine::Transform* node, engine::Transform* parent) {
  if (node) SvRelocate(node->position(), node->rotation(), parent);
}

void SvEntity::SvSetParent(engine::Transform* parent) {
  if (entity->GetParent() != parent) entity->SetParent(parent);
  // Runs even when the parent is unchanged, because the position may have crossed into another
  // cell. NewSector ignores a null sector, so a failed lookup keeps the old window.
  NewSector(GetEntitySector());
}

// Existence.

void SvEntity::Respawn() { GameEvents::Raise(GameSourceEvent::EntityRespawn, entity); }

// With removeSectors the humans in the window are told to deactivate the entity, which has to
// happen while its sectors are still known. RemoveSectors does nothing while the entity has
// subscribers. Without the flag the entity keeps its place in the sectors although its object is
// inactive.
void SvEntity::Despawn(bool removeSectors) {
  entity->CleanUp();
  if (removeSectors) RemoveSectors(true);
  entity->Go()->SetActive(false);
  entity->SetParent(nullptr);
}

// Inventory over time.

engine::Routine ShEntity::RestockItems() {
  // The stock is copied a frame after the start, so it records what the inventory holds then.
  co_await engine::NextFrame{};
  if (!svEntity) co_return;
  // Recorded once: if the routine starts again later, the first stock stays the target, not the
  // inventory as trading has left it.
  if (!svEntity->defaultItems) {
    svEntity->defaultItems = std::make_unique<Inventory>();
    for (const auto& [index, slot] : myItems)
      (*svEntity->defaultItems)[index] = InventoryItem(slot.item, slot.count, 0);
  }
  while (true) {
    co_await engine::WaitSeconds{kRestockInterval};
    svEntity->RestockAmount(kRestockFraction);
  }
}

// Moves the inventory a fraction f towards the recorded stock, and items the stock doesn't know
// towards zero. Every amount is rounded away from zero, so even a difference of one moves an item
// and the target is reached in the end. With f = 0.1, 25 foreign items lose 3.
void SvEntity::RestockAmount(float f) {
  if (!defaultItems) return;
  Inventory& mine = entity->myItems;
  // The keys are collected first because TransferItem changes the map that this loop walks.
  std::vector<int32_t> foreign;
  for (const auto& [index, slot] : mine)
    if (defaultItems->find(index) == defaultItems->end()) foreign.push_back(index);
  for (int32_t index : foreign)
    entity->TransferItem(DeltaInv::RemoveFromMe, index,
                         static_cast<int32_t>(std::ceil(entity->MyItemCount(index) * f)), true);
  // The transfers may change the stock's neighbours; work on the keys.
  std::vector<std::pair<int32_t, int>> stock;
  for (const auto& [index, slot] : *defaultItems) stock.emplace_back(index, slot.count);
  for (const auto& [index, count] : stock) {
    int d = entity->MyItemCount(index) - count;
    if (d > 0)
      entity->TransferItem(DeltaInv::RemoveFromMe, index, static_cast<int32_t>(std::ceil(d * f)),
                           true);
    else if (d < 0)
      entity->TransferItem(DeltaInv::AddToMe, index, static_cast<int32_t>(-std::floor(d * f)),
                           true);
  }
}

// Links both sides before the shop is sent: the customer points at this entity, and the entity
// counts the customer among its viewers.
void SvEntity::Shop(ShPlayer* customer) {
  if (!customer || !customer->svEntity) return;
  customer->otherEntity = entity;
  entity->viewers.Add(customer);
  customer->svEntity->Send(SvSendType::Self, Channel::Reliable,
                           msg::cl::Shopping{entity->ID, entity->SerializeShop()});
}

// Only takes the payment; handing over the entity is left to the caller, who must act on true
// alone. A buyer with exactly the price can pay.
bool SvEntity::BuyEntity(ShPlayer* buyer) {
  if (!buyer) return false;
  if (buyer->MyMoneyCount() < entity->value) {
    if (buyer->svEntity && buyer->svEntity->playerService)
      buyer->svEntity->playerService->SendGameMessage("Not enough funds");
    return false;
  }
  buyer->TransferMoney(DeltaInv::RemoveFromMe, entity->value, true);
  return true;
}

// Animator.

void SvEntity::SvAnimatorEnabled(bool enabled) {
  if (engine::Animator* a = AnimatorOf(entity)) a->SetEnabled(enabled);
  Send(SvSendType::Local, Channel::Reliable, msg::cl::AnimatorEnabled{entity->ID, enabled});
}

// The parameter's name travels as the number from Util::GetPrefabIndex, as for int and bool; a
// trigger sends its name as text.
void SvEntity::SvAnimatorFloat(const std::string& name, float value) {
  if (engine::Animator* a = AnimatorOf(entity)) a->SetFloat(name, value);
  Send(SvSendType::Local, Channel::Reliable,
       msg::cl::AnimatorFloat{entity->ID, Util::GetPrefabIndex(name), value});
}

void SvEntity::SvAnimatorInt(const std::string& name, int32_t value) {
  if (engine::Animator* a = AnimatorOf(entity)) a->SetInteger(name, value);
  Send(SvSendType::Local, Channel::Reliable,
       msg::cl::AnimatorInt{entity->ID, Util::GetPrefabIndex(name), value});
}

void SvEntity::SvAnimatorBool(const std::string& name, bool value) {
  if (engine::Animator* a = AnimatorOf(entity)) a->SetBool(name, value);
  Send(SvSendType::Local, Channel::Reliable,
       msg::cl::AnimatorBool{entity->ID, Util::GetPrefabIndex(name), value});
}

void SvEntity::SvAnimatorTrigger(const std::string& name) {
  if (engine::Animator* a = AnimatorOf(entity)) a->SetTrigger(name);
  Send(SvSendType::Local, Channel::Reliable, msg::cl::AnimatorTrigger{entity->ID, name});
}

// Packs one record per layer that still has something to show. The buffer is kept between calls
// and sized for all layers, so only the returned size tells how much is valid: with three layers
// and one skipped, 18 of 27 bytes count. A disabled animator gives size 0, and SyncAnimator then
// sends nothing.
SizedArray SvEntity::SerializeAnimator() {
  engine::Animator* a = AnimatorOf(entity);
  if (!a) return SizedArray(std::vector<uint8_t>{}, 0);
  size_t need = kAnimatorRecord * static_cast<size_t>(a->layerCount());
  if (animatorArray.size() != need) animatorArray.assign(need, 0);
  int records = 0;
  if (a->enabled()) {
    for (int layer = 0; layer < a->layerCount(); ++layer) {
      const engine::AnimatorStateInfo& state = a->GetCurrentAnimatorStateInfo(layer);
      // A state that doesn't loop and has played to its end needs no more syncing.
      if (!state.loop && state.normalizedTime >= 1) continue;
      // Placed by record count, not by layer, so skipped layers leave no gaps; the layer byte
      // tells the reader which one it is.
      uint8_t* p = animatorArray.data() + kAnimatorRecord * records;
      p[0] = static_cast<uint8_t>(layer);
      const auto& hash = MyConverter::GetBytes(Util::GetPrefabIndex(state.shortName));
      std::copy(hash.begin(), hash.end(), p + 1);
      const auto& time = MyConverter::GetBytes(state.normalizedTime);
      std::copy(time.begin(), time.end(), p + 5);
      ++records;
    }
  }
  return SizedArray(animatorArray, kAnimatorRecord * records);
}

engine::Routine ShEntity::SyncAnimator() {
  while (true) {
    co_await engine::WaitSeconds{kAnimatorSyncInterval};
    // Checked after each wait, since the server half may have gone in the meantime.
    if (!svEntity) co_return;
    SizedArray blob = svEntity->SerializeAnimator();
    // Sent unreliably because the next pass brings a newer state, which makes up for a lost
    // packet.
    if (blob.size >= 1)
      svEntity->Send(SvSendType::LocalOthers, Channel::Unreliable,
                     msg::cl::AnimatorState{ID, std::move(blob)});
  }
}

// Video.

void SvEntity::SvStartCustomVideo(const std::string& url) {
  // URL and start time are kept because RefreshActivateArgs sends them to players for whom the
  // entity is activated later.
  videoURL = url;
  SceneManager* sm = SceneManager::Current();
  entity->videoStartTime = sm ? sm->time : 0;
  Send(SvSendType::Local, Channel::Reliable,
       msg::cl::VideoPlay{entity->ID, url, entity->videoStartTime});
}

void SvEntity::SvStartDefaultVideo(int index) {
  EntityLifeService* life = LifeService();
  // An index without a URL, or a missing life service, leaves the current video as it is.
  if (const std::string* url = life ? life->VideoURL(index) : nullptr) SvStartCustomVideo(*url);
}

void SvEntity::SvStopVideo() {
  // An empty URL goes into later activations; the start time keeps its old value.
  videoURL.clear();
  Send(SvSendType::Local, Channel::Reliable, msg::cl::VideoStop{entity->ID});
}

// Named actions.

void SvEntity::SvAddDynamicAction(const std::string& eventName, const std::string& label) {
  // The first label for an event name wins and a repeat sends nothing, so changing a label takes a
  // removal first. Players who receive the entity later get the actions from InitializeParameters.
  if (entity->dynamicActions.find(eventName) != entity->dynamicActions.end()) return;
  entity->dynamicActions[eventName] = label;
  Send(SvSendType::AllOthers, Channel::Reliable,
       msg::cl::AddDynamicAction{entity->ID, eventName, label});
}

void SvEntity::SvRemoveDynamicAction(const std::string& eventName) {
  if (entity->dynamicActions.erase(eventName) == 0) return;
  Send(SvSendType::AllOthers, Channel::Reliable,
       msg::cl::RemoveDynamicAction{entity->ID, eventName});
}

// Around the entity.

void SvEntity::LocalEntitiesAll(const std::function<bool(ShEntity*)>& test,
                                const std::function<void(ShEntity*)>& action) {
  if (!sector) return;
  // Walks a copy, since an action may change who is in the sector. The list holds the entities
  // whose window covers this cell, not just those standing in it.
  for (ShEntity* e : sector->controlled.ToVector()) {
    // An earlier action may have destroyed or moved it.
    if (e == entity || e->Go()->destroyed()) continue;
    if (test(e)) action(e);
  }
}

bool SvEntity::LocalEntitiesOne(const std::function<bool(ShEntity*)>& test,
                                const std::function<void(ShEntity*)>& action) {
  if (!sector) return false;
  // Walks the live list, which works because the loop ends right after the action. The test itself
  // must not change the sector's members.
  for (ShEntity* e : sector->controlled) {
    if (e == entity || !test(e)) continue;
    action(e);
    return true;
  }
  return false;
}

void SvEntity::ExplosionDamage(float range, float damage, ShPlayer* attacker) {
  const engine::Vector3 origin = entity->GetOrigin();
  const engine::Vector3 source = entity->GetPosition();
  for (ShEntity* target : GetLocalInRange<ShEntity>(range)) {
    // An earlier target's damage handlers may have destroyed it.
    if (!target->IsDestroyable() || target->Go()->destroyed() || !target->svEntity) continue;
    if (const ShPlayer* p = target->Player(); p && p->IsHiddenInterior()) continue;
    const engine::Vector3 v = target->GetOrigin() - origin;
    const float c = v.Magnitude();
    // Falls off linearly from full damage at the centre to zero at the range: range 10, damage 100
    // and distance 4 give 60, and the push below then has a strength of 180.
    const float amount = (range - c) / range * damage;
    if (!target->IsDead())
      target->svEntity->Damage(DamageIndex::Random, amount, attacker, nullptr, source, {});
    // Dead or alive, a free body is thrown.
    if (target->IsPhysical() && !target->IsKinematic()) {
      // At the centre the direction is a zero vector, so the body gets no push instead of a
      // division by almost zero.
      const engine::Vector3 away = c > kMinPushDistance ? v / c : engine::Vector3{};
      target->svEntity->SvForce(away * (kPushPerDamage * amount));
    }
  }
}

void SvEntity::SpawnFire() {
  EntityLifeService* life = LifeService();
  if (!life) return;
  // Starting one unit up lets the ray hit ground level with the entity; it reaches nine units
  // below it. If it finds no world surface, there is no fire.
  engine::Vector3 from = entity->MainT()->position() + engine::Vector3{0, kFireProbeHeight, 0};
  auto hit = engine::Physics::Raycast(*gameObject()->scene(), from, {0, -1, 0}, kFireProbeLength,
                                      MaskIndex::world);
  if (!hit) return;
  life->AddFire(hit->point, PlaceNode(entity->GetPlaceIndex()), thrower.Get());
}

float SvEntity::SaturationLevel(WaypointType type, float limit) {
  // Without a sector nothing is known of the area: count it as empty.
  if (!sector) return 0;
  float level = static_cast<float>(sector->AreaTypeCount(type)) / limit;
  // Count 3 with limit 4 gives 0.75, and 10 of 10 is capped at 0.95. With limit 0, an empty area
  // divides 0 by 0 and counts as 0, while a populated one becomes infinite and is capped.
  return std::isnan(level) ? 0 : std::min(level, kMaxSaturation);
}

// Compares squared distances, which spares the root; a chaser exactly at visible range still
// counts.
bool SvEntity::IsReachable(const ShPlayer* chaser) const {
  return chaser && isActiveAndEnabled() && !entity->IsDead() &&
         entity->DistanceSqr(*chaser) <= Util::visibleRangeSqr;
}

}  // namespace qw
