// SvManager: the territory grid, and what territories, gang wars and
// apartments ask of the server core.
#include <cmath>

#include "entities/core/EntityCollections.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "entities/mapobjects/Territory.h"
#include "server/SvManager.h"

namespace qw {

namespace {
// Cells are centred on multiples of territorySize: adding 0.5 before the floor puts values from
// -0.5 up to, but not including, 0.5 sizes in cell 0, and 0.5 sizes exactly in cell 1. NaN fails
// the lower test and gets the lowest cell.
int TerritoryCell(float v) {
  const float c = std::floor(v / Util::territorySize + 0.5f);
  // Positions far past the world's bound are refused elsewhere; keep the cast defined.
  if (!(c > -1e9f)) return -1000000000;
  if (c > 1e9f) return 1000000000;
  return static_cast<int>(c);
}
}  // namespace

SectorCell SvManager::GetTerritoryFloor(engine::Vector3 position) {
  return {TerritoryCell(position.x), TerritoryCell(position.z)};
}

// Looks up with find rather than operator[], so asking about an unclaimed cell never adds an entry
// to the map.
ShTerritory* SvManager::GetTerritory(engine::Vector3 position) const {
  auto it = territories.find(GetTerritoryFloor(position));
  return it == territories.end() ? nullptr : it->second.Get();
}

// Replaces whatever the cell held. A null territory leaves an entry behind, which GetTerritory
// reports as null and Territories skips.
void SvManager::SetTerritory(engine::Vector3 position, ShTerritory* territory) {
  territories[GetTerritoryFloor(position)] = territory;
}

// Walks cells, not territories: one stored under several cells is listed once for each.
std::vector<ShTerritory*> SvManager::Territories() const {
  std::vector<ShTerritory*> out;
  for (const auto& [cell, t] : territories)
    if (ShTerritory* territory = t.Get()) out.push_back(territory);
  return out;
}

int SvManager::JobCount() const { return api ? static_cast<int>(api->Jobs.size()) : 0; }

// The sign is tested before the cast to size_t. The result points into the job itself, so it must
// not outlive that job.
const std::string* SvManager::JobName(int index) const {
  if (!api || index < 0 || index >= static_cast<int>(api->Jobs.size()) ||
      !api->Jobs[static_cast<size_t>(index)])
    return nullptr;
  return &api->Jobs[static_cast<size_t>(index)]->shared.jobName;
}

void SvManager::ChatSendToAll(const std::string& message) {
  if (parts_) parts_->ChatSendToAll(message);
}

namespace {

void Tell(ShPlayer* p, const std::string& message) {
  if (p && p->isHuman && !p->destroyed() && p->svEntity && p->svEntity->playerService)
    p->svEntity->playerService->SendGameMessage(message);
}

}  // namespace

void SvManager::ChatSendToAllWhere(const std::string& message,
                                   const std::function<bool(const ShPlayer&)>& accept) {
  // Calling an empty std::function would throw.
  if (!accept) return;
  for (ShPlayer* p : EntityCollections::Humans())
    if (accept(*p)) Tell(p, message);
}

void SvManager::ChatSendToList(const std::string& message, std::span<ShPlayer* const> players) {
  // Tell skips null entries; a player listed twice gets the message twice.
  for (ShPlayer* p : players) Tell(p, message);
}

}  // namespace qw
