/*
 * Draws a box outline as a separate line object and keeps its pose equal to the selected object's.
 * GenerateBounds fixes the box, replaces any earlier outline and poses the new one through
 * LateUpdate, which repeats that each frame; CleanupMesh destroys the line object and resets the
 * handle, so it can be called twice.
 */
#include "builder/BoundsHighlight.h"

#include "builder/BuilderFrame.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "foundation/SceneObjectUtil.h"

namespace qw::builder {

using engine::Vector3;

std::vector<Vector3> BoundsHighlight::OutlinePoints(const engine::Bounds& box) {
  const Vector3 c = box.center, e = box.extents();
  std::vector<Vector3> points;
  points.reserve(48);
  static constexpr int kSigns[8][3] = {{-1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {1, -1, 1},
                                       {-1, 1, -1},  {-1, 1, 1},  {1, 1, -1},  {1, 1, 1}};
  for (const auto& s : kSigns) {
    // With center 0 and extents (2, 1, 1), the first corner is (-2, -1, -1) and its x arm ends at
    // (-1, -1, -1): half an extent is a quarter of the edge of 4, and subtracting it points
    // inward.
    const Vector3 k = c + Vector3{s[0] * e.x, s[1] * e.y, s[2] * e.z};
    points.push_back(k);
    points.push_back(k - Vector3{s[0] * e.x / 2, 0, 0});
    points.push_back(k);
    points.push_back(k - Vector3{0, s[1] * e.y / 2, 0});
    points.push_back(k);
    points.push_back(k - Vector3{0, 0, s[2] * e.z / 2});
  }
  return points;
}

void BoundsHighlight::Start() { GenerateBounds(); }

void BoundsHighlight::GenerateBounds() {
  engine::GameObject* o = gameObject();
  // The object is measured under a default transform, so its old values are saved first and put
  // back before the outline is posed.
  const TransformStruct was(*o->transform());
  Util::SetTRS(o, TransformStruct{});
  box_ = Util::IsEmpty(bounds) ? Util::GetWorldBounds(o) : bounds;
  Util::SetTRS(o, was);
  CleanupMesh();
  engine::GameObject* line = o->scene()->CreateObject("Outline");
  line->SetLayer(kHandleLayer);
  auto* r = line->AddComponent<engine::LineRenderer>();
  r->positions = OutlinePoints(box_);
  r->segments = true;
  r->useWorldSpace = false;
  r->color = engine::Color::White();
  outline_ = engine::Handle<engine::GameObject>(line);
  LateUpdate();
}

void BoundsHighlight::CleanupMesh() {
  if (engine::GameObject* line = outline_.Get()) line->scene()->Destroy(line);
  outline_ = {};
}

void BoundsHighlight::LateUpdate() {
  engine::GameObject* line = outline_.Get();
  if (!line) return;
  const engine::Transform* t = transform();
  line->SetActive(gameObject()->activeInHierarchy());
  line->transform()->SetPositionAndRotation(t->position(), t->rotation());
  line->transform()->SetLocalScale(t->lossyScale());
}

void BoundsHighlight::OnDestroy() { CleanupMesh(); }

}  // namespace qw::builder
