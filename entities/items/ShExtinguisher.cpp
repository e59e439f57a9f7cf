/*
 * On the server, sweeps a sphere from the holder's eyes and deals effectiveness as damage to the
 * destroyable it meets; clients get false before any physics runs, and the output arguments stay
 * untouched.
 */
#include "entities/items/ShExtinguisher.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvDestroyable.h"
#include "foundation/ConstantSets.h"
#include "world/ShManager.h"

namespace qw {

int ShExtinguisher::HitscanMask() const { return MaskIndex::fire; }

bool ShExtinguisher::HitCheck(engine::Vector3&, engine::Vector3&, engine::Collider*&) {
  ShPlayer* holder = controller.Get();
  if (!ShManager::isServer || !holder) return false;
  engine::Transform* eye = holder->originT ? holder->originT : holder->MainT();
  // The sweep is shortened by the radius so that the sphere's front edge, not its centre, ends at
  // range.
  auto hit = engine::Physics::SphereCast(*Go()->scene(), eye->position(), kRadius,
                                         eye->rotation() * engine::Vector3{0, 0, 1},
                                         range - kRadius, HitscanMask());
  if (!hit) return false;
  auto* target = hit->collider->gameObject()->GetComponentInParent<ShDestroyable>();
  if (!target || target == static_cast<ShEntity*>(holder) || !target->svDestroyable) return false;
  target->svDestroyable->Damage(DamageIndex::Null, effectiveness, holder, nullptr, {}, {});
  return true;
}

}  // namespace qw
