/*
 * Turns collider shapes into the flat triangle list of NavInput and boxes into the ground outlines
 * of NavCut. FromStaticColliders() picks the colliders and sends each by its kind to AddBox(),
 * AddRounded() or AddMesh(), and all three end in AddTriangle(), which keeps the three arrays in
 * step. Closed shapes are wound outward on the way, since winding decides what counts as floor,
 * while meshes keep their own. Digest() then hashes the arrays in their stored order.
 */
#include "engine/nav/NavInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace qw::engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// Rounded shapes are cut into this many slices around and rings per half.
constexpr int kSlices = 12;
constexpr int kRings = 4;

// Adds a triangle of a closed convex shape, wound so its normal points away
// from the shape's centre.
void AddOutward(NavInput& in, Vector3 centre, Vector3 a, Vector3 b, Vector3 c,
                NavArea area = NavArea::Ground) {
  const Vector3 n = Vector3::Cross(b - a, c - a);
  // A triangle without area has no normal to orient, such as those on the sides of a box of height
  // 0.
  if (n.SqrMagnitude() <= 0) return;
  // A normal facing the centre means the winding is inward, and swapping two corners reverses it.
  // This holds only for convex shapes with the centre inside.
  if (Vector3::Dot(n, (a + b + c) * (1.0f / 3) - centre) < 0) std::swap(b, c);
  in.AddTriangle(a, b, c, area);
}

// A capsule (or, with half 0, a sphere) around centre along the unit axis.
void AddRounded(NavInput& in, Vector3 centre, Vector3 axis, float radius, float half) {
  // Two directions across the axis.
  Vector3 side = std::abs(axis.y) < 0.9f ? Vector3::Cross(axis, Vector3::Up())
                                         : Vector3::Cross(axis, Vector3::Right());
  // The helper direction is not square to the axis, so the cross product is shorter than 1; the
  // one below joins two perpendicular unit vectors and needs no scaling.
  side = side.Normalized();
  const Vector3 other = Vector3::Cross(axis, side);
  // Rings from the bottom pole to the top pole; the two hemispheres are
  // pulled apart by the cylinder's half length.
  std::vector<std::vector<Vector3>> rings;
  for (int r = 0; r <= 2 * kRings; ++r) {
    const float angle = -kPi / 2 + kPi * static_cast<float>(r) / (2 * kRings);
    // With radius 1 and half 2 the poles lie at -3 and 3, and the equator (r == kRings) at 0 until
    // it is split below.
    const float along = std::sin(angle) * radius + (r < kRings ? -half : r > kRings ? half : 0);
    const float across = std::cos(angle) * radius;
    std::vector<Vector3> ring;
    for (int s = 0; s < kSlices; ++s) {
      const float t = 2 * kPi * static_cast<float>(s) / kSlices;
      ring.push_back(centre + axis * along + (side * std::cos(t) + other * std::sin(t)) * across);
    }
    rings.push_back(std::move(ring));
    if (r == kRings && half > 0) {  // the equator twice: the cylinder between them
      for (auto& p : rings.back()) p = p - axis * half;
      std::vector<Vector3> upper = rings.back();
      for (auto& p : upper) p = p + axis * (2 * half);
      rings.push_back(std::move(upper));
    }
  }
  for (std::size_t r = 0; r + 1 < rings.size(); ++r)
    for (int s = 0; s < kSlices; ++s) {
      // The last slice joins up with the first: 11 is followed by 0.
      const int n = (s + 1) % kSlices;
      AddOutward(in, centre, rings[r][s], rings[r][n], rings[r + 1][n]);
      AddOutward(in, centre, rings[r][s], rings[r + 1][n], rings[r + 1][s]);
    }
}

// Keeps the mesh's own winding, as a mesh need not be closed or convex and has no inside to turn
// away from.
void AddMesh(NavInput& in, const MeshCollider& c) {
  if (!c.mesh) return;
  const Transform* t = c.transform();
  const auto& v = c.mesh->vertices;
  const auto& idx = c.mesh->indices;
  const int count = static_cast<int>(v.size());
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    const int a = idx[i], b = idx[i + 1], d = idx[i + 2];
    // Skips a triangle that names a vertex the mesh lacks; the loop condition likewise ignores one
    // or two indices left over at the end.
    if (a < 0 || b < 0 || d < 0 || a >= count || b >= count || d >= count) continue;
    in.AddTriangle(t->TransformPoint(v[a] + c.center), t->TransformPoint(v[b] + c.center),
                   t->TransformPoint(v[d] + c.center));
  }
}

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// Twice the signed area of o, a, b: positive for a counter-clockwise turn, 0 on a line. (0, 0),
// (1, 0), (1, 1) gives 1.
float Turn(Vector2 o, Vector2 a, Vector2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull of the points, in order round it; empty when they all
// lie on one line (nothing to cut).
std::vector<Vector2> Hull(std::vector<Vector2> points) {
  // The two passes below need the points from left to right: the first builds the lower chain, the
  // second returns along the upper one. Popping at <= 0 also drops duplicates and points in the
  // middle of an edge.
  std::sort(points.begin(), points.end(),
            [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  const std::size_t n = points.size();
  std::vector<Vector2> hull(n * 2);
  std::size_t k = 0;
  for (std::size_t i = 0; i < n; ++i) {
    while (k >= 2 && Turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  // lower stops this pass from popping points of the finished lower chain.
  for (std::size_t i = n - 1, lower = k + 1; i > 0; --i) {
    while (k >= lower && Turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0) --k;
    hull[k++] = points[i - 1];
  }
  // The second pass ends on the starting point again, so that repeat is cut off.
  hull.resize(k > 0 ? k - 1 : 0);
  if (hull.size() < 3) hull.clear();
  return hull;
}

}  // namespace

NavCut NavCut::OfBox(Vector3 center, Vector3 size, Quaternion rotation) {
  const Vector3 h = size * 0.5f;
  std::vector<Vector2> ground;
  NavCut cut;
  cut.minY = std::numeric_limits<float>::max();
  cut.maxY = -cut.minY;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the sign of x, y and z: 5 is +x, -y, +z.
    const Vector3 p =
        center + rotation * Vector3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
    // World z is stored in the outline's y. An upright box gives each ground point twice, which
    // Hull() reduces to four.
    ground.push_back({p.x, p.z});
    cut.minY = std::min(cut.minY, p.y);
    cut.maxY = std::max(cut.maxY, p.y);
  }
  cut.outline = Hull(std::move(ground));
  return cut;
}

Bounds NavCut::Extent() const {
  // An empty outline gives a box of size zero at the origin, whatever the heights.
  if (outline.empty()) return {};
  Vector3 lo{outline[0].x, minY, outline[0].y}, hi{outline[0].x, maxY, outline[0].y};
  for (const Vector2& p : outline) {
    lo.x = std::min(lo.x, p.x);
    lo.z = std::min(lo.z, p.y);
    hi.x = std::max(hi.x, p.x);
    hi.z = std::max(hi.z, p.y);
  }
  return Bounds::FromMinMax(lo, hi);
}

void NavInput::AddTriangle(Vector3 a, Vector3 b, Vector3 c, NavArea area) {
  // Taken before the insert, so it is the index of a. Vertices are never shared between triangles.
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  indices.insert(indices.end(), {base, base + 1, base + 2});
  areas.push_back(static_cast<std::uint8_t>(area));
}

void NavInput::AddBox(Vector3 center, Vector3 size, Quaternion rotation, NavArea area) {
  const Vector3 h = size * 0.5f;
  auto corner = [&](int i) {
    return center + rotation * Vector3{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
  };
  // Each face as its corners in order around it; AddOutward winds them.
  static constexpr int kFaces[6][4] = {{2, 6, 7, 3}, {0, 1, 5, 4}, {1, 3, 7, 5},
                                       {0, 4, 6, 2}, {4, 5, 7, 6}, {0, 2, 3, 1}};
  for (const auto& f : kFaces) {
    // Each face is split along the diagonal from its first to its third corner. A negative size
    // only mirrors the corners, and the winding still comes out right.
    AddOutward(*this, center, corner(f[0]), corner(f[1]), corner(f[2]), area);
    AddOutward(*this, center, corner(f[0]), corner(f[2]), corner(f[3]), area);
  }
}

NavInput NavInput::FromStaticColliders(const Scene& scene) {
  NavInput in;
  for (Collider* c : scene.FindObjectsOfType<Collider>()) {
    if (!c->enabled() || c->isTrigger || c->attachedRigidbody()) continue;
    const Transform* t = c->transform();
    const Vector3 scale = t->lossyScale();
    switch (c->kind()) {
      case ShapeKind::Box:
        in.AddBox(t->TransformPoint(c->center),
                  Vector3::Scale(static_cast<BoxCollider*>(c)->size, scale), t->rotation());
        break;
      case ShapeKind::Sphere: {
        // The largest scale keeps it a sphere: radius 0.5 under scale (1, -3, 2) becomes 1.5.
        const float r = static_cast<SphereCollider*>(c)->radius *
                        std::max(std::abs(scale.x), MaxAbs(scale.y, scale.z));
        AddRounded(in, t->TransformPoint(c->center), Vector3::Up(), r, 0);
        break;
      }
      case ShapeKind::Capsule: {
        const auto* cap = static_cast<CapsuleCollider*>(c);
        const int axis = std::clamp(cap->direction, 0, 2);
        Vector3 dir;
        dir[axis] = 1;
        // The radius follows the two axes across the capsule; for axis 1 those are 2 and 0.
        const float r = cap->radius * MaxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
        // The height includes both caps, so it cannot be less than 2 * r. Height 2 with r 0.5
        // leaves a half of 0.5, while height 0.6 is raised to 1 and leaves 0, a sphere.
        const float length = std::max(cap->height * std::abs(scale[axis]), 2 * r);
        AddRounded(in, t->TransformPoint(c->center), t->rotation() * dir, r, length / 2 - r);
        break;
      }
      case ShapeKind::Mesh:
        AddMesh(in, *static_cast<MeshCollider*>(c));
        break;
    }
  }
  return in;
}

std::uint64_t NavInput::Digest() const {
  // FNV-1a over the raw values; the same scene gives the same bytes.
  std::uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  // Hashing the counts first keeps inputs apart whose arrays differ only in where one ends and the
  // next begins.
  const std::uint64_t counts[3] = {vertices.size(), indices.size(), areas.size()};
  mix(counts, sizeof counts);
  for (const Vector3& v : vertices) {
    // Raw bits are hashed, so 0 and -0 give different digests although they compare equal.
    const float f[3] = {v.x, v.y, v.z};
    mix(f, sizeof f);
  }
  mix(indices.data(), indices.size() * sizeof(int));
  mix(areas.data(), areas.size());
  return h;
}

}  // namespace qw::engine
