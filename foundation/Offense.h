// One committed crime of a player: a copy of the crime, the witness (if any),
// what the offender wore, when it happened and whether the offender has since
// changed clothes. The player model keeps the list and lets offenses lapse.
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "foundation/Crime.h"

namespace qw {

class ShPlayer;

class Offense {
 public:
  Offense() = default;
  // relativeCommitTime is the age of a restored offense (0 for a new one);
  // commitTime is taken from the game clock.
  Offense(const Crime& crime, std::vector<int> wearables, engine::Handle<ShPlayer> witness,
          float relativeCommitTime);
  // The same with the current scene time given (tests, restores in bulk).
  Offense(const Crime& crime, std::vector<int> wearables, engine::Handle<ShPlayer> witness,
          float relativeCommitTime, float sceneTime);

  // Lifetime in seconds: halved when disguised, halved (again) when the crime
  // needs a witness and the witness is gone. The offense lapses once the
  // scene time reaches commitTime + this.
  float AdjustedExpiration() const;

  Crime crime;
  engine::Handle<ShPlayer> witness;
  std::vector<int> wearables;  // template index per wearable slot
  float commitTime = 0;        // scene time of the crime
  bool disguised = false;
};

}  // namespace qw
