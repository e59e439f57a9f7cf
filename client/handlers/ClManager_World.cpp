// The handlers of the server messages that change the world rather than a
// player: apartments and their interior copies, territory news, trigger
// colours and scales, debug lines, animators and video screens. A message
// naming an entity is ignored without a word when no entity of the needed
// class has the ID; place indices are checked, a bad one logged and the
// message dropped.
#include "client/ClManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShPlayer.h"
#include "entities/mapobjects/Door.h"
#include "entities/thrown/Thrown.h"
#include "entities/triggers/Trigger.h"
#include "foundation/Util.h"
#include "world/ApartmentPlace.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

// The apartment copy at a place index; null (logged) for any other index.
ApartmentPlace* CopyAt(SceneManager* sm, int32_t index) {
  if (!sm || index <= 0 || index >= static_cast<int32_t>(sm->places.size())) {
    Log::Error("[CLIENT] No place {0}", index);
    return nullptr;
  }
  auto* copy = dynamic_cast<ApartmentPlace*>(sm->places[static_cast<size_t>(index)].get());
  if (!copy) Log::Error("[CLIENT] Place {0} is no apartment copy", index);
  return copy;
}

engine::Animator* AnimatorOf(ShEntity* e) {
  return e ? dynamic_cast<engine::Animator*>(e->animator.Get()) : nullptr;
}

// The parameter whose name hashes to the sender's hash, of that type.
engine::AnimatorParameter* ParameterOf(engine::Animator& a, int32_t hash,
                                       engine::AnimatorParameterType type) {
  for (engine::AnimatorParameter& p : a.mutableParameters())
    if (p.type == type && Util::GetPrefabIndex(p.name) == hash) return &p;
  return nullptr;
}

}  // namespace

void ClManager::CloneInteriorHandler(const msg::cl::CloneInterior& m) {
  // The shared manager refuses indices that name no source or would make
  // unbounded places.
  if (ShManager* sh = Shared()) sh->CloneInterior(m.interiorPlace, m.copyPlace, m.copyKey);
}

void ClManager::BuyApartmentHandler(const msg::cl::BuyApartment& m) {
  ShEntity* apartment = EntityCollections::FindByID(m.apartmentID);
  const int32_t placeIndex = m.copyPlace;
  ShPlayer* local = myPlayer.Get();
  if (!apartment || !local) return;
  SceneManager* sm = SceneMgr();
  ApartmentPlace* copy = nullptr;
  if (sm && placeIndex > 0 && placeIndex < static_cast<int32_t>(sm->places.size()))
    copy = dynamic_cast<ApartmentPlace*>(sm->places[static_cast<size_t>(placeIndex)].get());
  local->ownedApartments[apartment] = copy;
  const auto* bought = dynamic_cast<const ShApartment*>(apartment);
  ShowGameMessage(bought && bought->isGarage ? "Garage bought!" : "Apartment bought!");
}

void ClManager::SellApartmentHandler(const msg::cl::SellApartment& m) {
  ShEntity* apartment = EntityCollections::FindByID(m.apartmentID);
  ShPlayer* local = myPlayer.Get();
  if (!apartment || !local) return;
  local->ownedApartments.erase(apartment);
  ShowGameMessage("Property sold!");
}

void ClManager::DestroyApartmentHandler(const msg::cl::DestroyApartment& m) {
  SceneManager* sm = SceneMgr();
  const int32_t index = m.placeIndex;
  ApartmentPlace* copy = CopyAt(sm, index);
  if (!copy) return;
  // Entities inside survive the copy: they go to the scene root first.
  if (engine::GameObject* o = copy->object()) {
    std::vector<engine::Transform*> children = o->transform()->children();
    for (engine::Transform* child : children)
      if (auto* e = child->gameObject()->GetComponent<ShEntity>()) e->SetParent(nullptr);
    o->transform()->SetParent(nullptr);
    o->scene()->Destroy(o);
  }
  // Nothing may keep pointing at the removed place.
  for (ShPlayer* p : EntityCollections::Players())
    for (auto& [apartment, place] : p->ownedApartments)
      if (place == copy) place = nullptr;
  sm->places.erase(sm->places.begin() + index);
}

void ClManager::TerritoryStatsHandler(const msg::cl::TerritoryStats& m) {
  ShowGameMessage(fmt::format("Defender lives: {0} Attacker lives: {1} Timeleft: {2}",
                              m.defenderLives, m.attackerLives, m.secondsLeft));
}

void ClManager::SetColorHandler(const msg::cl::SetColor& m) {
  auto* trigger = EntityCollections::FindByID<ShTrigger>(m.entityID);
  if (!trigger) return;
  if (trigger->clTrigger)
    trigger->clTrigger->SetColor(m.color);
  else
    trigger->color = m.color;
}

void ClManager::SetScaleHandler(const msg::cl::SetScale& m) {
  auto* scalable = EntityCollections::FindByID<ShScalable>(m.entityID);
  // A scale that is no number would spoil the object's pose for good.
  if (!scalable || !m.scale.IsFinite()) return;
  scalable->MainT()->SetLocalScale(m.scale);
}

void ClManager::DisarmHandler(const msg::cl::Disarm& m) {
  if (auto* explosive = EntityCollections::FindByID<ShExplosion>(m.explosiveID))
    explosive->Disarm();
}

void ClManager::DrawLineHandler(const msg::cl::DrawLine& m) {
  if (ui) ui->DrawLine(m.start, m.end, m.color, m.duration);
}

void ClManager::AnimatorEnabledHandler(const msg::cl::AnimatorEnabled& m) {
  if (engine::Animator* a = AnimatorOf(EntityCollections::FindByID(m.entityID)))
    a->SetEnabled(m.enabled);
}

void ClManager::AnimatorFloatHandler(const msg::cl::AnimatorFloat& m) {
  engine::Animator* a = AnimatorOf(EntityCollections::FindByID(m.entityID));
  if (!a) return;
  if (auto* p = ParameterOf(*a, m.parameterHash, engine::AnimatorParameterType::Float))
    p->floatValue = m.value;
}

void ClManager::AnimatorIntHandler(const msg::cl::AnimatorInt& m) {
  engine::Animator* a = AnimatorOf(EntityCollections::FindByID(m.entityID));
  if (!a) return;
  if (auto* p = ParameterOf(*a, m.parameterHash, engine::AnimatorParameterType::Int))
    p->intValue = m.value;
}

void ClManager::AnimatorBoolHandler(const msg::cl::AnimatorBool& m) {
  engine::Animator* a = AnimatorOf(EntityCollections::FindByID(m.entityID));
  if (!a) return;
  if (auto* p = ParameterOf(*a, m.parameterHash, engine::AnimatorParameterType::Bool))
    p->boolValue = m.value;
}

void ClManager::AnimatorTriggerHandler(const msg::cl::AnimatorTrigger& m) {
  engine::Animator* a = AnimatorOf(EntityCollections::FindByID(m.entityID));
  if (!a) return;
  const int32_t hash = Util::GetPrefabIndex(m.name.str());
  if (auto* p = ParameterOf(*a, hash, engine::AnimatorParameterType::Trigger)) p->boolValue = true;
}

void ClManager::AnimatorStateHandler(const msg::cl::AnimatorState& m) {
  ShEntity* e = EntityCollections::FindByID(m.entityID);
  if (e && e->clEntity) e->clEntity->DeserializeAnimator(m.state.array);
}

void ClManager::VideoPlayHandler(const msg::cl::VideoPlay& m) {
  ShEntity* e = EntityCollections::FindByID(m.entityID);
  if (e && e->clEntity) e->clEntity->ClVideoPlay(m.url.str(), m.startTime);
}

void ClManager::VideoStopHandler(const msg::cl::VideoStop& m) {
  ShEntity* e = EntityCollections::FindByID(m.entityID);
  if (e && e->clEntity && e->clEntity->HasVideoPlayer()) e->clEntity->ClVideoStop();
}

}  // namespace qw
