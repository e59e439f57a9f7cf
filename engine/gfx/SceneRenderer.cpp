#include "engine/gfx/SceneRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/Renderer.h"

namespace qw::engine {

namespace {

bool Unlit(const Shader* s) {
  return s && (s->name() == Shader::kUnlitColor || s->name() == Shader::kUnlitTexture);
}

class HeadlessRenderer final : public SceneRenderer {
 public:
  FrameStats Render(const Scene& scene, const Camera& camera, int, int,
                    const RenderSettings&) override {
    FrameStats stats;
    for (const DrawItem& d : CollectDrawList(scene, camera.cullingMask)) {
      ++stats.meshes;
      stats.triangles += static_cast<int>(GeometryOf(*d.mesh).indices.size() / 3);
    }
    for (auto* l : scene.FindObjectsOfType<LineRenderer>())
      if (l->enabled() && l->positions.size() >= 2 && InMask(*l->gameObject(), camera.cullingMask))
        stats.lines += static_cast<int>(l->positions.size()) - (l->loop ? 0 : 1);
    return stats;
  }
  // Nothing is drawn, so the target's picture stays empty.
  FrameStats RenderToTexture(const Scene& scene, const Camera& camera, RenderTexture& target,
                             const RenderSettings& settings) override {
    return Render(scene, camera, target.width(), target.height(), settings);
  }
};

}  // namespace

bool InMask(const GameObject& object, int cullingMask) {
  const int layer = object.layer();
  return layer >= 0 && layer < 32 && (static_cast<unsigned>(cullingMask) >> layer & 1u) != 0;
}

std::vector<DrawItem> CollectDrawList(const Scene& scene, int cullingMask) {
  std::vector<DrawItem> out;
  for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>()) {
    if (!r->enabled() || !InMask(*r->gameObject(), cullingMask)) continue;
    auto* filter = r->GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh) continue;
    const Material* mat = r->sharedMaterials.empty() ? nullptr : r->sharedMaterials[0].get();
    if (mat && mat->shader && mat->shader->name() == Shader::kNull) continue;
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
    d.transparent = (mat && mat->blendMode != Material::BlendMode::Opaque) || d.color.a < 1;
    out.push_back(d);
  }
  std::stable_partition(out.begin(), out.end(), [](const DrawItem& d) { return !d.transparent; });
  return out;
}

std::unique_ptr<SceneRenderer> CreateHeadlessRenderer() {
  return std::make_unique<HeadlessRenderer>();
}

}  // namespace qw::engine
