#include "entities/core/ShMountable.h"

#include "entities/core/ShPlayer.h"
#include "world/ShManager.h"

namespace qw {

bool ShMountable::IsSimulated() const {
  if (ShManager::isServer || !SyncTransform()) return true;
  return controller && controller->IsClientMain();
}

bool ShMountable::OutsideController() const {
  return controller && static_cast<const ShEntity*>(controller) != this;
}

}  // namespace qw
