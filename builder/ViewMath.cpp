/*
 * Converts between world points and screen pixels through a camera, and answers the intersection
 * and distance questions asked of the resulting rays and 2D points. ScreenToWorld is built on
 * ScreenRay, and PointInPolygon on SegmentsCross. WorldToScreen and ScreenToWorld share one
 * meaning of z, the depth along the camera's forward axis and not the length along the ray, so the
 * result of one can be fed to the other. Nothing is kept between calls, but a View needs its
 * camera set before use.
 */
#include "builder/ViewMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/gfx/Matrix4.h"
#include "engine/gfx/SceneRenderer.h"

namespace qw::builder {

using engine::Vector2;
using engine::Vector3;

std::optional<float> Plane::Raycast(const Ray& ray) const {
  const float denom = Vector3::Dot(ray.direction, normal);
  if (std::fabs(denom) < 1e-12f) return std::nullopt;
  // Points on the plane satisfy Dot(p, normal) + distance = 0. The plane y = 2 with normal (0, 1,
  // 0) has distance -2; a ray from y = 5 pointing straight down has denom -1, so t = -(5 - 2) / -1
  // = 3.
  const float t = -(Vector3::Dot(ray.origin, normal) + distance) / denom;
  if (t <= 0) return std::nullopt;
  return t;
}

Vector3 View::WorldToScreen(Vector3 world) const {
  const engine::Matrix4 vp =
      engine::ViewProjection(*camera, static_cast<int>(width), static_cast<int>(height));
  const float x =
      vp.at(0, 0) * world.x + vp.at(0, 1) * world.y + vp.at(0, 2) * world.z + vp.at(0, 3);
  const float y =
      vp.at(1, 0) * world.x + vp.at(1, 1) * world.y + vp.at(1, 2) * world.z + vp.at(1, 3);
  const float w =
      vp.at(3, 0) * world.x + vp.at(3, 1) * world.y + vp.at(3, 2) * world.z + vp.at(3, 3);
  // A w of about zero has no projection; iw = 0 then puts the point at the screen's centre instead
  // of dividing by zero.
  const float iw = std::fabs(w) > 1e-12f ? 1 / w : 0;
  const engine::Transform& t = *camera->transform();
  const float depth = Vector3::Dot(world - t.position(), t.rotation() * Vector3::Forward());
  return {(x * iw * 0.5f + 0.5f) * width, (y * iw * 0.5f + 0.5f) * height, depth};
}

Vector3 View::ScreenToWorld(Vector3 screen) const {
  const Ray r = ScreenRay({screen.x, screen.y});
  const engine::Transform& t = *camera->transform();
  // The cosine between the ray and the view axis turns depth into ray length: at cosine 0.5, depth
  // 10 lies 20 along the ray.
  const float along = Vector3::Dot(r.direction, t.rotation() * Vector3::Forward());
  return r.GetPoint(along > 1e-6f ? screen.z / along : screen.z);
}

Ray View::ScreenRay(Vector2 pixel) const {
  const engine::Transform& t = *camera->transform();
  const float ndcX = pixel.x / width * 2 - 1, ndcY = pixel.y / height * 2 - 1;
  const float tanHalf = std::tan(camera->fieldOfView * 0.5f * 3.14159265358979f / 180);
  const float aspect = width / height;
  const Vector3 local{ndcX * tanHalf * aspect, ndcY * tanHalf, 1};
  return {t.position(), (t.rotation() * local).Normalized()};
}

Vector3 SafeNormalized(Vector3 v) {
  const float m = v.Magnitude();
  return m > 0.00001f ? v / m : Vector3{};
}

bool RayIntersectsTriangle(const Ray& ray, float& distance, Vector3 a, Vector3 b, Vector3 c) {
  constexpr float eps = std::numeric_limits<float>::denorm_min();
  const Vector3 e1 = b - a, e2 = c - a;
  const Vector3 p = Vector3::Cross(ray.direction, e2);
  const float det = Vector3::Dot(e1, p);
  if (det <= eps) return false;
  const Vector3 s = ray.origin - a;
  const float u = Vector3::Dot(s, p) / det;
  // u and v are the hit's weights for b and c, so it is inside while neither is negative and their
  // sum is at most 1. The caller's distance is written only on a hit.
  if (u < 0 || u > 1) return false;
  const Vector3 q = Vector3::Cross(s, e1);
  const float v = Vector3::Dot(ray.direction, q) / det;
  if (v < 0 || u + v > 1) return false;
  const float t = Vector3::Dot(e2, q) / det;
  if (t <= eps) return false;
  distance = t;
  return true;
}

bool SegmentsCross(Vector2 p0, Vector2 p1, Vector2 q0, Vector2 q1) {
  const Vector2 r = p1 - p0, s = q1 - q0;
  const float d = r.x * s.y - r.y * s.x;
  if (d == 0) return true;
  const float u = (r.x * (p0.y - q0.y) - r.y * (p0.x - q0.x)) / d;
  const float t = ((p0.y - q0.y) * s.x - (p0.x - q0.x) * s.y) / d;
  return u >= 0 && u <= 1 && t >= 0 && t <= 1;
}

bool PointInPolygon(const std::vector<Vector2>& polygon, Vector2 point) {
  if (polygon.empty()) return false;
  float minX = polygon[0].x, maxX = minX, minY = polygon[0].y, maxY = minY;
  for (const Vector2& v : polygon) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
    minY = std::min(minY, v.y);
    maxY = std::max(maxY, v.y);
  }
  if (point.x < minX || point.x > maxX || point.y < minY || point.y > maxY) return false;
  // This start lies outside the bounding box, so an odd number of edge crossings on the way to the
  // point means it is inside.
  const Vector2 from{minX - 1, maxY + 1};
  int crossings = 0;
  // No edge joins the last point to the first; an outline is closed only if its last point repeats
  // its first.
  for (size_t k = 0; k + 1 < polygon.size(); ++k)
    if (SegmentsCross(from, point, polygon[k], polygon[k + 1])) ++crossings;
  return crossings % 2 == 1;
}

float DistancePointLineSegment(Vector2 p, Vector2 v, Vector2 w) {
  const Vector2 vw = w - v;
  const float l2 = vw.SqrMagnitude();
  if (l2 == 0) return (p - v).Magnitude();
  // The projection of p as a fraction of the segment: for v (0, 0), w (4, 0) and p (6, 3), t = 24
  // / 16 = 1.5, past the end, so the distance is taken to w.
  const float t = Vector2::Dot(p - v, vw) / l2;
  if (t < 0) return (p - v).Magnitude();
  if (t > 1) return (p - w).Magnitude();
  return (p - (v + vw * t)).Magnitude();
}

bool ClosestPointsOnTwoLines(Vector3& onA, Vector3& onB, Vector3 pA, Vector3 dA, Vector3 pB,
                             Vector3 dB) {
  const float a = Vector3::Dot(dA, dA), e = Vector3::Dot(dB, dB), b = Vector3::Dot(dA, dB);
  const float d = a * e - b * b;
  if (d == 0) {
    onA = onB = {};
    return false;
  }
  const Vector3 w = pA - pB;
  const float c = Vector3::Dot(dA, w), f = Vector3::Dot(dB, w);
  const float s = (b * f - c * e) / d, t = (a * f - c * b) / d;
  onA = pA + dA * s;
  onB = pB + dB * t;
  return true;
}

}  // namespace qw::builder
