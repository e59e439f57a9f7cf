// Entity IDs of the server.
#include "server/SvManager.h"

namespace qw {

int SvManager::NewEntityID(std::size_t registeredEntities) {
  if (!freeIDs.empty()) {
    const int id = freeIDs.front();
    freeIDs.pop_front();
    return id;
  }
  return static_cast<int>(registeredEntities) + 1;
}

}  // namespace qw
