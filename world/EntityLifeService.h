// What the sector window and the life of server entities need of the
// server core: its table of sectors, the random spawning of the world's
// waypoint groups, the video options read from "videos.json", and making a
// new entity (the fire template). The server manager implements it (as
// part of EntityCoreService); tests give a fake. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "world/Sectors.h"

namespace qw {

class ShEntity;
class ShPlayer;

// One entry of "videos.json".
struct VideoOption {
  std::string label;
  std::string url;
};

class EntityLifeService {
 public:
  virtual ~EntityLifeService() = default;

  Sectors sectors;
  std::vector<VideoOption> videoOptions;
  // The template index of the fire that SpawnFire makes.
  int32_t firePrefab = 0;

  // WaypointGroup::SpawnRandom (cell, spawner) on every waypoint group of
  // the world (worldWaypoints).
  virtual void SpawnRandom(SectorCell, ShPlayer*) {}
  // A new entity of the template under the place at the pose; null when
  // the place or template is missing.
  virtual ShEntity* AddNewEntity(int32_t, engine::Transform*, engine::Vector3, engine::Quaternion,
                                 bool, ShPlayer*, bool) {
    return nullptr;
  }
};

}  // namespace qw
