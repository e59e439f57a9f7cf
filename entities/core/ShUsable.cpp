#include "entities/core/ShUsable.h"

#include "engine/anim/Animator.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"
#include "foundation/DeltaInv.h"
#include "world/ShManager.h"

namespace qw {

void ShUsable::RemoveAmmo() {
  const int32_t ammo = AmmoItem();
  if (ammo != 0 && controller)
    controller->TransferItem(DeltaInv::RemoveFromMe, ammo, 1, ServersideAmmo());
}

void ShUsable::Use() {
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
  // Sounds come with the client's audio; the holder's animator fires.
  if (fireAnimation && controller)
    if (auto* a = dynamic_cast<engine::Animator*>(controller->animator.Get()))
      a->SetTrigger("fire");
}

int ShHitscan::HitscanMask() const { return MaskIndex::allHitscan; }

}  // namespace qw
