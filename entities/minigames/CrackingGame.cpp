/*
 * Scores guesses at a random lock angle. The constructor turns the difficulty into two tolerances
 * and the start draws the angle. Each guess is then measured against it and answered, until a hit
 * or the last miss ends the game through the base class.
 */
#include "entities/minigames/CrackingGame.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/messages/ToClientMinigames.h"

namespace qw {

CrackingGame::CrackingGame(ShPlayer* player_, std::int32_t targetID_, std::string menuID_,
                           std::string optionID_, float difficulty_)
    : Minigame(player_, targetID_, std::move(menuID_), std::move(optionID_), difficulty_) {
  const float d = Difficulty();
  // From difficulty 0 to 1 the winning tolerance narrows from 20 to 5 degrees and the hint range
  // from 180 to 60.
  winDeltaAngle = 20 - 15 * d;
  hintDeltaAngle = 180 - 120 * d;
}

void CrackingGame::StartServerside() {
  solution = minigame::RandomUnit() * 2 * std::numbers::pi_v<float>;
  Minigame::StartServerside();
}

float CrackingGame::AngleApart(float a, float b) {
  // In double: the guess and the lock are both float radians.
  double degrees = std::fmod((static_cast<double>(a) - b) * 180 / std::numbers::pi, 360.0);
  // Folds the remainder to the shorter way round: 10 against 350 degrees gives -340, then 20.
  if (degrees < 0) degrees += 360;
  if (degrees > 180) degrees -= 360;
  return static_cast<float>(std::abs(degrees));
}

void CrackingGame::CrackAttempt(float attempt) {
  if (!gameActive) return;
  const float apart = AngleApart(attempt, solution);
  ShPlayer* p = player.Get();
  SvEntity* sv = p ? p->svEntity : nullptr;
  if (apart <= winDeltaAngle) {
    if (sv) sv->Send(SvSendType::Self, Channel::Reliable, msg::cl::CrackingAttempt{attempt, 1});
    return GameOver(true);
  }
  // At difficulty 0.5 the hint range is 120, so a miss by 45 degrees scores 0.625.
  const float accuracy = apart <= hintDeltaAngle ? 1 - apart / hintDeltaAngle : 0;
  if (sv)
    sv->Send(SvSendType::Self, Channel::Reliable, msg::cl::CrackingAttempt{attempt, accuracy});
  if (--attemptsLeft <= 0) GameOver(false);
}

}  // namespace qw
