// The mark of an object that has no renderer of its own (and of every
// spline node): a 1 m square at the object's position and rotation, drawn
// with the scene, red for a mirrored object (a negative scale component).
// The forced icon is the one the "Draw All Gizmos" choice puts on every
// object. Main thread only.
#pragma once

#include <memory>

#include "builder/SceneCamera.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace qw::builder {

class GizmoIcon : public EditorDecoration {
 public:
  // Four corners of a unit square in the object's x-y plane.
  static std::shared_ptr<engine::Mesh> IconMesh();
  bool mirrored() const { return mirrored_; }
  engine::GameObject* icon() const { return icon_.Get(); }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Handle<engine::GameObject> icon_;
  std::shared_ptr<engine::Material> defaultMaterial_, redMaterial_;
  bool mirrored_ = false;
};

class GizmoForceIcon final : public GizmoIcon {};

}  // namespace qw::builder
