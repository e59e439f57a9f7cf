/*
 * Gives its owner a flat square that is a separate scene object, not a child. The owner's scale
 * therefore never reaches the square, but pose, active state and colour have to be copied over in
 * LateUpdate, and OnDestroy has to remove it. Both go through a handle, so an icon that is already
 * gone is skipped.
 */
#include "builder/GizmoIcon.h"

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace qw::builder {

std::shared_ptr<engine::Mesh> GizmoIcon::IconMesh() {
  auto m = std::make_shared<engine::Mesh>("Gizmo Icon");
  m->vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}};
  m->uv = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  // The two triangles share the edge from corner 1 to corner 2 and wind the same way.
  m->triangles = {0, 1, 2, 3, 2, 1};
  m->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  m->RecalculateBounds();
  return m;
}

void GizmoIcon::Awake() {
  const engine::Shader* unlit = engine::Shader::Find(engine::Shader::kUnlitColor);
  defaultMaterial_ = std::make_shared<engine::Material>("Materials/GizmoDefault", unlit);
  defaultMaterial_->color = {0.35f, 0.75f, 1, 1};
  redMaterial_ = std::make_shared<engine::Material>("Materials/GizmoRed", unlit);
  redMaterial_->color = {1, 0.2f, 0.2f, 1};
  engine::GameObject* o = gameObject()->scene()->CreateObject("Gizmo Icon");
  o->AddComponent<engine::MeshFilter>()->sharedMesh = IconMesh();
  o->AddComponent<engine::MeshRenderer>()->sharedMaterials = {defaultMaterial_};
  icon_ = engine::Handle<engine::GameObject>(o);
  // Run once here so the new icon doesn't wait at the origin for the next late pass.
  LateUpdate();
}

void GizmoIcon::LateUpdate() {
  engine::GameObject* o = icon_.Get();
  if (!o) return;
  const engine::Transform* t = transform();
  o->SetActive(enabled() && gameObject()->activeInHierarchy());
  o->transform()->SetPositionAndRotation(t->position(), t->rotation());
  const engine::Vector3 s = t->localScale();
  // One negative component is enough, and two don't cancel out: (-1, -1, 1) is red as well.
  mirrored_ = s.x < 0 || s.y < 0 || s.z < 0;
  o->GetComponent<engine::MeshRenderer>()->sharedMaterials = {mirrored_ ? redMaterial_
                                                                        : defaultMaterial_};
}

void GizmoIcon::OnDestroy() {
  if (engine::GameObject* o = icon_.Get()) o->scene()->Destroy(o);
  icon_ = {};
}

}  // namespace qw::builder
