/*
 * Holds what the minigames share: the random draw, the difficulty clamp, the switch that lets
 * moves in, and the ending. A derived start prepares its hidden state and then calls the base
 * start. Both ways of ending meet in Finished, which raises the event.
 */
#include "entities/minigames/Minigame.h"

#include <algorithm>
#include <utility>

#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/GameEvents.h"
#include "foundation/UtilRandom.h"
#include "foundation/messages/ToClientMinigames.h"

namespace qw {

namespace minigame {
float RandomUnit() {
  // 2^24 + 1 steps, so 0 and 1 both come up.
  constexpr int kSteps = 1 << 24;
  // A float holds each integer up to 2^24 exactly, so no draw is rounded before the division.
  return static_cast<float>(Util::RandomRange(0, kSteps + 1)) / static_cast<float>(kSteps);
}
}  // namespace minigame

Minigame::Minigame(ShPlayer* player_, std::int32_t targetID_, std::string menuID_,
                   std::string optionID_, float difficulty_)
    : player(player_),
      targetID(targetID_),
      menuID(std::move(menuID_)),
      optionID(std::move(optionID_)),
      difficulty(difficulty_) {}

void Minigame::StartServerside() { gameActive = true; }

// The stored value stays as passed in; here 1.7 becomes 1 and -1 becomes 0.
float Minigame::Difficulty() const {
  // NaN counts as the easiest.
  return difficulty >= 0 ? std::min(difficulty, 1.0f) : 0.0f;
}

void Minigame::GameOver(bool successful) {
  if (ShPlayer* p = player.Get(); p && p->svEntity)
    p->svEntity->Send(SvSendType::Self, Channel::Reliable, msg::cl::MinigameOver{successful});
  Finished(successful);
}

void Minigame::Finished(bool successful) {
  // A handler may start the player's next game, which drops this one.
  const std::shared_ptr<Minigame> keep = weak_from_this().lock();
  GameEvents::Raise(GameSourceEvent::PlayerMinigameFinished, player.Get(), successful, targetID,
                    menuID, optionID);
  // Handlers run while the game still counts as active. This write comes after them and needs the
  // reference held above, as they may have dropped the last other one.
  gameActive = false;
}

}  // namespace qw
