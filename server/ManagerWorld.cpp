#include "server/ManagerWorld.h"

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "engine/web/HttpClient.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEntity.h"
#include "entities/mapobjects/Destructible.h"
#include "entities/mapobjects/Markers.h"
#include "entities/mapobjects/Zones.h"
#include "foundation/SceneObjectUtil.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

// Each is asked for once per start, so each missing part is named once.
void NotBuilt(const char* what) { Log::Warn("[SVR] Not built yet: {}", what); }

}  // namespace

ManagerWorld::ManagerWorld(ShManager& shManager, SceneManager& sceneManager)
    : shManager_(shManager), sceneManager_(sceneManager) {}

const std::vector<AssetEntry>& ManagerWorld::GetAssetData(ClientPlatform platform) const {
  return platform == ClientPlatform::Android ? androidAssets_ : desktopAssets_;
}

namespace {

// One input for both the build and the cache check: the map's static
// colliders and the temporary ground box under it.
engine::NavInput NavInputOf(const SceneManager& sceneManager, const engine::Bounds& groundBox) {
  engine::NavInput input =
      engine::NavInput::FromStaticColliders(*sceneManager.gameObject()->scene());
  input.AddBox(groundBox.center, groundBox.size);
  return input;
}

}  // namespace

bool ManagerWorld::LoadNavGraphs(std::span<const std::uint8_t> bytes, const engine::Bounds& bounds,
                                 const engine::Bounds& groundBox) {
  const engine::NavBuildSettings settings;
  const std::uint64_t key =
      engine::NavMesh::KeyOf(NavInputOf(sceneManager_, groundBox), bounds, settings);
  std::string why;
  auto mesh = engine::NavMesh::Load(bytes, key, &why);
  if (!mesh) {
    Log::Warn("[SVR] Cached NavMesh not used: {}", why);
    return false;
  }
  navMesh_ = std::move(mesh);
  return true;
}

std::optional<std::vector<std::uint8_t>> ManagerWorld::BuildNavGraphs(
    const engine::Bounds& bounds, const engine::Bounds& groundBox) {
  std::string why;
  auto mesh = engine::NavMesh::Build(NavInputOf(sceneManager_, groundBox), bounds,
                                     engine::NavBuildSettings{}, &why);
  if (!mesh) {
    Log::Error("[SVR] NavMesh not built: {}", why);
    navMesh_.reset();
    return std::nullopt;
  }
  navMesh_ = std::move(mesh);
  return navMesh_->Save();
}

void ManagerWorld::EnableNavModifiers() { NotBuilt("the navigation modifiers of the map's props"); }

void ManagerWorld::InitializeWaypointGroups(SvManager&) { NotBuilt("the waypoint groups"); }

void ManagerWorld::FillJobPools(SvManager&) { NotBuilt("the job spawn pools"); }

void ManagerWorld::ExtendApartmentNavMesh(SvManager&) {
  NotBuilt("the navigation mesh of apartment interiors");
}

void ManagerWorld::InitializeEntity(engine::GameObject& entity, int id, bool, SvManager&) {
  Log::Error("[SVR] {0} (ID {1}) not made live: making an entity live by hand is not built yet",
             entity.name(), id);
}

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

void ManagerWorld::LoadAssetBundles() {
  sceneManager_.LoadAssetBundles();
  // The entries' bytes stay in the scene manager's tables, which do not
  // change again while the server runs.
  auto offer = [](const AssetTable& table, std::vector<AssetEntry>& out) {
    out.clear();
    for (const auto& [key, data] : table) out.push_back({key, data.data});
  };
  offer(sceneManager_.assetFiles, desktopAssets_);
  offer(sceneManager_.androidAssetFiles, androidAssets_);
}

std::vector<std::string> ManagerWorld::AssetBundleNames() const {
  std::vector<std::string> names;
  for (const auto& [key, data] : sceneManager_.assetFiles) names.push_back(data.name);
  return names;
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
  // The map's bodies stay at their placed poses until post-processing
  // (done) has recorded them in the client map data, so the same map
  // always gives the same data and hash.
  engine::FrameLoop* loop = shManager_.frameLoop;
  if (loop) loop->HoldPhysics(true);
  // Every map has its exterior, place 0, even one with no lines.
  SceneMap::Of(sceneManager_)
      .ReadLevel(
          file,
          [this, loop, done = std::move(done)] {
            sceneManager_.SetMinInteriors(0);
            done();
            if (loop) loop->HoldPhysics(false);
          },
          [loop, failed = std::move(failed)](const std::string& why) {
            if (loop) loop->HoldPhysics(false);
            failed(why);
          });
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
    if (auto* entity = child->GetComponent<ShEntity>()) {
      manager.AddNewEntityExisting(entity, true);
    } else {
      if (auto* spawn = child->GetComponent<SpawnLocation>())
        manager.spawnLocations.emplace_back(spawn);
      if (auto* jail = child->GetComponent<Jail>()) manager.jails.emplace_back(jail);
      Util::DestroyExtras(child);
      if (auto* prop = child->GetComponent<Destructible>()) prop->Initialize();
    }
  }
  return {manager.spawnLocations.size(), manager.jails.size()};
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

void ManagerWorld::FetchMasterAddress(std::function<void(std::optional<std::string>)> done) {
  engine::HttpGetOptions options;
  options.maxBody = kMaxMasterReply;
  std::weak_ptr<bool> alive = alive_;
  engine::HttpGet(
      Util::RandomURL(shManager_.MasterHostURL()), options,
      [alive, done = std::move(done)](std::optional<std::string> body, const std::string& error) {
        if (alive.expired()) return;
        if (!body) Log::Error("[SVR] Master address request failed: {}", error);
        done(std::move(body));
      });
}

std::uint16_t ManagerWorld::MasterPort() const { return shManager_.MasterPort(); }

}  // namespace qw
