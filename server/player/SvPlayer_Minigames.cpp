// SvPlayer: the hacking and cracking games a plugin starts, and the
// client's moves in them. The games themselves judge the moves.
#include <memory>

#include "entities/core/ShPlayer.h"
#include "entities/minigames/CrackingGame.h"
#include "entities/minigames/HackingGame.h"
#include "foundation/messages/ToClientMinigames.h"
#include "server/player/SvPlayer.h"

namespace qw {

void SvPlayer::StartHackingMenu(const std::string& title, int targetID, const std::string& menuID,
                                const std::string& optionID, float difficulty) {
  auto game = std::make_shared<HackingGame>(player, targetID, menuID, optionID, difficulty);
  minigame = game;
  game->StartServerside();
  Send(SvSendType::Self, Channel::Reliable,
       msg::cl::HackingMenu{title, targetID, menuID, optionID, difficulty});
}

void SvPlayer::StartCrackingMenu(const std::string& title, int targetID, const std::string& menuID,
                                 const std::string& optionID, float difficulty) {
  auto game = std::make_shared<CrackingGame>(player, targetID, menuID, optionID, difficulty);
  minigame = game;
  game->StartServerside();
  Send(SvSendType::Self, Channel::Reliable,
       msg::cl::CrackingMenu{title, targetID, menuID, optionID, difficulty});
}

void SvPlayer::SvMinigameStop(bool sendToSelf) {
  minigame.reset();
  if (sendToSelf) DestroyMenu("");
}

// Each move holds its game: the end's handler may start another one.
void SvPlayer::SvHackingProbe(engine::Vector2 location) {
  if (auto game = std::dynamic_pointer_cast<HackingGame>(minigame)) game->PlaceProbe(location);
}

void SvPlayer::SvHackingMark(engine::Vector2 location) {
  if (auto game = std::dynamic_pointer_cast<HackingGame>(minigame)) game->PlaceMark(location);
}

void SvPlayer::SvCrackAttempt(float attempt) {
  if (auto game = std::dynamic_pointer_cast<CrackingGame>(minigame)) game->CrackAttempt(attempt);
}

}  // namespace qw
