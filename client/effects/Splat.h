// The blood effect of player hits: a particle spray whose particles leave
// decals (the direct children) where they land, in child order, until the
// children run out; its drops are traced as rays at each take. Lives in the first hit-effect pool;
// each take hides the old decals. Main thread.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/render/Effects.h"

namespace qw {

// One particle's landing: where, and the surface's normal there.
struct ParticleCollisionEvent {
  engine::Vector3 intersection;
  engine::Vector3 normal;
};

class Splat : public engine::Component {
 public:
  // How far a drop flies before it is lost.
  static constexpr float kSprayReach = 4;
  engine::Handle<engine::Transform> mTransform;
  engine::Handle<engine::ParticleSystem> particles;
  std::vector<ParticleCollisionEvent> collisionEvents;
  int index = 0;

  // Hides the old decals and sprays anew from where the splat stands.
  void Initialize();
  void Spray();
  // The spray's particles hit other; events holds where they landed.
  void OnParticleContact(engine::GameObject* other,
                         const std::vector<ParticleCollisionEvent>& events);

 protected:
  void Awake() override;
};

}  // namespace qw
