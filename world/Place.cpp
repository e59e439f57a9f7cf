/*
 * Finds a place's main door and waypoints below its object and keeps them as handles, resolved
 * again at each read. The constructor fills them once; later changes in the hierarchy show only
 * after UpdateFields runs again. The entrance queries follow the main door's link.
 */
#include "world/Place.h"

namespace qw {

namespace {
// Handles hold components, so this casts across to the component side of the entity; mainDoor
// casts back. Null stays null.
engine::Component* AsComponent(PlaceEntity* e) { return dynamic_cast<engine::Component*>(e); }
}  // namespace

Place::Place(engine::GameObject* object) : object_(object) { UpdateFields(); }

int Place::GetIndex() const {
  engine::GameObject* o = object_.Get();
  return o ? o->transform()->GetSiblingIndex() : -1;
}

PlaceEntity* Place::mainDoor() const { return dynamic_cast<PlaceEntity*>(mainDoor_.Get()); }

void Place::SetMainDoor(PlaceEntity* door) { mainDoor_ = AsComponent(door); }

std::vector<PlaceWaypoint*> Place::waypoints(WaypointType type) const {
  std::vector<PlaceWaypoint*> out;
  const int t = static_cast<int>(type);
  if (t < 0 || t >= kWaypointTypes) return out;
  for (const auto& h : waypoints_[static_cast<size_t>(t)])
    if (auto* w = dynamic_cast<PlaceWaypoint*>(h.Get())) out.push_back(w);
  return out;
}

void Place::UpdateFields() {
  engine::GameObject* o = object_.Get();
  if (!o) return;
  if (GetIndex() > 0) {
    std::vector<PlaceEntity*> entities;
    o->GetComponentsInChildren<PlaceEntity>(entities, false);
    std::vector<PlaceEntity*> doors;
    for (PlaceEntity* e : entities)
      if (e->IsDoor()) doors.push_back(e);
    PlaceEntity* chosen = nullptr;
    for (PlaceEntity* d : doors) {
      // A door without a link does not qualify.
      PlaceEntity* other = d->LinkedDoor();
      if (other && (other->IsOutside() || other->IsApartment())) {
        chosen = d;
        break;
      }
    }
    // Without a qualifying door, a main door that still resolves is kept, so one given through
    // SetMainDoor survives. Otherwise the first door found stands in, or null.
    if (chosen)
      SetMainDoor(chosen);
    else if (!mainDoor())
      SetMainDoor(doors.empty() ? nullptr : doors.front());
  }
  // Cleared first, or a second call would list each waypoint twice. Unlike the door choice, this
  // also runs for the exterior.
  for (auto& list : waypoints_) list.clear();
  std::vector<PlaceWaypoint*> found;
  o->GetComponentsInChildren<PlaceWaypoint>(found, false);
  for (PlaceWaypoint* w : found) {
    const int t = static_cast<int>(w->waypointType());
    if (t >= 0 && t < kWaypointTypes)
      waypoints_[static_cast<size_t>(t)].push_back(dynamic_cast<engine::Component*>(w));
  }
}

PlaceEntity* Place::GetEntranceDoor() const {
  PlaceEntity* door = mainDoor();
  return door ? door->LinkedDoor() : nullptr;
}

PlaceEntity* Place::GetEntranceApartment() const {
  PlaceEntity* door = GetEntranceDoor();
  return door && door->IsApartment() ? door : nullptr;
}

}  // namespace qw
