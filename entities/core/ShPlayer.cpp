/*
 * Answers what a player may do at the moment and carries it through setup, spawn, restore,
 * clean-up and death. The life-cycle overrides call the ShMovable version and add the player's
 * part around it, with the server and client branches working through svPlayer and clPlayer. While
 * the player is mounted, grounding, velocity and mount health are read from the mount instead.
 * PreInitialize must run before Initialize, since it finds the services, the view transform and
 * the capsule that the later steps use.
 */
#include "entities/core/ShPlayer.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/SvEntity.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "world/ApartmentPlace.h"
#include "world/EntityParameters.h"
#include "world/PerlinNoise.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

// ---- conditions and accessors ----------------------------------------------

bool ShPlayer::InOwnApartment() const {
  // The cast also turns a null place into false. The loop compares the copy and not the apartment,
  // so standing in another player's copy of the same apartment does not count.
  const Place* place = GetPlace();
  if (!dynamic_cast<const ApartmentPlace*>(place)) return false;
  for (const auto& [apartment, copy] : ownedApartments)
    if (copy == place) return true;
  return false;
}

int ShPlayer::PlaceItemCount() const { return ShManager::PlaceItemCount(GetPlace()); }

int ShPlayer::GetPlaceItemLimit() const {
  // The limit applies only inside the player's own copy; with no place, or in any other one, it is
  // 0.
  const Place* place = GetPlace();
  if (!place) return 0;
  for (const auto& [apartment, copy] : ownedApartments)
    if (copy == place && apartment) return apartment->ApartmentLimit();
  return 0;
}

bool ShPlayer::IsMountArmed() const {
  ShMountable* m = curMount.Get();
  return IsSeatedFirst() && m && m->HasWeapons();
}

ShMountable* ShPlayer::ActiveWeapon() const {
  if (IsMountArmed()) return curMount.Get();
  return HeldItem();
}

// On foot this is true whatever the stance. A rider may fire the held item unless seat 0 controls
// the mount's own weapons or the stance faces fixed forward.
bool ShPlayer::CanFireEquipable() const {
  ShMountable* m = curMount.Get();
  if (!m) return true;
  return !IsMountArmed() && !stance.fixedForward;
}

// A player is itself a ShMovable, so dragging another player from seat 0 also counts as driving,
// and GetControlled then returns the dragged player.
bool ShPlayer::IsDriving() const {
  ShMountable* m = curMount.Get();
  return m && dynamic_cast<ShMovable*>(m) && seat == 0;
}

bool ShPlayer::IsFlying() const {
  ShMountable* m = curMount.Get();
  return m && seat == 0 && m->IsAircraft();
}

bool ShPlayer::IsDragging() const { return dynamic_cast<ShPlayer*>(curMount.Get()) != nullptr; }

bool ShPlayer::IsHiddenInterior() const {
  ShMountable* m = curMount.Get();
  return m && seat == 0 && m->HasHiddenInterior();
}

ShMountable* ShPlayer::GetControlled() const {
  ShMountable* m = curMount.Get();
  if (m && seat == 0 && dynamic_cast<ShMovable*>(m)) return m;
  return const_cast<ShPlayer*>(this);
}

// Tests ground directly, because Grounded() is also true under water: a swimmer can jump but not
// crouch.
bool ShPlayer::CanCrouch() const {
  return !IsMounted() && !isUnderwater && ground != nullptr && !OutsideController();
}

bool ShPlayer::CanJump() const {
  return !IsMounted() && Grounded() && IsUp() && !OutsideController();
}

bool ShPlayer::CanDeploy() const {
  return !IsMounted() && !Grounded() && IsUp() && !IsRestrained() && !OutsideController();
}

bool ShPlayer::CanFollow() const { return !isHuman && !boss && !Shop() && IsMobile(); }

// The ID is the second noise coordinate, so players sampled at the same time follow different
// curves. Without a scene manager the time is 0 and the value for an ID stays constant.
float ShPlayer::Perlin(float scale) const {
  SceneManager* sm = SceneManager::Current();
  const float t = sm ? static_cast<float>(sm->time) : 0.0f;
  return PerlinNoise::Sample(t * scale, static_cast<float>(ID));
}

engine::Vector3 ShPlayer::OriginOffset() const {
  engine::Transform* eye = originT ? originT : ViewT();
  const engine::Vector3 from = eye->position();
  if (auto hit = engine::Physics::Raycast(*gameObject()->scene(), from, eye->forward(), 2,
                                          MaskIndex::hitscan))
    return hit->point;
  return from + ViewT()->forward() * 2.0f;
}

bool ShPlayer::CanFireHeld(bool mustAim) const {
  return !switching && mode != MoveMode::Positive && IsUp() && !(mustAim && stance.fixedForward);
}

// ---- overrides ---------------------------------------------------------------

std::unique_ptr<qw::Parameters> ShPlayer::Parameters() const {
  return std::make_unique<PlayerParameters>(*Go());
}

bool ShPlayer::Grounded() const {
  if (ShMountable* m = curMount.Get()) return m->Grounded();
  return ShMovable::Grounded();
}

// The handle reads as null once the watched player is destroyed, and the view falls back to this
// player.
ShEntity* ShPlayer::SpecEntity() {
  ShPlayer* p = specPlayer.Get();
  return p ? static_cast<ShEntity*>(p) : this;
}

engine::Vector3 ShPlayer::Velocity() const {
  if (ShMountable* m = curMount.Get()) return m->Velocity();
  return ShMovable::Velocity();
}

engine::Vector3 ShPlayer::GetOrigin() const {
  return originT ? originT->position() : ShMovable::GetOrigin();
}

ShMountable* ShPlayer::GetMount() const {
  if (ShMountable* m = curMount.Get()) return m;
  return const_cast<ShPlayer*>(this);
}

float ShPlayer::MountHealth() const {
  if (ShMountable* m = curMount.Get()) return m->MountHealth();
  return health;
}

// Measured down from the eyes, not up from the pivot: eyes at height 10 put the waterline at 8.1.
engine::Vector3 ShPlayer::Waterline() const {
  return GetOrigin() - engine::Vector3{0, kWaterlineDrop, 0};
}

void ShPlayer::UpdatePhysics() {
  ShMovable::UpdatePhysics();
  if (!ShManager::isServer && clPlayer) clPlayer->SetSwimming(isUnderwater);
}

// Unties the player from its ground joint, mount, follower or leader and open inventory or menus.
// It is also part of dying, through ShMovable::ShDie, so it has to work for a player who is not
// mounted and for one without a service.
void ShPlayer::CleanUp() {
  ShMovable::CleanUp();
  DestroyJoint(false);
  if (IsMounted()) {
    if (ShManager::isServer)
      Dismount();
    else if (clPlayer)
      clPlayer->ClDismount();
    else
      Dismount();
  }
  if (ShManager::isServer) {
    if (ServerPlayerService* sv = svPlayer) {
      if (!isHuman) sv->SetState(static_cast<int>(StateIndex::Null));
      sv->CloseInventoryForCleanUp();
      sv->SvMinigameStop(false);
      sv->CleanupCall();
      // When this player leads, the follower forgets it and its AI starts over. Only a player
      // without a follower lets go of its own leader.
      if (ShPlayer* follower = sv->Follower()) {
        if (follower->svPlayer) {
          follower->svPlayer->ClearLeader();
          follower->svPlayer->ResetAI();
        }
      } else if (sv->Leader()) {
        sv->ClearLeader();
        sv->ResetAI();
      }
      sv->DestroyMarkers();
    }
  } else if (IsClientMain() && clPlayer) {
    clPlayer->CloseMenu();
    clPlayer->ClearHighlight();
    clPlayer->ResetTouchInput();
  }
}

void ShPlayer::Restore(engine::Vector3 position, engine::Quaternion rotation,
                       engine::Transform* place) {
  // The base call may spawn a dead or inactive body, so the stance is set afterwards and the
  // player ends up standing on either path.
  ShMovable::Restore(position, rotation, place);
  if (ShManager::isServer) {
    SetStance(StanceIndex::Stand);
    if (!isHuman && svPlayer) svPlayer->ResetAI();
  } else if (clPlayer) {
    clPlayer->ClSetStance(StanceIndex::Stand);
  } else {
    SetStance(StanceIndex::Stand);
  }
}

void ShPlayer::DestroyExtras() {
  if (clPlayer) clPlayer->DestroyNameLabel();
  std::vector<engine::SkinnedMeshRenderer*> skinned;
  MainT()->gameObject()->GetComponentsInChildren(skinned, true);
  for (engine::SkinnedMeshRenderer* mesh : skinned) {
    engine::Transform* skeleton = mesh->rootBone.Get();
    // The bones of a skinned mesh can hang under a separate root that has to go with it. The main
    // transform and the view are spared, since the player still needs both once the extras are
    // gone.
    if (skeleton && skeleton != MainT() && skeleton != rotationT)
      skeleton->gameObject()->scene()->Destroy(skeleton->gameObject());
    mesh->gameObject()->scene()->Destroy(mesh);
  }
  ShMovable::DestroyExtras();
}

// Turns the view and leaves the body as it is, unless the template has no view transform; then the
// main transform turns.
void ShPlayer::SetRotation(engine::Quaternion rotation) { ViewT()->SetRotation(rotation); }

void ShPlayer::Destroy() {
  ShMovable::Destroy();
  EntityCollections::RemovePlayer(this);
}

void ShPlayer::PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) {
  ShMovable::PreInitialize(id, sharedManager, roleManager);
  // The server service is either attached to the entity or is the entity itself, so the cast is
  // the second try. Either service pointer may stay null, which is why later code tests it before
  // use.
  svPlayer = svEntity ? svEntity->playerService : nullptr;
  if (!svPlayer) svPlayer = dynamic_cast<ServerPlayerService*>(svEntity);
  clPlayer = dynamic_cast<ClientPlayerService*>(clEntity);
  FindTemplateParts();
  const Template* h = Hands();
  if (!h && manager) h = manager->hands.get();
  std::vector<int> nullAttachments;
  for (int type = 0; type < AttachmentType::Count; ++type) {
    const auto& t = manager ? manager->nullAttachment[static_cast<size_t>(type)] : nullptr;
    nullAttachments.push_back(t ? Util::GetPrefabIndex(t->name()) : 0);
  }
  const int handsIndex = h ? Util::GetPrefabIndex(h->name()) : 0;
  // Each binding starts with the hands and one null attachment per type; a missing template gives
  // index 0.
  for (Binding& b : bindings) b = Binding(handsIndex, nullAttachments);
}

void ShPlayer::FindTemplateParts() {
  auto find = [this](const std::string& path) -> engine::Transform* {
    if (path.empty()) return nullptr;
    engine::Transform* t = MainT()->Find(path);
    if (!t) engine::Log::Warn("[SM] {0} has no object {1}", Go()->name(), path);
    return t;
  };
  rotationT = find(rotationTPath);
  weaponBone = find(weaponBonePath);
  originT = find(originTPath);
  // An empty path means the collider sits on the root. A path that finds nothing does not fall
  // back to the root: capsule stays null and Initialize builds the stances with size 0.
  engine::Transform* capsuleT = capsulePath.empty() ? MainT() : find(capsulePath);
  capsule = capsuleT ? capsuleT->gameObject()->GetComponent<engine::CapsuleCollider>() : nullptr;
}

void ShPlayer::UpdateMainColliders() {
  ShMovable::UpdateMainColliders();
  headCollider = rotationT ? rotationT->gameObject()->GetComponent<engine::Collider>() : nullptr;
  if (headCollider) colliders.push_back(headCollider);
}

void ShPlayer::Initialize() {
  const engine::Vector3 s = rotationT ? rotationT->localPosition() : engine::Vector3{};
  float standSize = 0, radius = 0;
  if (capsule) {
    radius = capsule->radius;
    // BuildStances expects the height for humans and the radius for other types.
    standSize = characterType == CharacterType::Human ? capsule->height : capsule->radius;
  }
  stances = BuildStances(characterType, s, standSize, radius);
  // Stance and controller are set before the base Initialize, so whatever runs from there already
  // finds them.
  stance = stances[0];
  controller = this;  // a player controls itself
  specPlayer = engine::Handle<ShPlayer>(this);
  ShMovable::Initialize();
  UpdateColliderLayer();
  EntityCollections::AddPlayer(this);
  // A hands name that is no weapon would leave the player holding nothing,
  // which every later use of the held item would trip over.
  const Template* h = Hands();
  if (!h && manager && manager->hands) {
    engine::Log::Error("[SM] {0}: hands {1} is not a weapon; holding the default hands",
                       Go()->name(), hands);
    h = manager->hands.get();
  }
  if (h) SetEquipable(Util::GetPrefabIndex(h->name()), true);
}

void ShPlayer::Spawn(engine::Vector3 position, engine::Quaternion rotation,
                     engine::Transform* place) {
  switching = false;
  armSway = false;
  const bool wasDead = IsDead();
  // A dead or inactive body spawns again from inside its restore; only the
  // outermost spawn goes on, so the routines start once.
  ++spawnDepth_;
  ShMovable::Spawn(position, rotation, place);
  // If the base call spawns again, the counter goes from 1 to 2; the inner call lowers it to 1 and
  // returns here, and the outer one reaches 0 and goes on.
  if (--spawnDepth_ > 0) return;
  // Uses the state from before the base call, which may have revived the body. A player spawned
  // while alive keeps crimes and injuries.
  if (wasDead) {
    ClearCrimes();
    ClearInjuries();
  }
  if (ShManager::isServer) {
    if (ServerPlayerService* sv = svPlayer) {
      // A computer-controlled character gets its mount and job before RunState is called.
      if (!isHuman) {
        if (ShMountable* target = sv->TargetMount()) sv->SvMount(target, 0);
        sv->SvTrySetJob(sv->SpawnJobIndex(), true, false);
        sv->RunState();
      }
      sv->JobOnSpawn();
      sv->Maintenance();
    }
    StartRoutine(InjuryMaintenance());
  } else if (ShManager::isClient) {
    if (clPlayer) clPlayer->Footsteps();
    if (IsClientMain()) {
      if (clPlayer) {
        clPlayer->RefreshEquipmentBar();
        clPlayer->SendUpdatesToServer();
      }
      // The server runs this routine for every player it spawns, a client only for its own.
      StartRoutine(InjuryMaintenance());
      if (clPlayer) clPlayer->RaycastEntities();
    }
    if (clPlayer && clPlayer->SpecMain()) clPlayer->ResetCamera();
  }
}

void ShPlayer::SetTransform(engine::Vector3 position, engine::Quaternion rotation,
                            bool zeroVelocity) {
  ShMovable::SetTransform(position, rotation, zeroVelocity);
  // relativeVelocity is stored apart from the body's velocity, so a full stop must clear it too or
  // the old speed would remain there.
  if (zeroVelocity) relativeVelocity = {};
}

bool ShPlayer::CanView(const ShPlayer*) const { return false; }

void ShPlayer::RestoreStats() {
  ShMovable::RestoreStats();
  // A full stat is 1; at 0.25 or less the third one makes the player slow (see IsSlow). The client
  // passes the same value through its service, one stat at a time.
  if (ShManager::isServer) {
    stats.fill(1);
  } else if (IsClientMain() && clPlayer) {
    for (int i = 0; i < kStatCount; ++i) clPlayer->UpdateStat(i, 1);
  }
}

void ShPlayer::HitEffect(engine::Collider* collider, DamageIndex damageType, engine::Vector3 point,
                         engine::Vector3 normal) {
  int pool = HitEffectIndex::Blood;
  // Blocking is tested before the shield, so a hit that meets both conditions shows the blocked
  // effect. Blood is what remains when neither applies.
  if (IsBlocking(damageType))
    pool = HitEffectIndex::Blocked;
  else if (IsShielded(damageType, collider))
    pool = HitEffectIndex::Sparks;
  if (!ShManager::isServer && clPlayer) clPlayer->PlayHitEffect(pool, point, normal);
}

void ShPlayer::ShDie(ShPlayer* attacker) {
  // The base call comes first, so handlers of PlayerDeath find the player cleaned up and at health
  // 0. Only the server raises that event here; a client sets the Dead stance instead.
  ShMovable::ShDie(attacker);
  if (ShManager::isServer) {
    GameEvents::Raise(GameSourceEvent::PlayerDeath, this, attacker);
  } else {
    if (IsClientMain() && clPlayer) clPlayer->PlayDeathSound();
    if (clPlayer)
      clPlayer->ClSetStance(StanceIndex::Dead);
    else
      SetStance(StanceIndex::Dead);
  }
}

}  // namespace qw
