#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qw::engine {

std::optional<float> Physics::IntersectRay(const Bounds& box, const Ray& ray) {
  Vector3 d = ray.direction.Normalized();
  Vector3 lo = box.min(), hi = box.max();
  float tmin = 0, tmax = std::numeric_limits<float>::infinity();
  const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
  const float dir[3] = {d.x, d.y, d.z};
  const float l[3] = {lo.x, lo.y, lo.z};
  const float h[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    if (std::abs(dir[i]) < 1e-12f) {
      if (o[i] < l[i] || o[i] > h[i]) return std::nullopt;
      continue;
    }
    float t1 = (l[i] - o[i]) / dir[i], t2 = (h[i] - o[i]) / dir[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return std::nullopt;
  }
  return tmin;
}

std::optional<RaycastHit> Physics::Raycast(const Scene& scene, Vector3 origin, Vector3 direction,
                                           float maxDistance, int layerMask) {
  if (direction.SqrMagnitude() <= 0 || !(maxDistance > 0)) return std::nullopt;
  Vector3 d = direction.Normalized();
  std::optional<RaycastHit> best;
  for (Collider* c : scene.FindObjectsOfType<Collider>()) {
    if (c->isTrigger || !c->enabled()) continue;
    if (!(layerMask & (1 << c->gameObject()->layer()))) continue;
    Bounds box = c->bounds();
    // Like the physics library, a ray that starts inside a collider does not hit it.
    if (box.Contains(origin)) continue;
    auto t = IntersectRay(box, {origin, d});
    if (!t || *t > maxDistance) continue;
    if (!best || *t < best->distance) best = RaycastHit{c, origin + d * *t, *t, {}};
  }
  if (best) {
    // The face of the box the point lies on.
    const Bounds box = best->collider->bounds();
    const Vector3 lo = box.min(), hi = box.max(), p = best->point;
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
      for (float side : {-1.0f, 1.0f}) {
        const float gap = std::abs(p[i] - (side < 0 ? lo[i] : hi[i]));
        if (gap < nearest) {
          nearest = gap;
          best->normal = {};
          best->normal[i] = side;
        }
      }
  }
  return best;
}

std::set<std::pair<int64_t, int64_t>>& Physics::Ignored() {
  static std::set<std::pair<int64_t, int64_t>> pairs;
  return pairs;
}

static std::pair<int64_t, int64_t> PairOf(const Collider* a, const Collider* b) {
  int64_t x = a->InstanceId(), y = b->InstanceId();
  return x < y ? std::pair{x, y} : std::pair{y, x};
}

void Physics::IgnoreCollision(const Collider* a, const Collider* b, bool ignore) {
  if (!a || !b) return;
  if (ignore)
    Ignored().insert(PairOf(a, b));
  else
    Ignored().erase(PairOf(a, b));
}

bool Physics::GetIgnoreCollision(const Collider* a, const Collider* b) {
  return a && b && Ignored().count(PairOf(a, b)) != 0;
}

void Physics::ClearIgnoredPairs() { Ignored().clear(); }

}  // namespace qw::engine
