#include "world/ClEntity.h"

#include "world/EntityCollections.h"
#include "world/ShEntity.h"

namespace qw {

void ClEntity::Destroy() {
  if (entity) EntityCollections::RemoveEntity(entity);
}

}  // namespace qw
