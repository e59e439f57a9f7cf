// What the server manager calls in the subsystems around it: the shared and
// scene managers with the map (world/), the server parts built beside it
// (handler table, built-in commands, master link, transfer, maintenance, sector updates,
// world clock, players), and the process itself. Each is a small interface
// so that start-up and post-processing call every step in order while the
// subsystem behind a step is still being built; tests give them fakes.
// Main thread only, like the server manager that calls them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/nav/NavMesh.h"
#include "engine/net/NetHost.h"
#include "engine/time/Routine.h"
#include "foundation/Buffers.h"
#include "foundation/ConnectionData.h"
#include "foundation/HandlerTable.h"
#include "foundation/PacketInfo.h"
#include "foundation/SvPacket.h"
#include "server/plugin/CommandHandler.h"

namespace qw {

class SvManager;
class ShPlayer;
class User;
struct Persistent;

// Where a saved character appears: with savedPose, at its saved position
// and rotation in place placeIndex; otherwise in the exterior (place 0) at
// its template's own local pose.
struct SavedPlacement {
  bool savedPose = false;
  engine::Vector3 position;
  engine::Quaternion rotation;
  int placeIndex = 0;
};

// One entry of an asset-pack table: the pack key (the MD5 text of the
// entry's bytes) and those bytes, which live as long as the world.
struct AssetEntry {
  std::string key;
  std::span<const std::uint8_t> bytes;
};

// The shared manager, the scene manager and the map as the server uses them.
class ServerWorld {
 public:
  virtual ~ServerWorld() = default;

  // The version text; its string hash is the connect data clients send.
  virtual const std::string& Version() const = 0;
  virtual bool isServer() const = 0;
  virtual bool gameStarted() const = 0;
  virtual void SetGameStarted(bool started) = 0;
  virtual void SetDayLength(float seconds) = 0;

  // Every map file: those of "Maps/" beside the program, then those of
  // installed workshop items, in that order.
  virtual std::vector<std::filesystem::path> MapFiles() const = 0;
  virtual void LoadAssetBundles() = 0;
  // Names of the loaded asset packs, in load order.
  virtual std::vector<std::string> AssetBundleNames() const = 0;
  // The shared manager's skin templates from the names of "skins.txt".
  virtual void SetSkins(const std::vector<std::string>& names) = 0;

  // Reads the map file in time slices, as routines of owner, and calls done
  // once every record is placed; failed gets the reason when the file is
  // missing or broken.
  virtual void ReadLevel(engine::Component& owner, const std::filesystem::path& file,
                         std::function<void()> done,
                         std::function<void(const std::string&)> failed) = 0;

  // Map post-processing, in the order the server manager calls them.
  // Moves every object that clients are not sent behind its siblings, then
  // writes the record of every object that is, in object order, back to
  // back into the shared writer and keeps those bytes and their MD5 as the
  // client map data; false (and logged) when it can't be built. Graph
  // modifiers on plain props stay disabled until EnableNavModifiers.
  virtual bool BuildClientMapData() = 0;
  // The client map data and its MD5 text.
  virtual std::span<const std::uint8_t> MapData() const = 0;
  virtual const std::string& MapHash() const = 0;
  // The asset packs offered to a client of this platform, in load order:
  // the Android entries for Android, the desktop entries otherwise.
  virtual const std::vector<AssetEntry>& GetAssetData(ClientPlatform platform) const = 0;
  // The names of the skin templates, in the order of the skin list.
  virtual const std::vector<std::string>& SkinNames() const = 0;
  // The name of the player template with this template index; none when
  // no such template exists.
  virtual std::optional<std::string> PlayerTemplateName(int templateIndex) const = 0;
  // The places of the map (index 0 is the exterior).
  virtual std::size_t PlaceCount() const = 0;
  // Registers a place for each child of the scene root, in order.
  virtual void RegisterPlaces() = 0;
  virtual engine::Bounds MapBounds() const = 0;
  // Loads every graph of the path finder from a cache file's bytes, when
  // they were saved from the map's present geometry within the same
  // bounds, ground box and settings; false, with the reason logged, for
  // any other bytes (damaged, truncated, stale), and nothing is kept.
  virtual bool LoadNavGraphs(std::span<const std::uint8_t> bytes, const engine::Bounds& bounds,
                             const engine::Bounds& groundBox) = 0;
  // Scans every graph within the forced bounds, standing a temporary box
  // collider at groundBox under the map during the scan, and gives the
  // graphs' serialised form; none when the map has no path finder.
  virtual std::optional<std::vector<std::uint8_t>> BuildNavGraphs(
      const engine::Bounds& bounds, const engine::Bounds& groundBox) = 0;
  // The map's navigation mesh once loaded or built; null before, or when
  // there is none.
  virtual engine::NavMesh* PathFinder() { return nullptr; }
  virtual void EnableNavModifiers() = 0;
  virtual void InitializeWaypointGroups(SvManager& manager) = 0;
  // The spawn pools of every job of the plugin host.
  virtual void FillJobPools(SvManager& manager) = 0;
  // Registers the active map entities, spawn locations and jails and strips
  // the rest; gives how many spawn locations and jails the map holds.
  struct MapObjectCounts {
    std::size_t spawnLocations = 0;
    std::size_t jails = 0;
  };
  virtual MapObjectCounts RegisterMapEntities(SvManager& manager) = 0;
  // Makes the stacked copies of every apartment interior navigable.
  virtual void ExtendApartmentNavMesh(SvManager& manager) = 0;

  // The entity core: how many entities are registered.
  virtual std::size_t RegisteredEntityCount() const = 0;

  // The shared manager's transport host: null until started, or when it
  // could not be made.
  virtual engine::NetHost* StartHost(int peers, std::uint16_t port,
                                     const std::string& hostName) = 0;
  virtual engine::NetHost* Host() = 0;
  // The master server's address, fetched over the web (the shared
  // manager's master-address path with a random query); done gets the
  // reply's text on the main thread, or none when the fetch failed.
  virtual void FetchMasterAddress(std::function<void(std::optional<std::string>)> done) = 0;
  virtual std::uint16_t MasterPort() const = 0;
  // The time-out and throttle of an admitted peer.
  virtual void ConfigurePeer(engine::PeerId peer) = 0;
};

// Where a message to a human player goes: its connection, or its queue
// while it has not finished joining.
struct HumanRoute {
  engine::PeerId connection = 0;
  bool holdPackets = false;
  std::vector<PacketInfo>* packetQueue = nullptr;
};

// The server parts built beside the manager.
class ServerParts {
 public:
  virtual ~ServerParts() = default;
  using Handler = std::function<void(ShPlayer&)>;
  using ClientHandlers = HandlerTable<SvPacket, Handler>;

  // A row for every client message from TransferView up (a handler, or
  // marked unhandled); the manager has marked the handshake's ids already.
  virtual void AddHandlers(ClientHandlers& handlers) = 0;
  // A built-in command that is the server player's operation (Help, Ping,
  // PingAll, PlayerRecords, BanRecords, VoteStart, Kick, Ban, BanAccount,
  // DeleteAccount, UnbanIP, Restrain, Teleport, Summon, RemoveJob, Heal,
  // ClearCrimes, Spectate, StopServer, GodMode): its name, the caller and
  // its values (a defaulted target already resolved).
  virtual void PlayerCommand(SvManager& manager, const std::string& name, ShPlayer& caller,
                             std::span<const CommandValue> values) = 0;
  // The server player's half of spawning a logged-in human: a saved
  // character from its account at the placement the manager chose (then
  // the account, its custom data, the connection parameters, registration
  // and the restore), or a new character of the skin template at spawn
  // location spawnIndex of the manager (wearables, first job, start items,
  // phone data, join record). False when no player could be made.
  virtual bool SpawnSavedPlayer(SvManager& manager, const User& playerData,
                                ConnectionData& connectionData, const std::string& templateName,
                                const SavedPlacement& placement) = 0;
  virtual bool SpawnNewPlayer(SvManager& manager, ConnectionData& connectionData,
                              const std::string& skinName, std::size_t spawnIndex,
                              const Persistent* persistent) = 0;
  // The live human players, in the registry's order.
  virtual void ForEachHuman(const std::function<void(HumanRoute&)>& send) = 0;
  // Destroys a logged-in player whose connection ended (its server half
  // saves it and leaves connectedPlayers).
  virtual void DestroyPlayer(ShPlayer& player) = 0;
  // One game message to every human player.
  virtual void ChatSendToAll(const std::string& message) = 0;
  // Stores every human player's account and character.
  virtual void SaveAllPlayers() {}
};

// Waiting and ending, so tests can watch the shutdown.
class ServerProcess {
 public:
  virtual ~ServerProcess() = default;
  virtual void Sleep(int milliseconds) = 0;
  // Asks the engine to quit, then ends the process at once.
  [[noreturn]] virtual void Exit(int exitCode) = 0;
};

struct ServerServices {
  ServerWorld* world = nullptr;
  ServerParts* parts = nullptr;
  ServerProcess* process = nullptr;
};

}  // namespace qw
