/*
 * Ties an attachment's client half to its shared half and offers five menu actions for it. Each
 * entry pairs a test, run when the menu asks, with a method that sends the server a request; the
 * fitted attachments and bindings themselves are only read here. Awake must have found the shared
 * half, or the bind, attach and detach tests all fail.
 */
#include "entities/core/ClAttachment.h"

#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

void ClAttachment::Awake() {
  ClItem::Awake();
  attachment = GetComponent<ShAttachment>();
  if (attachment) attachment->clAttachment = this;
}

bool ClAttachment::HasCurrentAttachment() const {
  const ShPlayer* p = Local();
  if (!p || !attachment) return false;
  // Compared by index and not by pointer, so another copy with the same index counts as fitted.
  const ShAttachment* fitted = p->GetAttachment(attachment->AttachmentType());
  return fitted && fitted->index == attachment->index;
}

bool ClAttachment::BindTest(size_t slot) const {
  const ShPlayer* p = Local();
  if (!ClItem::EquipTest() || !p || !attachment || slot >= p->bindings.size()) return false;
  SceneManager* sm = SceneManager::Current();
  // The binding stores an ID, which may no longer resolve; an unresolved one fails the test just
  // as an equipable that refuses the attachment does.
  const ShEquipable* bound = sm ? sm->GetEntity<ShEquipable>(p->bindings[slot].equipable) : nullptr;
  return bound && bound->AcceptAttachment(*attachment);
}

bool ClAttachment::AttachTest() const {
  const ShPlayer* p = Local();
  if (!ClItem::EquipTest() || HasCurrentAttachment() || !p || !attachment) return false;
  const ShEquipable* held = p->curEquipable.Get();
  return held && held->AcceptAttachment(*attachment);
}

std::optional<uint8_t> ClAttachment::SlotFromName(const std::string& name) {
  // Just the first character is read, so "1abc" and "12" both give slot 1.
  if (name.empty() || name[0] < '0' || name[0] > '9') return std::nullopt;
  return static_cast<uint8_t>(name[0] - '0');
}

void ClAttachment::BindAttachmentPrimaryAction() {
  if (item) Request(msg::sv::BindAttachment{item->index, 0});
}

void ClAttachment::BindAttachmentSecondaryAction() {
  if (item) Request(msg::sv::BindAttachment{item->index, 1});
}

void ClAttachment::AttachAction() {
  if (item) Request(msg::sv::SetAttachment{item->index});
}

void ClAttachment::DetachAction() {
  const ShManager* m = ShManager::Current();
  if (!attachment || !m) return;
  const int type = attachment->AttachmentType();
  // Detaching is sent as fitting the null attachment of the same type, so the type must be a valid
  // index into nullAttachment first.
  if (type < 0 || type >= AttachmentType::Count || !m->nullAttachment[type]) return;
  Request(msg::sv::SetAttachment{Util::GetPrefabIndex(m->nullAttachment[type]->name())});
}

void ClAttachment::UnbindAttachmentAction() {
  if (!item || !buttonInfo) return;
  if (std::optional<uint8_t> slot = SlotFromName(buttonInfo->objectName))
    Request(msg::sv::UnbindAttachment{item->index, *slot});
}

void ClAttachment::RefreshActions() {
  // Needs the list to exist already; Actions() creates it before calling here.
  std::vector<ActionInfo>& list = *actions;
  list.emplace_back(
      ButtonIndex::Attachment, [this] { return BindAttachmentPrimaryTest(); },
      [this] { BindAttachmentPrimaryAction(); });
  list.emplace_back(
      ButtonIndex::Attachment, [this] { return BindAttachmentSecondaryTest(); },
      [this] { BindAttachmentSecondaryAction(); });
  list.emplace_back(
      ButtonIndex::Attachment, [this] { return AttachTest(); }, [this] { AttachAction(); });
  list.emplace_back(
      ButtonIndex::Attachment, [this] { return DetachTest(); }, [this] { DetachAction(); });
  list.emplace_back(
      ButtonIndex::Attachment, [this] { return UnequipTest(); },
      [this] { UnbindAttachmentAction(); });
  // Called last so that the item's own entries follow the attachment's.
  ClItem::RefreshActions();
}

}  // namespace qw
