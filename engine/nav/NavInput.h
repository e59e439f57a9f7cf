// The triangles a navigation mesh is built from: world-space triangles,
// each with the area it stands for, gathered from a scene's static
// colliders or added by hand. Faces whose winding turns their normal up
// (counter-clockwise seen from above) are the ones that can be walked.
// Plain data; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"

namespace qw::engine {

class Scene;

// Areas of the mesh; a query's area mask has bit (1 << area) for each
// area it may cross.
enum class NavArea : std::uint8_t { Ground = 0, Water = 1 };
inline constexpr int kNavAreaCount = 2;

// The ground footprint of a cut as a convex outline (world x and z, in
// order round it) and the heights of the floors it takes.
struct NavCut {
  std::vector<Vector2> outline;
  float minY = 0;
  float maxY = 0;

  // The cut of a turned box (world centre, full size, rotation).
  static NavCut OfBox(Vector3 center, Vector3 size, Quaternion rotation = Quaternion::Identity());
  // The box that holds the outline between the two heights.
  Bounds Extent() const;
};

struct NavInput {
  std::vector<Vector3> vertices;
  std::vector<int> indices;         // three per triangle
  std::vector<std::uint8_t> areas;  // one NavArea per triangle

  std::size_t triangleCount() const { return areas.size(); }
  void AddTriangle(Vector3 a, Vector3 b, Vector3 c, NavArea area = NavArea::Ground);
  // A turned box (centre, full size), its faces wound outward.
  void AddBox(Vector3 center, Vector3 size, Quaternion rotation = Quaternion::Identity(),
              NavArea area = NavArea::Ground);

  // Every enabled, solid collider that is not part of a body, on an active
  // object of the scene: boxes, spheres and capsules as closed shapes,
  // meshes (terrain among them) as their triangles. All of it is ground.
  static NavInput FromStaticColliders(const Scene& scene);

  // A 64-bit digest of the triangles and their areas, in order.
  std::uint64_t Digest() const;
};

}  // namespace qw::engine
