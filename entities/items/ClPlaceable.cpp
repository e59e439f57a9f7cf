/*
 * Shows where a held placeable would land and offers the actions of furniture. StartBlueprint
 * builds a stripped copy of the placed template and starts a routine that moves it to the aimed
 * point each frame; HandleRenderer then shows or hides it and keeps its material in step with
 * CanPlace. StopBlueprint undoes all of it and is virtual, so a subclass can clear its own
 * additions on every path, including a restart. The furniture actions just send requests, leaving
 * the outcome to the server.
 */
#include "entities/items/ClPlaceable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "entities/items/ShFurniture.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/messages/ToServerWeapons.h"
#include "world/SceneManager.h"
#include "world/TemplateLibrary.h"

namespace qw {

namespace {

// Everything of an object that is not drawing goes: the preview must not
// act as an entity nor collide.
void StripToPicture(engine::GameObject* o) {
  // Gathered in full before anything is destroyed, inactive children included, so the removal does
  // not disturb the search.
  std::vector<engine::Component*> parts;
  o->GetComponentsInChildren(parts, true);
  for (engine::Component* c : parts)
    if (dynamic_cast<ShEntity*>(c) || dynamic_cast<SvEntity*>(c) || dynamic_cast<ClEntity*>(c) ||
        dynamic_cast<engine::Collider*>(c) || dynamic_cast<engine::Rigidbody*>(c))
      o->scene()->Destroy(c);
}

}  // namespace

// ---- preview ----

void ClPlaceable::Awake() {
  ClUsable::Awake();
  placeable = GetComponent<ShPlaceable>();
  if (placeable) placeable->clPlaceable = this;
}

void ClPlaceable::OnDisable() {
  // Without this the preview would outlive the held item, as it is a separate object in the scene.
  if (blueprint.Get()) StopBlueprint();
  ClUsable::OnDisable();
}

void ClPlaceable::StartBlueprint() {
  if (blueprint.Get()) StopBlueprint();
  if (!placeable) return;
  SceneManager* sm = SceneManager::Current();
  auto t = sm ? sm->GetEntity(placeable->placeableEntity) : nullptr;
  engine::Scene* scene = gameObject()->scene();
  engine::GameObject* preview =
      t ? TemplateLibrary::Instantiate(t, *scene, TemplateRole::Prototype, nullptr,
                                       engine::Vector3::Zero(), engine::Quaternion::Identity())
        : nullptr;
  if (!preview) return;
  // Stripping comes before the copy is activated below, and before its renderers are collected, so
  // the list holds what is left to draw.
  StripToPicture(preview);
  Util::DestroyDecorations(preview->transform());
  blueprint = preview;
  blueprintRenderers.clear();
  std::vector<engine::Renderer*> found;
  preview->GetComponentsInChildren(found, true);
  for (engine::Renderer* r : found) blueprintRenderers.emplace_back(r);
  preview->SetActive(true);
  // Sets isGood along with the look, giving HandleRenderer a true starting state: it swaps the
  // material only when the answer differs from isGood.
  SetMaterial(true);
  blueprintRoutine_ = StartRoutine(UpdateBlueprint());
}

void ClPlaceable::StopBlueprint() {
  // The routine is stopped before the object it moves goes away. An id of 0 means none is running,
  // so a second call does nothing harmful.
  if (blueprintRoutine_) StopRoutine(blueprintRoutine_);
  blueprintRoutine_ = 0;
  if (engine::GameObject* o = blueprint.Get()) o->scene()->Destroy(o);
  blueprint = {};
  blueprintRenderers.clear();
}

void ClPlaceable::SetMaterial(bool good) {
  isGood = good;
  if (ItemClientService* s = ItemClientService::Current())
    s->SetPreviewMaterial(blueprint.Get(), good);
}

void ClPlaceable::HandleRenderer(bool draw) {
  engine::GameObject* o = blueprint.Get();
  if (!o) return;
  if (draw && placeable) {
    // CanPlace is asked only while the preview is to be shown; a hidden one keeps its last
    // material.
    const bool fits = placeable->CanPlace();
    if (fits != isGood) SetMaterial(fits);
  }
  o->SetActive(draw);
}

engine::Routine ClPlaceable::UpdateBlueprint() {
  while (blueprint.Get() && placeable) {
    engine::GameObject* o = blueprint.Get();
    // The hit point is read only after this succeeds. The preview is moved first and shown second,
    // so it never appears at its old place.
    if (placeable->UpdateHitPoint()) {
      o->transform()->SetPositionAndRotation(
          placeable->hit->point,
          placeable->controller
              ? engine::Quaternion::LookRotation(placeable->controller->MainT()->forward() * -1.0f)
              : engine::Quaternion::Identity());
      HandleRenderer(true);
    } else {
      HandleRenderer(false);
    }
    co_await engine::NextFrame{};
  }
}

// ---- furniture ----

void ClFurniture::Awake() {
  ClPlaceable::Awake();
  furniture = GetComponent<ShFurniture>();
}

bool ClFurniture::OwnerTest() const {
  const ShPlayer* p = Local();
  return furniture && furniture->isWorldEntity && p &&
         furniture->GetPlaceIndex() == p->GetPlaceIndex() && p->InOwnApartment();
}

bool ClFurniture::BuyFurnitureTest() const {
  const ShPlayer* p = Local();
  // Strictly below the limit, as buying adds one: with a limit of 20, 19 items pass and 20 do not.
  return ButtonTest() && p && p->PlaceItemCount() < p->GetPlaceItemLimit();
}

void ClFurniture::SellFurnitureAction() { SendEntityRequest<msg::sv::SellFurniture>(); }

void ClFurniture::BuyFurnitureAction() {
  Request(msg::sv::BuyFurniture{IndexOrZero()});
  // The menu closes at once, without waiting for an answer to the request.
  if (ItemClientService* s = ItemClientService::Current()) s->DestroyCurrentMenu();
}

void ClFurniture::RefreshActions() {
  ClPlaceable::RefreshActions();
  // Sell and Buy share one button index, and their tests decide which is offered. The tests are
  // stored as lambdas, so they see the state at the time of asking, not at the time of this
  // refresh.
  actions->emplace_back(
      ButtonIndex::Furniture, [this] { return OwnerTest(); }, [this] { SellFurnitureAction(); });
  actions->emplace_back(
      ButtonIndex::Furniture, [this] { return BuyFurnitureTest(); },
      [this] { BuyFurnitureAction(); });
}

// Narrows the base rule: furniture in someone else's place cannot be collected from here.
bool ClFurniture::CollectTest() const { return ClPlaceable::CollectTest() && OwnerTest(); }

void ClProcessor::Awake() {
  ClFurniture::Awake();
  processor = GetComponent<ShProcessor>();
}

void ClProcessor::RefreshActions() {
  actions->emplace_back(
      ButtonIndex::Processor, [this] { return processor && processor->isWorldEntity; },
      [this] {
        // Looked up again when the action runs, since the service may be gone by then.
        if (ItemClientService* s = ItemClientService::Current(); s && processor)
          s->ShowProcessMenu(*processor);
      });
  ClFurniture::RefreshActions();
}

void ClSecurity::StartBlueprint() {
  ClFurniture::StartBlueprint();
  engine::GameObject* preview = blueprint.Get();
  auto* security = dynamic_cast<ShSecurity*>(placeable);
  if (!preview || !security || security->triggerObject.empty()) return;
  // Searched in the preview, not in the held item. Stripping removed the trigger's collider but
  // not its object, so it can still be found by name.
  if (engine::Transform* t = preview->transform()->Find(security->triggerObject))
    rangeHighlight = Util::BoundsHighlightAdd(t->gameObject(), engine::Bounds{});
}

void ClSecurity::StopBlueprint() {
  // Goes before the base call, which destroys the preview the outline belongs to. The base
  // StartBlueprint also comes through here on a restart, so outlines do not pile up.
  if (engine::Component* h = rangeHighlight.Get()) h->gameObject()->scene()->Destroy(h);
  rangeHighlight = {};
  ClFurniture::StopBlueprint();
}

}  // namespace qw
