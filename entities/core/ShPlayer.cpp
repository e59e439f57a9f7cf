#include "entities/core/ShPlayer.h"

#include "entities/core/EntityCollections.h"

namespace qw {

void ShPlayer::Initialize() {
  controller = this;  // a player controls itself
  ShMovable::Initialize();
  EntityCollections::AddPlayer(this);
}

void ShPlayer::Destroy() {
  EntityCollections::RemovePlayer(this);
  ShMovable::Destroy();
}

}  // namespace qw
