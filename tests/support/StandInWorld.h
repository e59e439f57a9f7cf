// The world as the server sees it before the shared and scene managers, the
// map reader and the entity core take over (ManagerWorld takes what exists
// of them): it lists the map files of "Maps/", checks that the chosen file
// reads as map lines, places nothing, registers no entity and opens the
// ENet host. A map read this way gives empty client map data. No asset packs
// are loaded, and the skin names stand for their templates. The base of the
// tests' and benchmarks' fakes; the program never uses it.
// Main thread only.
#pragma once

#include <memory>

#include "server/ServerServices.h"

namespace qw {

class StandInWorld : public ServerWorld {
 public:
  StandInWorld();
  ~StandInWorld() override;

  const std::string& Version() const override { return version_; }
  bool isServer() const override { return true; }
  bool gameStarted() const override { return gameStarted_; }
  void SetGameStarted(bool started) override { gameStarted_ = started; }
  void SetDayLength(float) override {}
  std::vector<std::filesystem::path> MapFiles() const override;
  void LoadAssetBundles() override {}
  std::vector<std::string> AssetBundleNames() const override { return {}; }
  void SetSkins(const std::vector<std::string>& names) override { skins = names; }
  void ReadLevel(engine::Component& owner, const std::filesystem::path& file,
                 std::function<void()> done,
                 std::function<void(const std::string&)> failed) override;
  bool BuildClientMapData() override;
  std::span<const std::uint8_t> MapData() const override { return mapData; }
  const std::string& MapHash() const override { return mapHash; }
  const std::vector<AssetEntry>& GetAssetData(ClientPlatform platform) const override {
    return platform == ClientPlatform::Android ? androidAssets : desktopAssets;
  }
  const std::vector<std::string>& SkinNames() const override { return skins; }
  // Every skin name counts as a player template.
  std::optional<std::string> PlayerTemplateName(int templateIndex) const override;
  // Only the exterior.
  std::size_t PlaceCount() const override { return 1; }
  void RegisterPlaces() override {}
  engine::Bounds MapBounds() const override { return {}; }
  bool LoadNavGraphs(std::span<const std::uint8_t>, const engine::Bounds&,
                     const engine::Bounds&) override {
    return false;
  }
  std::optional<std::vector<std::uint8_t>> BuildNavGraphs(const engine::Bounds&,
                                                          const engine::Bounds&) override {
    return std::nullopt;
  }
  void EnableNavModifiers() override {}
  void InitializeWaypointGroups(SvManager&) override {}
  void FillJobPools(SvManager&) override {}
  MapObjectCounts RegisterMapEntities(SvManager&) override { return {}; }
  void ExtendApartmentNavMesh(SvManager&) override {}
  std::size_t RegisteredEntityCount() const override { return 0; }
  engine::NetHost* StartHost(int peers, std::uint16_t port, const std::string& hostName) override;
  // The fetch never answers: the master link waits for it for good.
  void FetchMasterAddress(std::function<void(std::optional<std::string>)>) override {}
  std::uint16_t MasterPort() const override { return 5558; }
  engine::NetHost* Host() override { return host_.get(); }
  void ConfigurePeer(engine::PeerId) override {}

  std::vector<std::uint8_t> mapData;
  std::string mapHash;
  // No packs are loaded: both tables stay empty.
  std::vector<AssetEntry> desktopAssets, androidAssets;
  std::vector<std::string> skins;

 private:
  std::string version_;
  bool gameStarted_ = false;
  std::unique_ptr<engine::NetHost> host_;
};

}  // namespace qw
