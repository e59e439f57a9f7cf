/*
 * Turns an equipable's menu choices into bind, equip and unbind requests, and supplies the camera
 * point and zoom used while aiming. Awake links the two halves and resolves the template's zoom
 * path; a fitted sight with its own point then takes precedence over that. A held copy can also be
 * blacked out briefly by a routine that works on the shared half's renderers.
 */
#include "entities/core/ClEquipable.h"

#include <charconv>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "world/Template.h"

namespace qw {

void ClEquipable::Awake() {
  ClItem::Awake();
  equipable = GetComponent<ShEquipable>();
  if (equipable) equipable->clEquipable = this;
  if (!zoom.empty())
    if (engine::Transform* t = transform()->Find(zoom)) zoomT = t;
}

engine::Transform* ClEquipable::ZoomT() const {
  if (equipable)
    if (const ShSight* sight = equipable->curSight.Get(); sight && sight->specialT)
      return sight->specialT;
  return zoomT;
}

float ClEquipable::ZoomFactor() const {
  // Uses the same condition as ZoomT, so that the point and the factor come from the same source.
  // A sight without specialT changes neither.
  if (equipable)
    if (const ShSight* sight = equipable->curSight.Get(); sight && sight->specialT)
      return sight->zoom;
  return zoomFactor;
}

void ClEquipable::StartDelayRender() { StartRoutine(DelayRender()); }

engine::Routine ClEquipable::DelayRender() {
  const ShPlayer* holder = equipable ? equipable->controller.Get() : nullptr;
  if (!equipable || (holder && holder->IsHiddenInterior())) co_return;
  for (engine::Renderer* r : equipable->renderers) r->SetEnabled(false);
  co_await engine::WaitSeconds{kDelayRender};
  // Read again because the holder may have changed or gone inside during the wait; if hidden by
  // now, the renderers stay off.
  holder = equipable->controller.Get();
  if (holder && holder->IsHiddenInterior()) co_return;
  for (engine::Renderer* r : equipable->renderers) r->SetEnabled(true);
}

void ClEquipable::DestroyHeldExtras() {
  if (zoomT) zoomT->gameObject()->scene()->Destroy(zoomT->gameObject());
  // Cleared so that ZoomT does not hand out the destroyed point.
  zoomT = nullptr;
}

std::optional<uint8_t> ClEquipable::SlotFromName(const std::string& name) {
  unsigned value = 0;
  const char* end = name.data() + name.size();
  auto [at, ec] = std::from_chars(name.data(), end, value);
  // The whole name must be the number: "12" gives 12, while "12a", "-1", "256" and an empty name
  // give none.
  if (ec != std::errc() || at != end || name.empty() || value > 255) return std::nullopt;
  return static_cast<uint8_t>(value);
}

void ClEquipable::EquipAction() {
  const ShPlayer* p = Local();
  if (!item) return;
  // Equipping what is already in hand, judged by index, sends nothing.
  if (p)
    if (const ShEquipable* held = p->curEquipable.Get(); held && held->index == item->index) return;
  Request(msg::sv::TrySetEquipable{item->index});
}

void ClEquipable::UnbindAction() {
  if (!buttonInfo) return;
  if (std::optional<uint8_t> slot = SlotFromName(buttonInfo->objectName))
    Request(msg::sv::Unbind{*slot});
}

bool ClEquipable::EquipTest() const {
  const ShPlayer* p = Local();
  return ClItem::EquipTest() && p && p->CanEquip(equipable);
}

bool ClEquipable::UnequipTest() const {
  const ShPlayer* p = Local();
  if (!ClItem::UnequipTest() || !item) return false;
  const Template* hands = p ? p->Hands() : nullptr;
  // The hands are the one item that cannot be unequipped; they are recognised by the hash of their
  // template name. With no local player or no hands template, the base test alone decides.
  return !hands || Util::GetPrefabIndex(hands->name()) != item->index;
}

void ClEquipable::RefreshActions() {
  std::vector<ActionInfo>& list = *actions;
  list.emplace_back(
      ButtonIndex::Equipable, [this] { return EquipTest(); }, [this] { BindPrimaryAction(); });
  list.emplace_back(
      ButtonIndex::Equipable, [this] { return EquipTest(); }, [this] { BindSecondaryAction(); });
  list.emplace_back(
      ButtonIndex::Equipable, [this] { return EquipTest(); }, [this] { EquipAction(); });
  list.emplace_back(
      ButtonIndex::Equipable, [this] { return UnequipTest(); }, [this] { UnbindAction(); });
  // Last, so that the item's entries come after the equipable's.
  ClItem::RefreshActions();
}

}  // namespace qw
