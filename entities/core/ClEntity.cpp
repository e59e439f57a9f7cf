#include "entities/core/ClEntity.h"

#include "entities/core/EntityCollections.h"
#include "entities/core/ShEntity.h"

namespace qw {

void ClEntity::Destroy() {
  if (entity) EntityCollections::RemoveEntity(entity);
}

}  // namespace qw
