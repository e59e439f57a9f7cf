// A cut in the navigation mesh: a box on an object whose ground footprint
// the mesh leaves out, so characters walk round it (keeping their radius
// from its edge) instead of over it. It is for what the colliders alone do
// not keep them off: a low bed they could step onto, a prop without a
// collider. Only floors within the box's height range are cut, so a cut in
// the street leaves an interior below it whole. A mesh honours the cuts it
// is given when it is built or re-cut (NavMesh::Build, NavMesh::ApplyCuts);
// moving or switching a modifier later changes nothing until the next cut.
// Main thread only.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/nav/NavInput.h"

namespace qw::engine {

class NavModifier : public Component {
 public:
  // The box in the object's own space (its scale applies).
  Vector3 center;
  Vector3 size{1, 1, 1};

  template <class V>
  void VisitFields(V& v) {
    v("center", center);
    v("size", size);
  }

  NavCut Cut() const;
  // The cuts of every enabled modifier on an active object of the scene.
  static std::vector<NavCut> EnabledCuts(const Scene& scene);
};

}  // namespace qw::engine
