// The base of the games a plugin puts a player into (hacking, cracking):
// who plays, the identifiers the plugin passed in and hands back when the
// game ends, and the difficulty. The server holds the real game and judges
// every move; a client builds the same class from the start message only
// to show the counts. The player's server half owns the game (shared, so a
// move or a plugin's handler of the end may replace it while it runs).
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace qw {

class ShPlayer;

class Minigame : public std::enable_shared_from_this<Minigame> {
 public:
  Minigame(ShPlayer* player, std::int32_t targetID, std::string menuID, std::string optionID,
           float difficulty);
  virtual ~Minigame() = default;

  // Fields, in order.
  bool gameActive = false;  // from the start until the game is over
  engine::Handle<ShPlayer> player;
  std::int32_t targetID = 0;  // opaque: what the plugin's action was about
  std::string menuID;         // opaque
  std::string optionID;       // opaque
  float difficulty = 0;       // meaningful from 0 to 1; see Difficulty()

  // The server's start: the hidden state is drawn, then the game is active.
  virtual void StartServerside();
  // Tells the player (MinigameOver), raises PlayerMinigameFinished with the
  // plugin's identifiers, and ends the game; later moves are ignored.
  virtual void GameOver(bool successful);

 protected:
  // The difficulty clamped to 0..1.
  float Difficulty() const;
  // The end without the message: the event, then the game is over.
  void Finished(bool successful);
};

namespace minigame {
// A uniform draw in [0, 1], both ends possible, from the program's one
// random source.
float RandomUnit();
}  // namespace minigame

}  // namespace qw
