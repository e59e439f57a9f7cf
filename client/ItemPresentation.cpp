/*
 * Turns the state of held, mounted and worn items into what the client shows: ammunition texts,
 * the laser's state, tinted placement previews, worn meshes bound to the wearer's skeleton, and
 * effects that remove themselves. The laser's queries start again from the underbarrel handle at
 * each call and keep no copy of the holder, so a change of controller shows at the next query.
 * Missing objects give neutral answers such as empty text, false or null.
 */
#include "client/ItemPresentation.h"

#include <algorithm>

#include "client/ClPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "entities/core/ShAttachment.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/ShWearable.h"
#include "foundation/SceneObjectUtil.h"
#include "world/SceneManager.h"

namespace qw {

// ---- the heads-up display's texts ----

std::string ItemTexts::PrimaryAmmo(const ShPlayer& local) {
  const ShEquipable* held = local.curEquipable.Get();
  return held ? held->AmmoString() : std::string();
}

// An armed mount in the first seat comes before the held item's underbarrel: a clip of 30 reads
// "30 Ammo". Without a mount, or without weapons on the underbarrel, the text falls through to the
// next case or stays empty.
std::string ItemTexts::SecondaryAmmo(const ShPlayer& local) {
  if (local.IsSeatedFirst() && local.IsMountArmed())
    if (const ShMountable* mount = local.curMount.Get())
      return std::to_string(mount->currentClip) + " Ammo";
  const ShEquipable* held = local.curEquipable.Get();
  const ShUnderbarrel* u = held ? held->curUnderbarrel.Get() : nullptr;
  if (!u || !u->HasWeapons()) return {};
  // Loaded rounds, then the reserve: a total of 5 with 2 in the clip reads "2/3". The clamp keeps
  // the reserve from showing below zero when the clip exceeds the total.
  return std::to_string(u->currentClip) + "/" +
         std::to_string(std::max(0, u->AmmoTotal() - u->currentClip));
}

// ---- the laser dot ----

UnderbarrelLaser::UnderbarrelLaser(ShUnderbarrel& underbarrel) : underbarrel_(&underbarrel) {}

bool UnderbarrelLaser::Exists() const { return underbarrel_.Get() != nullptr; }

// The underbarrel's own setting isn't enough: its holder must also be active in the hierarchy and
// enabled.
bool UnderbarrelLaser::On() const {
  const ShUnderbarrel* u = underbarrel_.Get();
  const ShPlayer* holder = u ? u->controller.Get() : nullptr;
  return holder && holder->Go()->activeInHierarchy() && holder->enabled() && u->Setting();
}

bool UnderbarrelLaser::Aimed() const {
  const ShUnderbarrel* u = underbarrel_.Get();
  const ShPlayer* holder = u ? u->controller.Get() : nullptr;
  const auto* cl = holder ? dynamic_cast<const ClPlayer*>(holder->clPlayer) : nullptr;
  return cl && cl->EquipmentAimed();
}

engine::Transform* UnderbarrelLaser::Origin() const {
  const ShUnderbarrel* u = underbarrel_.Get();
  const ShPlayer* holder = u ? u->controller.Get() : nullptr;
  if (!holder) return nullptr;
  return holder->originT ? holder->originT : holder->MainT();
}

// Red stands in when the laser's renderer is missing or isn't a line renderer.
engine::Color UnderbarrelLaser::LaserColor() const {
  const ShUnderbarrel* u = underbarrel_.Get();
  const auto* line = u ? dynamic_cast<const engine::LineRenderer*>(u->laserRenderer) : nullptr;
  return line ? line->color : engine::Color{1, 0, 0, 1};
}

// ---- placement previews ----

PreviewMaterials::PreviewMaterials() {
  // The colours' alpha of 0.5 shows through only with the transparent blend mode set on each
  // material.
  const engine::Shader* shader = engine::Shader::Find("Unlit/Color");
  good_ = std::make_shared<engine::Material>("Preview Good", shader);
  good_->color = {0.2f, 0.9f, 0.3f, 0.5f};
  good_->blendMode = engine::Material::BlendMode::Transparent;
  bad_ = std::make_shared<engine::Material>("Preview Bad", shader);
  bad_->color = {0.95f, 0.15f, 0.1f, 0.5f};
  bad_->blendMode = engine::Material::BlendMode::Transparent;
}

void PreviewMaterials::Apply(engine::GameObject* preview, bool good) const {
  if (!preview) return;
  std::vector<engine::Renderer*> renderers;
  preview->GetComponentsInChildren(renderers, true);
  const std::shared_ptr<engine::Material>& m = good ? good_ : bad_;
  for (engine::Renderer* r : renderers) {
    // A renderer without material slots gets one, as the fill below replaces existing slots and
    // would otherwise change nothing.
    if (r->sharedMaterials.empty()) r->sharedMaterials.resize(1);
    std::fill(r->sharedMaterials.begin(), r->sharedMaterials.end(), m);
  }
}

// ---- worn meshes ----

bool AssignWornMesh(ShPlayer& wearer, ShWearable& wearable) {
  // Needs a skinned mesh and a client half on the wearer. The bones are matched to the actor
  // first; if that fails, the root bone, bounds and cloth are left alone and the caller gets
  // false.
  auto* mesh = dynamic_cast<engine::SkinnedMeshRenderer*>(wearable.skinnedMesh);
  auto* cl = dynamic_cast<ClPlayer*>(wearer.clPlayer);
  if (!mesh || !cl) return false;
  if (!cl->AssignToActor(mesh->bones)) return false;
  if (!cl->skeleton.empty()) mesh->rootBone = cl->skeleton.front();
  // The body's own skinned mesh gives the bounds; the worn one follows it.
  std::vector<engine::SkinnedMeshRenderer*> skinned;
  wearer.MainT()->gameObject()->GetComponentsInChildren(skinned, true);
  // Skips this mesh and whatever hangs under the wearable, so the item doesn't take its bounds
  // from itself; the first other mesh found is used.
  for (const engine::SkinnedMeshRenderer* body : skinned)
    if (body != mesh && !body->transform()->IsChildOf(wearable.MainT())) {
      mesh->localBounds = body->localBounds;
      break;
    }
  if (auto* cloth = mesh->GetComponent<engine::Cloth>()) cloth->SetEnabled(true);
  if (cl->SpecMain()) mesh->SetEnabled(!wearer.IsHiddenInterior());
  return true;
}

// ---- one-off effects ----

engine::GameObject* SpawnTimedEffect(const std::string& templateName, engine::Vector3 position,
                                     engine::Quaternion rotation, float lifespan, int layer) {
  // The name is looked up among the entities first, then the prefabs. An unknown name is logged
  // and gives null, so callers must check the result.
  SceneManager* sm = SceneManager::Current();
  if (!sm) return nullptr;
  std::shared_ptr<const Template> t = sm->GetEntity(templateName);
  if (!t) t = sm->GetPrefab(templateName);
  engine::GameObject* o = t ? sm->Instantiate(t, nullptr, position, rotation) : nullptr;
  if (!o) {
    engine::Log::Error("[CLIENT] No effect template {0}", templateName);
    return nullptr;
  }
  // A negative layer keeps the layers the template came with.
  if (layer >= 0) Util::SetLayer(o, layer);
  // The handle and wait are passed as parameters, not captured, because the coroutine keeps its
  // parameters while the lambda object is gone after this statement. The handle is asked again
  // after the wait, since the effect may have been destroyed meanwhile. A lifespan of -2 waits 0
  // seconds.
  sm->StartRoutine([](engine::Handle<engine::GameObject> effect, float wait) -> engine::Routine {
    co_await engine::WaitSeconds{wait};
    if (engine::GameObject* e = effect.Get()) e->scene()->Destroy(e);
  }(engine::Handle<engine::GameObject>(o), std::max(lifespan, 0.0f)));
  return o;
}

}  // namespace qw
