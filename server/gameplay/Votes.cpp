/*
 * Decides whether a vote may start and what happens when it ends. CheckVote stores the subject in
 * the vote object, and EndVote reads it back together with the voter lists that the server manager
 * holds.
 */
#include "server/gameplay/Votes.h"

#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "server/SvManager.h"
#include "server/player/SvPlayer.h"
#include "world/ShManager.h"

namespace qw {

namespace {

SvManager* Server(const ShManager* manager) {
  return manager ? dynamic_cast<SvManager*>(manager->svManager.Get()) : nullptr;
}

}  // namespace

bool VoteMission::CheckVote(int id) {
  // Stored before the checks, so a refused vote changes it too.
  ID = id;
  SvManager* server = Server(manager);
  return server && id >= 0 && id < static_cast<int>(manager->missions.size()) &&
         !server->curMission;
}

void VoteMission::EndVote() {
  SvManager* server = Server(manager);
  if (!server || server->votedYes.Count() < minimumYes) return;
  // Must come before SetMission, so the mission finds its participants.
  for (ShPlayer* p : server->votedYes) server->missionPlayers.Add(p);
  server->SetMission(ID);
}

bool VoteKick::CheckVote(int id) {
  ShPlayer* target = nullptr;
  EntityCollections::TryFindByID(id, target);
  player = target;
  return target && target->isHuman;
}

void VoteKick::EndVote() {
  SvManager* server = Server(manager);
  ShPlayer* target = player.Get();
  // The target may have left during the vote.
  if (!server || !target || target->destroyed()) return;
  if (!Passes(server->votedYes.Count(), server->votedNo.Count())) return;
  auto* sv = dynamic_cast<SvPlayer*>(target->svEntity);
  if (!sv || !sv->connection) return;
  server->ChatSendToAll(target->displayName + " votekicked");
  server->KickConnection(*sv->connection);
}

bool VoteKick::Passes(std::size_t yes, std::size_t no) {
  // The minimum is tested first, which also keeps the division from having no votes. Three yes to
  // one no is exactly 0.75 and fails; four to one is 0.8 and passes.
  return yes >= minimumYes && static_cast<double>(yes) / static_cast<double>(yes + no) > passShare;
}

bool VoteKick::IsTarget(engine::PeerId connection) const {
  ShPlayer* target = player.Get();
  auto* sv = target ? dynamic_cast<SvPlayer*>(target->svEntity) : nullptr;
  return sv && sv->connection && *sv->connection == connection;
}

}  // namespace qw
