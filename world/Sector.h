// One 30 m square cell of one place: the humans whose watched entity stands
// in it. (Only what the send routing reads so far; the sector window and
// its upkeep come with activation.) Main thread only.
#pragma once

#include <compare>

#include "foundation/IDCollection.h"

namespace qw {

class ShPlayer;

// (place key, cell)
struct SectorKey {
  int place = 0;
  int x = 0;
  int y = 0;
  auto operator<=>(const SectorKey&) const = default;
};

class Sector {
 public:
  SectorKey key;
  IDCollection<ShPlayer> humans;
};

}  // namespace qw
