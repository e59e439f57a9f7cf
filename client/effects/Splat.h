// The blood effect of player hits: a particle spray whose particles leave
// decals (the direct children) where they land, in child order, until the
// children run out. Lives in the first hit-effect pool; each take hides the
// old decals. Main thread.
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
  engine::Handle<engine::Transform> mTransform;
  engine::Handle<engine::ParticleSystem> particles;
  std::vector<ParticleCollisionEvent> collisionEvents;
  int index = 0;

  void Initialize();
  // The spray's particles hit other; events holds where they landed.
  void OnParticleContact(engine::GameObject* other,
                         const std::vector<ParticleCollisionEvent>& events);

 protected:
  void Awake() override;
};

}  // namespace qw
