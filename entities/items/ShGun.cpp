/*
 * Fires, reloads and traces guns, with server and clients running the same methods but branching
 * on isServer. Use spends ammunition and raises curRecoil, which FireOffset turns into wider
 * spread and the HandleRecoil routine lowers again frame by frame. HitCheck traces the shot: on a
 * client it shows effects and reports struck targets, on the server it deals damage. ShBallistic
 * replaces the straight ray with a stepped flight, played live first and re-traced from the
 * recorded offset when checkHitscan is set. Reloads are routines that share the reloading flag,
 * and clearing it stops an incremental one.
 */
#include "entities/items/ShGun.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShDestroyable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvDestroyable.h"
#include "foundation/ConstantSets.h"
#include "foundation/UtilMath.h"
#include "foundation/messages/ToClientWeapons.h"
#include "foundation/messages/ToServer.h"
#include "foundation/messages/ToServerItems.h"
#include "world/ShManager.h"

namespace qw {

namespace {

double Now() { return engine::Time::Get().time(); }

EntityClientService* Requests() {
  ShManager* m = ShManager::Current();
  return m ? dynamic_cast<EntityClientService*>(m->clManager.Get()) : nullptr;
}

void SetTrigger(ShPlayer* holder, const char* trigger) {
  if (!holder) return;
  if (auto* a = dynamic_cast<engine::Animator*>(holder->animator.Get())) a->SetTrigger(trigger);
}

constexpr const char* kAttachmentNames[AttachmentType::Count] = {"Muzzle", "Sight", "Underbarrel"};

}  // namespace

// ---- state and rules ----

void ShGun::OnEnable() {
  ShWeapon::OnEnable();
  // A gun put away in mid-reload must not come back with the flag still set, since CanReload would
  // refuse and a full-reload gun could neither fire nor aim.
  reloading = false;
}

bool ShGun::CanUse() {
  if (reloading && !incrementalReload) return false;
  return ShWeapon::CanUse();
}

bool ShGun::CanZoom() const {
  if (reloading && !incrementalReload) return false;
  return ShWeapon::CanZoom();
}

// AmmoTotal counts the cartridges in the clip as well, so currentClip must be below it: 7 in a
// clip of 30 with a total of 7 leaves nothing to load.
bool ShGun::CanReload() const {
  const ShPlayer* holder = controller.Get();
  return !reloading && currentClip < clipSize && holder && holder->IsUp() &&
         currentClip < AmmoTotal();
}

std::string ShGun::AmmoString() const {
  return std::to_string(currentClip) + "/" + std::to_string(AmmoTotal() - currentClip);
}

std::string ShGun::GetTooltip() const {
  std::string kinds;
  for (int i = 0; i < AttachmentType::Count; ++i) {
    if (static_cast<size_t>(i) >= attachmentPoints.size() ||
        attachmentPoints[static_cast<size_t>(i)].empty())
      continue;
    if (!kinds.empty()) kinds += ", ";
    kinds += kAttachmentNames[i];
  }
  return std::string(Util::Trim(ShWeapon::GetTooltip() + "\n" + kinds));
}

engine::Transform* ShGun::GetAttachmentPoint(int typeIndex) const {
  if (typeIndex < 0 || static_cast<size_t>(typeIndex) >= attachmentPoints.size()) return nullptr;
  const std::string& path = attachmentPoints[static_cast<size_t>(typeIndex)];
  return path.empty() ? nullptr : MainT()->Find(path);
}

void ShGun::InitializeOnPlayer(ShPlayer* player) {
  ShWeapon::InitializeOnPlayer(player);
  // A copy bound anew keeps one recoil routine.
  if (recoilRoutine_) StopRoutine(recoilRoutine_);
  recoilRoutine_ = player && player->IsSimulated() ? StartRoutine(HandleRecoil()) : 0;
}

engine::Vector2 ShGun::FireOffset() const {
  const ShManager* m = manager ? manager : ShManager::Current();
  if (!m) return {};
  const auto& table = m->randomVector;
  const int count = static_cast<int>(table.size());
  // The index depends only on ammunition and burst count, so two sides holding the same values and
  // table pick the same spread without sending it. A total of 30 with burst 2 in a table of 100
  // picks entry 32.
  int n = (AmmoTotal() + currentBurst) % count;
  // In C++ the remainder of a negative sum is negative or zero; adding count brings -3 to 97 in a
  // table of 100.
  if (n < 0) n += count;
  return table[static_cast<size_t>(n)] * (accuracy * accuracyFactor * curRecoil);
}

// ---- firing ----

void ShGun::Use() {
  ShWeapon::Use();
  // A shot ends an incremental reload: while the flag stays clear, ReloadRoutine leaves its loop
  // at the next check and a waiting LoadOne adds no cartridge.
  reloading = false;
  ShPlayer* holder = controller.Get();
  if (!holder) return;
  if (ShManager::isServer && holder->svEntity) {
    for (ShPlayer* p : holder->svEntity->GetLocalInRange<ShPlayer>(kFleeRange)) {
      if (p->isHuman || !p->svPlayer) continue;
      if (p->svPlayer->CurrentState() == static_cast<int>(StateIndex::Waypoint) &&
          p->svPlayer->JobGroupIndex() != static_cast<int>(GroupIndex::LawEnforcement))
        p->svPlayer->SetState(static_cast<int>(StateIndex::Flee));
    }
  }
  if (holder->IsSimulated()) {
    RemoveAmmo();
    // Crouching halves the kick: with recoil 0.4 and recoilFactor 1, a crouched shot lifts
    // curRecoil from 1 to 1.2 and a standing one to 1.4, capped at kMaxRecoil.
    const float r = holder->GetStanceIndex() == StanceIndex::Crouch ? recoil * 0.5f : recoil;
    curRecoil = std::min(curRecoil + r * recoilFactor, kMaxRecoil);
  }
}

ShDestroyable* ShGun::TargetOf(engine::Collider* collider) {
  return collider ? collider->gameObject()->GetComponentInParent<ShDestroyable>() : nullptr;
}

void ShGun::DrawTrail(engine::Vector3 end) const {
  ItemClientService* s = ItemClientService::Current();
  if (!s) return;
  const ShMuzzle* muzzle = curMuzzle.Get();
  engine::Transform* from = muzzle && muzzle->specialT ? muzzle->specialT : MainT();
  s->HitscanTrail(from->position(), end, Go());
}

bool ShGun::HitCheck(engine::Vector3& point, engine::Vector3& normal, engine::Collider*& collider) {
  ShPlayer* holder = controller.Get();
  if (!holder) return false;
  const engine::Vector3 direction = FireVector();
  const bool server = ShManager::isServer;
  // The server leaves a human's fresh shot to the shooter's client and traces it only when
  // checkHitscan is set; computer shooters are traced at once.
  if (server && !checkHitscan && holder->isHuman) return false;
  const engine::Vector3 origin = holder->GetOrigin();
  auto hit = engine::Physics::Raycast(*Go()->scene(), origin, direction, range, HitscanMask());
  if (!hit) {
    if (!server) DrawTrail(MainT()->position() + direction * range);
    return false;
  }
  point = hit->point;
  normal = hit->normal;
  collider = hit->collider;
  if (!server) DrawTrail(point);
  ShDestroyable* target = TargetOf(collider);
  if (!target) {
    if (!server)
      if (ItemClientService* s = ItemClientService::Current()) s->PlayDebris(point, normal);
    return false;
  }
  if (target == static_cast<ShEntity*>(holder)) return false;
  if (server) {
    if (!target->IsDead() && target->svDestroyable)
      target->svDestroyable->Damage(DamageProperty(), damage, holder, collider,
                                    holder->GetPosition(), point);
    // True even when the target was already dead and took no damage: the result says that a
    // destroyable other than the holder was struck.
    return true;
  }
  target->HitEffect(collider, DamageProperty(), point, normal);
  // Any client running this shows the hit, but only the shooter's own client reports it, so
  // onlookers do not send the same hit again.
  if (holder->IsClientMain())
    if (EntityClientService* s = Requests())
      s->Send(Channel::Reliable, msg::sv::CheckHitscan{target->ID, currentBurst});
  return true;
}

engine::Routine ShGun::HandleRecoil() {
  while (true) {
    ShPlayer* holder = controller.Get();
    if (!holder || holder->IsDead()) co_return;
    const float dt = engine::Time::Get().deltaTime();
    ItemClientService* s = ShManager::isServer ? nullptr : ItemClientService::Current();
    if (curRecoil > 1) {
      // The view is kicked only until nextFire, while curRecoil keeps relaxing afterwards. At
      // curRecoil 2 and a frame of 0.02 s, r is 0.04, halved to 0.02, and halved again to 0.01
      // when zoomed and not mounted.
      if (Now() <= nextFire) {
        float r = curRecoil * dt;
        if (!holder->IsMounted() && holder->mode == MoveMode::Zoom) r *= 0.5f;
        r *= 0.5f;
        const ShMountable* mount = holder->curMount.Get();
        const float limit = mount ? mount->viewAngleLimit : holder->viewAngleLimit;
        if (engine::Transform* view = holder->GetRotationT())
          Util::DeltaRotate(*view, kHRecoilFactor * r * recoveryFactor * (holder->Perlin(1) - 0.5f),
                            kVRecoilFactor * r * recoilFactor, limit);
      }
      if (s && holder->IsClientMain()) s->ScaleCrosshairs(curRecoil);
      curRecoil -= dt;
    }
    // Subtracting a whole frame can overshoot, as 1.01 less 0.02 gives 0.99, so the value is
    // pulled back to its resting 1 and the crosshairs with it.
    if (curRecoil < 1) {
      curRecoil = 1;
      if (s && holder->IsClientMain()) s->ScaleCrosshairs(1);
    }
    co_await engine::NextFrame{};
  }
}

// ---- reloading ----

void ShGun::SendReload() {
  ShPlayer* holder = controller.Get();
  if (holder && holder->svEntity)
    holder->svEntity->Send(SvSendType::Local, Channel::Reliable, msg::cl::Reload{holder->ID});
}

// A full reload sends its one Reload message here; an incremental one sends a message per
// cartridge from ReloadRoutine. A client therefore comes here again for each cartridge and runs
// LoadOne, which on that side merely clears the flag.
void ShGun::Reload() {
  ShPlayer* holder = controller.Get();
  reloading = true;
  if (!incrementalReload && holder) holder->CancelZoom();
  if (!ShManager::isServer) {
    SetTrigger(holder, incrementalReload ? "load" : "reload");
    StartRoutine(incrementalReload ? LoadOne() : ReloadRoutine());
    ItemClientService::PlayPath(MainT(), reloadSound);
    return;
  }
  if (!incrementalReload) SendReload();
  StartRoutine(ReloadRoutine());
}

engine::Routine ShGun::ReloadRoutine() {
  if (!incrementalReload) {
    co_await engine::WaitSeconds{kReloadTime};
    ShPlayer* holder = controller.Get();
    // The holder is looked up again after the wait, as he may be gone or down by then; nothing is
    // loaded in that case, but the flag is still cleared.
    if (ShManager::isServer && holder && holder->IsUp()) {
      // With a clip of 30 holding 7, a total of 20 gives min(13, 23) = 13, and a total of 60 gives
      // min(30, 23) = 23, which fills the clip.
      const int n =
          std::min(std::clamp(AmmoTotal() - currentClip, 0, clipSize), clipSize - currentClip);
      Load(n);
    }
    reloading = false;
    co_return;
  }
  while (true) {
    ShPlayer* holder = controller.Get();
    if (!reloading || currentClip >= clipSize || !holder ||
        currentClip >= holder->CurrentAmmoTotal() || !holder->IsUp())
      break;
    SendReload();
    StartRoutine(LoadOne());
    co_await engine::WaitSeconds{kLoadDelay};
  }
  reloading = false;
}

engine::Routine ShGun::LoadOne() {
  co_await engine::WaitSeconds{kLoadDelay};
  if (!ShManager::isServer) {
    reloading = false;
    co_return;
  }
  ShPlayer* holder = controller.Get();
  if (reloading && holder && holder->IsUp()) Load(1);
}

void ShGun::Load(int bulletCount) {
  // The server sends the number added, not the new clip content, so the client's own count has to
  // match beforehand for both to agree afterwards.
  currentClip += bulletCount;
  ShPlayer* holder = controller.Get();
  if (ShManager::isServer) {
    if (holder && holder->svEntity)
      holder->svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::Load{bulletCount});
    return;
  }
  if (holder && holder->IsClientMain())
    if (ItemClientService* s = ItemClientService::Current()) s->UpdatePrimaryAmmo();
}

// ---- ballistic guns ----

bool ShBallistic::RaycastBallistic(std::optional<engine::RaycastHit>& hit) const {
  hit.reset();
  const ShPlayer* holder = controller.Get();
  if (!holder) return false;
  const engine::Scene& scene = *Go()->scene();
  const engine::Vector3 g = scene.physics().gravity();
  engine::Vector3 p = holder->GetOrigin();
  // The constants make this path equal FlyBullet's. Gravity adds g * (0.02 * 0.04 + 0.0008) = g *
  // 0.0016 to the first step here, and g * 0.04 * 0.04 = g * 0.0016 there. Both 0.02 and 0.0008
  // are derived from kDeltaTime and must change with it.
  engine::Vector3 v = OffsetToVector(hitscanOffset) * muzzleVelocity + g * 0.02f;
  float travelled = 0;
  // Range is tested before each step: at 400 m/s a step covers about 16 m, so with a range of 100
  // the seventh segment starts near 96 m and is still cast whole.
  while (travelled <= range) {
    const engine::Vector3 next = p + v * kDeltaTime + g * 0.0008f;
    const engine::Vector3 step = next - p;
    const float length = step.Magnitude();
    // A bullet that does not move (or moves to nowhere) would never end.
    if (!std::isfinite(length) || length <= 1e-6f) return false;
    if (auto h = engine::Physics::Raycast(scene, p, step / length, length, HitscanMask())) {
      hit = h;
      return true;
    }
    v = v + g * kDeltaTime;
    travelled += length;
    p = next;
  }
  return false;
}

void ShBallistic::DoDamage(ShDestroyable& target, engine::Collider* collider,
                           engine::Vector3 source, engine::Vector3 hitPoint) {
  if (target.IsDead() || !target.svDestroyable) return;
  target.svDestroyable->Damage(DamageProperty(), damage, controller.Get(), collider, source,
                               hitPoint);
}

bool ShBallistic::HitCheck(engine::Vector3& point, engine::Vector3& normal,
                           engine::Collider*& collider) {
  ShPlayer* holder = controller.Get();
  if (!holder) return false;
  // A fresh shot has no result yet: clients launch a tracer, the server flies a bullet for
  // computer shooters only, and hits arrive later through BulletHit. With checkHitscan set, the
  // recorded shot is traced in one go instead.
  if (!checkHitscan) {
    const engine::Vector3 direction = FireVector();
    if (!ShManager::isServer) {
      if (ItemClientService* s = ItemClientService::Current())
        s->LaunchTracer(*holder, currentBurst, direction, muzzleVelocity, range);
    } else if (!holder->isHuman) {
      StartRoutine(FlyBullet(direction, currentBurst));
    }
    return false;
  }
  std::optional<engine::RaycastHit> hit;
  if (!RaycastBallistic(hit)) return false;
  point = hit->point;
  normal = hit->normal;
  collider = hit->collider;
  ShDestroyable* target = TargetOf(collider);
  if (!target || target == static_cast<ShEntity*>(holder)) return false;
  DoDamage(*target, collider, holder->GetPosition(), point);
  return true;
}

void ShBallistic::BulletHit(engine::Collider* collider, engine::Vector3 point,
                            engine::Vector3 normal, uint8_t burst, uint8_t fireIndex) {
  ShPlayer* holder = controller.Get();
  if (!holder) return;
  ShDestroyable* target = TargetOf(collider);
  if (target && target != static_cast<ShEntity*>(holder)) {
    if (ShManager::isServer) {
      // A human's bullet deals nothing here, as its damage comes from the checkHitscan path of
      // HitCheck.
      if (!holder->isHuman) DoDamage(*target, collider, holder->GetPosition(), point);
      return;
    }
    target->HitEffect(collider, DamageProperty(), point, normal);
    if (holder->IsClientMain())
      if (EntityClientService* s = Requests())
        s->Send(Channel::Reliable, msg::sv::CheckBallistic{target->ID, burst, fireIndex});
    return;
  }
  if (!ShManager::isServer)
    if (ItemClientService* s = ItemClientService::Current()) s->PlayDebris(point, normal);
}

engine::Routine ShBallistic::FlyBullet(engine::Vector3 direction, uint8_t burst) {
  ShPlayer* holder = controller.Get();
  if (!holder) co_return;
  const uint8_t fireIndex = holder->fireIndex;
  engine::Vector3 p = holder->GetOrigin();
  engine::Vector3 v = direction * muzzleVelocity;
  float travelled = 0;
  while (travelled <= range) {
    const engine::Scene& scene = *Go()->scene();
    const engine::Vector3 g = scene.physics().gravity();
    v = v + g * kDeltaTime;
    const engine::Vector3 step = v * kDeltaTime;
    const float length = step.Magnitude();
    if (!std::isfinite(length) || length <= 1e-6f) co_return;
    if (auto h = engine::Physics::Raycast(scene, p, step / length, length, HitscanMask())) {
      BulletHit(h->collider, h->point, h->normal, burst, fireIndex);
      co_return;
    }
    travelled += length;
    p = p + step;
    co_await engine::WaitSeconds{kDeltaTime};
  }
}

}  // namespace qw
