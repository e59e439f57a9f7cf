// The security sensor: the trigger of a security furniture that stands in
// an apartment copy tells the owner of every other player walking in, and
// charges one who trespasses there. Server only; installed as the trigger
// class of security furniture by RegisterSecuritySensor at start-up. Called
// from the physics world's trigger notification on the main thread.
#pragma once

#include "entities/items/ShFurniture.h"

namespace qw {

class SecuritySensor final : public SecurityTrigger {
 public:
  void OnZoneEntered(engine::Collider* collider) override;
};

// Security furniture made from now on gets a SecuritySensor as its trigger.
void RegisterSecuritySensor();

}  // namespace qw
