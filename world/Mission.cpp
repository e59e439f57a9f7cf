#include "world/Mission.h"

#include "foundation/Buffers.h"
#include "foundation/messages/ToServerVotes.h"
#include "world/ShManager.h"
#include "world/Vote.h"

namespace qw {

void Mission::StartVote() {
  ClientCoreService* client = manager ? manager->clManager.Get() : nullptr;
  if (client)
    client->Send(Channel::Reliable,
                 msg::sv::StartVote{static_cast<std::uint8_t>(VoteIndex::Mission), index});
}

}  // namespace qw
