// SvManager: random spawning of the waypoint groups.
#include "server/SvManager.h"

namespace qw {

void SvManager::SpawnRandom(SectorCell cell, ShPlayer* spawner) {
  for (WaypointGroup& group : worldWaypoints) group.SpawnRandom(cell, spawner);
}

}  // namespace qw
