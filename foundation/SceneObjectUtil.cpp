#include "foundation/SceneObjectUtil.h"

#include <utility>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/RequiresCompanion.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMatrix.h"
#include "engine/render/Canvas.h"
#include "foundation/ClientChoices.h"
#include "foundation/ConstantSets.h"
#include "foundation/ExportUtil.h"
#include "foundation/WorldBuilderHooks.h"

namespace qw::Util {

bool IsEmpty(const engine::Bounds& b) { return b.extents().SqrMagnitude() < 1e-10f; }

std::shared_ptr<engine::Mesh> GetMesh(engine::GameObject* object) {
  if (!object) return nullptr;
  if (auto* filter = object->GetComponent<engine::MeshFilter>()) return filter->sharedMesh;
  auto* skinned = object->GetComponent<engine::SkinnedMeshRenderer>();
  if (!skinned) return nullptr;
  std::shared_ptr<engine::Mesh> mesh = skinned->sharedMesh;
  auto materials = skinned->sharedMaterials;
  skinned->SetEnabled(false);
  // Destroyed components are invisible to every lookup from now on; the
  // cloth goes first, as it needs the skinned renderer.
  engine::Scene* scene = object->scene();
  if (auto* cloth = object->GetComponent<engine::Cloth>()) scene->Destroy(cloth);
  scene->Destroy(skinned);
  object->AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
  auto* renderer = object->AddComponent<engine::MeshRenderer>();
  renderer->sharedMaterials = std::move(materials);
  ExportUtil::FixRenderer(renderer);
  return mesh;
}

void SetLayer(engine::GameObject* object, int layer) {
  if (!object) return;
  object->SetLayer(layer);
  for (engine::Transform* child : object->transform()->children())
    SetLayer(child->gameObject(), layer);
}

void SetTRS(engine::GameObject* object, const TransformStruct& trs) {
  if (!object) return;
  object->transform()->SetPositionAndRotation(trs.position, trs.rotation);
  object->transform()->SetLocalScale(trs.scale);
}

engine::GameObject* AddChild(engine::GameObject* object, const std::string& name) {
  if (!object) return nullptr;
  return object->scene()->CreateObject(name, object->transform());
}

void LimitChildren(engine::GameObject* object, int limit) {
  if (!object) return;
  if (limit < 0) limit = 0;
  // Children already on their way out do not count.
  std::vector<engine::GameObject*> live;
  for (engine::Transform* child : object->transform()->children())
    if (!child->gameObject()->destroyed()) live.push_back(child->gameObject());
  for (int i = static_cast<int>(live.size()) - limit - 1; i >= 0; --i)
    object->scene()->Destroy(live[i]);
}

engine::Bounds GetWorldBounds(engine::GameObject* object) {
  engine::Bounds result;
  bool empty = true;
  std::vector<engine::MeshRenderer*> renderers;
  object->GetComponentsInChildren(renderers);
  for (engine::MeshRenderer* r : renderers) {
    if (!GetMesh(r->gameObject())) continue;
    engine::Bounds b = r->bounds();
    if (empty) {
      result = b;
      empty = IsEmpty(result);
    } else if (!IsEmpty(b)) {
      result.Encapsulate(b);
    }
  }
  if (empty) {
    std::vector<engine::Collider*> colliders;
    object->GetComponentsInChildren(colliders, true);
    for (engine::Collider* c : colliders) {
      if (empty) {
        result = c->bounds();
        empty = IsEmpty(result);
      } else {
        result.Encapsulate(c->bounds());
      }
    }
  }
  if (empty) result = {object->transform()->position(), engine::Vector3::One()};
  return result;
}

engine::Bounds GetLocalBounds(engine::GameObject* object, engine::Transform* mainT,
                              bool forceStatic) {
  engine::Bounds result;
  bool empty = true;
  if (auto* skinned = object->GetComponent<engine::SkinnedMeshRenderer>()) {
    if (forceStatic) {
      if (auto mesh = GetMesh(object)) result = mesh->bounds();
    } else {
      result = skinned->localBounds;
    }
    empty = IsEmpty(result);
  } else {
    std::vector<engine::MeshFilter*> filters;
    object->GetComponentsInChildren(filters);
    for (engine::MeshFilter* f : filters) {
      if (!f->sharedMesh) continue;
      engine::Bounds b = f->sharedMesh->bounds();
      b.center += mainT->InverseTransformPoint(f->transform()->position());
      if (empty) {
        result = b;
        empty = IsEmpty(result);
      } else {
        result.Encapsulate(b);
      }
    }
  }
  if (empty) result = {engine::Vector3::Zero(), engine::Vector3::One()};
  result.size = engine::Vector3::Scale(result.size, mainT->localScale());
  return result;
}

void NameLayers() {
  static const std::pair<int, const char*> names[] = {{LayerIndex::world, "world"},
                                                      {LayerIndex::transparent, "transparent"},
                                                      {LayerIndex::playerFP, "playerFP"},
                                                      {LayerIndex::UI, "UI"},
                                                      {LayerIndex::onlyRaycast, "onlyRaycast"},
                                                      {LayerIndex::player, "player"},
                                                      {LayerIndex::physical, "physical"},
                                                      {LayerIndex::simple, "simple"},
                                                      {LayerIndex::map, "map"},
                                                      {LayerIndex::prop, "prop"},
                                                      {LayerIndex::shield, "shield"},
                                                      {LayerIndex::bullet, "bullet"},
                                                      {LayerIndex::fire, "fire"},
                                                      {LayerIndex::onlyRaycastFP, "onlyRaycastFP"}};
  for (const auto& [layer, name] : names) engine::Layers::SetName(layer, name);
}

void SetLayerCollisions() {
  for (int rider : {LayerIndex::onlyRaycast, LayerIndex::onlyRaycastFP, LayerIndex::UI})
    for (int other = 0; other < engine::CollisionMatrix::kLayerCount; ++other)
      engine::CollisionMatrix::IgnoreLayerCollision(rider, other);
}

int GetCollisionMask(engine::GameObject* object) {
  const int layer = object->layer();
  uint32_t mask = 0;
  for (int i = 0; i < engine::CollisionMatrix::kLayerCount; ++i) {
    if (i >= Consts::fixedLayerCount && engine::Layers::LayerToName(i).empty()) break;
    if (!engine::CollisionMatrix::GetIgnoreLayerCollision(layer, i)) mask |= 1u << i;
  }
  return static_cast<int>(mask);
}

void ReplaceShader(engine::GameObject* object) {
  std::vector<engine::Renderer*> renderers;
  object->GetComponentsInChildren(renderers, true);
  for (engine::Renderer* r : renderers) ReplaceShader(r);
}

void ReplaceShader(engine::Renderer* renderer) {
  int level = ClientChoices::CurrentShaderLevel();
  if (level < 0 || level >= static_cast<int>(shaders.size())) level = 0;
  const engine::Shader* quality = shaders[level];
  const std::string& lit = shaders[2]->name();
  const bool nonStatic = renderer->gameObject()->CompareTag(std::string(ObjectTag::nonStaticTag));
  for (const auto& m : renderer->sharedMaterials) {
    if (!m || !m->shader || m->shader == quality) continue;
    if (m->shader->name().compare(0, lit.size(), lit) != 0) continue;
    if ((m->color.a == 1 && m->color != engine::Color::White()) || nonStatic)
      m->shader = colorShader;
    else if (m->blendMode != engine::Material::BlendMode::Opaque)
      m->shader = nullShader;
    else
      m->shader = quality;
  }
}

namespace {
void StripComponents(engine::GameObject* object) {
  engine::Scene* scene = object->scene();
  std::vector<engine::Component*> extras;
  for (const auto& c : object->components())
    if (!c->destroyed() && dynamic_cast<engine::PresentationComponent*>(c.get()))
      extras.push_back(c.get());
  for (engine::Component* c : extras)
    if (dynamic_cast<engine::RequiresCompanion*>(c)) scene->Destroy(c);
  for (engine::Component* c : extras) scene->Destroy(c);
  for (engine::Transform* child : object->transform()->children())
    StripComponents(child->gameObject());
}
}  // namespace

void DestroyExtras(engine::GameObject* object) {
  if (object) StripComponents(object);
}

void DestroyDecorations(engine::Component* component) {
  if (!component) return;
  std::vector<engine::Graphic*> graphics;
  component->gameObject()->GetComponentsInChildren(graphics);
  for (engine::Graphic* g : graphics)
    if (engine::Canvas* canvas = g->canvas()) component->scene()->Destroy(canvas->gameObject());
}

void AddGizmos(engine::GameObject* object) {
  WorldBuilderHooks* hooks = WorldBuilderHooks::Current();
  if (!hooks || !object) return;
  if (!object->GetComponentInChildren<engine::Renderer>(true)) hooks->AddGizmoIcon(object);
}

engine::Component* BoundsHighlightAdd(engine::GameObject* object, const engine::Bounds& bounds) {
  WorldBuilderHooks* hooks = WorldBuilderHooks::Current();
  return hooks && object ? hooks->AddBoundsHighlight(object, bounds) : nullptr;
}

void BoundsHighlightRemove(engine::GameObject* object) {
  if (WorldBuilderHooks* hooks = WorldBuilderHooks::Current(); hooks && object)
    hooks->RemoveBoundsHighlight(object);
}

}  // namespace qw::Util
