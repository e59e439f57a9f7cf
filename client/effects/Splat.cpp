#include "client/effects/Splat.h"

#include "engine/core/GameObject.h"

namespace qw {

void Splat::Awake() {
  mTransform = transform();
  particles = GetComponent<engine::ParticleSystem>();
  collisionEvents.reserve(16);
}

void Splat::Initialize() {
  index = 0;
  if (engine::Transform* t = mTransform.Get())
    for (engine::Transform* decal : t->children()) decal->gameObject()->SetActive(false);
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
