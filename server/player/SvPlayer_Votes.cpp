// SvPlayer: starting and answering votes. The vote kinds' own checks and
// results are the gameplay modules'; the server manager times the vote.
// Every refusal is silent.
#include "entities/core/ShPlayer.h"
#include "foundation/messages/ToClientVotes.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "server/plugin/Group.h"
#include "world/ShManager.h"

namespace qw {

void SvPlayer::SvStartVote(int voteIndex, int ID) {
  SvManager* manager = Manager();
  ShManager* shared = ShManager::Current();
  if (!manager || !shared || manager->vote) return;
  if (!GroupManager::HasPermissionQW(*player, PermEnum::VoteStart)) return;
  if (voteIndex < 0 || voteIndex >= static_cast<int>(shared->votes.size())) return;
  // Recorded before the vote's own check: a refused start also counts.
  if (manager->startedVote.Limit(player, true)) return;
  Vote* v = shared->votes[static_cast<std::size_t>(voteIndex)].get();
  manager->vote = v;
  if (!v->CheckVote(ID)) {
    manager->vote = nullptr;
    return;
  }
  manager->ChatSendToAll(player->username + " started a vote");
  manager->SendToAll(Channel::Reliable, msg::cl::StartVote{voteIndex, ID});
  manager->StartRoutine(manager->StartVote());
}

namespace {

void Answer(SvManager* manager, ShPlayer* player, IDCollection<ShPlayer>& side) {
  if (!manager || !manager->vote || side.Contains(player)) return;
  if (!side.Add(player)) return;
  manager->SendToAll(Channel::Reliable,
                     msg::cl::VoteUpdate{static_cast<std::int32_t>(manager->votedYes.Count()),
                                         static_cast<std::int32_t>(manager->votedNo.Count())});
}

}  // namespace

void SvPlayer::SvVoteYes() {
  SvManager* manager = Manager();
  if (manager) Answer(manager, player, manager->votedYes);
}

void SvPlayer::SvVoteNo() {
  SvManager* manager = Manager();
  if (manager) Answer(manager, player, manager->votedNo);
}

}  // namespace qw
