/*
 * Manages seats, the controller, the clip and firing for whatever can be occupied, held or fired.
 * Initialize resolves template paths to objects and sizes the occupant list; Mounted and
 * Dismounted then fill and free seats, and seat 0 alone sets the controller. Firing takes two
 * steps: CanUse checks the lock time and clip, then MountFire spends the shot, sets the next lock
 * time, and spawns objects on the server or plays effects on a client. The controller also decides
 * who is told about ammunition changes and what the turret follows.
 */
#include "entities/core/ShMountable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "entities/core/ClPhysical.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvMountable.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "foundation/Util.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClientPlay.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {

bool Seated(StanceIndex s) {
  return s == StanceIndex::SitMovable || s == StanceIndex::SitFixed ||
         s == StanceIndex::SitMotorcycle || s == StanceIndex::SitKart;
}

double Now() { return engine::Time::Get().time(); }

}  // namespace

float ShMountable::Range() const { return Util::visibleRange; }

bool ShMountable::IsSimulated() const {
  // The server simulates everything; a client simulates a synchronised body only while its own
  // player is the controller.
  if (ShManager::isServer || !SyncTransform()) return true;
  return controller && controller->IsClientMain();
}

bool ShMountable::OutsideController() const {
  // A player is its own controller, so the comparison with this tells a real holder or driver from
  // that case.
  return controller && static_cast<const ShEntity*>(controller.Get()) != this;
}

void ShMountable::PreInitialize(int32_t id, ShManager* sharedManager,
                                engine::Component* roleManager) {
  ShEntity::PreInitialize(id, sharedManager, roleManager);
  // Null when the half is of a less specific type, so users of svMountable and clMountable check
  // them first.
  svMountable = dynamic_cast<SvMountable*>(svEntity);
  if (svMountable) svMountable->mountable = this;
  clMountable = dynamic_cast<ClMountable*>(clEntity);
  if (clMountable) clMountable->mountable = this;
}

void ShMountable::Initialize() {
  // Template paths to the objects they name; a path that names nothing stays null.
  auto find = [this](const std::string& path) -> engine::Transform* {
    if (path.empty()) return nullptr;
    engine::Transform* t = MainT()->Find(path);
    if (!t) engine::Log::Warn("[SM] {0} has no object {1}", Go()->name(), path);
    return t;
  };
  for (Seat& s : seats) s.seatPositionT = find(s.seatPosition);
  for (ThrownEntity& w : thrownEntities) w.startPositionT = find(w.startPosition);
  turretT = find(turret);
  barrelT = find(barrel);
  exitTransform = find(exit);
  if (engine::Transform* t = find(hideInteriorPath)) hideInterior = t->gameObject();

  // Done before the bounds are extended below, so the seat cubes there already include the raise.
  if (!mobsUpdate)
    for (Seat& s : seats)
      if (s.seatPositionT && Seated(s.stanceIndex))
        s.seatPositionT->SetPosition(s.seatPositionT->position() +
                                     s.seatPositionT->up() * kSeatRaise);
  // Sized to match the seats, so a seat index is valid in both lists.
  occupants.assign(seats.size(), nullptr);
  ShEntity::Initialize();
  // An entity that still has no collider after the base step gets one box, and the collider list
  // is then refreshed.
  if (colliders.empty()) {
    Go()->AddComponent<engine::BoxCollider>();
    UpdateMainColliders();
  }
  for (Seat& s : seats) {
    if (!s.seatPositionT) continue;
    // Seats start inactive because nobody sits in them yet; Mounted switches them on.
    s.seatPositionT->gameObject()->SetActive(false);
    const engine::Vector3 local = MainT()->InverseTransformPoint(s.seatPositionT->position());
    // Makes room for a rider: the cube is centred 3 above the seat with an edge of 2.5, so it
    // covers local heights 1.75 to 4.25 over the seat.
    engine::Bounds cube;
    cube.center = local + engine::Vector3{0, kSeatBoundsHeight, 0};
    cube.size = {kSeatBoundsEdge, kSeatBoundsEdge, kSeatBoundsEdge};
    bounds.Encapsulate(cube);
  }
}

void ShMountable::Spawn(engine::Vector3 position, engine::Quaternion rotation,
                        engine::Transform* place) {
  ShEntity::Spawn(position, rotation, place);
  // Only the server rearms, and clients learn of it through the message Rearm sends.
  if (ShManager::isServer && HasWeapons() && !IsTransport()) StartRoutine(RearmRoutine());
  ResetAmmo();
}

void ShMountable::CleanUp() {
  ShEntity::CleanUp();
  // Riders are released on the server only.
  if (ShManager::isServer && svMountable) svMountable->DismountAll();
}

void ShMountable::Mounted(ShPlayer* occupant, int seatIndex) {
  if (seatIndex < 0 || seatIndex >= static_cast<int>(seats.size())) return;
  // Covers a call made before Initialize has sized the list.
  if (occupants.size() < seats.size()) occupants.resize(seats.size(), nullptr);
  if (engine::Transform* t = seats[static_cast<size_t>(seatIndex)].seatPositionT)
    t->gameObject()->SetActive(true);
  occupants[static_cast<size_t>(seatIndex)] = occupant;
  // Passengers stop here: only seat 0 changes the controller, the damage credit, the inputs and
  // the turret.
  if (seatIndex != 0) return;
  controller = occupant;
  // Damage done with the mount is credited to its driver.
  if (ShManager::isServer && svEntity) svEntity->thrower = occupant;
  ResetInputs();
  // The turret's own routine: it ends with the turret, gunner or not.
  if (barrelT && occupant) {
    // A routine left from an earlier driver is stopped first, so two never turn the same turret.
    if (turretRoutine_) StopRoutine(turretRoutine_);
    turretRoutine_ = StartRoutine(MoveTurret());
  }
}

void ShMountable::Dismounted(int seatIndex) {
  // Checked against occupants here and against seats below, since the two lists can differ in
  // length.
  if (seatIndex < 0 || seatIndex >= static_cast<int>(occupants.size())) return;
  if (seatIndex < static_cast<int>(seats.size()))
    if (engine::Transform* t = seats[static_cast<size_t>(seatIndex)].seatPositionT)
      t->gameObject()->SetActive(false);
  occupants[static_cast<size_t>(seatIndex)] = nullptr;
  // The turret routine is not stopped here; its loop ends by itself once it finds no controller.
  if (seatIndex == 0) controller = nullptr;
}

int ShMountable::SeatIndex(const ShPlayer* occupant) const {
  // A null occupant gives -1 rather than matching a free slot, which also holds null.
  for (size_t i = 0; i < occupants.size(); ++i)
    if (occupant && occupants[i] == occupant) return static_cast<int>(i);
  return -1;
}

bool ShMountable::IsAccessible(const ShPlayer*, bool) const { return !IsDead(); }

// Draws a weapon on each call, independently of WeaponTransform, so with several weapons the two
// results can belong to different ones. A missing template, or a spawnVelocity that is absent or
// not a number, gives 0.
float ShMountable::ThrownVelocity() const {
  if (!HasWeapons()) return 0;
  const ThrownEntity& w = thrownEntities[static_cast<size_t>(
      Util::RandomRange(0, static_cast<int>(thrownEntities.size())))];
  SceneManager* sm = SceneManager::Current();
  auto t = sm ? sm->GetEntity(w.thrownName) : nullptr;
  if (!t || !t->shared()) return 0;
  const engine::Json& p = t->shared()->properties;
  auto it = p.find("spawnVelocity");
  return it != p.end() && it->is_number() ? it->get<float>() : 0;
}

engine::Transform* ShMountable::WeaponTransform() const {
  if (!HasWeapons()) return GetRotationT();
  const ThrownEntity& w = thrownEntities[static_cast<size_t>(
      Util::RandomRange(0, static_cast<int>(thrownEntities.size())))];
  return w.startPositionT ? w.startPositionT : GetRotationT();
}

// Not a pure query: on an empty clip it also sets the 0.5 s lock, so holding the trigger clicks
// about twice a second instead of at every call. A negative clip gives false with neither lock nor
// click.
bool ShMountable::CanUse() {
  const double now = Now();
  if (now > nextFire && currentClip > 0) {
    // A placed mount always can; a held item only while its holder can.
    if (isWorldEntity) return true;
    ShPlayer* c = controller.Get();
    return c && c->CanFireHeld(MustAim());
  }
  if (currentClip == 0 && now > nextFire) {
    IncrementFireTime(kEmptyClipLock);
    if (!ShManager::isServer && controller && controller->IsClientMain()) EmptyClipUsed();
  }
  return false;
}

void ShMountable::EmptyClipUsed() {
  if (ItemClientService* s = ItemClientService::Current()) s->PlayerClickSound();
}

// The server shortens the wait for a human, so a 0.5 s delay becomes 0.35 s there while that
// player's own client waits the full 0.5 s. On a client, mountables the local player does not
// control keep their old time.
void ShMountable::IncrementFireTime(float delay) {
  const double now = Now();
  if (ShManager::isServer) {
    nextFire = now + (controller && controller->isHuman ? Util::serverFudge * delay : delay);
  } else if (controller && controller->IsClientMain()) {
    nextFire = now + delay;
  }
}

void ShMountable::DeltaClip(int delta) {
  // A server's change never wraps the count.
  currentClip = static_cast<int>(std::clamp<int64_t>(int64_t{currentClip} + delta,
                                                     std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
  // Only clip users are held to 0..clipSize; for the others the count may pass either end.
  if (UseClips()) currentClip = std::clamp(currentClip, 0, clipSize);
}

void ShMountable::UpdatePrimaryAmmo(int delta) {
  DeltaClip(delta);
  if (ShManager::isServer) return;
  // The heads-up display shows the local player's own ammunition only.
  if (controller && controller->IsClientMain())
    if (ItemClientService* s = ItemClientService::Current()) s->UpdatePrimaryAmmo();
}

void ShMountable::UpdateSecondaryAmmo(int delta) {
  DeltaClip(delta);
  if (ShManager::isServer) return;
  if (controller && controller->IsClientMain())
    if (ItemClientService* s = ItemClientService::Current()) s->UpdateSecondaryAmmo();
}

void ShMountable::Rearm(float fraction) {
  // A full clip returns early, so no message with a zero change is sent.
  if (currentClip >= clipSize || !HasWeapons()) return;
  const int before = currentClip;
  // Single precision, so that a tenth of 10 is exactly one shot.
  const float wanted = static_cast<float>(clipSize) * fraction;
  // Rounds up and then caps: with clipSize 25 and fraction 0.1, 2.5 becomes 3 shots, but from 24
  // only 1 fits. The message carries the shots really added, here 1.
  currentClip = std::min(currentClip + static_cast<int>(std::ceil(wanted)), clipSize);
  if (controller && controller->svEntity)
    controller->svEntity->Send(SvSendType::Self, Channel::Reliable,
                               msg::cl::UpdateAmmo{currentClip - before, 0});
}

void ShMountable::UpdateAmmo() {
  if (!ShManager::isServer || ServersideAmmo()) return;
  if (controller && controller->svEntity)
    controller->svEntity->Send(SvSendType::Self, Channel::Reliable,
                               msg::cl::UpdateAmmo{1, AmmoItem()});
}

void ShMountable::MountFire() {
  ShPlayer* c = controller.Get();
  if (!c) return;
  const bool underbarrel = dynamic_cast<ShUnderbarrel*>(this) != nullptr;
  if (c->IsSimulated()) {
    // A shot costs one inventory item if an ammunition item is set, else one from the clip. An
    // underbarrel without an ammunition item spends nothing here.
    if (const int32_t ammo = AmmoItem(); ammo != 0)
      c->TransferItem(DeltaInv::RemoveFromMe, ammo, 1, ServersideAmmo());
    else if (!underbarrel)
      UpdateSecondaryAmmo(-1);
    c->SendFire(index);
    IncrementFireTime(thrownDelay);
  }
  if (ShManager::isServer) {
    SceneManager* sm = SceneManager::Current();
    EntityLifeService* life = c->svEntity ? c->svEntity->LifeService() : nullptr;
    if (!sm || !life) return;
    for (const ThrownEntity& w : thrownEntities) {
      auto t = sm->GetEntity(w.thrownName);
      // An unknown template skips that weapon only; the rest still fire.
      if (!t) continue;
      engine::Transform* muzzle = w.startPositionT ? w.startPositionT : MainT();
      // An underbarrel launches from the holder's own origin and rotation, not from the weapon's
      // muzzle object.
      if (underbarrel)
        life->AddNewEntity(t, c->GetPlace(), c->OriginOffset(), c->GetRotation(), false, c, true);
      else
        life->AddNewEntity(t, c->GetPlace(), muzzle->position(), muzzle->rotation(), false, c,
                           true);
    }
    return;
  }
  // Clients only from here on, since the server returned above. A weapon without a muzzle object
  // shows no effect, although the server still fires it from the main transform.
  ItemClientService::PlayPath(MainT(), thrownSound);
  if (ItemClientService* s = ItemClientService::Current())
    for (const ThrownEntity& w : thrownEntities)
      if (w.fireEffect != FireEffect::None && w.startPositionT)
        s->PlayFireEffect(static_cast<int>(w.fireEffect), w.startPositionT);
}

engine::Routine ShMountable::RearmRoutine() {
  // Waits before the first refill. Each round adds at least a tenth of the clip, rounded up, so an
  // empty clip that is not fired is full after at most ten rounds, about 30 s.
  co_await engine::WaitSeconds{kRearmDelay};
  while (!IsDead()) {
    Rearm(kRearmFraction);
    co_await engine::WaitSeconds{kRearmDelay};
  }
}

engine::Routine ShMountable::MoveTurret() {
  while (controller) {
    ShPlayer* c = controller.Get();
    if (turretT) {
      // The turret takes the controller's body rotation and the barrel adds the view's local
      // rotation on top. Without a turret, the barrel takes the view's whole world rotation
      // instead.
      turretT->SetRotation(c->GetRotation());
      if (barrelT && c->ViewT()) barrelT->SetLocalRotation(c->ViewT()->localRotation());
    } else if (barrelT && c->ViewT()) {
      barrelT->SetRotation(c->ViewT()->rotation());
    }
    // The controller is tested again after each frame, as it may have left or been destroyed
    // meanwhile.
    co_await engine::NextFrame{};
  }
  // Marks the routine as ended, so the next Mounted does not try to stop it.
  turretRoutine_ = 0;
}

bool ShMountable::CanSpawn(engine::Vector3 position, engine::Quaternion rotation) const {
  // The box is lifted by 0.5, so for an upright pose the floor at the bottom of the bounds does
  // not count as an obstacle.
  const engine::Vector3 center = position + bounds.center + engine::Vector3{0, 0.5f, 0};
  return !engine::Physics::CheckBox(*gameObject()->scene(), center, bounds.extents(), rotation,
                                    MaskIndex::hard);
}

}  // namespace qw
