#include "server/ManagerWorld.h"

#include "entities/core/EntityCollections.h"
#include "entities/core/ShEntity.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"

namespace qw {

ManagerWorld::ManagerWorld(ShManager& shManager, SceneManager& sceneManager)
    : shManager_(shManager), sceneManager_(sceneManager) {}

const std::string& ManagerWorld::Version() const {
  version_ = shManager_.Version();
  return version_;
}

bool ManagerWorld::isServer() const { return ShManager::isServer; }
bool ManagerWorld::gameStarted() const { return ShManager::gameStarted; }
void ManagerWorld::SetGameStarted(bool started) { ShManager::gameStarted = started; }
void ManagerWorld::SetDayLength(float seconds) { sceneManager_.dayLength = seconds; }

std::vector<std::filesystem::path> ManagerWorld::MapFiles() const {
  std::vector<std::filesystem::path> files;
  for (auto& f : shManager_.MapFileArray()) files.emplace_back(f);
  return files;
}

void ManagerWorld::SetSkins(const std::vector<std::string>& names) {
  shManager_.skinPrefabs.clear();
  skinNames_.clear();
  for (const auto& name : names) {
    if (auto t = sceneManager_.GetEntity(name, "Quenwick.Entities.ShPlayer")) {
      skinNames_.push_back(t->name());
      shManager_.skinPrefabs.push_back(std::move(t));
    } else {
      Util::WarnSkinNotFound(name);
    }
  }
}

const std::vector<std::string>& ManagerWorld::SkinNames() const { return skinNames_; }

std::optional<std::string> ManagerWorld::PlayerTemplateName(int templateIndex) const {
  if (auto t = sceneManager_.GetEntity(templateIndex, "Quenwick.Entities.ShPlayer"))
    return t->name();
  return std::nullopt;
}

std::size_t ManagerWorld::PlaceCount() const { return sceneManager_.places.size(); }

void ManagerWorld::ReadLevel(engine::Component& owner, const std::filesystem::path& file,
                             std::function<void()> done,
                             std::function<void(const std::string&)> failed) {
  (void)owner;  // the map side owns the read's routines
  // Every map has its exterior, place 0, even one with no lines.
  SceneMap::Of(sceneManager_)
      .ReadLevel(
          file,
          [this, done = std::move(done)] {
            sceneManager_.SetMinInteriors(0);
            done();
          },
          std::move(failed));
}

bool ManagerWorld::BuildClientMapData() { return SceneMap::Of(sceneManager_).BuildStream(); }

std::span<const std::uint8_t> ManagerWorld::MapData() const {
  return SceneMap::Of(sceneManager_).map().mapData;
}

const std::string& ManagerWorld::MapHash() const {
  return SceneMap::Of(sceneManager_).map().mapHash;
}

engine::Bounds ManagerWorld::MapBounds() const { return SceneMap::Of(sceneManager_).map().bounds; }

ServerWorld::MapObjectCounts ManagerWorld::RegisterMapEntities(SvManager& manager) {
  // The children as they stand now: registering may add objects.
  std::vector<engine::GameObject*> children;
  for (const auto& place : sceneManager_.places)
    if (engine::GameObject* p = place ? place->object() : nullptr)
      for (engine::Transform* child : p->transform()->children())
        children.push_back(child->gameObject());
  for (engine::GameObject* child : children) {
    if (!child->activeSelf()) continue;
    if (auto* entity = child->GetComponent<ShEntity>())
      manager.AddNewEntityExisting(entity, true);
    else
      Util::DestroyExtras(child);
  }
  return {};
}

std::size_t ManagerWorld::RegisteredEntityCount() const {
  return EntityCollections::Entities().Count();
}

void ManagerWorld::RegisterPlaces() { sceneManager_.BuildPlaces(); }

engine::NetHost* ManagerWorld::StartHost(int peers, std::uint16_t port,
                                         const std::string& hostName) {
  shManager_.host = ShManager::StartHost(peers, port, hostName);
  if (shManager_.host && !shManager_.host->IsSet()) shManager_.host.reset();
  return shManager_.host.get();
}

engine::NetHost* ManagerWorld::Host() { return shManager_.host.get(); }

void ManagerWorld::ConfigurePeer(engine::PeerId peer) {
  if (shManager_.host) ShManager::ConfigurePeer(*shManager_.host, peer);
}

}  // namespace qw
