// A node of the directed navigation graphs along which computer-controlled
// characters walk and computer-driven vehicles, aircraft and boats travel.
// Each waypoint belongs to one graph by its type and links one way to the
// waypoints that may follow it, in its map record's order. Waypoints exist
// on the server and in the world builder only (never in the client map
// stream). Places list them by type; walkers pick RandomNeighbor; spawners
// and races use Delta and Distance. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/render/Renderer.h"
#include "foundation/Enums.h"
#include "world/PlaceEntity.h"
#include "world/Serialized.h"

namespace qw {

namespace detail {
// Places list waypoints by type through PlaceWaypoint; its accessor shares
// the name of the waypoint's field, so it answers through TypeOf.
class PlaceWaypointOf : public PlaceWaypoint {
 public:
  WaypointType waypointType() const final { return TypeOf(); }

 protected:
  virtual WaypointType TypeOf() const = 0;
};
}  // namespace detail

class Waypoint : public Serialized, public detail::PlaceWaypointOf {
 public:
  // Arrow-head length of the builder's link lines, m.
  static constexpr float kArrowLength = 2;

  // One-way links; the order is the map record's.
  std::vector<engine::Handle<Waypoint>> neighbors;
  // The graph it belongs to; a template setting.
  WaypointType waypointType = WaypointType::Player;
  // The marker mesh's renderer, found on first use; its material's colour
  // is the colour of the drawn links.
  engine::Handle<engine::Renderer> meshRenderer;

  template <class V>
  void VisitFields(V& v) {
    v("waypointType", waypointType);
  }

  engine::Vector3 Position() const { return MainT()->position(); }
  // The other's position minus this one's.
  engine::Vector3 Delta(const Waypoint& other) const { return other.Position() - Position(); }
  float Distance(const Waypoint& other) const { return Delta(other).Magnitude(); }
  // A uniformly drawn neighbour; this waypoint itself when it has none (or
  // the drawn one no longer exists), so a walker that reaches it stays.
  Waypoint* RandomNeighbor();

  bool SendInitial() const override { return false; }
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;
  void AssociateGizmos() override;
  void CheckSave() override;
  // World builder, each late frame: the links as arrows in the marker's colour.
  void DrawLine();
  // The builder's "next" command: a new waypoint of the same template
  // kNextDistance ahead along this one's forward axis, unrotated, in the
  // same place, appended to neighbors. Null when it cannot be placed.
  Waypoint* AddNext(MapScene& scene);

  static constexpr float kNextDistance = 5;

 protected:
  WaypointType TypeOf() const override { return waypointType; }
};

// What waypoints ask of the world builder: the gizmo that draws a
// waypoint's links every late frame, and the debug line it draws with.
// The builder installs its implementation; with none nothing is drawn.
class WaypointBuilderHooks {
 public:
  virtual ~WaypointBuilderHooks() = default;
  virtual void AddWaypointGizmo(Waypoint* waypoint) = 0;
  // A line with an arrow head, in the colour, for `duration` seconds (0:
  // this frame only).
  virtual void DrawLineArrow(engine::Vector3 from, engine::Vector3 to, float arrowLength,
                             const engine::Color& color, float duration) = 0;

  static WaypointBuilderHooks* Current();
  static void Install(WaypointBuilderHooks* hooks);  // null removes them
};

}  // namespace qw
