// A waypoint's links in the builder: every frame an arrow from the
// waypoint to each neighbour that still exists, in the colour of its
// marker, drawn with the debug lines over the scene. The hooks give
// waypoints this decoration while the builder's scene runs. Main thread
// only.
#pragma once

#include "builder/SceneCamera.h"
#include "entities/mapobjects/Waypoint.h"

namespace qw::builder {

class GizmoWaypoint final : public EditorDecoration {
 public:
  Waypoint* waypoint() const { return waypoint_.Get(); }

 protected:
  void Awake() override;
  // In the update pass, ahead of the debug lines' drawer in the late one,
  // so a line of this frame shows in this frame.
  void Update() override;

 private:
  engine::Handle<Waypoint> waypoint_;
};

// What waypoints ask of the builder: the decoration above and its arrows.
class WaypointGizmos final : public WaypointBuilderHooks {
 public:
  void AddWaypointGizmo(Waypoint* waypoint) override;
  void DrawLineArrow(engine::Vector3 from, engine::Vector3 to, float arrowLength,
                     const engine::Color& color, float duration) override;
};

}  // namespace qw::builder
