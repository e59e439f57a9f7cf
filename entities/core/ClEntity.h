// The client half of an entity. (Only what the shared base needs so far:
// the link to the shared model, the client manager, whether it is the local
// player's own entity, its initialisation, its destruction and the video
// stop; the client entity's own behaviour comes with the client half.)
// Main thread only, on a client.
#pragma once

#include "engine/core/Component.h"

namespace qw {

class ShEntity;

class ClEntity : public engine::Component {
 public:
  ShEntity* entity = nullptr;
  engine::Component* clManager = nullptr;
  // The local player's own entity.
  bool isMain = false;

  virtual void Initialize() {}
  // Leaves the entity index.
  virtual void Destroy();
  virtual void ClVideoStop() {}
};

}  // namespace qw
