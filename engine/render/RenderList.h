// The renderers of one scene that are active and enabled: a renderer joins
// when it is enabled and leaves when it is disabled or destroyed, so a
// frame walks only what it may draw. Mesh renderers keep their world box,
// worked out again only when their transform or their mesh changes. The
// walk runs in the scene's order (objects in creation order, then each
// object's components in order), so draws that tie keep their order.
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/math/Bounds.h"
#include "engine/render/Mesh.h"

namespace qw::engine {

class MeshRenderer;
class LineRenderer;

class RenderList final : public SceneExtension {
 public:
  static RenderList& Of(const Scene& scene) { return scene.Extension<RenderList>(); }

  // Brings the world boxes of moved renderers up to date and closes the
  // holes; call before walking the lists.
  void Prepare();
  const std::vector<MeshRenderer*>& meshes() const { return meshes_.walk; }
  const std::vector<LineRenderer*>& lines() const { return lines_.walk; }

  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(LineRenderer* r);
  void Remove(LineRenderer* r);
  // A registered renderer whose world box no longer holds.
  void MarkStale(MeshRenderer* r);

  static constexpr size_t kNoSlot = ~size_t{0};

  // The box of the triangles a back end draws for a mesh, in its own space,
  // and their count (primitives worked out once per name).
  struct LocalDraw {
    Bounds box;
    int triangles = 0;
  };
  LocalDraw LocalDrawOf(const Mesh& mesh);

 private:
  template <class R>
  struct Registry {
    struct Slot {
      int64_t object;
      int64_t component;
      R* r;
    };
    std::vector<Slot> slots;  // in the order they joined; null where one left
    std::vector<R*> walk;     // the scene's order, without holes
    size_t holes = 0;
    bool changed = false;
    bool unsorted = false;
    void Add(R* r);
    void Remove(R* r);
    void Settle();
  };
  Registry<MeshRenderer> meshes_;
  Registry<LineRenderer> lines_;
  std::vector<size_t> stale_;  // slots of mesh renderers whose box is to be redone
  std::unordered_map<std::string, LocalDraw> primitives_;
};

}  // namespace qw::engine
