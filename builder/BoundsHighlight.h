// The outline of a selected object: short brackets at the eight corners of
// its box, each arm a quarter of the edge, drawn white with the handles
// after the scene and following the object every late frame. The box is
// the one given, else the object measured unrotated and unscaled, so the
// outline turns and scales with it. Main thread only.
#pragma once

#include <vector>

#include "builder/SceneCamera.h"
#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"

namespace qw::builder {

class BoundsHighlight final : public EditorDecoration {
 public:
  engine::Bounds bounds;  // in the object's own space; empty: measured

  // The 48 points: per corner of signs (x, y, z) in the order (-,-,-),
  // (-,-,+), (+,-,-), (+,-,+), (-,+,-), (-,+,+), (+,+,-), (+,+,+), the
  // corner and the end of each arm along x, y and z.
  static std::vector<engine::Vector3> OutlinePoints(const engine::Bounds& box);
  void GenerateBounds();
  void CleanupMesh();
  const engine::Bounds& box() const { return box_; }
  engine::GameObject* outline() const { return outline_.Get(); }

 protected:
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Bounds box_;
  engine::Handle<engine::GameObject> outline_;  // a root object of its own
};

}  // namespace qw::builder
