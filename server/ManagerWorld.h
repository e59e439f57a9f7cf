// The world as the server reaches it through the shared and scene managers
// and the scene manager's map side: the version, the role flags, the day
// length, the map files, the skin and player templates, reading the map,
// the client map data, the map's bounds, the places and the transport host are
// theirs, and the map's entities are registered through the entity core.
// Spawn locations, jails, breakable props and the navigation graphs are
// not built yet: they still come from StandInWorld (none).
// Main thread only; the managers must outlive it.
#pragma once

#include "server/StandInWorld.h"

namespace qw {

class ShManager;
class SceneManager;

class ManagerWorld : public StandInWorld {
 public:
  ManagerWorld(ShManager& shManager, SceneManager& sceneManager);

  const std::string& Version() const override;
  bool isServer() const override;
  bool gameStarted() const override;
  void SetGameStarted(bool started) override;
  void SetDayLength(float seconds) override;
  std::vector<std::filesystem::path> MapFiles() const override;
  void SetSkins(const std::vector<std::string>& names) override;
  void ReadLevel(engine::Component& owner, const std::filesystem::path& file,
                 std::function<void()> done,
                 std::function<void(const std::string&)> failed) override;
  bool BuildClientMapData() override;
  std::span<const std::uint8_t> MapData() const override;
  const std::string& MapHash() const override;
  engine::Bounds MapBounds() const override;
  void RegisterPlaces() override;
  MapObjectCounts RegisterMapEntities(SvManager& manager) override;
  std::size_t RegisteredEntityCount() const override;
  const std::vector<std::string>& SkinNames() const override;
  std::optional<std::string> PlayerTemplateName(int templateIndex) const override;
  std::size_t PlaceCount() const override;
  engine::NetHost* StartHost(int peers, std::uint16_t port, const std::string& hostName) override;
  engine::NetHost* Host() override;
  void ConfigurePeer(engine::PeerId peer) override;

 private:
  ShManager& shManager_;
  SceneManager& sceneManager_;
  mutable std::string version_;
  std::vector<std::string> skinNames_;
};

}  // namespace qw
