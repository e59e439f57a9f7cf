/*
 * Turns a scene and a camera into a flat list of draws, and holds the renderer that only counts
 * them. Camera and frame size give a view-projection matrix, its rows give six culling planes, and
 * Collect passes the mesh renderers through the state, mask and plane tests before copying what a
 * draw needs into a DrawItem. Items keep bare pointers to renderers, meshes and textures, so a
 * list is good only while the scene keeps those alive.
 */
#include "engine/gfx/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"

namespace qw::engine {

namespace {

bool Unlit(const Shader* s) {
  // A material without a shader counts as lit.
  return s && (s->name() == Shader::kUnlitColor || s->name() == Shader::kUnlitTexture);
}

class HeadlessRenderer final : public SceneRenderer {
 public:
  FrameStats Render(const Scene& scene, const Camera& camera, int width, int height,
                    const RenderSettings&) override {
    FrameStats stats;
    for (const DrawItem& d : CollectDrawList(scene, camera, width, height)) {
      ++stats.meshes;
      stats.triangles += d.triangles;
    }
    // Lines are tested by mask alone, not against the view. Five positions make 2 separate
    // segments (the odd one is dropped), 4 in an open strip or 5 in a loop; DrawsLine has already
    // ruled out fewer than two positions.
    for (const LineRenderer* l : RenderList::Of(scene).lines())
      if (DrawsLine(*l, camera.cullingMask))
        stats.lines += l->segments ? static_cast<int>(l->positions.size()) / 2
                                   : static_cast<int>(l->positions.size()) - (l->loop ? 0 : 1);
    return stats;
  }
  // Nothing is drawn, so the target's picture stays empty.
  FrameStats RenderToTexture(const Scene& scene, const Camera& camera, RenderTexture& target,
                             const RenderSettings& settings) override {
    return Render(scene, camera, target.width(), target.height(), settings);
  }
};

// A null frustum turns the view test off. Items are appended to out, but the final partition
// reorders the whole vector.
void Collect(const Scene& scene, int cullingMask, const Frustum* frustum,
             std::vector<DrawItem>& out) {
  RenderList& list = RenderList::Of(scene);
  list.Prepare();
  for (MeshRenderer* r : list.meshes()) {
    const GameObject& o = *r->gameObject();
    // Marked for destruction, it is still listed until the frame ends.
    if (r->destroyed() || o.destroyed() || !InMask(o, cullingMask)) continue;
    MeshFilter* filter = r->filter();
    if (!filter || !filter->sharedMesh) continue;
    // Only the first material counts. With none, the mesh is drawn white, untextured, lit and
    // fogged.
    const Material* mat = r->sharedMaterials.empty() ? nullptr : r->sharedMaterials[0].get();
    if (mat && mat->shader && mat->shader->name() == Shader::kNull) continue;
    const Bounds& box = r->DrawBounds(filter->sharedMesh);
    // The planes come from a matrix without a model part, so the box has to be in world space.
    if (frustum && !frustum->Intersects(box)) continue;
    const Transform& t = *r->transform();
    DrawItem d;
    d.renderer = r;
    d.mesh = filter->sharedMesh.get();
    d.position = t.position();
    d.rotation = t.rotation();
    d.scale = t.lossyScale();
    d.model = Matrix4::TRS(d.position, d.rotation, d.scale);
    d.color = mat ? mat->color : Color::White();
    d.texture =
        mat && mat->mainTexture && mat->mainTexture->width() > 0 ? mat->mainTexture.get() : nullptr;
    d.lit = !(mat && Unlit(mat->shader));
    d.fog = !mat || mat->receiveFog;
    // An alpha below 1 makes a draw transparent even when the material's blend mode is Opaque.
    d.transparent = (mat && mat->blendMode != Material::BlendMode::Opaque) || d.color.a < 1;
    d.triangles = r->drawTriangles();
    out.push_back(d);
  }
  // Stable, so both groups keep the list's order: opaque A, transparent B, opaque C becomes A, C,
  // B. Nothing is sorted by depth here.
  std::stable_partition(out.begin(), out.end(), [](const DrawItem& d) { return !d.transparent; });
}

}  // namespace

bool InMask(const GameObject& object, int cullingMask) {
  const int layer = object.layer();
  // The range check comes first because shifting a 32-bit value by a negative count or by 32 and
  // more is undefined. Mask 5 (binary 101) takes layers 0 and 2.
  return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask) >> layer & 1u) != 0;
}

bool DrawsLine(const LineRenderer& line, int cullingMask) {
  return !line.destroyed() && !line.gameObject()->destroyed() && line.positions.size() >= 2 &&
         InMask(*line.gameObject(), cullingMask);
}

Frustum Frustum::Of(const Matrix4& m) {
  Frustum f;
  // Clip space holds -w <= x, y, z <= w: each bound is the last row plus or
  // minus another.
  for (int i = 0; i < 3; ++i)
    for (int side = 0; side < 2; ++side) {
      // Pairs run x, y, z: side 0 keeps w + x >= 0, side 1 keeps w - x >= 0. The planes are not
      // normalised, so only the sign of a result has meaning, not its size.
      auto& p = f.planes[static_cast<size_t>(i * 2 + side)];
      const float sign = side == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) p[static_cast<size_t>(c)] = m.at(3, c) + sign * m.at(i, c);
    }
  return f;
}

bool Frustum::Intersects(const Bounds& box) const {
  const Vector3 c = box.center, e = box.extents();
  for (const auto& p : planes) {
    const float distance = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
    // The reach is how far the box extends from its centre towards the plane's inner side. For the
    // plane x >= 0, a centre at -3 with extent 1 gives -2 and is out; extent 4 gives 1 and stays.
    // A box outside near a corner of the view may still pass, which costs a draw but loses
    // nothing.
    const float reach = std::fabs(p[0]) * e.x + std::fabs(p[1]) * e.y + std::fabs(p[2]) * e.z;
    if (distance + reach < 0) return false;  // a broken view (NaN) culls nothing
  }
  return true;
}

Matrix4 ViewProjection(const Camera& camera, int width, int height) {
  const Transform& ct = *camera.transform();
  // A frame without height, such as a collapsed window, would divide by zero; it is treated as
  // square.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
  const Matrix4 proj = camera.orthographic
                           ? Matrix4::Orthographic(camera.orthographicSize, aspect,
                                                   camera.nearClipPlane, camera.farClipPlane)
                           : Matrix4::Perspective(camera.fieldOfView, aspect, camera.nearClipPlane,
                                                  camera.farClipPlane);
  // Only position and rotation enter the view, so a scale on the camera's transform has no effect.
  return proj * Matrix4::View(ct.position(), ct.rotation());
}

std::vector<DrawItem> CollectDrawList(const Scene& scene, int cullingMask) {
  std::vector<DrawItem> out;
  Collect(scene, cullingMask, nullptr, out);
  return out;
}

std::vector<DrawItem> CollectDrawList(const Scene& scene, const Camera& camera, int width,
                                      int height) {
  std::vector<DrawItem> out;
  const Frustum frustum = Frustum::Of(ViewProjection(camera, width, height));
  Collect(scene, camera.cullingMask, &frustum, out);
  return out;
}

std::unique_ptr<SceneRenderer> CreateHeadlessRenderer() {
  return std::make_unique<HeadlessRenderer>();
}

}  // namespace qw::engine
