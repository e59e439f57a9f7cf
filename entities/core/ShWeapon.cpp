/*
 * Turns a hitscan hit into its consequence: the trace decides whether a destroyable was struck,
 * then a client shows the hit effect while the server passes the damage to the target's server
 * half.
 */
#include "entities/core/ShWeapon.h"

#include "engine/core/GameObject.h"
#include "entities/core/ShDestroyable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvDestroyable.h"
#include "world/ShManager.h"

namespace qw {

bool ShWeapon::HitCheck(engine::Vector3& point, engine::Vector3& normal,
                        engine::Collider*& collider) {
  if (!Hitscan(point, normal, collider)) return false;
  ShPlayer* holder = controller.Get();
  auto* target = collider->gameObject()->GetComponentInParent<ShDestroyable>();
  if (!holder || !target) return false;
  if (!ShManager::isServer) {
    target->HitEffect(collider, DamageProperty(), point, normal);
  } else if (!target->IsDead() && target->svDestroyable) {
    target->svDestroyable->Damage(DamageProperty(), damage, holder, collider, holder->GetPosition(),
                                  point);
  }
  // True means the trace hit, not that damage was dealt: a dead target takes none.
  return true;
}

}  // namespace qw
