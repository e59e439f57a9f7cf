// Entity creation on the server: IDs, copies of templates, random spawns,
// delayed creation, and where a dropped item lies.
#include <limits>

#include "engine/physics/Physics.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "foundation/UtilMath.h"
#include "server/SvManager.h"
#include "world/Place.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Quaternion;
using engine::Vector3;

int SvManager::NewEntityID() { return EntityCollections::NewID(freeIDs); }

// An object without a ShEntity yields a null component, which the overload below ignores just as
// this one ignores a null object.
void SvManager::AddNewEntityExisting(engine::GameObject* entity, bool respawnable) {
  if (entity) AddNewEntityExisting(entity->GetComponent<ShEntity>(), respawnable);
}

// Both AddNewEntity overloads and AddRandomSpawn bring their copies into play through here. They
// fill in the SvEntity fields first, so that initialisation already finds them set. The ID is
// drawn after the null check, so a null entity uses none up.
void SvManager::AddNewEntityExisting(ShEntity* entity, bool respawnable) {
  if (!entity) return;
  const int id = NewEntityID();
  // Copies are named as their template: the name gives the template index
  // that records, inventories and saves key the entity by.
  if (entity->index == 0) entity->index = Util::GetPrefabIndex(entity->Go()->name());
  if (auto* sv = entity->GetComponent<SvEntity>()) sv->respawnable = respawnable;
  entity->PreInitialize(id, ShManager::Current(), this);
  entity->Initialize();
}

namespace {

// A copy of the template as a child of the place at the world pose, named
// exactly as the template; none when the place is gone.
ShEntity* Copy(const std::shared_ptr<const Template>& entityTemplate, engine::Transform* parent,
               engine::Vector3 position, engine::Quaternion rotation) {
  SceneManager* sm = SceneManager::Current();
  if (!entityTemplate || !parent || !sm) return nullptr;
  engine::GameObject* object = sm->Instantiate(entityTemplate, parent, position, rotation);
  if (!object) return nullptr;
  object->SetName(entityTemplate->name());
  auto* entity = object->GetComponent<ShEntity>();
  // An object without a ShEntity could get no ID and no caller would know of it, so it is
  // destroyed rather than left in the scene.
  if (!entity) object->scene()->Destroy(object);
  return entity;
}

// A Place may outlast its scene object. A missing or destroyed object gives null, which Copy turns
// into no entity.
engine::Transform* PlaceTransform(Place* place) {
  engine::GameObject* object = place ? place->object() : nullptr;
  return object && !object->destroyed() ? object->transform() : nullptr;
}

}  // namespace

ShEntity* SvManager::AddNewEntity(const std::shared_ptr<const Template>& entityTemplate,
                                  Place* place, engine::Vector3 position,
                                  engine::Quaternion rotation, bool respawnable, ShPlayer* spawner,
                                  bool thrown) {
  ShEntity* entity = Copy(entityTemplate, PlaceTransform(place), position, rotation);
  if (!entity) return nullptr;
  // The thrower is recorded only together with a spawner; thrown has no effect when the spawner is
  // null or destroyed.
  if (spawner && !spawner->destroyed()) {
    if (auto* sv = entity->GetComponent<SvEntity>()) {
      sv->spawner = spawner;
      if (thrown) sv->thrower = spawner;
    }
  }
  // Spawner and thrower must be written before this call. Afterwards both the spawner and the
  // entity are tested again, in case initialisation has destroyed either.
  AddNewEntityExisting(entity, respawnable);
  // The spawner's set, so the entity goes when its spawner leaves.
  if (ShPlayer* s = spawner && !spawner->destroyed() ? spawner : nullptr;
      s && s->svEntity && s->svEntity->playerService && !entity->destroyed())
    s->svEntity->playerService->AddSpawnedEntity(entity);
  return entity;
}

// Makes an entity that is never respawnable and records no spawner. An empty player list still
// leaves it with a subscriber set, only one with nobody in it. Without an SvEntity the entity is
// created all the same and the list is ignored.
ShEntity* SvManager::AddNewEntity(const std::shared_ptr<const Template>& entityTemplate,
                                  Place* place, engine::Vector3 position,
                                  engine::Quaternion rotation,
                                  const std::vector<ShPlayer*>& subscribedPlayers) {
  ShEntity* entity = Copy(entityTemplate, PlaceTransform(place), position, rotation);
  if (!entity) return nullptr;
  auto* sv = entity->GetComponent<SvEntity>();
  // Private from the moment it is initialised.
  if (sv) sv->subscribers = std::make_unique<IDCollection<ShPlayer>>();
  AddNewEntityExisting(entity, false);
  // Players are added after initialisation, when the entity has its ID, and into the set created
  // above.
  if (sv)
    for (ShPlayer* player : subscribedPlayers) sv->AddSubscribedPlayer(player);
  return entity;
}

void SvManager::AddRandomSpawn(const std::shared_ptr<const Template>& entityTemplate,
                               std::uint8_t randomJobIndex, int randomWaypointIndex) {
  SceneManager* sm = SceneManager::Current();
  engine::Transform* exterior = sm ? sm->ExteriorT() : nullptr;
  if (!entityTemplate || !exterior) return;
  // The template's own pose, relative to the exterior.
  const TemplateNode& pose = entityTemplate->root();
  // With an unrotated, unscaled exterior at (100, 0, 0), a template position of (5, 0, 2) becomes
  // (105, 0, 2) in the world. The exterior's rotation stands on the left, so the template's own
  // turn is applied within it.
  ShEntity* entity = Copy(entityTemplate, exterior, exterior->TransformPoint(pose.position),
                          exterior->rotation() * engine::Quaternion::Euler(pose.rotation));
  if (!entity) return;
  if (auto* sv = entity->GetComponent<SvEntity>()) {
    sv->randomJobIndex = randomJobIndex;
    sv->randomSpawn = true;
    sv->randomWaypointIndex = randomWaypointIndex;
  }
  AddNewEntityExisting(entity, true);
  // The entity exists whether or not it joins a pool: an unknown job, or a waypoint index such as
  // -1, only keeps it out of randomEntities.
  if (api && randomJobIndex < api->Jobs.size()) {
    auto& pools = api->Jobs[randomJobIndex]->randomEntities;
    if (randomWaypointIndex >= 0 && static_cast<std::size_t>(randomWaypointIndex) < pools.size())
      pools[static_cast<std::size_t>(randomWaypointIndex)].Add(entity);
  }
}

// Takes an entity out of the pool that AddRandomSpawn put it in, so it needs the same job and
// waypoint pair. Indexes out of range do nothing, and the entity itself is not destroyed.
void SvManager::RemoveRandomSpawn(std::uint8_t jobIndex, int32_t waypointIndex, ShEntity* entity) {
  if (!api || jobIndex >= api->Jobs.size()) return;
  auto& pools = api->Jobs[jobIndex]->randomEntities;
  if (waypointIndex >= 0 && static_cast<std::size_t>(waypointIndex) < pools.size())
    pools[static_cast<std::size_t>(waypointIndex)].Remove(entity);
}

namespace {

// Template and place travel as indexes and are looked up after the wait, so no pointer to either
// is held meanwhile. The arguments are taken by value because the coroutine outlives the call that
// started it.
engine::Routine CreateAfter(SvManager* manager, int32_t templateIndex, int placeIndex,
                            engine::Vector3 position, engine::Quaternion rotation, bool respawnable,
                            float delay) {
  co_await engine::WaitSeconds{delay};
  SceneManager* sm = SceneManager::Current();
  // The bounds are checked against the list as it stands after the delay; if the index no longer
  // fits, nothing is created.
  if (!sm || placeIndex < 0 || static_cast<std::size_t>(placeIndex) >= sm->places.size()) co_return;
  manager->AddNewEntity(sm->GetEntity(templateIndex),
                        sm->places[static_cast<std::size_t>(placeIndex)].get(), position, rotation,
                        respawnable);
}

}  // namespace

void SvManager::AddNewEntityDelay(int32_t templateIndex, int placeIndex, engine::Vector3 position,
                                  engine::Quaternion rotation, bool respawnable, float delay) {
  // Nothing cancels a pending creation.
  StartRoutine(
      CreateAfter(this, templateIndex, placeIndex, position, rotation, respawnable, delay));
}

// Looks for a surface within reach along the direction, then straight down from the same point.
// Someone aiming at the sky thus drops the item on the floor beneath. If both rays miss, nothing
// is created and the result is null.
ShEntity* SvManager::DropEntity(const std::shared_ptr<const Template>& entityTemplate, Place* place,
                                Vector3 position, Vector3 direction) {
  constexpr float kReach = 8;
  constexpr int kDefaultLayer = 1;
  SceneManager* sm = SceneManager::Current();
  if (!entityTemplate || !sm || !scene()) return nullptr;
  auto hit = engine::Physics::Raycast(*scene(), position, direction, kReach, kDefaultLayer);
  if (!hit)
    hit = engine::Physics::Raycast(*scene(), position, Vector3::Down(), kReach, kDefaultLayer);
  if (!hit) return nullptr;
  // The pose is needed before a copy exists, so the prototype is measured instead. The fallback
  // box has equal sides, which leads GetDropPose to its last branch.
  engine::GameObject* prototype = sm->Prototype(Util::GetPrefabIndex(entityTemplate->name()));
  const engine::Bounds bounds = prototype
                                    ? Util::GetLocalBounds(prototype, prototype->transform(), true)
                                    : engine::Bounds({}, {1, 1, 1});
  const DropPose pose = GetDropPose(bounds, hit->point, hit->normal, direction);
  return AddNewEntity(entityTemplate, place, pose.position, pose.rotation, false);
}

SvManager::DropPose SvManager::GetDropPose(const engine::Bounds& localBounds, Vector3 hitPoint,
                                           Vector3 normal, Vector3 direction) {
  const Vector3 e = localBounds.extents(), c = localBounds.center;
  // The thinnest axis goes vertical; lift is the origin's height above the
  // face that then lies lowest. Ties fall to the later axis.
  Quaternion base;
  // For extents (0.5, 0.1, 0.3) and centre (0, 0.1, 0), y is thinnest and lift is 0.1 - 0.1 = 0:
  // the origin already lies on the bottom face.
  float lift;
  if (e.x < e.y && e.x < e.z) {
    base = Quaternion::Euler(0, -90, -90);
    // The centre is added here and subtracted in the other branches because this rotation turns
    // the positive x side down, while the others leave the negative side of their axis lowest.
    lift = e.x + c.x;
  } else if (e.y < e.z) {
    base = Quaternion::Identity();
    lift = e.y - c.y;
  } else {
    base = Quaternion::Euler(-90, 0, 180);
    lift = e.z - c.z;
  }
  // Removes the part of the direction that points into the surface. Direction (0, -1, 1) on normal
  // (0, 1, 0) gives a dot product of -1, so along is (0, 0, 1). Dividing by nn allows for a normal
  // not of unit length; the comparison catches a zero normal, which would divide by zero.
  const float nn = Vector3::Dot(normal, normal);
  const Vector3 along = nn < std::numeric_limits<float>::denorm_min()
                            ? direction
                            : direction - normal * (Vector3::Dot(direction, normal) / nn);
  // base acts first and lays the item flat, then the look rotation aligns it with the surface.
  // lift is a true distance only for a normal of unit length.
  return {hitPoint + normal * lift, Util::SafeLookRotation(along, normal) * base};
}

}  // namespace qw
