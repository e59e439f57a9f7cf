// Placeables (usables that put an entity into the world) and deployables,
// the placeables whose carrier deploys a transport in free fall (the
// player model's GetDeployable answers the carried one's transport).
// Main thread only.
#pragma once

#include <string>

#include "entities/core/ShUsable.h"

namespace qw {

class ShPlaceable : public ShUsable {
 public:
  std::string placeableEntity;  // template setting: the entity template placed
  float spawnDelay = 0;         // template setting, s

  template <class V>
  void VisitFields(V& v) {
    ShUsable::VisitFields(v);
    v("placeableEntity", placeableEntity);
    v("spawnDelay", spawnDelay);
  }
};

class ShDeployable : public ShPlaceable {
 public:
  std::string transport;  // template setting: the transport template deployed

  template <class V>
  void VisitFields(V& v) {
    ShPlaceable::VisitFields(v);
    v("transport", transport);
  }
};

}  // namespace qw
