/*
 * Carries the shared half of an entity from its map record through initialization, spawning and
 * destruction, and answers where it is and what it can see. PreInitialize links the server and
 * client halves and hands over their managers; Initialize then measures the object, removes the
 * half this side does not need and, on the server, normally spawns it. Spawn goes through Restore,
 * which activates and places the object before the timed routines start. Most position queries
 * work on MainT, whose parent also tells the place the entity is in.
 */
#include "entities/core/ShEntity.h"

#include <cmath>

#include "engine/log/Log.h"
#include "engine/physics/Physics.h"
#include "entities/core/ClEntity.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShMountable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/ConstantSets.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "world/ApartmentPlace.h"
#include "world/EntityParameters.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {
// The delay after which a non-respawnable entity outside apartments goes.
constexpr float kStandardDestroyDelay = 7200;
constexpr const char* kItemClass = "Quenwick.Entities.ShItem";

engine::Transform* ExteriorNode() {
  SceneManager* sm = SceneManager::Current();
  return sm ? sm->ExteriorT() : nullptr;
}
}  // namespace

ShEntity::ShEntity() = default;
ShEntity::~ShEntity() = default;

std::unique_ptr<qw::Parameters> ShEntity::Parameters() const {
  auto record = std::make_unique<EntityParameters>(*Go());
  CaptureEntity(*record);
  return record;
}

void ShEntity::CaptureEntity(EntityParameters& record) const {
  // Without a server half the record stays as constructed, since the data and the item options
  // both live there.
  if (!svEntity) return;
  record.data = svEntity->data;
  if (HasInventory()) {
    std::vector<EntityParameters::ItemOption> options;
    for (const ItemOption& o : svEntity->itemOptions)
      options.push_back({o.itemName, o.chance, o.minCount, o.maxCount});
    record.CaptureItemOptions(options);
  }
}

void ShEntity::ApplyParameters(const qw::Parameters& record, MapScene&) {
  const auto* entityRecord = dynamic_cast<const EntityParameters*>(&record);
  // A map read applies records before the entity goes live: find the
  // server half here, or the record's data and loot would be lost.
  LinkHalves();
  if (!entityRecord || !svEntity) return;
  svEntity->data = entityRecord->data;
  if (!HasInventory()) return;
  // Turns a stored item index into its template's name; an index with no item template gives no
  // name.
  auto itemName = [](int32_t index) -> std::optional<std::string> {
    SceneManager* sm = SceneManager::Current();
    auto t = sm ? sm->GetEntity(index, kItemClass) : nullptr;
    return t ? std::optional<std::string>(t->name()) : std::nullopt;
  };
  // The old options go first, so applying a record again replaces the loot instead of doubling it.
  svEntity->itemOptions.clear();
  for (const auto& o : entityRecord->ResolveItemOptions(*Go(), itemName))
    svEntity->itemOptions.emplace_back(o.itemName, o.chance, o.minCount, o.maxCount);
}

void ShEntity::CheckSave() {
  if (!svEntity) return;
  for (const ItemOption& option : svEntity->itemOptions) {
    // The first blank name is logged and ends the check, so an entity gives at most one error.
    if (Util::IsNullOrWhiteSpace(option.itemName)) {
      engine::Log::Error("[BLDR] {0} has a null inventory item {1}", Go()->name(), LogPosition());
      return;
    }
  }
}

bool ShEntity::IsOutside() const {
  engine::Transform* parent = MainT()->parent();
  // Only a direct child of the exterior node counts as outside. The test for a parent comes first
  // because ExteriorNode can be null too, and two nulls would otherwise match.
  return parent && parent == ExteriorNode();
}

engine::Vector3 ShEntity::GetOrigin() const { return MainT()->position(); }
engine::Quaternion ShEntity::GetRotation() const { return GetRotationT()->rotation(); }
float ShEntity::ProcessDuration() const { return Util::processDuration; }

bool ShEntity::IsClientMain() const { return ShManager::isClient && clEntity && clEntity->isMain; }

bool ShEntity::IsMounted() const {
  ShMountable* mount = GetMount();
  // GetMount may answer the entity itself, which does not count as being mounted.
  return mount && static_cast<const ShEntity*>(mount) != this;
}

// Place and parent.

engine::Transform* ShEntity::GetParent() const { return MainT()->parent(); }

void ShEntity::SetParent(engine::Transform* parent) { MainT()->SetParent(parent, true); }

int ShEntity::GetPlaceIndex() const {
  engine::Transform* parent = MainT()->parent();
  SceneManager* sm = SceneManager::Current();
  // A place is a direct child of the scene root, and its sibling index is also its index in
  // places. An entity with no parent, or one nested deeper, answers 0, so GetPlace gives it the
  // first place.
  if (parent && sm && parent->parent() == sm->root()) return parent->GetSiblingIndex();
  return 0;
}

Place* ShEntity::GetPlace() const {
  SceneManager* sm = SceneManager::Current();
  if (!sm) return nullptr;
  size_t i = static_cast<size_t>(GetPlaceIndex());
  return i < sm->places.size() ? sm->places[i].get() : nullptr;
}

bool ShEntity::InApartment() const { return dynamic_cast<ApartmentPlace*>(GetPlace()) != nullptr; }

// Pose and distance.

engine::Vector3 ShEntity::GetPosition() const { return MainT()->position(); }
void ShEntity::SetPosition(engine::Vector3 position) { MainT()->SetPosition(position); }
float ShEntity::Distance(const ShEntity& other) const { return Distance(other.GetPosition()); }
float ShEntity::Distance(engine::Vector3 point) const {
  return (GetPosition() - point).Magnitude();
}
float ShEntity::DistanceSqr(const ShEntity& other) const {
  return DistanceSqr(other.GetPosition());
}
float ShEntity::DistanceSqr(engine::Vector3 point) const {
  return (GetPosition() - point).SqrMagnitude();
}
float ShEntity::GetLocalY(engine::Vector3 point) const {
  return MainT()->InverseTransformPoint(point).y;
}

float ShEntity::GetFlatAngle(engine::Vector3 point) const {
  engine::Vector3 d = point - GetPosition();
  // The angle is in radians in the horizontal plane: a point straight along +x gives 0, one along
  // +z about 1.57. Height plays no part.
  return std::atan2(d.z, d.x);
}

void ShEntity::SetPositionSafe(engine::Vector3 target) {
  // The ray covers 5 above to 5 below the target: for a height of 20 it runs from 25 down to 15.
  // Without ground in that span the target is taken as it is.
  engine::Vector3 from = target + engine::Vector3{0, 5, 0};
  auto hit =
      engine::Physics::Raycast(*gameObject()->scene(), from, {0, -1, 0}, 10, MaskIndex::hard);
  MainT()->SetPosition(hit ? hit->point : target);
}

void ShEntity::SetRotation(engine::Quaternion rotation) { MainT()->SetRotation(rotation); }

void ShEntity::SetTransform(engine::Vector3 position, engine::Quaternion rotation, bool) {
  MainT()->SetPosition(position);
  SetRotation(rotation);
}

// Bounds and sight.

engine::Bounds ShEntity::GetWorldBounds() const {
  engine::Transform* t = MainT();
  engine::Vector3 center = t->TransformPoint(bounds.center);
  engine::Quaternion r = t->rotation();
  engine::Vector3 ax = r * engine::Vector3{bounds.size.x, 0, 0};
  engine::Vector3 ay = r * engine::Vector3{0, bounds.size.y, 0};
  engine::Vector3 az = r * engine::Vector3{0, 0, bounds.size.z};
  // Each world axis adds up the absolute shares of the three rotated edges, which gives the
  // upright box around the turned one. A 4 x 2 x 1 box turned 90 degrees about y becomes 1 x 2 x
  // 4.
  auto sum = [](float a, float b, float c) { return std::abs(a) + std::abs(b) + std::abs(c); };
  return {center, {sum(ax.x, ay.x, az.x), sum(ax.y, ay.y, az.y), sum(ax.z, ay.z, az.z)}};
}

bool ShEntity::InActionRange(const ShEntity& other) const {
  engine::Bounds b = other.GetWorldBounds();
  // The size grows by 16, thus 8 on each side: a box 2 wide reaches 9 from its centre instead of
  // 1.
  b.size += engine::Vector3{16, 16, 16};
  return b.Contains(GetOrigin());
}

bool ShEntity::CanSee(engine::Vector3 point, float distance) const {
  engine::Vector3 origin = GetOrigin();
  return !engine::Physics::Raycast(*gameObject()->scene(), origin, point - origin, distance,
                                   MaskIndex::hitscan);
}

bool ShEntity::CanSeeEntity(const ShEntity& other, float range) const {
  engine::Vector3 a = GetOrigin(), b = other.GetOrigin();
  ShMountable* mount = GetMount();
  // The sight line of a mounted viewer starts where it leaves the mount's box, so that the
  // viewer's own mount does not block it.
  if (mount && static_cast<const ShEntity*>(mount) != this) {
    engine::Vector3 d = b - a;
    // With both origins in the same spot there is no direction; the zero vector keeps the start
    // where it is.
    engine::Vector3 u = d.Magnitude() <= 0.00001f ? engine::Vector3::Zero() : d.Normalized();
    engine::Bounds box = mount->GetWorldBounds();
    float h = 2 * std::max(box.size.x, box.size.z);
    // The exit is found by looking back from a point farther out. For a box 6 long, h is 12; from
    // its centre along that side the backward ray meets the face after 9, so the start moves 12 -
    // 9 = 3.
    engine::Vector3 start = a + u * h;
    if (auto r = box.IntersectRay(start, u * -1.0f); r && u.SqrMagnitude() > 0)
      a = a + u * (h - *r);
  }
  float g = (b - a).Magnitude();
  auto hit = engine::Physics::Raycast(*gameObject()->scene(), a, b - a, std::min(range, g),
                                      MaskIndex::hitscan);
  // The ray ends at the range, so a free ray proves sight only for a nearer target: at distance 50
  // and range 30 it hits nothing, yet the answer is false.
  if (!hit) return g < range;
  // A hit within the last metre counts as reaching the target: at distance 50, a hit at 49.2 is
  // enough.
  if (hit->distance >= g - 1) return true;
  ShEntity* owner = hit->collider->gameObject()->GetComponentInParent<ShEntity>();
  if (!owner) return false;
  if (owner == &other) return true;
  // Hitting the mount the target sits in counts as seeing the target.
  ShMountable* otherMount = other.GetMount();
  return otherMount && static_cast<ShEntity*>(otherMount) == owner;
}

// Life cycle.

void ShEntity::UpdatePhysics() {
  float d = 0;
  // Depth is the signed height of the waterline above the water: a waterline at 3 with water at 5
  // gives -2, which is underwater. Inside a place or on a mount it stays 0, never underwater.
  if (IsOutside() && !IsMounted()) {
    engine::Vector3 w = Waterline();
    SceneManager* sm = SceneManager::Current();
    d = w.y - (sm ? sm->WaterLevel(w) : 0.0f);
  }
  depth = d;
  isUnderwater = d < 0;
}

void ShEntity::CleanUp() {
  if (svEntity) svEntity->videoURL.clear();
  if (clEntity) clEntity->ClVideoStop();
}

void ShEntity::Restore(engine::Vector3 position, engine::Quaternion rotation,
                       engine::Transform* place) {
  Go()->SetActive(true);
  CleanUp();
  // The parent is set before the pose because the position and rotation are world values and must
  // hold under the new parent. UpdatePhysics comes last, as it reads both.
  SetParent(place);
  SetTransform(position, rotation, true);
  isUnderwater = false;
  UpdatePhysics();
}

void ShEntity::DestroyExtras() {
  // A world entity with a synced animator keeps it, since Spawn starts SyncAnimator on it.
  if (!(isWorldEntity && syncAnimator)) {
    if (engine::Component* a = animator.Get()) a->gameObject()->scene()->Destroy(a);
    animator.Reset();
  }
  Util::DestroyExtras(MainT()->gameObject());
}

void ShEntity::Destroy() {
  // The clean-up runs while both halves can still be reached; after it only the half of the
  // running side is told.
  CleanUp();
  if (ShManager::isServer) {
    if (svEntity) svEntity->Destroy();
  } else if (clEntity) {
    clEntity->Destroy();
  }
  engine::GameObject* object = Go();
  object->SetActive(false);
  object->scene()->Destroy(object);
}

void ShEntity::PreInitialize(int32_t id, ShManager* sharedManager, engine::Component* roleManager) {
  manager = sharedManager;
  ID = id;
  // The halves must be linked before the managers are handed out below, and an unlinked half gets
  // none.
  LinkHalves();
  if (ShManager::isServer) {
    if (svEntity) svEntity->svManager = dynamic_cast<EntityCoreService*>(roleManager);
  } else if (clEntity) {
    clEntity->clManager = roleManager;
  }
}

void ShEntity::LinkHalves() {
  // Halves already found are kept, so the early call from ApplyParameters and the later one from
  // PreInitialize do not disturb each other.
  if (!svEntity) svEntity = GetComponent<SvEntity>();
  if (!clEntity) clEntity = GetComponent<ClEntity>();
  if (svEntity) svEntity->entity = this;
  if (clEntity) clEntity->entity = this;
}

void ShEntity::UpdateMainColliders() {
  colliders.clear();
  for (engine::Collider* c : MainT()->gameObject()->GetComponents<engine::Collider>())
    colliders.push_back(c);
}

void ShEntity::Initialize() {
  EntityCollections::AddEntity(this);
  isWorldEntity = true;
  UpdateMainColliders();
  bounds = Util::GetLocalBounds(Go(), MainT(), false);
  // The object stays inactive until Restore activates it. On a client, and for a randomSpawn
  // entity on the server, that takes a later Spawn or Restore from elsewhere.
  Go()->SetActive(false);
  engine::Scene* scene = gameObject()->scene();
  if (ShManager::isServer) {
    if (svEntity) {
      svEntity->SetEnabled(true);
      svEntity->Initialize();
    }
    if (clEntity) scene->Destroy(clEntity);
    // The pointer is cleared along with the component, because the null tests on it decide whether
    // client code runs, as in CleanUp and StopRoutinesOfHalves.
    clEntity = nullptr;
  } else {
    if (clEntity) {
      clEntity->SetEnabled(true);
      clEntity->Initialize();
    }
    // The world builder edits the server half's values, so it keeps it.
    if (!ShManager::isBuilder) {
      if (svEntity) scene->Destroy(svEntity);
      svEntity = nullptr;
    }
  }
  SetEnabled(true);
  // A server entity spawns where it already stands, with its current parent as the place, unless
  // its server half asks for a random spawn.
  if (ShManager::isServer && !(svEntity && svEntity->randomSpawn))
    Spawn(MainT()->position(), GetRotation(), MainT()->parent());
}

void ShEntity::StopRoutinesOfHalves() {
  StopAllRoutines();
  if (clEntity) clEntity->StopAllRoutines();
  if (svEntity) svEntity->StopAllRoutines();
}

void ShEntity::Spawn(engine::Vector3 position, engine::Quaternion rotation,
                     engine::Transform* place) {
  spawnTime = engine::Time::Get().unscaledTime();
  // Routines of an earlier life are stopped first, or a respawn would run a second RestockItems or
  // SyncAnimator beside the old one.
  StopRoutinesOfHalves();
  Restore(position, rotation, place);
  if (!ShManager::isServer || !svEntity) return;
  // Sectors are set up only while there are no subscribers yet, thus not again at a respawn, and
  // after Restore has put the entity in its place.
  if (!svEntity->subscribers) svEntity->InitializeSectors();
  if (!svEntity->respawnable) {
    // A destroyAfter of 30 starts a delay of 30. With 0 the standard 7200 applies, except in an
    // apartment, where no delay starts and the entity stays.
    if (svEntity->destroyAfter > 0)
      svEntity->StartDestroyDelay(svEntity->destroyAfter);
    else if (!InApartment())
      svEntity->StartDestroyDelay(kStandardDestroyDelay);
  } else if (!isHuman && inventoryType != InventoryType::None) {
    StartRoutine(RestockItems());
  }
  if (animator && syncAnimator) StartRoutine(SyncAnimator());
  // For a thrown entity, collisions with the thrower, or with the mount the thrower sits in, are
  // turned back on by the routine started here.
  if (ShPlayer* thrower = svEntity->thrower.Get()) {
    ShMountable* mount = thrower->GetMount();
    ShEntity* other = mount ? static_cast<ShEntity*>(mount) : static_cast<ShEntity*>(thrower);
    StartRoutine(ResetCollisions(engine::Handle<ShEntity>(other)));
  }
}

engine::Routine ShEntity::ResetCollisions(engine::Handle<ShEntity> other) {
  co_await engine::WaitSeconds{1};
  // The other entity can be gone after the one-second wait, so it is held by handle and looked up
  // again here. Each pair of colliders is then reset: 2 against 3 makes 6 calls.
  ShEntity* o = other.Get();
  if (!o) co_return;
  for (engine::Collider* a : colliders)
    for (engine::Collider* b : o->colliders) engine::Physics::IgnoreCollision(a, b, false);
}

}  // namespace qw
