#include "entities/core/ShPlayer.h"

#include "entities/core/EntityCollections.h"

namespace qw {

void ShPlayer::Initialize() {
  ShEntity::Initialize();
  EntityCollections::AddPlayer(this);
}

void ShPlayer::Destroy() {
  EntityCollections::RemovePlayer(this);
  ShEntity::Destroy();
}

}  // namespace qw
