// The world as the server reaches it through the shared and scene managers
// and the scene manager's map side: the version, the role flags, the day
// length, the map files, the skin and player templates, reading the map,
// the client map data, the map's bounds, the places and the transport host are
// theirs, and the map's entities are registered through the entity core.
// The asset packs are the scene manager's; the navigation mesh and the
// cuts of the props' navigation modifiers are the engine's.
// Main thread only; the managers must outlive it.
#pragma once

#include <memory>

#include "engine/nav/PathFinder.h"
#include "server/ServerServices.h"

namespace qw {

class ShManager;
class SceneManager;

class ManagerWorld : public ServerWorld {
 public:
  ManagerWorld(ShManager& shManager, SceneManager& sceneManager);

  const std::string& Version() const override;
  bool isServer() const override;
  bool gameStarted() const override;
  void SetGameStarted(bool started) override;
  void SetDayLength(float seconds) override;
  std::vector<std::filesystem::path> MapFiles() const override;
  // The scene manager's packs; the tables then offer their entries.
  void LoadAssetBundles() override;
  std::vector<std::string> AssetBundleNames() const override;
  void SetSkins(const std::vector<std::string>& names) override;
  void ReadLevel(engine::Component& owner, const std::filesystem::path& file,
                 std::function<void()> done,
                 std::function<void(const std::string&)> failed) override;
  bool BuildClientMapData() override;
  std::span<const std::uint8_t> MapData() const override;
  const std::string& MapHash() const override;
  // The scene manager's tables as LoadAssetBundles found them.
  const std::vector<AssetEntry>& GetAssetData(ClientPlatform platform) const override;
  engine::Bounds MapBounds() const override;
  void RegisterPlaces() override;
  // The mesh of the map's static colliders and the ground box, with the
  // engine's default build settings.
  bool LoadNavGraphs(std::span<const std::uint8_t> bytes, const engine::Bounds& bounds,
                     const engine::Bounds& groundBox) override;
  std::optional<std::vector<std::uint8_t>> BuildNavGraphs(const engine::Bounds& bounds,
                                                          const engine::Bounds& groundBox) override;
  engine::NavMesh* PathFinder() override { return navMesh_.get(); }
  // Turns the modifiers the client map data turned off on again, then cuts
  // the footprint of every enabled modifier of the map out of the mesh.
  void EnableNavModifiers() override;
  void InitializeWaypointGroups(SvManager& manager) override;
  void FillJobPools(SvManager& manager) override;
  MapObjectCounts RegisterMapEntities(SvManager& manager) override;
  void ExtendApartmentNavMesh(SvManager& manager) override;
  // Copies 0 to 7 of an interior stand 100 m apart below it; the tiles
  // under each interior's bounds get its polygons again at those depths,
  // one work item per tile on the path finder's first graph.
  static constexpr int kNavigableCopies = 8;
  static constexpr float kCopyDrop = 100;
  void QueueApartmentNavCopies(engine::PathFinder& pathFinder,
                               const std::vector<int>& interiorPlaces) const;
  // The forced bounds, reaching up or down to every interior place.
  engine::Bounds ScanBounds(const engine::Bounds& forced) const;
  std::size_t RegisteredEntityCount() const override;
  const std::vector<std::string>& SkinNames() const override;
  std::optional<std::string> PlayerTemplateName(int templateIndex) const override;
  std::size_t PlaceCount() const override;
  engine::NetHost* StartHost(int peers, std::uint16_t port, const std::string& hostName) override;
  engine::NetHost* Host() override;
  void ConfigurePeer(engine::PeerId peer) override;
  // GET of the shared manager's master web path with a random query; a
  // failure (no answer, a status other than 200, a reply over 4096 bytes)
  // is logged and answered with none.
  void FetchMasterAddress(std::function<void(std::optional<std::string>)> done) override;
  static constexpr std::size_t kMaxMasterReply = 4096;
  std::uint16_t MasterPort() const override;

 private:
  ShManager& shManager_;
  // Replies that arrive after this world is gone are dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  SceneManager& sceneManager_;
  mutable std::string version_;
  std::vector<std::string> skinNames_;
  std::vector<AssetEntry> desktopAssets_, androidAssets_;
  std::unique_ptr<engine::NavMesh> navMesh_;
  // What the mesh was loaded or built from, kept for the modifiers' cuts.
  engine::NavInput navInput_;
  engine::Bounds navBounds_;
};

}  // namespace qw
