// The map state the scene manager keeps for its map: the deferred
// cross-references of the records applied so far, the map's bounds, the
// time of the last save attempt, the client map stream with its MD5 name,
// and the navigation modifiers that writing the stream turned off. Filled by MapReader, MapWriter
// and ClientMapStream. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/nav/NavModifier.h"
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
  // Turned off on plain props while the stream was written (and only
  // those that were on); the server turns them on again and empties the
  // list once its navigation mesh stands.
  std::vector<engine::Handle<engine::NavModifier>> disabledNavModifiers;
};

}  // namespace qw
