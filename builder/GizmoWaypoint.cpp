/*
 * Joins waypoints to the debug lines: the hook puts a decoration on a waypoint, the decoration
 * asks it to draw on each update, and arrows requested through the hook go to DebugLines.
 */
#include "builder/GizmoWaypoint.h"

#include "client/interface/DebugLines.h"
#include "engine/core/Scene.h"

namespace qw::builder {

// Held by handle, so Update simply skips a waypoint that has gone.
void GizmoWaypoint::Awake() { waypoint_ = engine::Handle<Waypoint>(GetComponent<Waypoint>()); }

void GizmoWaypoint::Update() {
  if (Waypoint* w = waypoint_.Get()) w->DrawLine();
}

void WaypointGizmos::AddWaypointGizmo(Waypoint* waypoint) {
  if (waypoint) waypoint->gameObject()->AddComponent<GizmoWaypoint>();
}

void WaypointGizmos::DrawLineArrow(engine::Vector3 from, engine::Vector3 to, float arrowLength,
                                   const engine::Color& color, float duration) {
  DebugLines::DrawLineArrow(from, to, arrowLength, color, duration);
}

}  // namespace qw::builder
