/*
 * Carries out the server's world requests by forwarding them to the shared manager, the scene
 * manager and the scene's map, and keeps little state of its own: the asset lists, the skin names
 * and the navigation mesh. The mesh is either loaded from cached bytes or built, and both ways
 * leave behind the input and bounds that EnableNavModifiers later needs for its cuts. SetSkins
 * must run before FillJobPools, which draws its characters from the skin list. Work that finishes
 * later, such as reading a map, queued tile copies and the master request, reports back through
 * callbacks.
 */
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
#include "foundation/UtilRandom.h"
#include "server/SvManager.h"
#include "world/Place.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"
#include "world/Template.h"
#include "world/TemplateClasses.h"

namespace qw {

using engine::Log;

ManagerWorld::ManagerWorld(ShManager& shManager, SceneManager& sceneManager)
    : shManager_(shManager), sceneManager_(sceneManager) {}

// Every platform other than Android gets the desktop list. Both lists are empty until
// LoadAssetBundles fills them, and a later call of it changes the list behind a reference returned
// here.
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

// The union of the world bounds of a place's direct children; empty
// bounds (zero size at the origin) for a place without any.
engine::Bounds PlaceBounds(engine::GameObject* place) {
  engine::Bounds bounds;
  if (!place) return bounds;
  for (engine::Transform* child : place->transform()->children()) {
    const engine::Bounds b = Util::GetWorldBounds(child->gameObject());
    // Near-zero extents mean that nothing has been gathered yet, so the child's box replaces the
    // empty one. Encapsulating instead would pull the origin in: a lone child spanning x 1000 to
    // 1010 would give 0 to 1010.
    if (bounds.extents().SqrMagnitude() < 1e-10f)
      bounds = b;
    else
      bounds.Encapsulate(b);
  }
  return bounds;
}

}  // namespace

engine::Bounds ManagerWorld::ScanBounds(const engine::Bounds& forced) const {
  // Interiors stand above or below the streets: the scan reaches them, so
  // their floors are in the mesh, within the forced ground rectangle.
  engine::Vector3 lo = forced.min(), hi = forced.max();
  // Starts at 1 because place 0 is the exterior, whose extent the forced bounds already set.
  for (std::size_t i = 1; i < sceneManager_.places.size(); ++i) {
    const auto& place = sceneManager_.places[i];
    // A place without children has zero bounds at the origin and would stretch the scan to y 0:
    // forced heights of 50 to 60 would become 0 to 60.
    if (!place || !place->object() || place->object()->transform()->children().empty()) continue;
    const engine::Bounds b = PlaceBounds(place->object());
    lo.y = std::min(lo.y, b.min().y);
    hi.y = std::max(hi.y, b.max().y);
  }
  return engine::Bounds::FromMinMax(lo, hi);
}

// Derives the key from the present colliders, ground box, scan bounds and settings, so bytes saved
// for a different world are refused. The members change only on success; after false the earlier
// mesh, input and bounds are still in place, and BuildNavGraphs can be called to replace them.
bool ManagerWorld::LoadNavGraphs(std::span<const std::uint8_t> bytes, const engine::Bounds& bounds,
                                 const engine::Bounds& groundBox) {
  const engine::NavBuildSettings settings;
  engine::NavInput input = NavInputOf(sceneManager_, groundBox);
  const engine::Bounds scanBounds = ScanBounds(bounds);
  const std::uint64_t key = engine::NavMesh::KeyOf(input, scanBounds, settings);
  std::string why;
  auto mesh = engine::NavMesh::Load(bytes, key, &why);
  if (!mesh) {
    Log::Warn("[SVR] Cached NavMesh not used: {}", why);
    return false;
  }
  navMesh_ = std::move(mesh);
  navInput_ = std::move(input);
  navBounds_ = scanBounds;
  return true;
}

// Stores the input and bounds before building, so unlike LoadNavGraphs a failure here also
// discards the earlier mesh, and PathFinder() then returns null. The returned bytes are taken
// before any modifier is cut, which is the form LoadNavGraphs expects to read back.
std::optional<std::vector<std::uint8_t>> ManagerWorld::BuildNavGraphs(
    const engine::Bounds& bounds, const engine::Bounds& groundBox) {
  std::string why;
  navInput_ = NavInputOf(sceneManager_, groundBox);
  navBounds_ = ScanBounds(bounds);
  auto mesh = engine::NavMesh::Build(navInput_, navBounds_, engine::NavBuildSettings{}, &why);
  if (!mesh) {
    Log::Error("[SVR] NavMesh not built: {}", why);
    navMesh_.reset();
    return std::nullopt;
  }
  navMesh_ = std::move(mesh);
  return navMesh_->Save();
}

// Needs a mesh from LoadNavGraphs or BuildNavGraphs; without one the modifiers are still turned on
// but nothing is cut. Turning them on must come before EnabledCuts, which gathers only enabled
// ones.
void ManagerWorld::EnableNavModifiers() {
  auto& disabled = SceneMap::Of(sceneManager_).map().disabledNavModifiers;
  for (const auto& m : disabled)
    if (m) m->SetEnabled(true);
  disabled.clear();
  // The cache holds the mesh without them: they are cut at every start.
  const auto cuts = engine::NavModifier::EnabledCuts(*sceneManager_.gameObject()->scene());
  std::string why;
  if (navMesh_ &&
      !navMesh_->ApplyCuts(navInput_, navBounds_, engine::NavBuildSettings{}, cuts, &why))
    Log::Error("[SVR] NavMesh modifiers not applied: {}", why);
  // The input is given up here, so cutting again requires another load or build first.
  navInput_ = {};
}

void ManagerWorld::InitializeWaypointGroups(SvManager& manager) {
  for (WaypointGroup& group : manager.worldWaypoints) group.Initialize(manager);
}

namespace {

constexpr const char* kTransportClass = "Quenwick.Entities.ShTransport";

// The character type a skin template gives its players (Human unless set).
CharacterType SkinCharacterType(const Template& skin) {
  const auto& shared = skin.shared();
  if (!shared) return CharacterType::Human;
  return static_cast<CharacterType>(shared->properties.value("characterType", 0));
}

}  // namespace

// Gives each job up to poolSize random characters under type 0, and up to poolSize transports for
// each of its transport lists under type list index + 1. Does nothing without the manager's api.
void ManagerWorld::FillJobPools(SvManager& manager) {
  if (!manager.api) return;
  // The limit is tested before the count is raised, so misses 1 to 99 are counted and the 100th
  // ends the search. Hits do not reset the count; a job whose character type is rare among the
  // skins can therefore end with fewer than poolSize characters, and one with no matching skin
  // still terminates.
  constexpr int kMaxMisses = 98;
  const auto& skins = shManager_.skinPrefabs;
  auto& jobs = manager.api->Jobs;
  // Job indices are bytes everywhere else; a longer list gets no pools
  // past index 255 rather than a counter that wraps.
  for (std::size_t j = 0; j < jobs.size() && j <= 255; ++j) {
    JobInfo& job = *jobs[j];
    const auto jobIndex = static_cast<std::uint8_t>(j);
    job.randomEntities.assign(Place::kWaypointTypes, {});
    // An empty skin list must be caught here, since the loop below indexes into it on its first
    // pass.
    if (job.poolSize > 0 && skins.empty()) {
      Log::Warn("[SVR] No skins: job {} gets no characters", job.shared.jobName);
    } else if (job.poolSize > 0) {
      int made = 0, misses = 0;
      while (true) {
        const auto& skin =
            skins[static_cast<std::size_t>(Util::RandomRange(0, static_cast<int>(skins.size())))];
        // Null skins and skins of the wrong character type both count as misses; a job of type All
        // accepts every skin that is present.
        if (skin && (job.characterType == CharacterType::All ||
                     job.characterType == SkinCharacterType(*skin))) {
          manager.AddRandomSpawn(skin, jobIndex, 0);
          if (++made >= job.poolSize) break;
        } else if (misses > kMaxMisses) {
          break;
        } else {
          ++misses;
        }
      }
    }
    // Type 0 is taken by the characters, so list 0 is registered as type 1, list 1 as type 2 and
    // so on. An empty list is skipped but keeps its number.
    for (std::size_t i = 0; i < job.transports.size(); ++i) {
      const auto& names = job.transports[i].transports;
      if (names.empty()) continue;
      // Makes exactly poolSize draws with no retry: a name that is unknown or not a transport uses
      // up its draw and leaves the pool one smaller.
      for (int k = 0; k < job.poolSize; ++k) {
        const std::string& name =
            names[static_cast<std::size_t>(Util::RandomRange(0, static_cast<int>(names.size())))];
        auto transport = sceneManager_.GetEntity(name);
        if (transport && transport->shared() &&
            TemplateClasses::Instance().IsA(transport->shared()->className, kTransportClass))
          manager.AddRandomSpawn(transport, jobIndex, static_cast<int>(i) + 1);
      }
    }
  }
}

void ManagerWorld::ExtendApartmentNavMesh(SvManager& manager) {
  std::vector<int> interiors;
  for (const auto& [placeIndex, apartment] : manager.apartments) interiors.push_back(placeIndex);
  QueueApartmentNavCopies(manager.pathFinder, interiors);
}

// Only queues the work; the mesh changes when the path finder runs the items. The items hold a
// reference to the path finder, so it must still exist then, while the bounds and tile numbers are
// held by value. Place numbers out of range and places without an object are skipped.
void ManagerWorld::QueueApartmentNavCopies(engine::PathFinder& pathFinder,
                                           const std::vector<int>& interiorPlaces) const {
  engine::NavMesh* graph = pathFinder.Graph(0);
  if (!graph) return;
  for (int placeIndex : interiorPlaces) {
    if (placeIndex < 0 || static_cast<std::size_t>(placeIndex) >= sceneManager_.places.size())
      continue;
    const auto& place = sceneManager_.places[static_cast<std::size_t>(placeIndex)];
    if (!place || !place->object()) continue;
    const engine::Bounds bounds = PlaceBounds(place->object());
    const engine::NavMesh::TileRange tiles = graph->TilesTouching(bounds);
    // Both ends of the tile range are inclusive: xmin 2 and xmax 3 with zmin 5 and zmax 5 queue
    // two items, (2, 5) and (3, 5).
    for (int x = tiles.xmin; x <= tiles.xmax; ++x)
      for (int z = tiles.zmin; z <= tiles.zmax; ++z)
        // Each replacement reads the tile as it is when it runs, so two
        // interiors over one tile both keep their copies.
        pathFinder.QueueWorkItem([&pathFinder, bounds, x, z, placeIndex] {
          // The graph is fetched again because the one seen when queueing may have been replaced
          // or removed by the time the item runs.
          engine::NavMesh* mesh = pathFinder.Graph(0);
          if (!mesh) return;
          // A tile the interior only touches, or has no floor in, needs none.
          using Copies = engine::NavMesh::TileCopies;
          const Copies done = mesh->AddTileCopies(x, z, bounds, kNavigableCopies, kCopyDrop);
          if (done != Copies::Copied && done != Copies::NoTile && done != Copies::NothingInside)
            Log::Warn("[SVR] Copies of interior {} not navigable in tile ({}, {}): {}", placeIndex,
                      x, z, engine::NavMesh::Describe(done));
        });
  }
}

// The manager's version is copied into a member so that a reference can be returned. Each call
// refreshes that member, so references from earlier calls see the new text too.
const std::string& ManagerWorld::Version() const {
  version_ = shManager_.Version();
  return version_;
}

// The role flags are static members of ShManager, shared by everything in the process rather than
// belonging to this world.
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
    // Emptied first so that loading again replaces the entries instead of doubling them.
    out.clear();
    for (const auto& [key, data] : table) out.push_back({key, data.data});
  };
  offer(sceneManager_.assetFiles, desktopAssets_);
  offer(sceneManager_.androidAssetFiles, androidAssets_);
}

// Names come from the desktop table alone; the Android table is not consulted.
std::vector<std::string> ManagerWorld::AssetBundleNames() const {
  std::vector<std::string> names;
  for (const auto& [key, data] : sceneManager_.assetFiles) names.push_back(data.name);
  return names;
}

// Rebuilds both lists together so that equal positions describe the same skin. Names without a
// player template are left out of both with a warning. A name given twice stays in twice, which
// doubles its chance in the random draws of FillJobPools.
void ManagerWorld::SetSkins(const std::vector<std::string>& names) {
  shManager_.skinPrefabs.clear();
  skinNames_.clear();
  for (const auto& name : names) {
    if (auto t = sceneManager_.GetEntity(name, "Quenwick.Entities.ShPlayer")) {
      // The name has to be read before the next line moves the template away.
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

// Exactly one of the two wrappers has to release the physics hold, whichever way the read ends. On
// success the release follows done, on failure it precedes failed. The success wrapper uses this
// object, so the world must outlive the read. Without a frame loop there is nothing to hold.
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

// Hands active entities to the manager; other active objects are recorded as spawn locations or
// jails when they carry those markers, stripped of extras and, if destructible, initialized.
// Inactive objects are skipped entirely.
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
      // The two marker checks are independent, so one object can be both a spawn location and a
      // jail.
      if (auto* spawn = child->GetComponent<SpawnLocation>())
        manager.spawnLocations.emplace_back(spawn);
      if (auto* jail = child->GetComponent<Jail>()) manager.jails.emplace_back(jail);
      Util::DestroyExtras(child);
      if (auto* prop = child->GetComponent<Destructible>()) prop->Initialize();
    }
  }
  // These are the sizes of the manager's whole lists, so entries present before this call are
  // counted as well.
  return {manager.spawnLocations.size(), manager.jails.size()};
}

std::size_t ManagerWorld::RegisteredEntityCount() const {
  return EntityCollections::Entities().Count();
}

void ManagerWorld::RegisterPlaces() { sceneManager_.BuildPlaces(); }

engine::NetHost* ManagerWorld::StartHost(int peers, std::uint16_t port,
                                         const std::string& hostName) {
  shManager_.host = ShManager::StartHost(peers, port, hostName);
  // A host object that did not start is dropped, so failure shows as null both here and in later
  // calls of Host(). The shared manager owns the host; the returned pointer is valid only until
  // that host is replaced or reset.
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
  // The reply holds only a weak reference, so a pending request does not keep the token alive.
  // Once this world is destroyed the token expires and the reply returns without calling done.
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
