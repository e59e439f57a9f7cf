// What the entity core calls of the server core (the server manager
// implements it; tests give a fake): one packet of the shared writer's
// bytes to a connection, the pool of freed entity IDs, the delayed
// respawn of a destroyed entity, and leaving a job's pool of random spawns
// (the plugin host's job list). Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/net/NetHost.h"
#include "entities/core/EntityLifeService.h"
#include "foundation/Channel.h"

namespace qw {

class ShEntity;

class EntityCoreService : public EntityLifeService {
 public:
  ~EntityCoreService() override = default;
  // One packet of the shared writer's bytes 0 up to its position.
  virtual void SendToConnection(engine::PeerId connection, Channel channel) = 0;
  // The same packet to each of the connections, its bytes copied once.
  virtual void SendToConnections(std::span<const engine::PeerId> connections, Channel channel) {
    for (engine::PeerId c : connections) SendToConnection(c, channel);
  }
  // Appends a destroyed entity's ID to the pool of free IDs.
  virtual void ReturnID(int32_t id) = 0;
  // After delay seconds, a new copy of the template in the place of that
  // index at the pose.
  virtual void AddNewEntityDelay(int32_t templateIndex, int placeIndex, engine::Vector3 position,
                                 engine::Quaternion rotation, bool respawnable, float delay) = 0;
  virtual void RemoveRandomSpawn(uint8_t jobIndex, int32_t waypointIndex, ShEntity* entity) = 0;
};

}  // namespace qw
