// The renderers of the headless render description. A renderer holds its
// materials and its drawing settings and knows its world box; the mesh it
// draws comes from a MeshFilter on the same object (MeshRenderer) or from
// itself (SkinnedMeshRenderer, which deforms its mesh with bones). A window
// back end draws these; the server and the tests use them without one.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/PresentationComponent.h"
#include "engine/core/RequiresCompanion.h"
#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace qw::engine {

// The world box of a local box carried through a transform (position,
// rotation and scale).
Bounds TransformBounds(const Transform& t, const Bounds& local);

class Renderer : public PresentationComponent {
 public:
  enum class ShadowCasting { Off, On };
  enum class MotionVectors { Camera, Object, ForceNone };
  enum class ProbeUsage { Off, BlendProbes };

  std::vector<std::shared_ptr<Material>> sharedMaterials;

  ShadowCasting shadowCasting = ShadowCasting::On;
  bool receiveShadows = true;
  bool allowOcclusionWhenDynamic = false;
  MotionVectors motionVectors = MotionVectors::Object;
  ProbeUsage lightProbeUsage = ProbeUsage::BlendProbes;
  ProbeUsage reflectionProbeUsage = ProbeUsage::BlendProbes;
  Handle<Transform> probeAnchor;
  Handle<GameObject> lightProbeProxyVolume;

  // World-space box of what it draws; an empty box at its object's
  // position when it draws nothing.
  virtual Bounds bounds() const = 0;
};

// Holds the mesh that a MeshRenderer on the same object draws.
class MeshFilter final : public PresentationComponent {
 public:
  std::shared_ptr<Mesh> sharedMesh;
};

class RenderList;

class MeshRenderer final : public Renderer, private PoseWatcher {
 public:
  ~MeshRenderer() override;
  Bounds bounds() const override;

  // The filter whose mesh it draws (the first live one on its object).
  MeshFilter* filter() const;
  // The world box of what it draws with this mesh, for culling: the
  // triangles' box carried through the transform, kept until the pose or
  // the mesh changes. Only for a renderer in its scene's render list.
  const Bounds& DrawBounds(const std::shared_ptr<Mesh>& mesh);
  // Triangles of the mesh last given to DrawBounds.
  int drawTriangles() const { return drawTriangles_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderList;
  void PoseChanged() override;

  RenderList* list_ = nullptr;
  size_t slot_ = ~size_t{0};  // in the render list, while it is in it
  bool boundsStale_ = true;
  Bounds localBounds_, worldBounds_;
  std::weak_ptr<const Mesh> boundsMesh_;
  uint32_t boundsVersion_ = 0;
  std::string boundsName_;  // of a primitive: its name gives its shape
  int drawTriangles_ = 0;
  mutable Handle<MeshFilter> filter_;
};

class SkinnedMeshRenderer final : public Renderer {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  Bounds localBounds;  // in its object's space, covering every pose
  Handle<Transform> rootBone;
  // The transforms its vertices follow, by bone index (a skeleton it shares
  // with the body it is worn on).
  std::vector<Transform*> bones;

  Bounds bounds() const override;
};

// Cloth simulation of a skinned renderer's mesh: needs that renderer.
class Cloth final : public PresentationComponent, public RequiresCompanion {};

}  // namespace qw::engine
