// The world builder's geometry: rays from the builder camera through the
// pointer, world points projected to screen pixels (origin bottom-left, as
// the builder's pointer maths counts them), the one-sided ray-triangle test,
// and the plane tests of the gizmo's picking. Plain functions, any thread.
#pragma once

#include <optional>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/render/Camera.h"

namespace qw::builder {

struct Ray {
  engine::Vector3 origin;
  engine::Vector3 direction;  // unit length
  engine::Vector3 GetPoint(float d) const { return origin + direction * d; }
};

struct Plane {
  engine::Vector3 normal;
  float distance = 0;
  // The plane with that normal through the point.
  static Plane Through(engine::Vector3 normal, engine::Vector3 point) {
    return {normal, -engine::Vector3::Dot(normal, point)};
  }
  // The distance along the ray to the plane, when the ray meets it ahead.
  std::optional<float> Raycast(const Ray& ray) const;
};

// A view of a width x height screen through a camera.
struct View {
  const engine::Camera* camera = nullptr;
  float width = 1, height = 1;
  // The pixel (x right, y up from the bottom) and the depth along the view;
  // a point behind the camera comes out mirrored, as the box test expects.
  engine::Vector3 WorldToScreen(engine::Vector3 world) const;
  // The world point at that pixel and depth along the view.
  engine::Vector3 ScreenToWorld(engine::Vector3 screen) const;
  Ray ScreenRay(engine::Vector2 pixel) const;
};

// Normalizing a vector shorter than 0.00001 gives zero.
engine::Vector3 SafeNormalized(engine::Vector3 v);

// Moller-Trumbore, one-sided: triangles seen from behind or edge-on miss.
bool RayIntersectsTriangle(const Ray& ray, float& distance, engine::Vector3 a, engine::Vector3 b,
                           engine::Vector3 c);

// The bounding box first, then the crossings of the segment from outside.
bool PointInPolygon(const std::vector<engine::Vector2>& polygon, engine::Vector2 point);
// Whether two segments cross; parallel ones count as crossing.
bool SegmentsCross(engine::Vector2 p0, engine::Vector2 p1, engine::Vector2 q0, engine::Vector2 q1);
float DistancePointLineSegment(engine::Vector2 p, engine::Vector2 v, engine::Vector2 w);
// The closest points of two lines; false (both zero) when they are parallel.
bool ClosestPointsOnTwoLines(engine::Vector3& onA, engine::Vector3& onB, engine::Vector3 pA,
                             engine::Vector3 dA, engine::Vector3 pB, engine::Vector3 dB);

}  // namespace qw::builder
