/*
 * Decides whether a held item can be put down where its holder aims and, on the server, puts it
 * there. A raycast from the holder's eye fills hit, CanPlace tests that spot against the item's
 * bounds, and PlaceOnGround spawns the entity and uses up ammunition. The bounds are measured in
 * InitializeOnPlayer, so that must run before the first test. Without a holder nothing is placed.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShDeployable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/ConstantSets.h"
#include "foundation/SceneObjectUtil.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {

engine::Transform* EyeOf(const ShPlayer& holder) {
  return holder.originT ? holder.originT : holder.ViewT();
}

}  // namespace

// Clears hit before anything else, so a miss or a lost holder leaves it empty and an earlier aim
// point is not reused.
bool ShPlaceable::UpdateHitPoint() {
  hit.reset();
  const ShPlayer* holder = controller.Get();
  if (!holder) return false;
  engine::Transform* eye = EyeOf(*holder);
  hit = engine::Physics::Raycast(*Go()->scene(), eye->position(), eye->forward(), kAimRange,
                                 MaskIndex::world);
  return hit.has_value();
}

engine::Quaternion ShPlaceable::FacingHolder() const {
  const ShPlayer* holder = controller.Get();
  if (!holder) return engine::Quaternion::Identity();
  return engine::Quaternion::LookRotation(holder->MainT()->forward() * -1.0f);
}

bool ShPlaceable::CanPlace() {
  if (!UpdateHitPoint()) return false;
  const ShPlayer* holder = controller.Get();
  // FacingHolder is a half turn from an upright holder's rotation, so x and z change sign first: a
  // center of (1, 0.5, 2) becomes (-1, 0.5, -2) in the holder's frame.
  const engine::Vector3 offset{-colliderCenter.x, colliderCenter.y, -colliderCenter.z};
  const engine::Vector3 center = hit->point + holder->MainT()->rotation() * offset;
  if (engine::Physics::CheckBox(*Go()->scene(), center, colliderExtents, FacingHolder(),
                                MaskIndex::world))
    return false;
  const float up = hit->normal.y;
  // Walls take the object either way. Elsewhere the signs must agree: with a center at y 0.5, a
  // floor (up 1) passes and a ceiling (up -1) fails.
  if (std::abs(up) <= kWallNormal) return true;
  // Bounds above the pivot go on floors, below it under ceilings.
  return (up >= 0) == (colliderCenter.y >= 0);
}

void ShPlaceable::TellHolder(const std::string& text) const {
  const ShPlayer* holder = controller.Get();
  if (!ShManager::isServer && holder && holder->IsClientMain() && holder->clPlayer)
    holder->clPlayer->ShowGameMessage(text);
}

// True means the aim was accepted; placed_ tells whether an entity was created or queued. The out
// parameters are written whenever the ray hit something, even on a refusal.
bool ShPlaceable::PlaceOnGround(engine::Vector3& point, engine::Vector3& normal,
                                engine::Collider*& collider) {
  placed_ = false;
  ShPlayer* holder = controller.Get();
  if (!holder) return false;
  const bool ok = UpdateHitPoint() && CanPlace();
  if (hit) {
    point = hit->point;
    normal = hit->normal;
    collider = hit->collider;
  }
  if (!ok) {
    TellHolder("Not a suitable area");
    return false;
  }
  if (!ShManager::isServer || !holder->svPlayer || !holder->svPlayer->ServerPlacement())
    return true;
  SceneManager* sm = SceneManager::Current();
  auto entityTemplate = sm ? sm->GetEntity(placeableEntity) : nullptr;
  EntityCoreService* core = holder->svEntity ? holder->svEntity->svManager : nullptr;
  if (!entityTemplate || !core) return true;
  if (spawnDelay > 0) {
    core->AddNewEntityDelay(Util::GetPrefabIndex(placeableEntity), holder->GetPlaceIndex(), point,
                            FacingHolder(), false, spawnDelay);
    // A delayed spawn counts as placed once queued, so its ammunition goes now.
    placed_ = true;
  } else {
    placed_ = core->AddNewEntity(entityTemplate, holder->GetPlace(), point, FacingHolder(), false,
                                 nullptr) != nullptr;
  }
  if (placed_) RemoveAmmo();
  return true;
}

void ShPlaceable::InitializeOnPlayer(ShPlayer* player) {
  // An item that names no entity places a copy of itself.
  if (placeableEntity.empty()) {
    hideInHand = true;
    placeableEntity = Go()->name();
  }
  ShUsable::InitializeOnPlayer(player);
  SceneManager* sm = SceneManager::Current();
  engine::GameObject* placed = sm ? sm->Prototype(Util::GetPrefabIndex(placeableEntity)) : nullptr;
  if (!placed) placed = Go();
  const engine::Bounds b = Util::GetLocalBounds(placed, placed->transform(), false);
  colliderCenter = b.center;
  colliderExtents = b.size * kFreeSpace;
  if (ShManager::isServer) return;
  if (hideInHand) {
    for (engine::Renderer* r : renderers)
      if (r) Go()->scene()->Destroy(r);
    renderers.clear();
    Util::DestroyDecorations(this);
  }
  if (player && player->IsClientMain() && clPlaceable)
    if (ItemClientService* s = ItemClientService::Current()) s->StartPlacementPreview(*this);
}

}  // namespace qw
