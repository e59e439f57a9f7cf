/*
 * Fits attachments to a held item and turns their buffs into handling factors, and also covers
 * zooming, ammo and clean-up. The muzzle, sight and underbarrel handles are the shared state:
 * lookups read them, and the factors are stored values that must be recalculated when a slot or
 * the underbarrel setting changes.
 */
#include "entities/core/ShEquipable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShPlayer.h"

namespace qw {

// Null means the grip does not fit. Attachments that need no item skip that test and sit on the
// main transform.
engine::Transform* ShEquipable::AcceptAttachment(const ShAttachment& attachment) const {
  if (!attachment.needItem) return MainT();
  if (!attachment.FitsGrip(grip)) return nullptr;
  return GetAttachmentPoint(attachment.AttachmentType());
}

ShAttachment* ShEquipable::FittedAttachment(int attachmentType) const {
  switch (attachmentType) {
    case AttachmentType::Muzzle:
      return curMuzzle.Get();
    case AttachmentType::Sight:
      return curSight.Get();
    case AttachmentType::Underbarrel:
      return curUnderbarrel.Get();
    default:
      return nullptr;
  }
}

void ShEquipable::RecalulcateFactors() {
  const ShMuzzle* muzzle = curMuzzle.Get();
  const ShSight* sight = curSight.Get();
  const ShUnderbarrel* under = curUnderbarrel.Get();
  // With any slot unresolved, the previous factors stay.
  if (!muzzle || !sight || !under) return;
  const bool underOn = under->setting;
  auto factor = [&](float ShAttachment::*buff) {
    float sum = 1 + muzzle->*buff + sight->*buff;
    if (underOn) sum += under->*buff;
    // More buff gives a smaller factor: if the sum is within the limits, buffs of 0.2 and 0.05
    // give 1 / 1.25 = 0.8.
    return 1 / std::clamp(sum, kMinBuffSum, kMaxBuffSum);
  };
  accuracyFactor = factor(&ShAttachment::accuracyBuff);
  recoilFactor = factor(&ShAttachment::recoilBuff);
  recoveryFactor = factor(&ShAttachment::recoveryBuff);
}

bool ShEquipable::CanZoom() const {
  const ShPlayer* holder = controller.Get();
  return holder && !holder->IsMounted() && !holder->switching;
}

void ShEquipable::DestroyExtras() {
  if (clEntity) clEntity->DestroyHeldExtras();
  ShItem::DestroyExtras();
}

void ShEquipable::ResetAmmo() {
  if (!controller || !controller->IsSimulated()) {
    ShItem::ResetAmmo();
    return;
  }
  // With clips, a clip size of 30 and 12 rounds in total loads 12.
  currentClip = UseClips() ? std::min(clipSize, AmmoTotal()) : AmmoTotal();
}

}  // namespace qw
