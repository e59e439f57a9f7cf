/*
 * Carries a use from trigger to hit: Use makes one HitCheck per shot of the burst, starts the use
 * delay and, on a client, plays the effects. For hitscan tools HitCheck traces along FireVector.
 * On the server a human's shot is at first only recorded; with checkHitscan set, the trace runs
 * along hitscanOffset, which GetValidHitscanState takes from that record.
 */
#include "entities/core/ShUsable.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShDestroyable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "foundation/messages/ToServerItems.h"
#include "world/ShManager.h"

namespace qw {

namespace {

EntityClientService* Requests() {
  ShManager* m = ShManager::Current();
  return m ? dynamic_cast<EntityClientService*>(m->clManager.Get()) : nullptr;
}

}  // namespace

void ShUsable::RemoveAmmo() {
  const int32_t ammo = AmmoItem();
  if (ammo != 0 && controller)
    controller->TransferItem(DeltaInv::RemoveFromMe, ammo, 1, ServersideAmmo());
}

void ShUsable::Use() {
  // currentBurst must be set before HitCheck, because the recorded shot and the client's hit
  // report both carry it. A burstSize of 3 gives 0, 1 and 2; a miss does not stop the remaining
  // shots.
  for (uint8_t b = 0; b < burstSize; ++b) {
    currentBurst = b;
    engine::Vector3 point, normal;
    engine::Collider* collider = nullptr;
    HitCheck(point, normal, collider);
  }
  IncrementFireTime(useDelay);
  if (!ShManager::isServer) PlayUseEffects();
}

void ShUsable::PlayUseEffects() {
  ShMuzzle* muzzle = curMuzzle.Get();
  if (!muzzle || !ItemClientService::PlayPath(muzzle->MainT(), muzzle->thrownSound))
    ItemClientService::PlayPath(MainT(), useSound);
  if (fireAnimation && controller)
    if (auto* a = dynamic_cast<engine::Animator*>(controller->animator.Get()))
      a->SetTrigger("fire");
}

void ShHitscan::PlayUseEffects() {
  ShUsable::PlayUseEffects();
  ItemClientService* s = ItemClientService::Current();
  if (!s) return;
  const ShMuzzle* muzzle = curMuzzle.Get();
  // Such a muzzle replaces the tool's effects entirely: the return below is taken even when it has
  // no effect of its own.
  if (muzzle && muzzle->needItem) {
    if (muzzle->fireEffect != FireEffect::None && muzzle->specialT)
      s->PlayFireEffect(static_cast<int>(muzzle->fireEffect), muzzle->specialT);
    return;
  }
  if (fireEffect != FireEffect::None) s->PlayFireEffect(static_cast<int>(fireEffect), MainT());
  if (!customFireEffect.empty())
    s->PlayCustomEffect(customFireEffect, MainT()->position(), MainT()->rotation(),
                        customFireEffectLifespan, Go()->layer());
}

int ShHitscan::HitscanMask() const { return MaskIndex::allHitscan; }

engine::Vector3 ShHitscan::OffsetToVector(engine::Vector2 offset) const {
  const ShPlayer* holder = controller.Get();
  engine::Transform* eye = holder && holder->originT ? holder->originT : MainT();
  return eye->rotation() *
         (engine::Quaternion::Euler(offset.x, offset.y, 0) * engine::Vector3{0, 0, 1});
}

engine::Vector3 ShHitscan::FireVector() {
  engine::Vector2 offset;
  if (!ShManager::isServer) {
    offset = FireOffset();
  } else if (checkHitscan) {
    offset = hitscanOffset;
  } else {
    offset = FireOffset();
    if (controller && controller->isHuman) PushHitscanUpdate(offset);
  }
  return OffsetToVector(offset);
}

void ShHitscan::PushHitscanUpdate(engine::Vector2 fireOffset) {
  const ShPlayer* holder = controller.Get();
  if (!holder) return;
  // The newest shot goes to the back, so the front is the oldest. With bursts of 3, the 12 kept
  // records cover the last four uses.
  hitscanBuffer.emplace_back(holder->GetPosition(), holder->GetRotation(), holder->GetStanceIndex(),
                             fireOffset, holder->fireIndex, currentBurst);
  while (hitscanBuffer.size() > kHistory) hitscanBuffer.pop_front();
}

bool ShHitscan::GetValidHitscanState(uint8_t fireIndex, uint8_t burst, HitscanState& state) {
  // Searching consumes records: with (5,0), (5,1), (5,2) held as fire index and burst, asking for
  // (5,1) leaves only (5,2), and a later request for (5,0) empties the buffer and fails. Requests
  // must therefore come in firing order.
  while (!hitscanBuffer.empty()) {
    HitscanState s = hitscanBuffer.front();
    hitscanBuffer.pop_front();
    if (s.fireIndex == fireIndex && s.burst == burst) {
      hitscanOffset = s.fireOffset;
      state = s;
      return true;
    }
  }
  state = HitscanState();
  return false;
}

bool ShHitscan::Hitscan(engine::Vector3& point, engine::Vector3& normal,
                        engine::Collider*& collider) {
  ShPlayer* holder = controller.Get();
  if (!holder) return false;
  const engine::Vector3 direction = FireVector();
  // Must come after FireVector, which records the shot even though a human's trace ends here on
  // the server.
  if (ShManager::isServer && !checkHitscan && holder->isHuman) return false;
  // The sphere reaches its radius beyond its centre, so the cast is that much shorter: 127.5 + 0.5
  // = 128 m at the default range.
  auto hit = engine::Physics::SphereCast(*Go()->scene(), holder->GetOrigin(), kRadius, direction,
                                         range - kRadius, HitscanMask());
  if (!hit) return false;
  point = hit->point;
  normal = hit->normal;
  collider = hit->collider;
  auto* target = collider->gameObject()->GetComponentInParent<ShDestroyable>();
  // The outputs are already filled here, so callers must go by the return value, not by collider.
  if (!target || target == static_cast<ShEntity*>(holder)) return false;
  if (holder->IsClientMain())
    if (auto* s = Requests())
      s->Send(Channel::Reliable, msg::sv::CheckHitscan{target->ID, currentBurst});
  return true;
}

}  // namespace qw
