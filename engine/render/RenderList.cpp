/*
 * Keeps a scene's enabled mesh and line renderers in a steady order for drawing, with their world
 * boxes up to date. Renderers add and remove themselves as they are enabled and disabled, and each
 * remembers its slot, so removal needs no search. Changes are only noted when they happen; Prepare
 * works them off in one go before the walk lists are read. The second half is the renderers' side
 * of this, including the cached box and triangle count of their mesh.
 */
#include "engine/render/RenderList.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"

namespace qw::engine {

template <class R>
void RenderList::Registry<R>::Add(R* r) {
  // The ids are copied into the slot, so the order can still be checked against a last slot whose
  // renderer has gone.
  const Slot s{r->gameObject()->InstanceId(), r->InstanceId(), r};
  if (!slots.empty()) {
    const Slot& last = slots.back();
    if (last.object > s.object || (last.object == s.object && last.component > s.component))
      unsorted = true;  // one that comes back after later ones joined
  }
  r->slot_ = slots.size();
  slots.push_back(s);
  changed = true;
}

template <class R>
void RenderList::Registry<R>::Remove(R* r) {
  // Makes a second removal do nothing, as when a disabled renderer is destroyed later.
  if (r->slot_ >= slots.size() || slots[r->slot_].r != r) return;
  slots[r->slot_].r = nullptr;
  r->slot_ = kNoSlot;
  ++holes;
  changed = true;
}

template <class R>
void RenderList::Registry<R>::Settle() {
  if (!changed) return;
  changed = false;
  // Holes close up once they are many, so a frame that loses a few does
  // not touch every renderer.
  if (unsorted || holes * 4 > slots.size()) {
    std::erase_if(slots, [](const Slot& s) { return !s.r; });
    if (unsorted)
      std::sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) {
        return a.object != b.object ? a.object < b.object : a.component < b.component;
      });
    // Each slot holds a renderer by now, as the holes were erased above whichever condition led
    // here.
    for (size_t i = 0; i < slots.size(); ++i) slots[i].r->slot_ = i;
    holes = 0;
    unsorted = false;
  }
  walk.clear();
  for (const Slot& s : slots)
    if (s.r) walk.push_back(s.r);
}

void RenderList::Prepare() {
  // Before the slots move.
  for (size_t i : stale_) {
    // An entry may point at a hole, or at a renderer already brought up to date; both are skipped.
    if (i >= meshes_.slots.size()) continue;
    MeshRenderer* r = meshes_.slots[i].r;
    if (!r || !r->boundsStale_) continue;
    r->worldBounds_ = TransformBounds(*r->transform(), r->localBounds_);
    r->boundsStale_ = false;
  }
  stale_.clear();
  meshes_.Settle();
  lines_.Settle();
}

void RenderList::Add(MeshRenderer* r) {
  meshes_.Add(r);
  // A renderer removed while stale still has the flag set, and MarkStale would then return early
  // and never queue its new slot.
  r->boundsStale_ = false;
  MarkStale(r);
}

void RenderList::Remove(MeshRenderer* r) { meshes_.Remove(r); }

// However often an object moves between two calls of Prepare, it is queued once and its box is
// computed once.
void RenderList::MarkStale(MeshRenderer* r) {
  if (r->boundsStale_ || r->slot_ == kNoSlot) return;
  r->boundsStale_ = true;
  stale_.push_back(r->slot_);
}

void RenderList::Add(LineRenderer* r) { lines_.Add(r); }
void RenderList::Remove(LineRenderer* r) { lines_.Remove(r); }

RenderList::LocalDraw RenderList::LocalDrawOf(const Mesh& mesh) {
  if (mesh.vertices.empty()) {
    auto it = primitives_.find(mesh.name);
    if (it == primitives_.end()) {
      LocalDraw d;
      if (auto g = PrimitiveGeometry(mesh.name); g && !g->positions.empty()) {
        d.box = {g->positions[0], {}};
        for (Vector3 p : g->positions) d.box.Encapsulate(p);
        d.triangles = static_cast<int>(g->indices.size() / 3);
      }
      // A name that gives no primitive is stored too, so it is not tried again for each renderer.
      it = primitives_.emplace(mesh.name, d).first;
    }
    return it->second;
  }
  // The triangles a back end draws: those within the vertices.
  LocalDraw d;
  bool any = false;
  const size_t count = mesh.vertices.size();
  for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
    const uint32_t a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
    if (a >= count || b >= count || c >= count) continue;
    for (uint32_t v : {a, b, c}) {
      // The box starts at the first drawn corner, so vertices that no valid triangle uses do not
      // widen it.
      if (!any) d.box = {mesh.vertices[v], {}};
      any = true;
      d.box.Encapsulate(mesh.vertices[v]);
    }
    ++d.triangles;
  }
  return d;
}

// ---- The renderers' side ------------------------------------------------------

MeshRenderer::~MeshRenderer() {
  // A scene torn down frees its objects without disabling them; its list
  // outlives them.
  if (list_) list_->Remove(this);
}

void MeshRenderer::OnEnable() {
  if (!list_) list_ = &RenderList::Of(*scene());
  list_->Add(this);
  transform()->AddPoseWatcher(this);
}

void MeshRenderer::OnDisable() {
  if (!list_) return;
  transform()->RemovePoseWatcher(this);
  list_->Remove(this);
}

void MeshRenderer::PoseChanged() {
  if (list_) list_->MarkStale(this);
}

MeshFilter* MeshRenderer::filter() const {
  MeshFilter* f = filter_.Get();
  // An empty result is not final: the next call looks again, so a filter added later is found.
  if (!f || f->destroyed()) {
    f = GetComponent<MeshFilter>();
    filter_ = f;
  }
  return f;
}

// The mesh must not be null. A moved object is not noticed here, so Prepare has to run first for
// its box to be current.
const Bounds& MeshRenderer::DrawBounds(const std::shared_ptr<Mesh>& mesh) {
  // Compares ownership, not addresses, so a new mesh placed where a freed one was is not taken for
  // it. The name counts just for a mesh without vertices, where it picks the primitive.
  const bool same = !boundsMesh_.expired() && !boundsMesh_.owner_before(mesh) &&
                    !mesh.owner_before(boundsMesh_) && boundsVersion_ == mesh->version &&
                    (!mesh->vertices.empty() || boundsName_ == mesh->name);
  if (!same && list_) {
    const RenderList::LocalDraw d = list_->LocalDrawOf(*mesh);
    localBounds_ = d.box;
    drawTriangles_ = d.triangles;
    boundsMesh_ = mesh;
    boundsVersion_ = mesh->version;
    boundsName_ = mesh->vertices.empty() ? mesh->name : std::string();
    worldBounds_ = TransformBounds(*transform(), localBounds_);
  }
  return worldBounds_;
}

LineRenderer::~LineRenderer() {
  // The list pointer is kept after disabling, so this may be a repeated removal.
  if (list_) list_->Remove(this);
}

void LineRenderer::OnEnable() {
  if (!list_) list_ = &RenderList::Of(*scene());
  list_->Add(this);
}

void LineRenderer::OnDisable() {
  if (list_) list_->Remove(this);
}

}  // namespace qw::engine
