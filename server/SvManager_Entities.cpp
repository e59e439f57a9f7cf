// Entity IDs of the server and where a dropped item lies.
#include <limits>

#include "foundation/UtilMath.h"
#include "server/SvManager.h"

namespace qw {

using engine::Quaternion;
using engine::Vector3;

int SvManager::NewEntityID(std::size_t registeredEntities) {
  if (!freeIDs.empty()) {
    const int id = freeIDs.front();
    freeIDs.pop_front();
    return id;
  }
  return static_cast<int>(registeredEntities) + 1;
}

void SvManager::AddNewEntityExisting(engine::GameObject* entity, bool respawnable) {
  if (!entity || !manager) return;
  const int id = NewEntityID(manager->RegisteredEntityCount());
  manager->InitializeEntity(*entity, id, respawnable, *this);
}

SvManager::DropPose SvManager::GetDropPose(const engine::Bounds& localBounds, Vector3 hitPoint,
                                           Vector3 normal, Vector3 direction) {
  const Vector3 e = localBounds.extents(), c = localBounds.center;
  // The thinnest axis goes vertical; lift is the origin's height above the
  // face that then lies lowest. Ties fall to the later axis.
  Quaternion base;
  float lift;
  if (e.x < e.y && e.x < e.z) {
    base = Quaternion::Euler(0, -90, -90);
    lift = e.x + c.x;
  } else if (e.y < e.z) {
    base = Quaternion::Identity();
    lift = e.y - c.y;
  } else {
    base = Quaternion::Euler(-90, 0, 180);
    lift = e.z - c.z;
  }
  const float nn = Vector3::Dot(normal, normal);
  const Vector3 along = nn < std::numeric_limits<float>::denorm_min()
                            ? direction
                            : direction - normal * (Vector3::Dot(direction, normal) / nn);
  return {hitPoint + normal * lift, Util::SafeLookRotation(along, normal) * base};
}

}  // namespace qw
