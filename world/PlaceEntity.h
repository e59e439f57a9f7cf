// What places need to know of the entities in them, implemented by the
// entity classes (the shared entity base answers for every entity; doors,
// apartments and players override their parts). Places choose an
// interior's main door with it, copy apartment interiors and count placed
// items. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/Enums.h"

namespace qw::engine {
class Transform;
}

namespace qw {

class PlaceEntity {
 public:
  virtual ~PlaceEntity() = default;
  virtual int32_t TemplateIndex() const = 0;
  // The entity stands directly in the exterior (place 0).
  virtual bool IsOutside() const = 0;
  virtual bool IsDoor() const { return false; }
  // An apartment door (a door that leads into an owner's interior).
  virtual bool IsApartment() const { return false; }
  virtual bool IsPlayer() const { return false; }
  // Apartments: the most placed items a copy of the interior may hold.
  virtual int ApartmentLimit() const { return 0; }
  // Doors: the door this one leads to (its server part's other), or null.
  virtual PlaceEntity* LinkedDoor() const { return nullptr; }
  virtual void SetLinkedDoor(PlaceEntity*) {}
  // Transports
  // Apartments: owners park their vehicles in it.
  virtual bool IsGarage() const { return false; }
  // Doors: where what comes out of the door is put, or null.
  virtual engine::Transform* SpawnPointT() const { return nullptr; }
};

// A waypoint of a place's waypoint networks.
class PlaceWaypoint {
 public:
  virtual ~PlaceWaypoint() = default;
  virtual WaypointType waypointType() const = 0;
};

}  // namespace qw
