// The base of the votes (gameplay modules) as the shared manager's votes
// table holds them: the manager and the client's panel template. The
// gameplay modules derive their votes from it and register factories with
// GameplayFactories; a plain Vote (a client's rows) never passes its check.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/net/NetHost.h"

namespace qw {

class ShManager;
class Template;

// The vote kinds, by their place in the votes table.
enum class VoteIndex : uint8_t { Mission = 0, Kick = 1 };

class Vote {
 public:
  Vote(ShManager* manager_, std::shared_ptr<const Template> panel_)
      : manager(manager_), panel(std::move(panel_)) {}
  virtual ~Vote() = default;

  // May a vote with this argument start? It keeps what it needs of it.
  virtual bool CheckVote(int /*ID*/) { return false; }
  // Applies the result once the vote is over.
  virtual void EndVote() {}
  // Whether the vote is against the player of this connection.
  virtual bool IsTarget(engine::PeerId /*connection*/) const { return false; }

  ShManager* manager;
  std::shared_ptr<const Template> panel;  // may be null on a server
};

}  // namespace qw
