/*
 * Answers what inventories and tooltips ask about an item (ammunition, licence, display text, sort
 * name) and turns a copy of a template into one held by a player. Related items are kept as
 * template names and resolved to an index on each call, with 0 for none. InitializeOnPlayer does
 * the binding: it sets the controller whose inventory AmmoTotal counts, then strips the copy down
 * to the half this role needs. Sounds named by path play on clients only, because the service
 * lookup yields null on a server.
 */
#include "entities/core/ShItem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/video/VideoPlayer.h"
#include "entities/core/ClEntity.h"
#include "entities/core/ClientPlayerService.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/ConstantSets.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"

namespace qw {

namespace {

// An empty name skips the lookup, so callers can test the result against 0 for "no such item".
int32_t IndexOf(const std::string& templateName) {
  return templateName.empty() ? 0 : Util::GetPrefabIndex(templateName);
}

void DestroyColliders(engine::GameObject* object) {
  std::vector<engine::Collider*> found;
  object->GetComponentsInChildren(found, true);
  for (engine::Collider* c : found) object->scene()->Destroy(c);
}

}  // namespace

ItemClientService* ItemClientService::Current() {
  // Null on a server, before a manager exists, or when the client manager does not implement the
  // service, so each caller checks the result.
  if (ShManager::isServer) return nullptr;
  ShManager* m = ShManager::Current();
  return m ? dynamic_cast<ItemClientService*>(m->clManager.Get()) : nullptr;
}

engine::AudioSource* ItemClientService::FindSound(engine::Transform* root,
                                                  const std::string& path) {
  engine::Transform* node = root && !path.empty() ? root->Find(path) : nullptr;
  return node ? node->gameObject()->GetComponent<engine::AudioSource>() : nullptr;
}

int ItemClientService::PlayPath(engine::Transform* root, const std::string& path) {
  ItemClientService* s = Current();
  const engine::AudioSource* source = s ? FindSound(root, path) : nullptr;
  // 0 means nothing was played: no service, no object at the path, or no audio source on it.
  return source ? s->PlaySound(*source) : 0;
}

int32_t ShItem::AmmoItem() const { return IndexOf(ammoItem); }
int32_t ShItem::LicenseIndex() const { return IndexOf(license); }

int ShItem::AmmoTotal() const {
  const int32_t ammo = AmmoItem();
  // Without an ammunition item the count is 1, so a test for "has ammo" passes; with one but no
  // holder it is 0.
  if (ammo == 0) return 1;
  return controller ? controller->MyItemCount(ammo) : 0;
}

std::string ShItem::AmmoString() const {
  if (AmmoItem() == 0) return "";
  return std::to_string(AmmoTotal());
}

std::string ShItem::GetTooltip() const {
  std::string text = illegal ? "<color=\"#ffff00\">" + itemName + "</color>" : itemName;
  text += ", ";
  text += Util::ToStringSafe(weight);
  text += "kg";
  return text;
}

std::string ShItem::GetSortableName() const {
  const std::string className = TemplateClasses::Instance().NameOf(*this);
  return std::string(Util::ShortTypeName(className)) + Go()->name();
}

const std::vector<InventoryStruct>& ShItem::CollectedItems() const {
  // The cached entry is rebuilt only when the object's name no longer matches it. The returned
  // reference shows the new content after such a rebuild.
  if (collectedSelf_.empty() || collectedSelf_.front().itemName != Go()->name())
    collectedSelf_ = {InventoryStruct(Go()->name(), 1)};
  return collectedSelf_;
}

void ShItem::DestroyExtras() {
  if (!isWorldEntity) DestroyColliders(Go());
  ShMountable::DestroyExtras();
}

void ShItem::InitializeOnPlayer(ShPlayer* player) {
  // A held copy is no registered entity: its template index is its name's.
  index = Util::GetPrefabIndex(*Go());
  controller = player;
  manager = player ? player->manager : manager;
  bounds = Util::GetLocalBounds(Go(), MainT(), false);
  LinkHalves();
  engine::Scene* scene = Go()->scene();
  if (ShManager::isServer) {
    DestroyExtras();
    if (clEntity) scene->Destroy(clEntity);
    // Cleared by hand because later code tests this pointer to see whether the half exists.
    clEntity = nullptr;
    if (svEntity) svEntity->SetEnabled(true);
  } else {
    DestroyColliders(Go());
    // A held copy shows no videos.
    std::vector<engine::VideoPlayer*> videos;
    Go()->GetComponentsInChildren(videos, true);
    for (engine::VideoPlayer* v : videos) scene->Destroy(v);
    renderers.clear();
    Go()->GetComponentsInChildren(renderers, true);
    // The holder's hidden state is read once here, at binding.
    const bool hidden = player && player->IsHiddenInterior();
    for (engine::Renderer* r : renderers) {
      r->SetEnabled(!hidden);
      Util::ReplaceShader(r);
    }
    if (player && player->clPlayer && player->clPlayer->SpecMain() &&
        player->clPlayer->FirstPerson())
      Util::SetLayer(Go(), LayerIndex::playerFP);
    if (svEntity) scene->Destroy(svEntity);
    svEntity = nullptr;
    if (clEntity) clEntity->SetEnabled(true);
  }
  SetEnabled(true);
}

}  // namespace qw
