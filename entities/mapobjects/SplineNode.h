// A node of a road (or any long shape laid along a curve): linked to the
// node before and after it, it shows and collides one segment, a template
// mesh bent along a cubic Bezier curve from this node to its next one, its
// cross-section scaled between the two nodes' scales. The template mesh is
// modelled along local z: its z extent spans the segment. Nodes travel in
// the client map stream, so server and clients build the same segments;
// the builder rebuilds them while the author moves the nodes.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "world/Serialized.h"

namespace qw {

class SplineNode : public Serialized {
 public:
  struct Vertex {
    engine::Vector3 position;
    engine::Vector3 normal;
  };
  struct Info {
    engine::Vector3 position;
    engine::Quaternion rotation;
    engine::Vector2 scale;
  };

  // Bezier handle length at local z scale 1, m.
  static constexpr float kHandle = 5;
  // The builder keeps every scale axis at least this.
  static constexpr float kMinScale = 0.1f;

  engine::Handle<SplineNode> previous;
  engine::Handle<SplineNode> next;
  // The template's segment mesh (its mesh display's at creation).
  std::shared_ptr<const engine::Mesh> mesh;
  engine::Handle<engine::MeshFilter> meshFilter;
  engine::Handle<engine::MeshCollider> meshCollider;
  // The bent mesh, owned by the node.
  std::shared_ptr<engine::Mesh> result;
  // The template mesh's vertices and normals, copied once at creation.
  std::vector<Vertex> vertices;

  // The curve's pose at t (0 here, 1 at next); needs next.
  Info GetInfo(float t) const;
  // Rebuilds this node's segment; the last node of a chain shows nothing.
  void Compute();
  void CheckSave() override;
  void AssociateGizmos() override;
  std::unique_ptr<qw::Parameters> Parameters() const override;
  void ApplyParameters(const qw::Parameters& record, MapScene& scene) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine BuilderChanges();
  void Show(std::shared_ptr<engine::Mesh> shown);
  bool warnedFlat_ = false;
};

}  // namespace qw
