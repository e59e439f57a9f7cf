/*
 * Lays blood decals around a hit by tracing one ray per child decal. Initialize hides the decals
 * and calls Spray, which hands each landing to OnParticleContact; that shows the next unused
 * child, counted by index.
 */
#include "client/effects/Splat.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "foundation/ConstantSets.h"

namespace qw {

void Splat::Awake() {
  mTransform = transform();
  particles = GetComponent<engine::ParticleSystem>();
  collisionEvents.reserve(16);
}

void Splat::Initialize() {
  // Reset before Spray, since landings continue from index and stop at the child count.
  index = 0;
  if (engine::Transform* t = mTransform.Get())
    for (engine::Transform* decal : t->children()) decal->gameObject()->SetActive(false);
  Spray();
}

// The engine's particles have no positions to land, so the spray's drops
// are traced as rays from the hit, out along the normal and falling, one
// per decal, spread around the normal.
void Splat::Spray() {
  engine::Transform* t = mTransform.Get();
  engine::Scene* scene = gameObject()->scene();
  if (!t || !scene) return;
  const int drops = t->childCount();
  const engine::Vector3 out = t->forward(), right = t->right();
  const engine::Vector3 start = t->position() + out * 0.05f;
  for (int i = 0; i < drops; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(std::max(drops, 1));
    const engine::Vector3 side = right * std::cos(a) + t->up() * std::sin(a);
    // With a level normal the first drop goes 0.6 out, 0.35 aside and 1 down; scaled to the reach
    // of 4, it ends about 3.3 lower.
    const engine::Vector3 way =
        (out * 0.6f + side * 0.35f + engine::Vector3{0, -1, 0}).Normalized();
    const auto hit = engine::Physics::Raycast(*scene, start, way, kSprayReach, MaskIndex::hard);
    // A lost drop uses up no decal: with 2 misses in 6, children 0 to 3 are shown.
    if (!hit || !hit->collider) continue;
    OnParticleContact(hit->collider->gameObject(), {{hit->point, hit->normal}});
  }
}

void Splat::OnParticleContact(engine::GameObject*,
                              const std::vector<ParticleCollisionEvent>& events) {
  engine::Transform* t = mTransform.Get();
  if (!t) return;
  collisionEvents.assign(events.begin(), events.end());
  for (const ParticleCollisionEvent& e : collisionEvents) {
    if (index >= t->childCount()) break;
    engine::Transform* decal = t->GetChild(index);
    decal->SetPositionAndRotation(e.intersection, engine::Quaternion::LookRotation(e.normal));
    decal->gameObject()->SetActive(true);
    ++index;
  }
}

}  // namespace qw
