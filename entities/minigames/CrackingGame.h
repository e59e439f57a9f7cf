// The cracking game: a secret lock angle and five guesses. A guess close
// enough opens the lock; any other is answered with how close it came,
// within the hint angle. The server picks the angle and judges.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "entities/minigames/Minigame.h"

namespace qw {

class CrackingGame : public Minigame {
 public:
  CrackingGame(ShPlayer* player, std::int32_t targetID, std::string menuID, std::string optionID,
               float difficulty);

  float solution = 0;  // radians
  float attemptsLeft = 5;
  float winDeltaAngle = 0;   // degrees
  float hintDeltaAngle = 0;  // degrees

  // Picks the angle, then the game is active.
  void StartServerside() override;
  // A guess in radians; ignored once the game is over.
  void CrackAttempt(float attempt);

  // The angle between two angles given in radians, in degrees, 0 to 180.
  static float AngleApart(float a, float b);
};

}  // namespace qw
