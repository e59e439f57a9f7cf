// Equipables: items held in a player's hands, one at a time (the player's
// current equipable). A held copy carries one fitted attachment of each
// type (the shared empty attachment stands for none) and turns their buffs
// into its accuracy, recoil and recovery factors. The player model equips
// them and calls the operations below; usables, weapons and the client
// half's actions build on them (entities/items). Main thread only.
#pragma once

#include "entities/core/ShItem.h"
#include "foundation/Enums.h"

namespace qw {

class ClEquipable;
class ShAttachment;
class ShMuzzle;
class ShSight;
class ShUnderbarrel;

class ShEquipable : public ShItem {
 public:
  // Bounds of the attachment factors: the buff sums are clamped to this range.
  static constexpr float kMinBuffSum = 0.25f;
  static constexpr float kMaxBuffSum = 4;

  ClEquipable* clEquipable = nullptr;
  CharacterType characterType = CharacterType::All;  // template setting: who may hold it
  Grip grip = Grip::None;                            // template setting
  float moveSpeed = 1;  // template setting: multiplies the holder's maximum speed
  // The fitted attachments (held copies).
  engine::Handle<ShMuzzle> curMuzzle;
  engine::Handle<ShSight> curSight;
  engine::Handle<ShUnderbarrel> curUnderbarrel;
  float accuracyFactor = 1, recoilFactor = 1, recoveryFactor = 1;

  template <class V>
  void VisitFields(V& v) {
    ShItem::VisitFields(v);
    v("characterType", characterType);
    v("grip", grip);
    v("moveSpeed", moveSpeed);
  }

  // The mount point for an attachment, or null: a carried attachment fits
  // only an equipable whose grip it lists, at the point of its type; a
  // built-in empty one always fits, at the main transform.
  engine::Transform* AcceptAttachment(const ShAttachment& attachment) const;
  // 1 / clamp(1 + muzzle + sight (+ underbarrel while on), 0.25, 4) for each
  // factor; nothing changes until all three attachments are fitted.
  void RecalulcateFactors();
  // The fitted attachment of a type (AttachmentType), null for any other.
  ShAttachment* FittedAttachment(int attachmentType) const;

  // Slots introduced here, in order.
  virtual DamageIndex DamageProperty() const { return DamageIndex::Null; }
  // The mount point of an attachment type; none here.
  virtual engine::Transform* GetAttachmentPoint(int /*typeIndex*/) const { return nullptr; }
  // The holder is not mounted and not switching equipment.
  virtual bool CanZoom() const;
  // What firing does; nothing here (usables run their shots).
  virtual void Use() {}

  void DestroyExtras() override;
  float WeaponVelocity() const override { return 0; }
  // A holder simulated here loads from its inventory; anything else fills
  // the clip.
  void ResetAmmo() override;
};

}  // namespace qw
