/*
 * Manages a torch's light object and a held shield's collider. ShLight finds its light in Awake,
 * and Initialize and DestroyExtras remove it; the pointer is cleared each time, so a repeated call
 * does nothing. ShShield creates its box when bound to a player and removes it in OnDisable.
 */
#include "entities/items/ShLight.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "entities/core/ShPlayer.h"
#include "foundation/ConstantSets.h"

namespace qw {

void ShLight::Awake() {
  ShEquipable::Awake();
  if (!light.empty())
    if (engine::Transform* t = transform()->Find(light)) lightObject = t->gameObject();
}

void ShLight::DestroyLight() {
  if (lightObject) Go()->scene()->Destroy(lightObject);
  lightObject = nullptr;
}

void ShLight::Initialize() {
  ShEquipable::Initialize();
  DestroyLight();
}

void ShLight::DestroyExtras() {
  DestroyLight();
  ShEquipable::DestroyExtras();
}

void ShShield::InitializeOnPlayer(ShPlayer* player) {
  ShEquipable::InitializeOnPlayer(player);
  // A shield bound again keeps its first box, so no second collider appears.
  if (playerShield || !player) return;
  engine::GameObject* o = Go()->scene()->CreateObject("PlayerShield", player->GetRotationT());
  o->SetLayer(LayerIndex::shield);
  o->transform()->SetLocalPosition({});
  o->transform()->SetLocalRotation(engine::Quaternion::Euler(kTilt, 0, 0));
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->size = bounds.size;
  box->center = kCenter;
  player->shieldCollider = box;
  playerShield = o;
}

void ShShield::OnDisable() {
  if (engine::GameObject* o = playerShield.Get()) {
    // The holder may already point at another box, so the pointer is cleared only if it is this
    // one.
    if (controller && controller->shieldCollider && controller->shieldCollider->gameObject() == o)
      controller->shieldCollider = nullptr;
    o->scene()->Destroy(o);
  }
  playerShield.Reset();
  ShEquipable::OnDisable();
}

}  // namespace qw
