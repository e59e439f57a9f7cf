// One place of the world: the exterior (index 0) or an interior, an empty
// static object one level under the scene manager's root, addressed by its
// sibling index. The record keeps the interior's main door and the place's
// waypoints by type, computed when it is made (and again after an apartment
// copy is filled). Owned by the scene manager's places list; main thread
// only.
#pragma once

#include <array>
#include <vector>

#include "engine/core/GameObject.h"
#include "world/PlaceEntity.h"

namespace qw {

class Place {
 public:
  static constexpr int kWaypointTypes = 4;

  explicit Place(engine::GameObject* object);
  virtual ~Place() = default;

  engine::GameObject* object() const { return object_.Get(); }
  void SetObject(engine::GameObject* object) { object_ = object; }

  // Recomputes mainDoor (interiors only) and the waypoint lists.
  void UpdateFields();
  // The sibling index under the root; -1 once the object is gone.
  int GetIndex() const;
  // The outside door of the interior: the door that mainDoor leads to.
  PlaceEntity* GetEntranceDoor() const;
  // GetEntranceDoor when it is an apartment door, else null.
  PlaceEntity* GetEntranceApartment() const;

  PlaceEntity* mainDoor() const;
  void SetMainDoor(PlaceEntity* door);
  // The live waypoints of one type, in hierarchy order.
  std::vector<PlaceWaypoint*> waypoints(WaypointType type) const;

 private:
  engine::Handle<engine::GameObject> object_;
  engine::Handle<engine::Component> mainDoor_;
  std::array<std::vector<engine::Handle<engine::Component>>, kWaypointTypes> waypoints_;
};

}  // namespace qw
