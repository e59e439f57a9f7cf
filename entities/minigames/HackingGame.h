// The hacking game: bugs hidden in the unit square, which the player finds
// with probes (each answered with its distance to the nearest bug) and
// must mark, every one, without a probe or a mark ever touching a bug the
// wrong way. The server places the bugs and judges; a client keeps only
// its probes and the counts. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"
#include "entities/minigames/Minigame.h"

namespace qw {

class HackingProbe;

class HackingBug {
 public:
  engine::Vector2 location;
  bool discovered = false;
  // The probes whose nearest bug this was when they were placed.
  std::vector<HackingProbe*> detectingProbes;
};

class HackingProbe {
 public:
  engine::Vector2 location;
  HackingBug* bug = nullptr;  // the nearest bug when placed; none on a client
  std::uint8_t probeID = 0;
  // The client's graphic of the probe; none on the server.
  engine::Handle<engine::Object> reference;
};

class HackingGame : public Minigame {
 public:
  static constexpr float hitDistance = 0.015f;
  static constexpr int minBugCount = 4;
  static constexpr int maxBugCount = 30;
  static constexpr float sqrDistance = hitDistance * hitDistance;
  static constexpr float sqrSeparation = 0.0009f;  // bugs lie more than 0.03 apart

  HackingGame(ShPlayer* player, std::int32_t targetID, std::string menuID, std::string optionID,
              float difficulty);

  std::uint8_t probeID = 0;  // probes placed so far; the first probe is 1
  int bugsLeft = 0;
  int probesLeft = 0;
  // Owned here, so the probes' and bugs' pointers to each other hold.
  std::vector<std::unique_ptr<HackingBug>> bugs;  // empty on a client
  std::vector<std::unique_ptr<HackingProbe>> probes;

  // Places the bugs, then the game is active.
  void StartServerside() override;
  // A lost game also shows where the bugs not found were.
  void GameOver(bool successful) override;

  // The moves; outside the game's state they are ignored.
  void PlaceProbe(engine::Vector2 location);
  void PlaceMark(engine::Vector2 location);
};

}  // namespace qw
