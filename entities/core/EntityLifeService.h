// What the sector window and the life of server entities need of the
// server core: its table of sectors, the random spawning of the world's
// waypoint groups, the video options read from "videos.json", making a
// fire, and what territories and apartments ask of it (the territory grid,
// the gang-war flag, the apartment table, the job names, a game message to
// everyone). The server manager implements it (as part of
// EntityCoreService); tests give a fake. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/math/Vector.h"
#include "entities/core/Sectors.h"

namespace qw {

class ShApartment;
class ShEntity;
class ShPlayer;
class Place;
class Template;
class ShTerritory;

class EntityLifeService {
 public:
  virtual ~EntityLifeService() = default;

  Sectors sectors;

  // WaypointGroup::SpawnRandom (cell, spawner) on every waypoint group of
  // the world (worldWaypoints).
  virtual void SpawnRandom(SectorCell, ShPlayer*) {}
  // The url of the video option of that index ("videos.json"); null
  // outside the list.
  virtual const std::string* VideoURL(int) const { return nullptr; }
  // A new entity of the server's fire template at the point under the
  // place node (not respawnable, with that spawner); null when none is made.
  virtual ShEntity* AddFire(engine::Vector3, engine::Transform*, ShPlayer*) { return nullptr; }
  // The fires in play (the server manager's set); null without one.
  virtual std::unordered_set<ShEntity*>* Fires() { return nullptr; }

  // Thrown and placed entities.
  // A new copy of the template in the place at the world pose; null when
  // none is made. A spawner is recorded, and as thrower too when thrown.
  virtual ShEntity* AddNewEntity(const std::shared_ptr<const Template>& /*entityTemplate*/,
                                 Place* /*place*/, engine::Vector3 /*position*/,
                                 engine::Quaternion /*rotation*/, bool /*respawnable*/,
                                 ShPlayer* /*spawner*/ = nullptr, bool /*thrown*/ = false) {
    return nullptr;
  }
  // ---- territories, gang wars and apartments ----
  // Registers the territory for the 200 m cell of the position, replacing
  // any other.
  virtual void SetTerritory(engine::Vector3, ShTerritory*) {}
  // Every registered territory.
  virtual std::vector<ShTerritory*> Territories() const { return {}; }
  // The world-wide flag of a running gang war; null without one.
  virtual bool* GangWar() { return nullptr; }
  // Interior place index to the apartment door leading to it; null without
  // the table.
  virtual std::map<int, engine::Handle<ShApartment>>* Apartments() { return nullptr; }
  // The plugin host's job list: its length, and a job's name (null outside
  // the list).
  virtual int JobCount() const { return 0; }
  virtual const std::string* JobName(int) const { return nullptr; }
  // A game message to every human.
  virtual void ChatSendToAll(const std::string&) {}
};

}  // namespace qw
