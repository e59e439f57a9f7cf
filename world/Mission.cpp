#include "world/Mission.h"

#include "foundation/Buffers.h"
#include "foundation/messages/ToServerVotes.h"
#include "world/ShManager.h"
#include "world/Vote.h"

namespace qw {

void Mission::StartVote() {
  ClientCoreService* client = manager ? manager->clManager.Get() : nullptr;
  if (!client || !client->BeginRequest(msg::sv::StartVote::kId)) return;
  msg::Append(Buffers::writer,
              msg::sv::StartVote{static_cast<std::uint8_t>(VoteIndex::Mission), index});
  client->EndRequest(Channel::Reliable);
}

}  // namespace qw
