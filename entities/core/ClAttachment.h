// The client half of an attachment: the bind, fit, detach and unbind
// actions of its inventory button. Main thread only, on a client.
#pragma once

#include <optional>

#include "entities/core/ClItem.h"
#include "entities/core/ShAttachment.h"

namespace qw {

class ClAttachment : public ClItem {
 public:
  ShAttachment* attachment = nullptr;

  // The local player's fitted attachment of this type is this one.
  bool HasCurrentAttachment() const;

  bool BindAttachmentPrimaryTest() const { return BindTest(0); }
  bool BindAttachmentSecondaryTest() const { return BindTest(1); }
  bool AttachTest() const;
  bool DetachTest() const { return ClItem::EquipTest() && HasCurrentAttachment(); }

  void BindAttachmentPrimaryAction();
  void BindAttachmentSecondaryAction();
  void AttachAction();
  void DetachAction();
  void UnbindAttachmentAction();

  // The binding slot a bound attachment's button name starts with (its
  // first character as a digit); none for anything else.
  static std::optional<uint8_t> SlotFromName(const std::string& name);

  void RefreshActions() override;

 protected:
  void Awake() override;

 private:
  bool BindTest(size_t slot) const;
};

class ClMuzzle : public ClAttachment {};
class ClSight : public ClAttachment {};
class ClUnderbarrel : public ClAttachment {};

}  // namespace qw
