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

MyReader& R() { return Buffers::reader; }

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

void ClManager::CloneInteriorHandler() {
  msg::cl::CloneInterior m;
  msg::Read(R(), m);
  // The shared manager refuses indices that name no source or would make
  // unbounded places.
  if (ShManager* sh = Shared()) sh->CloneInterior(m.interiorPlace, m.copyPlace, m.copyKey);
}

void ClManager::BuyApartmentHandler() {
  ShEntity* apartment = EntityCollections::FindByID(R().ReadInt32());
  const int32_t placeIndex = R().ReadInt32();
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

void ClManager::SellApartmentHandler() {
  ShEntity* apartment = EntityCollections::FindByID(R().ReadInt32());
  ShPlayer* local = myPlayer.Get();
  if (!apartment || !local) return;
  local->ownedApartments.erase(apartment);
  ShowGameMessage("Property sold!");
}

void ClManager::DestroyApartmentHandler() {
  SceneManager* sm = SceneMgr();
  const int32_t index = R().ReadInt32();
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

void ClManager::TerritoryStatsHandler() {
  const int32_t defender = R().ReadInt32();
  const int32_t attacker = R().ReadInt32();
  const int32_t left = R().ReadInt32();
  ShowGameMessage(fmt::format("Defender lives: {0} Attacker lives: {1} Timeleft: {2}", defender,
                              attacker, left));
}

void ClManager::SetColorHandler() {
  auto* trigger = EntityCollections::FindByID<ShTrigger>(R().ReadInt32());
  if (!trigger) return;
  const engine::Color colour = R().ReadColor();
  if (trigger->clTrigger)
    trigger->clTrigger->SetColor(colour);
  else
    trigger->color = colour;
}

void ClManager::SetScaleHandler() {
  auto* scalable = EntityCollections::FindByID<ShScalable>(R().ReadInt32());
  if (!scalable) return;
  // A scale that is no number would spoil the object's pose for good.
  const engine::Vector3 scale = R().ReadVector3();
  if (!scale.IsFinite()) return;
  scalable->MainT()->SetLocalScale(scale);
}

void ClManager::DisarmHandler() {
  if (auto* explosive = EntityCollections::FindByID<ShExplosion>(R().ReadInt32()))
    explosive->Disarm();
}

void ClManager::DrawLineHandler() {
  const engine::Vector3 start = R().ReadVector3();
  const engine::Vector3 end = R().ReadVector3();
  const engine::Color colour = R().ReadColor();
  const float duration = R().ReadSingle();
  if (ui) ui->DrawLine(start, end, colour, duration);
}

void ClManager::AnimatorEnabledHandler() {
  engine::Animator* a = AnimatorOf(EntityCollections::FindByID(R().ReadInt32()));
  if (a) a->SetEnabled(R().ReadBoolean());
}

void ClManager::AnimatorFloatHandler() {
  engine::Animator* a = AnimatorOf(EntityCollections::FindByID(R().ReadInt32()));
  if (!a) return;
  const int32_t hash = R().ReadInt32();
  const float value = R().ReadSingle();
  if (auto* p = ParameterOf(*a, hash, engine::AnimatorParameterType::Float)) p->floatValue = value;
}

void ClManager::AnimatorIntHandler() {
  engine::Animator* a = AnimatorOf(EntityCollections::FindByID(R().ReadInt32()));
  if (!a) return;
  const int32_t hash = R().ReadInt32();
  const int32_t value = R().ReadInt32();
  if (auto* p = ParameterOf(*a, hash, engine::AnimatorParameterType::Int)) p->intValue = value;
}

void ClManager::AnimatorBoolHandler() {
  engine::Animator* a = AnimatorOf(EntityCollections::FindByID(R().ReadInt32()));
  if (!a) return;
  const int32_t hash = R().ReadInt32();
  const bool value = R().ReadBoolean();
  if (auto* p = ParameterOf(*a, hash, engine::AnimatorParameterType::Bool)) p->boolValue = value;
}

void ClManager::AnimatorTriggerHandler() {
  engine::Animator* a = AnimatorOf(EntityCollections::FindByID(R().ReadInt32()));
  if (!a) return;
  const int32_t hash = Util::GetPrefabIndex(R().ReadString());
  if (auto* p = ParameterOf(*a, hash, engine::AnimatorParameterType::Trigger)) p->boolValue = true;
}

void ClManager::AnimatorStateHandler() {
  ShEntity* e = EntityCollections::FindByID(R().ReadInt32());
  if (!e) return;
  const auto states = R().ReadBytesAndSize();
  if (states && e->clEntity) e->clEntity->DeserializeAnimator(*states);
}

void ClManager::VideoPlayHandler() {
  ShEntity* e = EntityCollections::FindByID(R().ReadInt32());
  if (!e) return;
  const std::string url = R().ReadString();
  const float start = R().ReadSingle();
  if (e->clEntity) e->clEntity->ClVideoPlay(url, start);
}

void ClManager::VideoStopHandler() {
  ShEntity* e = EntityCollections::FindByID(R().ReadInt32());
  if (e && e->clEntity && e->clEntity->HasVideoPlayer()) e->clEntity->ClVideoStop();
}

}  // namespace qw
