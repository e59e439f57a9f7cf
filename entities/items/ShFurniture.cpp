/*
 * Decides where seeds and furniture may stand, turns a player's input items into output items, and
 * arms or strips the trigger object of security furniture. ProcessTest and ProcessAction are a
 * pair: the first only reads the inventory, the second changes it without repeating the tests.
 * SvSecurity finds its ShSecurity in Awake and needs it in Initialize, so Awake has to run first.
 */
#include "entities/items/ShFurniture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/state/ProcessState.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "foundation/DeltaInv.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "world/ApartmentPlace.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

bool ShSeed::CanPlace() {
  // The base test comes first, so hit is dereferenced only after it has passed; a hit without a
  // collider refuses the seed.
  return ShPlaceable::CanPlace() && hit->collider &&
         hit->collider->gameObject()->CompareTag(kGrassTag);
}

bool ShFurniture::HitCheck(engine::Vector3& point, engine::Vector3& normal,
                           engine::Collider*& collider) {
  ShPlayer* holder = controller.Get();
  if (!holder) return false;
  if (!holder->InOwnApartment()) {
    TellHolder("Must place in your apartment");
    return false;
  }
  // A client runs no placement test for furniture.
  if (!ShManager::isServer) return false;
  if (!PlaceOnGround(point, normal, collider) || !holder->svPlayer) return false;
  // Bought furniture that the limits kept from standing is not used up:
  // the holder keeps it in hand and hears why.
  if (placed())
    holder->svPlayer->SvSetEquipable(holder->HandsIndex());
  else
    holder->svPlayer->SendGameMessage("Unable");
  // A successful PlaceOnGround does not yet mean that the furniture stands, so the caller is told
  // placed() and not plain true.
  return placed();
}

bool ShProcessor::ProcessTest(const ShPlayer& player, int index) const {
  if (index < 0 || static_cast<size_t>(index) >= processOptions.size()) return false;
  const ProcessOption& option = processOptions[static_cast<size_t>(index)];
  SceneManager* sm = SceneManager::Current();
  if (!sm) return false;
  std::string toolName(Util::Trim(option.equipableName));
  // A blank name means the hands, whose template name then goes through the same lookup and checks
  // as a named tool.
  if (toolName.empty()) {
    const Template* hands = player.HandsOrDefault();
    if (!hands) return false;
    toolName = hands->name();
  }
  const int32_t toolIndex = Util::GetPrefabIndex(toolName);
  const auto* tool = sm->GetEntity<ShEquipable>(toolIndex);
  if (!tool || !player.CanEquip(tool)) return false;
  // Only tools flagged needItem must be in the inventory; for others CanEquip is enough.
  if (tool->needItem && !player.HasItem(toolIndex)) return false;
  for (const InventoryStruct& in : option.input) {
    const int32_t item = Util::GetPrefabIndex(in.itemName);
    if (!sm->GetEntity(item) || player.MyItemCount(item) < in.count) return false;
  }
  return true;
}

// Checks nothing but the index, so ProcessTest should have passed for the same player and index
// just before. With an input of 2 and an output of 1, the first loop takes 2 items and the second
// gives 1.
void ShProcessor::ProcessAction(ShPlayer& player, int index) const {
  if (index < 0 || static_cast<size_t>(index) >= processOptions.size()) return;
  const ProcessOption& option = processOptions[static_cast<size_t>(index)];
  for (const InventoryStruct& in : option.input)
    player.TransferItem(DeltaInv::RemoveFromMe, Util::GetPrefabIndex(in.itemName), in.count, true);
  for (const InventoryStruct& out : option.output)
    player.TransferItem(DeltaInv::AddToMe, Util::GetPrefabIndex(out.itemName), out.count, true);
}

engine::Transform* ShSecurity::TriggerObject() const {
  return triggerObject.empty() ? nullptr : MainT()->Find(triggerObject);
}

void ShSecurity::BoundsHighlightAdd() {
  ShFurniture::BoundsHighlightAdd();
  if (engine::Transform* t = TriggerObject())
    rangeHighlight = Util::BoundsHighlightAdd(t->gameObject(), engine::Bounds{});
}

void ShSecurity::BoundsHighlightRemove() {
  ShFurniture::BoundsHighlightRemove();
  // Destroys just the highlight component, not the object that carries it, so the trigger volume
  // survives the outline.
  if (engine::Component* h = rangeHighlight.Get()) h->gameObject()->scene()->Destroy(h);
  rangeHighlight = {};
}

std::function<SecurityTrigger*(engine::GameObject&)>& SecurityTrigger::Factory() {
  static std::function<SecurityTrigger*(engine::GameObject&)>& f =
      engine::ProcessWide<std::function<SecurityTrigger*(engine::GameObject&)>>(
          "SecurityTrigger::Factory");
  return f;
}

void SvSecurity::Awake() {
  SvFurniture::Awake();
  security = GetComponent<ShSecurity>();
}

void SvSecurity::Initialize() {
  SvFurniture::Initialize();
  if (!security) return;
  engine::Transform* t = security->TriggerObject();
  if (!t) return;
  if (dynamic_cast<ApartmentPlace*>(security->GetPlace())) {
    auto& factory = SecurityTrigger::Factory();
    // An installed factory chooses the guard's class; the plain SecurityTrigger added without one
    // ignores whoever enters.
    SecurityTrigger* guard =
        factory ? factory(*t->gameObject()) : t->gameObject()->AddComponent<SecurityTrigger>();
    if (guard) guard->entity = security;
  } else {
    t->gameObject()->scene()->Destroy(t->gameObject());
  }
}

}  // namespace qw
