// The map state the scene manager keeps for its map: the deferred
// cross-references of the records applied so far, the map's bounds, the
// time of the last save attempt, and the client map stream with its MD5
// name. Filled by MapReader, MapWriter and ClientMapStream. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "world/ChildIndex.h"

namespace qw {

struct MapState {
  std::vector<ChildIndexActionPair> childActionPairs;
  // Recomputed by every ProcessMap: starts as a zero box at the origin and
  // grows to hold the renderers under the exterior.
  engine::Bounds bounds;
  // Scene time of the last save attempt, successful or not.
  double lastSaveTime = 0;
  // The client map stream and its name (the MD5 in lower-case hex).
  std::vector<uint8_t> mapData;
  std::string mapHash;
};

}  // namespace qw
