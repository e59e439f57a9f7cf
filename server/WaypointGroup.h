// The spawner of one waypoint type (on foot, road vehicles, aircraft,
// boats): spawn slots every 12 m along the edges of that type's waypoint
// graph in the exterior, bucketed by sector cell; each request for a sector
// rolls each of its slots against a rate that falls as the area fills, and
// takes a free entity out of the jobs' pools. The on-foot group also sends
// police to wanted players who hide indoors. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "entities/core/Sector.h"
#include "foundation/Enums.h"

namespace qw {

class Place;
class PlaceWaypoint;
class ShEntity;
class ShPlayer;
class SvManager;
class Waypoint;

struct Spawn {
  engine::Vector3 position;
  engine::Quaternion rotation;  // along the edge
  engine::Handle<Waypoint> nextWaypoint;
};

class WaypointGroup {
 public:
  static constexpr float kSlotSpacing = 12;
  static constexpr float kOnFootLimit = 16;
  static constexpr float kTransportLimit = 8;
  static constexpr int kPicks = 5;

  WaypointGroup() = default;
  WaypointGroup(int graphIndex, WaypointType waypointType, float spawnRate)
      : graphIndex(graphIndex), waypointType(waypointType), spawnRate(spawnRate) {}

  SvManager* svManager = nullptr;
  Place* exteriorPlace = nullptr;
  engine::Transform* exteriorT = nullptr;
  // The path finder's graph for this type's paths; -1 for none.
  int graphIndex = -1;
  WaypointType waypointType = WaypointType::Player;
  float spawnRate = 0;
  std::map<SectorCell, std::vector<Spawn>> spawns;

  // Lays the slots along the exterior's waypoints of the type.
  void Initialize(SvManager& manager);
  std::vector<PlaceWaypoint*> GetWaypointArray() const;
  // Fills the exterior sector of the cell, for the human whose view asks.
  void SpawnRandom(SectorCell position, ShPlayer* spawner);
  // spawnRate x (1 - random spawns of the type covering the sector / limit).
  float AdjustedSpawnRate(SectorCell position, float limit, WaypointType type) const;
  // One pooled entity across all jobs, weighted by spawn rate; every
  // candidate is moved to the position with the spawner recorded.
  ShEntity* GetAvailable(ShPlayer* spawner, engine::Vector3 position, std::uint8_t& jobIndex,
                         WaypointType type) const;
  // A free pooled entity of one job, after at most kPicks random picks.
  ShEntity* GetAvailable(std::uint8_t jobIndex, WaypointType type) const;
  // A police character at the main door of the target's place, hunting it.
  ShPlayer* SpawnAttack(ShPlayer* target) const;
};

}  // namespace qw
