// The two vote kinds: a mission vote, which starts the mission with its
// yes voters when at least two voted yes, and a kick vote against a human
// player, which kicks the target when at least three voted yes and more
// than three quarters of the votes are yes. The server player starts and
// answers votes; the server manager times them. Main thread only.
#pragma once

#include "engine/core/Object.h"
#include "world/Vote.h"

namespace qw {

class ShPlayer;
class SvManager;

class VoteMission : public Vote {
 public:
  static constexpr std::size_t minimumYes = 2;
  using Vote::Vote;
  bool CheckVote(int ID) override;
  void EndVote() override;

  int ID = 0;  // the mission of the current or last vote
};

class VoteKick : public Vote {
 public:
  static constexpr std::size_t minimumYes = 3;
  static constexpr double passShare = 0.75;  // yes / (yes + no) must be above it
  using Vote::Vote;
  bool CheckVote(int ID) override;
  void EndVote() override;
  bool IsTarget(engine::PeerId connection) const override;
  // The rule on the counts alone; the target must also still be here.
  static bool Passes(std::size_t yes, std::size_t no);

  engine::Handle<ShPlayer> player;  // the target of the current or last vote
};

}  // namespace qw
