// What the shared manager and the places call of the server manager
// (server core). The server manager derives from it; tests give a fake.
// Main thread only.
#pragma once

#include "engine/core/Component.h"

namespace qw {

class ServerCoreService : public engine::Component {
 public:
  // Starts the dedicated server (configuration, map, host, tasks).
  virtual void StartServer() = 0;
  // Removes the server manager's path-finding component (client role set-up).
  virtual void RemovePathfinding() = 0;
  // Registers an entity object made outside the map (an apartment copy's
  // door); respawn false: it is not respawned when destroyed.
  virtual void AddNewEntityExisting(engine::GameObject* entity, bool respawn) = 0;
};

}  // namespace qw
