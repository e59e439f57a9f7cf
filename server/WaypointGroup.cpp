/*
 * Lays spawn slots along the exterior's waypoint edges and, when a sector is requested, rolls for
 * each of its slots and puts a pooled bot there, with a vehicle for the types other than on foot.
 * Initialize has to run first: it sets the manager, the exterior and the slots that the other
 * methods read. Entities are drawn from the jobs' pools, never created here, and picking one does
 * not reserve it: it counts as free until its game object becomes active.
 */
#include "server/WaypointGroup.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "entities/mapobjects/Door.h"
#include "entities/mapobjects/Waypoint.h"
#include "entities/transports/ShTransport.h"
#include "foundation/UtilRandom.h"
#include "server/SvManager.h"
#include "world/Place.h"
#include "world/SceneManager.h"

namespace qw {

namespace {

float Uniform() { return Util::RandomRange(0.0f, 1.0f); }

bool Available(const ShEntity* e) { return e && !e->Go()->activeSelf(); }

}  // namespace

std::vector<PlaceWaypoint*> WaypointGroup::GetWaypointArray() const {
  return exteriorPlace ? exteriorPlace->waypoints(waypointType) : std::vector<PlaceWaypoint*>{};
}

// Clears the slots first, so a repeated call rebuilds them instead of doubling them.
void WaypointGroup::Initialize(SvManager& manager) {
  svManager = &manager;
  SceneManager* scene = SceneManager::Current();
  exteriorPlace = scene ? scene->ExteriorPlace() : nullptr;
  exteriorT = scene ? scene->ExteriorT() : nullptr;
  spawns.clear();
  for (PlaceWaypoint* pw : GetWaypointArray()) {
    auto* w = dynamic_cast<Waypoint*>(pw);
    if (!w) continue;
    // Edges are followed in the direction they are listed, so two waypoints that name each other
    // give two rows of slots, facing opposite ways.
    for (const engine::Handle<Waypoint>& h : w->neighbors) {
      Waypoint* v = h.Get();
      if (!v) continue;
      const engine::Vector3 delta = w->Delta(*v);
      const float length = delta.Magnitude();
      // Slots keep more than one spacing from the far end, so an edge of 24 m or less has none. An
      // edge of 40 m gets slots at 12 and 24 m, as 36 is past the bound of 28.
      if (!(length - kSlotSpacing > kSlotSpacing)) continue;
      const engine::Vector3 u = delta * (1 / length);
      const engine::Quaternion rotation = engine::Quaternion::LookRotation(u);
      for (float d = kSlotSpacing; d < length - kSlotSpacing; d += kSlotSpacing) {
        const engine::Vector3 p = w->Position() + u * d;
        // Bucketed by the slot's own position, so a long edge can feed several cells.
        spawns[Sectors::GetSectorFloor(p)].push_back({p, rotation, v});
      }
    }
  }
}

// With a spawnRate of 0.5, a limit of 16 and 4 spawns counted, the result is 0.375. It reaches 0
// at the limit and goes negative above it, which no draw from 0 up can pass. A sector that isn't
// found counts as empty and gives the full rate.
float WaypointGroup::AdjustedSpawnRate(SectorCell position, float limit, WaypointType type) const {
  if (!svManager || !exteriorT) return spawnRate;
  const Sector* sector = svManager->sectors.Find({exteriorT->InstanceId(), position.x, position.y});
  if (!sector) return spawnRate;
  return spawnRate * (1 - static_cast<float>(sector->AreaTypeCount(type)) / limit);
}

// Null does not prove the pool is used up: all kPicks random picks may have hit active entities,
// and the same one can be picked twice.
ShEntity* WaypointGroup::GetAvailable(std::uint8_t jobIndex, WaypointType type) const {
  if (!svManager || !svManager->api || jobIndex >= svManager->api->Jobs.size()) return nullptr;
  const auto& pools = svManager->api->Jobs[jobIndex]->randomEntities;
  const auto t = static_cast<std::size_t>(type);
  if (t >= pools.size() || pools[t].empty()) return nullptr;
  const auto& pool = pools[t];
  for (int i = 0; i < kPicks; ++i) {
    ShEntity* e =
        pool[static_cast<std::size_t>(Util::RandomRange(0, static_cast<int>(pool.Count())))];
    if (Available(e)) return e;
  }
  return nullptr;
}

// Takes one candidate from each job and draws among them by weight. Rates of 2, 0 and 6 give
// cumulative entries 2 and 8; a draw of 0.5 looks for a value above 4 and takes the third job,
// whose chance is 6 in 8. On null jobIndex stays 0, which is also a real job, so callers must test
// the pointer first.
ShEntity* WaypointGroup::GetAvailable(ShPlayer* spawner, engine::Vector3 position,
                                      std::uint8_t& jobIndex, WaypointType type) const {
  jobIndex = 0;
  if (!svManager || !svManager->api) return nullptr;
  struct Entry {
    float cumulative;
    std::uint8_t job;
    ShEntity* entity;
  };
  std::vector<Entry> entries;
  float total = 0;
  const std::size_t jobs = svManager->api->Jobs.size();
  // Job indices travel as a byte, hence the stop at 255.
  for (std::size_t j = 0; j < jobs && j <= 255; ++j) {
    ShEntity* e = GetAvailable(static_cast<std::uint8_t>(j), type);
    if (!e || !e->svEntity) continue;
    // Set before SpawnRate is called, so the rate can take the place and the spawner into account.
    e->svEntity->spawner = spawner;
    e->SetPosition(position);
    const float rate = e->svEntity->SpawnRate();
    if (rate > 0) {
      total += rate;
      entries.push_back({total, static_cast<std::uint8_t>(j), e});
    }
  }
  const float r = Uniform();
  for (const Entry& entry : entries) {
    // Strictly greater, so a draw of 0 still lands on the first entry.
    if (entry.cumulative > total * r) {
      jobIndex = entry.job;
      return entry.entity;
    }
  }
  return nullptr;
}

void WaypointGroup::SpawnRandom(SectorCell position, ShPlayer* spawner) {
  auto found = spawns.find(position);
  if (found == spawns.end() || !svManager || !svManager->api) return;
  // The rate counts the sector's random spawns, which walks every entity
  // whose window covers it. It never exceeds the group's own rate, so a
  // draw at or above that needs no count; otherwise it is counted once for
  // the cell's slots, and again only after a slot spawned something.
  const bool onFoot = waypointType == WaypointType::Player;
  bool counted = false;
  float rate = 0;
  // With a spawnRate of 0.5 and an adjusted rate of 0.375, a draw of 0.6 fails without a count,
  // 0.4 fails after it and 0.3 passes.
  auto chosen = [&](float draw) {
    if (!(draw < spawnRate)) return false;
    if (!counted) {
      rate = AdjustedSpawnRate(position, onFoot ? kOnFootLimit : kTransportLimit,
                               onFoot ? WaypointType::Player : waypointType);
      counted = true;
    }
    return draw < rate;
  };
  for (const Spawn& slot : found->second) {
    std::uint8_t job = 0;
    if (onFoot) {
      if (!chosen(Uniform())) continue;
      auto* bot =
          dynamic_cast<ShPlayer*>(GetAvailable(spawner, slot.position, job, WaypointType::Player));
      if (!bot || !bot->svPlayer) continue;
      counted = false;
      bot->svPlayer->SpawnBot(slot.position, slot.rotation, exteriorPlace, slot.nextWaypoint.Get(),
                              spawner, nullptr, nullptr);
      continue;
    }
    if (!chosen(Uniform())) continue;
    // The driver comes first because its job decides which transports are eligible.
    auto* driver =
        dynamic_cast<ShPlayer*>(GetAvailable(spawner, slot.position, job, WaypointType::Player));
    if (!driver || !driver->svPlayer || driver->characterType != CharacterType::Human) continue;
    const auto& transports = svManager->api->Jobs[job]->transports;
    // Transport categories are numbered one below the waypoint types; the bounds check skips a job
    // that lacks the category.
    const auto category = static_cast<std::size_t>(waypointType) - 1;
    if (category >= transports.size() || transports[category].transports.empty()) continue;
    auto* transport = dynamic_cast<ShTransport*>(GetAvailable(job, waypointType));
    // Giving up here spawns nothing: the driver has been moved to the slot but stays in its pool,
    // and the count remains valid.
    if (!transport || !transport->CanSpawn(slot.position, slot.rotation)) continue;
    counted = false;
    // The transport is spawned before its driver, since SpawnBot is handed the transport. It
    // starts at half its top speed along its heading, for example 15 for a maxSpeed of 30.
    transport->Spawn(slot.position, slot.rotation, exteriorT);
    transport->SetVelocity(transport->MainT()->forward() * (transport->maxSpeed * 0.5f));
    driver->svPlayer->SpawnBot(slot.position, slot.rotation, exteriorPlace, slot.nextWaypoint.Get(),
                               spawner, transport, nullptr);
  }
}

// Draws from the police job alone, without weighting or a rate roll. The target is passed to
// SpawnBot both as the spawner and as the last argument, and there is no next waypoint. Null means
// nobody was sent.
ShPlayer* WaypointGroup::SpawnAttack(ShPlayer* target) const {
  if (!target || !target->svEntity || !svManager || !svManager->api) return nullptr;
  const QWAPI& api = *svManager->api;
  // Index 0 means no police job was found, unless job 0 is one itself.
  if (api.PoliceIndex == 0 &&
      (api.Jobs.empty() || api.Jobs[0]->shared.groupIndex != GroupIndex::LawEnforcement))
    return nullptr;
  auto* police = dynamic_cast<ShPlayer*>(GetAvailable(api.PoliceIndex, waypointType));
  if (!police || !police->svPlayer) return nullptr;
  // A missing door casts to null and ends the attempt below, before the picked character has been
  // changed.
  auto* door = dynamic_cast<ShDoor*>(target->svEntity->GetDoor());
  engine::Transform* point = door ? door->SpawnPoint() : nullptr;
  Place* place = target->GetPlace();
  if (!point || !place) return nullptr;
  police->svPlayer->SpawnBot(point->position(), point->rotation(), place, nullptr, target, nullptr,
                             target);
  return police;
}

}  // namespace qw
