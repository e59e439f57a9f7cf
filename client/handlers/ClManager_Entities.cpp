// Replication: entities created, shown, hidden and destroyed as the server
// says. A record carries no length, so the client must know the entity's
// class to read it; a record of a class whose client part is not built yet
// ends the message with a log line instead of being misread. Indices and
// IDs from the server are checked before use.
#include <cmath>

#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "client/handlers/PlayerRecords.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShMountable.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "world/Place.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

// The records of AddEntity above the entity level's, base level first;
// false when the entity's class reads fields this client cannot read yet.
bool ReadClassData(ShEntity& e, MyReader& r) { return !e.clEntity || e.clEntity->ClEntityData(r); }

// The spine level of a shared half and of a client half: the server writes
// the extras of its level, which the client half reads when it is of the
// same level.
int Level(const ShEntity& e) {
  if (dynamic_cast<const ShMovable*>(&e)) return 3;
  if (dynamic_cast<const ShPhysical*>(&e)) return 2;
  return dynamic_cast<const ShMountable*>(&e) ? 1 : 0;
}
int Level(const ClEntity& c) {
  if (dynamic_cast<const ClMovable*>(&c)) return 3;
  if (dynamic_cast<const ClPhysical*>(&c)) return 2;
  return dynamic_cast<const ClMountable*>(&c) ? 1 : 0;
}

// The activation record, base level first; false when unreadable. An
// entity without a client half of its level still has its record read whole.
bool ReadActivation(ShEntity& e, MyReader& r, engine::Transform* place) {
  if (dynamic_cast<ShPlayer*>(&e) && !(e.clEntity && Level(*e.clEntity) == Level(e))) return false;
  if (e.clEntity && Level(*e.clEntity) == Level(e)) return e.clEntity->ClActivateEntity(r, place);
  if (!ClEntity::ReadActivationBase(e, r, place)) return false;
  if (dynamic_cast<ShMountable*>(&e)) {
    msg::cl::MountableActivation riders;
    msg::Read(r, riders);
  }
  if (auto* p = dynamic_cast<ShPhysical*>(&e)) {
    msg::cl::PhysicalActivation m;
    msg::Read(r, m);
    p->SetVelocity(m.velocity);
    p->SetAngularVelocity(m.angularVelocity);
  }
  if (auto* movable = dynamic_cast<ShMovable*>(&e)) {
    msg::cl::MovableActivation m;
    msg::Read(r, m);
    movable->health = m.health;
  }
  return true;
}

}  // namespace

void ClManager::AddEntityHandler(const msg::cl::AddEntity&, MyReader& r) { AddEntityRecord(r); }

void ClManager::AddEntityArray(const msg::cl::AddEntityArray&, MyReader& r) {
  while (r.Remaining() > 0)
    if (!AddEntityRecord(r)) return;
}

bool ClManager::AddEntityRecord(MyReader& r) {
  SceneManager* sm = SceneMgr();
  msg::cl::EntityRecord record;
  msg::Read(r, record);
  auto t = sm ? sm->GetEntity(record.index) : nullptr;
  if (!t) {
    EndJoin(DisconnectTypes::Incompatible, "Server using an unsupported AssetBundle");
    return false;
  }
  const int32_t id = record.entityID;
  // One entity per ID: a second one under a live ID would take its place.
  if (EntityCollections::FindByID(id)) {
    Log::Error("[CLIENT] Entity ID already in use: {0}", id);
    return false;
  }
  engine::GameObject* o = sm->Instantiate(t, nullptr, {}, engine::Quaternion::Identity());
  ShEntity* e = o ? o->GetComponent<ShEntity>() : nullptr;
  if (!e) {
    if (o) o->scene()->Destroy(o);
    Log::Error("[CLIENT] Cannot build entity {0} of {1}", id, t->name());
    return false;
  }
  o->SetName(t->name());
  e->PreInitialize(id, Shared(), this);
  ClEntity::ApplyEntityRecord(*e, record);
  // A record cut short throws past Dispatch: the half-built object goes
  // first, or every short record from the server would leave one behind.
  bool read = false;
  try {
    read = ReadClassData(*e, r);
  } catch (...) {
    o->scene()->Destroy(o);
    throw;
  }
  if (!read) {
    o->scene()->Destroy(o);
    Log::Error("[CLIENT] Cannot read the data of {0} yet", t->name());
    return false;
  }
  auto* player = dynamic_cast<ShPlayer*>(e);
  if (player) {
    try {
      read = ReadPlayerData(*player, r);
    } catch (...) {
      o->scene()->Destroy(o);
      throw;
    }
    if (!read) {
      o->scene()->Destroy(o);
      return false;
    }
  }
  e->Initialize();
  if (player && player->clEntity && player->clEntity->isMain) myPlayer = player;
  return true;
}

bool ClManager::ReadPlayerData(ShPlayer& player, MyReader& r) {
  msg::cl::PlayerRecord m;
  msg::Read(r, m);
  player.isHuman = m.isHuman;
  const bool main = m.isMain;
  player.username = m.username.str();
  player.displayName = m.displayName.str();
  const uint8_t job = m.job;
  player.profile = m.profile.str();
  if (main && myPlayer.Get()) {
    Log::Error("[CLIENT] A second own player: {0}", player.username);
    return false;
  }
  if (player.clEntity) player.clEntity->isMain = main;
  // A job the list lacks is logged; the player still exists.
  SetPlayerJob(player, job);
  return true;
}

bool ClManager::ReadPlayerActivation(ShPlayer& player, MyReader& r) {
  msg::cl::PlayerActivation m;
  msg::Read(r, m);
  const int32_t equipable = m.equipableIndex;
  const bool underbarrel = m.underbarrel;
  const bool pointing = m.pointing;
  const uint8_t mode = m.mode;
  const int32_t mountID = m.mountID;
  const uint8_t seat = m.seatOrStance;
  if (!m.attachments.valid() || !m.wearables.valid()) return false;
  const bool main = player.clEntity && player.clEntity->isMain;
  if (auto* a = dynamic_cast<engine::Animator*>(player.animator.Get()))
    a->SetBool("gesture", false);
  player.SetEquipable(equipable, !main);
  player_records::ApplyAttachments(player, m.attachments.span());
  if (ShEquipable* held = player.curEquipable.Get())
    if (ShUnderbarrel* u = held->curUnderbarrel.Get()) u->SetSetting(underbarrel);
  player_records::ApplyWearables(player, m.wearables.span());
  player.pointing = pointing;
  if (mode <= MoveMode::Zoom) player.mode = mode;
  ClientPlayerService* cl = player.clPlayer;
  if (mountID > 0) {
    auto* mount = EntityCollections::FindByID<ShMountable>(mountID);
    if (mount && seat < mount->seats.size()) {
      if (player.IsMounted() && (player.curMount.Get() != mount || player.seat != seat) && cl)
        cl->ClDismount();
      if (!player.IsMounted() && cl) cl->ClMount(mount, seat);
    }
  } else if (!player.IsDead()) {
    if (player.IsMounted() && cl) cl->ClDismount();
    if (seat < ShPlayer::kStanceCount && cl) cl->ClSetStance(static_cast<StanceIndex>(seat));
  }
  return true;
}

void ClManager::DestroyEntity(const msg::cl::DestroyEntity& m) {
  ShEntity* e = EntityCollections::FindByID(m.entityID);
  if (!e) return;
  // A departed player's voice goes with him.
  if (dynamic_cast<ShPlayer*>(e)) voiceRings.erase(m.entityID);
  e->Destroy();
}

void ClManager::ActivateEntity(const msg::cl::ActivateEntity& m, MyReader& r) {
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  const int32_t placeIndex = m.placeIndex;
  if (placeIndex < 0 || placeIndex >= static_cast<int32_t>(sm->places.size())) {
    Log::Error("[CLIENT] Activate entity in no place: {0}", placeIndex);
    return;
  }
  engine::Transform* old = activateParent.Get();
  engine::GameObject* placeObject = sm->places[static_cast<size_t>(placeIndex)]->object();
  if (!placeObject) return;
  engine::Transform* place = placeObject->transform();
  activateParent = place;
  place->gameObject()->SetActive(true);
  // One place is shown at a time: the one the player is in.
  if (old && old != place) old->gameObject()->SetActive(false);
  while (r.Remaining() > 0) {
    msg::cl::EntityID head;
    msg::Read(r, head);
    const int32_t id = head.entityID;
    ShEntity* e = EntityCollections::FindByID(id);
    if (!e) {
      Log::Error("[CLIENT] Activate entity not found: {0}", id);
      return;
    }
    if (!ReadActivation(*e, r, place)) {
      Log::Error("[CLIENT] Cannot read the activation of {0} yet", id);
      return;
    }
    if (auto* player = dynamic_cast<ShPlayer*>(e); player && !ReadPlayerActivation(*player, r)) {
      Log::Error("[CLIENT] Activation of player {0} dropped", id);
      return;
    }
  }
}

void ClManager::DeactivateEntity(const msg::cl::DeactivateEntity&, MyReader& r) {
  while (r.Remaining() > 0) {
    msg::cl::EntityID record;
    msg::Read(r, record);
    const int32_t id = record.entityID;
    ShEntity* e = EntityCollections::FindByID(id);
    if (!e) {
      Log::Error("[CLIENT] Deactivate entity not found: {0}", id);
      continue;
    }
    e->CleanUp();
    e->gameObject()->SetActive(false);
    e->transform()->SetParent(nullptr);
  }
}

engine::Transform* ClManager::PlaceT(int32_t index) const {
  SceneManager* sm = SceneMgr();
  if (!sm || index < 0 || index >= static_cast<int32_t>(sm->places.size())) {
    Log::Error("[CLIENT] No place {0}", index);
    return nullptr;
  }
  engine::GameObject* o = sm->places[static_cast<size_t>(index)]->object();
  return o ? o->transform() : nullptr;
}

namespace {

bool Finite(engine::Vector3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(engine::Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// A pose that is no number would put the body nowhere, for good.
bool FinitePose(const char* what, engine::Vector3 position, engine::Quaternion rotation) {
  if (Finite(position) && Finite(rotation)) return true;
  Log::Error("[CLIENT] {0} to no place refused", what);
  return false;
}

}  // namespace

void ClManager::Relocate(const msg::cl::Relocate& m) {
  ShEntity* e = EntityCollections::FindByID(m.entityID);
  if (!e || !FinitePose("Relocate", m.position, m.rotation)) return;
  if (e->clEntity)
    e->clEntity->ClRelocate(m.position, m.rotation);
  else
    e->SetTransform(m.position, m.rotation, true);
}

void ClManager::Spawn(const msg::cl::Spawn& m) {
  ShEntity* e = EntityCollections::FindByID(m.entityID);
  if (!e || !FinitePose("Spawn", m.position, m.rotation)) return;
  if (engine::Transform* place = PlaceT(m.placeIndex)) e->Spawn(m.position, m.rotation, place);
}

void ClManager::Restore(const msg::cl::Restore& m) {
  ShEntity* e = EntityCollections::FindByID(m.entityID);
  if (!e || !FinitePose("Restore", m.position, m.rotation)) return;
  if (engine::Transform* place = PlaceT(m.placeIndex)) e->Restore(m.position, m.rotation, place);
}

void ClManager::UpdateSmooth(const msg::cl::UpdateSmooth&, MyReader& r) {
  ShPlayer* local = myPlayer.Get();
  // What this client simulates itself (its player, what that player
  // drives) and what it does not show are skipped.
  msg::cl::PoseRecord pose;
  while (r.Remaining() > 0) {
    msg::Read(r, pose);
    auto* p = EntityCollections::FindByID<ShPhysical>(pose.entityID);
    auto* cl = p ? dynamic_cast<ClPhysical*>(p->clEntity) : nullptr;
    if (!cl || !p->isActiveAndEnabled() || (local && (p == local || p->controller == local)) ||
        !Finite(pose.position) || !Finite(pose.rotation))
      continue;
    cl->UpdateLatestState(pose.position, pose.rotation);
  }
}

void ClManager::RepositionSelf(const msg::cl::RepositionSelf& m) {
  if (!FinitePose("Reposition", m.position, m.rotation)) return;
  if (ShPlayer* local = myPlayer.Get())
    local->GetControlled()->SetTransform(m.position, m.rotation, false);
}

void ClManager::Force(const msg::cl::Force& m) {
  if (!Finite(m.force)) return;
  if (ShPlayer* local = myPlayer.Get())
    if (auto* p = dynamic_cast<ShPhysical*>(local->GetControlled())) p->AddForce(m.force);
}

}  // namespace qw
