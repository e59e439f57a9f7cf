// The server manager: the one server-side component of the game scene in a
// process that runs as a dedicated server. It owns the settings, the user
// database, the optional web server, the configuration files and their
// watchers, the connections and logged-in players, the handler table of
// client messages, the entity ID pool and the rate limiters. StartServer
// runs once and starts the map read; PostProcess, the read's completion,
// opens the transport host and starts the server loop, which admits peers
// and dispatches their messages once a frame. The process ends only
// through ForceQuit.
//
// Main thread only. The web server answers on its own threads and the file
// watchers hand their results to the main thread (ServerFiles).
//
// Source files: SvManager.cpp (start-up, watchdog, shutdown),
// SvManager_Loop.cpp (loop, admission, sends), SvManager_PostProcess.cpp
// (map post-processing), SvManager_Master.cpp (the master link),
// SvManager_Commands.cpp (the built-in commands), SvManager_Routines.cpp
// (the periodic routines, the clock and the environment), SvManager_Entities.cpp (entity IDs,
// dropping), SvManager_Handshake.cpp (the join handshake, registration and login, and the
// operations plugins admit players with), SvManager_Transfer.cpp (job data, asset packs and the map
// to joining clients, under the byte-rate cap).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/CommandLine.h"
#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/nav/PathFinder.h"
#include "engine/net/NetHost.h"
#include "engine/web/StaticWebServer.h"
#include "entities/core/EntityCoreService.h"
#include "foundation/Buffers.h"
#include "foundation/Channel.h"
#include "foundation/ClPacket.h"
#include "foundation/ConnectionData.h"
#include "foundation/CustomData.h"
#include "foundation/DisconnectTypes.h"
#include "foundation/IDCollection.h"
#include "foundation/LimitQueue.h"
#include "foundation/LogLimiter.h"
#include "foundation/MasterPacket.h"
#include "foundation/PlayerRecord.h"
#include "foundation/messages/ToClient.h"
#include "foundation/messages/ToMaster.h"
#include "server/BuyerType.h"
#include "server/Driver.h"
#include "server/ServerFiles.h"
#include "server/ServerServices.h"
#include "server/Settings.h"
#include "server/User.h"
#include "server/WaypointGroup.h"
#include "server/plugin/CommandHandler.h"
#include "server/plugin/QWAPI.h"
#include "world/Mission.h"
#include "world/ServerCoreService.h"
#include "world/Vote.h"

namespace qw {

class ShPlayer;
class ShEntity;
class Place;
class Template;
class ShApartment;
class ShTerritory;
class SpawnLocation;
class Jail;

class SvManager : public ServerCoreService, public DatabaseHost, public EntityCoreService {
 public:
  explicit SvManager(ServerServices services);
  ~SvManager() override;

  // Start-up up to the map read; the rest follows in PostProcess. The
  // shared manager's server start calls it with the process's command line.
  void StartServer(const engine::CommandLine& commandLine);
  void StartServer() override { StartServer(engine::CommandLine::Process()); }
  // The client role removes the path finder; the server has none yet.
  void RemovePathfinding() override {}
  // The second half of start-up, once the map is placed.
  void PostProcess();

  // Raises ManagerSave, then saves every player, when the database is open.
  void SaveAll();
  // Every playerSaveInterval real seconds, every player is saved.
  engine::Routine SavePlayers();
  float playerSaveInterval = 300;
  // The master link (not in single player): fetches the master's address,
  // then MasterLoop runs one connection attempt and the link until it ends;
  // every failure waits masterRetryWait real seconds and starts over.
  void MasterLoopStarter();
  engine::Routine MasterLoop(std::string masterAddress);
  // The server record as compact JSON: every member, in order; IP,
  // Location and Validation null, PlayerCount 0.
  std::string MasterInfo() const;
  // One message, reliably to the master.
  template <msg::MasterMessage M>
  void SendToMaster(const M& message);
  // playerCount becomes the number of humans, which the master is sent.
  void SendPlayerCount();
  float masterRetryWait = 30;
  std::unique_ptr<engine::NetHost> masterHost;
  std::optional<engine::PeerId> masterConnection;

  // The built-in chat commands, into the command registry.
  void RegisterCommands();
  // Give and Take: the item template, the amount (Take: negative for all
  // the target holds), the target (none or gone: the caller).
  static void HelperTransferGive(ShPlayer& caller, std::span<const CommandValue> values);
  static void HelperTransferTake(ShPlayer& caller, std::span<const CommandValue> values);
  // The one shutdown path; never returns. A message is logged as an error
  // and followed by a 2000 ms wait. The exit code is 0 without a message
  // and 1 with one, unless given.
  [[noreturn]] void ForceQuit(const std::string& message) override;
  [[noreturn]] void ForceQuit(const std::string& message, int exitCode);
  [[noreturn]] void ForceQuit() { ForceQuit(std::string(), 0); }

  // Called by the engine at every physics step.
  void OnPhysicsStep();

  // The single-player watchdog.
  engine::Routine SingleplayerLoop();
  // Drains every transport event once a frame, then raises ManagerUpdate.
  engine::Routine ServerLoop();
  // Ends, twice a second, the joins that made no progress in time.
  engine::Routine JoinWatch();
  void EndStalledJoins(double now);
  // Every 0.125 s: the position messages of every sector a human stands in.
  engine::Routine SendUpdatesToPlayers();
  // A position pass is spread over at most this many frames, each sending
  // at least this many sectors.
  static constexpr int kUpdatePassFrames = 4;
  static constexpr std::size_t kUpdatePassSectors = 4;
  // Every second: the uptime limit, then the sector upkeep of every
  // registered entity, spread over upkeepFrames frames.
  engine::Routine Maintenance();
  // Every 5 s: the world clock to every human (UpdateTime).
  engine::Routine TimerSync();
  static constexpr float upkeepInterval = 1;
  static constexpr std::size_t upkeepFrames = SectorUpkeep::kFrames;
  // Real seconds since the process started after which the server stops.
  static constexpr double uptimeLimit = 691200;

  // The world's clock and environment for every client (TimeInfo,
  // CustomEnvironment, DefaultEnvironment). The time scale also sets the
  // physics step; a negative or non-finite scale is refused.
  static constexpr float physicsStep = 0.04f;
  void SvSetTimeScale(float timeScale);
  // dayFraction, weatherFraction, the sky, cloud and water colours without
  // alpha, cloudHeight: the fields of CustomEnvironment.
  std::array<float, 12> EnvironmentData() const;
  // The current values to every human; the day and weather stop following
  // the clock.
  void SvCustomEnvironment();
  // The current values to one player only (its own route: held while it
  // joins).
  void SvCustomEnvironmentPacket(engine::PeerId player);
  // Every human back to its own cycle, and the server's too.
  void SvSetDefaultEnvironment();
  // Each stores its value (no range is checked), then SvCustomEnvironment.
  void SvSetDayFraction(float fraction);
  void SvSetWeatherFraction(float fraction);
  void SvSetSkyColor(engine::Vector4 color);
  void SvSetCloudColor(engine::Vector4 color);
  void SvSetWaterColor(engine::Vector4 color);
  void SvSetCloudHeight(float height);

  // The bytes in the shared writer to one peer, as one packet.
  void SendToConnection(engine::PeerId connection, Channel channel) override;
  void SendToConnections(std::span<const engine::PeerId> connections, Channel channel) override;
  // One message to every human; players still joining keep reliable ones
  // for later and miss the others.
  template <msg::ClMessage M>
  void SendToAll(Channel channel, const M& message) {
    msg::Encode(Buffers::writer, message);
    SendWrittenToAll(channel);
  }
  void DrawLine(engine::Vector3 start, engine::Vector3 end, engine::Color color, float duration);

  // Ends the connection at once with the code, then forgets it.
  void Disconnect(engine::PeerId connection, std::uint32_t data);
  void Disconnect(engine::PeerId connection, DisconnectTypes type) {
    Disconnect(connection, static_cast<std::uint32_t>(type));
  }
  // Refuses the address for 600 s, then disconnects it as Kicked.
  void KickConnection(engine::PeerId connection);
  void RemoveConnection(engine::PeerId connection);
  bool Connected(engine::PeerId connection) const { return connections.contains(connection); }

  // Entity creation. Every entity that becomes live gets its ID here:
  // the oldest freed ID, else the number of registered entities + 1.
  int NewEntityID();
  // Makes an object already in the scene live: a new ID, then the entity
  // core's PreInitialize and Initialize.
  void AddNewEntityExisting(engine::GameObject* entity, bool respawnable) override;
  void AddNewEntityExisting(ShEntity* entity, bool respawnable);
  // A new copy of the template in the place at the world pose; none when
  // the place (or its object) is gone. A spawner that still exists is
  // recorded, and as thrower too when thrown.
  ShEntity* AddNewEntity(const std::shared_ptr<const Template>& entityTemplate, Place* place,
                         engine::Vector3 position, engine::Quaternion rotation, bool respawnable,
                         ShPlayer* spawner = nullptr, bool thrown = false) override;
  template <class T>
  T* AddNewEntity(const std::shared_ptr<const Template>& entityTemplate, Place* place,
                  engine::Vector3 position, engine::Quaternion rotation, bool respawnable,
                  ShPlayer* spawner = nullptr, bool thrown = false) {
    return dynamic_cast<T*>(
        AddNewEntity(entityTemplate, place, position, rotation, respawnable, spawner, thrown));
  }
  // The private form: only the subscribed players receive it, in order.
  ShEntity* AddNewEntity(const std::shared_ptr<const Template>& entityTemplate, Place* place,
                         engine::Vector3 position, engine::Quaternion rotation,
                         const std::vector<ShPlayer*>& subscribedPlayers);
  // A pooled random spawn of a job, inactive until a spawner takes it.
  void AddRandomSpawn(const std::shared_ptr<const Template>& entityTemplate,
                      std::uint8_t randomJobIndex, int randomWaypointIndex);
  // After delay seconds of game time, AddNewEntity with those values.
  void AddNewEntityDelay(int32_t templateIndex, int placeIndex, engine::Vector3 position,
                         engine::Quaternion rotation, bool respawnable, float delay) override;
  void ReturnID(int32_t id) override { freeIDs.push_back(id); }
  void RemoveRandomSpawn(std::uint8_t jobIndex, int32_t waypointIndex, ShEntity* entity) override;
  // A new fire of the server's fire template at the point, in the place
  // whose node that is (the exterior without one), not respawnable.
  ShEntity* AddFire(engine::Vector3 position, engine::Transform* placeNode,
                    ShPlayer* spawner) override;
  std::unordered_set<ShEntity*>* Fires() override { return &fires; }
  // The link of the "videos.json" option of that index; null outside it.
  const std::string* VideoURL(int index) const override;

  // Territories and gang wars: the 200 m grid of territory cells, cell
  // (i, j) centred on (200 i, 200 j); one territory per cell, the latest
  // registration kept.
  static SectorCell GetTerritoryFloor(engine::Vector3 position);
  ShTerritory* GetTerritory(engine::Vector3 position) const;
  void SetTerritory(engine::Vector3 position, ShTerritory* territory) override;
  std::vector<ShTerritory*> Territories() const override;
  bool* GangWar() override { return &gangWar; }
  std::map<int, engine::Handle<ShApartment>>* Apartments() override { return &apartments; }
  int JobCount() const override;
  const std::string* JobName(int index) const override;
  void ChatSendToAll(const std::string& message) override;
  // The same for the humans accept takes, and for each human of players in
  // its order (for plugins).
  void ChatSendToAllWhere(const std::string& message,
                          const std::function<bool(const ShPlayer&)>& accept);
  void ChatSendToList(const std::string& message, std::span<ShPlayer* const> players);
  std::map<SectorCell, engine::Handle<ShTerritory>> territories;

  // Lays a new copy of an item template on the ground in front of position
  // (a ray along direction, else straight down, 8 m on the default layer);
  // none when neither ray hits.
  ShEntity* DropEntity(const std::shared_ptr<const Template>& entityTemplate, Place* place,
                       engine::Vector3 position, engine::Vector3 direction);

  // The join handshake. HandshakeMessage does the work of a message its
  // connection's state accepted (ids Ready to Loaded); the state has moved
  // on already and the reader stands behind the id.
  void HandshakeMessage(ConnectionData& connection, SvPacket id);
  void SendTransferInfo(const ConnectionData& connectionData);
  // The cache flags: one per pack of the client's platform table.
  bool ValidCacheData(const ConnectionData& connectData) const;
  // A skin of the skin list and one wearable index per wearable slot.
  bool ValidRegisterData(const ConnectionData& connectData) const;
  // Valid cache flags and a known language.
  bool ValidConnectData(const ConnectionData& connectData) const;
  // Raise ManagerTryRegister / ManagerTryLogin with (this, connection data).
  void SvTryRegister(ConnectionData& connectionData);
  void SvTryLogin(ConnectionData& connectionData);

  // For plugins' handlers of ManagerTryRegister and ManagerTryLogin.
  // The account of that ID from the database's users; false when there is
  // none (or the database can't be read).
  bool TryGetUserData(const std::string& accountID, User& playerData);
  // True when the whitelist is off or lists exactly that account.
  bool HandleWhitelist(const std::string& accountID) const;
  // Spawns the account's saved character: at its saved pose when it was
  // saved on a map of this name in a place this map has, else at the
  // template's pose in the exterior. A skin template that is gone ends the
  // connection with ServerIssue.
  void LoadSavedPlayer(const User& playerData, ConnectionData& connectionData);
  // Spawns a new character at a random spawn location; persistent may be
  // null. Without a skin or a spawn location the connection ends with
  // ServerIssue.
  void AddNewPlayer(ConnectionData& connectionData, const Persistent* persistent);
  // Tells the client why its registration or login was refused; the
  // connection stays open and the client may try again.
  void RegisterFail(engine::PeerId connection, const std::string& message);

  // The transfer to a joining client: job data, the packs it lacks, the map
  // unless it holds it, then FinishedData; one file at a time, in chunks.
  void SendServerData(const ConnectionData& connectionData);
  engine::Routine TransferFile(engine::PeerId connection, std::span<const std::uint8_t> file,
                               ClPacket packet);
  // Samples bytesSent every 0.05 s while the host exists.
  engine::Routine UpdateTransferRate();
  // Adds the message in the shared writer to bytesSent.
  void IncrementBytesSent() { bytesSent += static_cast<std::uint32_t>(Buffers::writer.Position()); }
  // Bytes sent over roughly the last second; right across a wrap of bytesSent.
  std::uint32_t TransferRate() const {
    return transferData.empty() ? 0u : bytesSent - transferData.front();
  }
  bool OverTransferLimit() const { return TransferRate() > settings.maxTransferRate; }

  // The work a join leaves for the frames after it (its sectors, the rest
  // of its restore): paid from the joins' allowance like the join itself,
  // so a run of joins costs about one share of each frame instead of
  // stretching the frames that follow it.
  void AddJoinFollowUp(std::chrono::steady_clock::duration work) { joinFollowUp_ += work; }

  // Registrations and logins one address, and logins of one account name,
  // may try within attemptWindow seconds; further tries are refused with
  // RegisterFail.
  // Joins in progress: at most as many as players, at most kJoinPlaces,
  // at most kJoinsPerAddress from one address.
  static constexpr std::int64_t kJoinPlaces = 32;
  static constexpr std::size_t kJoinsPerAddress = 2;
  static constexpr int attemptLimit = 5;
  static constexpr float attemptWindow = 60;
  static constexpr const char* tooManyAttempts = "Too many attempts. Wait a minute, then try again";

  // Where an item of these local bounds lies when dropped along direction
  // onto a surface hit at hitPoint with that normal: thinnest side down,
  // forward along the direction's projection onto the surface.
  struct DropPose {
    engine::Vector3 position;
    engine::Quaternion rotation;
  };
  static DropPose GetDropPose(const engine::Bounds& localBounds, engine::Vector3 hitPoint,
                              engine::Vector3 normal, engine::Vector3 direction);

  // The transport host, none before it is opened.
  engine::NetHost* Host() const { return manager ? manager->Host() : nullptr; }
  // The string hash of the version text: the connect data clients must send.
  std::uint32_t VersionHash() const;
  // The port the host was opened on.
  std::uint16_t HostPort() const { return hostPort_; }
  const std::string& mapPath() const { return mapPath_; }

  // Fields, in declaration order.
  ServerWorld* manager;
  bool singlePlayer = false;
  std::unique_ptr<QWAPI> api;
  std::unique_ptr<Driver> database;
  std::unique_ptr<engine::StaticWebServer> webServer;
  // The configuration files: fileWatchers, videoOptions, serverInfo,
  // announcements, whitelist and the NPC names.
  std::unique_ptr<ServerFiles> files;
  Settings settings;
  CustomData sessionData;
  std::vector<engine::Handle<SpawnLocation>> spawnLocations;
  std::vector<engine::Handle<Jail>> jails;
  // Logged-in humans by peer ID; a player leaves the map when it is
  // destroyed, so no entry outlives its player.
  std::unordered_map<std::uint32_t, ShPlayer*> connectedPlayers;
  std::unordered_map<engine::PeerId, ConnectionData> connections;
  // The join log: the newest joins, oldest first.
  std::deque<PlayerRecord> playerRecords;
  // Accounts whose stored record could not be read: a save under such a
  // name would replace what may still be recovered, so none is stored.
  std::set<std::string> unreadableAccounts;
  // Inventory and shops: the templates a drop makes its briefcase from,
  // one picked at random.
  std::vector<std::string> briefcaseTemplates{"Briefcase"};
  // What computer-controlled characters buy, one picked by each.
  std::array<BuyerType, 4> buyerTypes = BuiltInBuyerTypes();
  int playerCount = 0;
  std::deque<int> freeIDs;
  // The fires burning; each adds and removes itself.
  std::unordered_set<ShEntity*> fires;
  // The template that spreading and burning entities light fires from.
  static constexpr const char* kFireTemplate = "Fire";
  bool noFireTemplateLogged = false;
  std::map<int, engine::Handle<ShApartment>> apartments;
  // NPC paths and spawners. The path finder's graph 0 is the map's
  // navigation mesh; the waypoint groups are by waypoint type (index =
  // type), the on-foot one also sending police.
  engine::PathFinder pathFinder;
  std::array<WaypointGroup, 4> worldWaypoints{WaypointGroup{0, WaypointType::Player, 0.1f},
                                              WaypointGroup{-1, WaypointType::Vehicle, 0.05f},
                                              WaypointGroup{-1, WaypointType::Aircraft, 0.01f},
                                              WaypointGroup{-1, WaypointType::Boat, 0.02f}};
  // Every waypoint group fills the exterior sector of the cell.
  void SpawnRandom(SectorCell cell, ShPlayer* spawner) override;
  LimitQueue<std::string> recentConnections{3, 30};
  LimitQueue<std::string> kickedConnections{0, 600};
  LimitQueue<const ShPlayer*> placedItem{8, 20};
  LimitQueue<const ShPlayer*> healed{3, 60};
  LimitQueue<const ShPlayer*> unstuck{2, 60};
  // Phone messages to offline accounts (each a database read and write):
  // ten per sender's account in ten seconds.
  LimitQueue<std::string> offlineMessages{9, 10};
  // Registration and login attempts per address, login attempts per
  // account name.
  LimitQueue<std::string> joinAttempts{attemptLimit - 1, attemptWindow};
  // Wrong passwords per account and address: guesses from elsewhere never
  // lock the owner out.
  LimitQueue<std::string> loginFailures{attemptLimit - 1, attemptWindow};
  // Seconds of engine time a joining connection may owe the next handshake
  // message (Ready, Cache, a chunk acknowledgement, Loaded) before it is
  // ended with Timeout; at the registration menu a person types, so that
  // wait is longer. While the server still has chunks to send, the client
  // owes nothing.
  float handshakeTimeout = 10;
  float registrationTimeout = 120;
  // Keyed by message id: the handshake's ids are marked unhandled (they
  // are answered before login), the rest are the parts' rows.
  ServerParts::ClientHandlers handler;
  // That table for these parts; HandlerTableError when an id has no row or two.
  static ServerParts::ClientHandlers BuildHandlers(ServerParts& parts);
  // ---- missions and votes (SvManager_Missions.cpp)
  // The running mission (none: no mission) and its participants; the
  // mission ends itself by clearing curMission.
  Mission* curMission = nullptr;
  IDCollection<ShPlayer> missionPlayers;
  // The running vote (none: no vote) and its two sides, in voting order.
  Vote* vote = nullptr;
  IDCollection<ShPlayer> votedYes, votedNo;
  LimitQueue<const ShPlayer*> startedVote{0, 60};
  float voteDuration = 10;                          // s of game time
  static constexpr float voteCheckInterval = 0.1f;  // s between looks at the clock
  // Templates of the missions' entities, looked up when a mission starts.
  static constexpr const char* kDeathZoneTemplate = "DeathZone";
  static constexpr const char* kGreenCheckpointTemplate = "GreenCheckpoint";
  static constexpr const char* kRedCheckpointTemplate = "RedCheckpoint";
  std::shared_ptr<const Template> deathZoneTemplate, greenCheckpointTemplate, redCheckpointTemplate;
  // Runs the mission of that table index with the participants already in
  // missionPlayers; nothing when the index is not a mission.
  void SetMission(int index);
  // Enter, then Update once a frame until the mission clears curMission,
  // then Exit of the same mission and no participants.
  engine::Routine RunMission();
  // Ends the running vote after voteDuration.
  engine::Routine StartVote();
  // A leaving player no longer votes, nor takes part in the mission.
  void ForgetVoter(ShPlayer* player);

  bool gangWar = false;
  static constexpr float transferSamples = 20;
  std::deque<std::uint32_t> transferData;
  std::uint32_t bytesSent = 0;
  std::uint8_t updateCount = 0;
  engine::NetEvent netEvent;

 private:
  void Raise(GameSourceEvent event);
  // The plugins of subscribed workshop items, each logged; none unless the
  // settings allow native code from the workshop.
  std::vector<std::filesystem::path> WorkshopModules() const;
  void SendWrittenToAll(Channel channel);
  std::vector<engine::PeerId> writtenToAll_;  // its receivers, reused
  void Admit(engine::NetHost& host, const engine::NetEvent& event);
  bool IsBanned(const std::string& address);
  void Dispatch(const engine::NetEvent& event);
  void HandleEvent(engine::NetHost& host, const engine::NetEvent& event);
  void HandleHandshake(engine::PeerId peer, SvPacket id);
  // Reads and checks a Register or Login and raises its event.
  void TryJoin(ConnectionData& connection, bool registering);
  // Logs a plugin's exception from a registration or login and ends the
  // connection.
  void JoinFailed(engine::PeerId peer, bool registering, const std::exception& e);
  // The key of a login failure: the account and the address it came from.
  std::string LoginKey(const std::string& username, engine::PeerId peer) const;
  // Whether an error that connection's packets caused may be logged now: a
  // few pass, then one line every 10 s counts those held back.
  bool MayWarn(engine::PeerId peer);
  bool toldNoSkins_ = false;  // the log said once that the menu has no skin
  // Admission: a place for one more join in progress from that address.
  bool JoinPlaceFree(const std::string& address) const;
  // A player's place for a connection that logged in, or it is told "Full".
  bool PlayerPlaceFree(engine::PeerId peer);
  std::unordered_map<engine::PeerId, LogLimiter> warningLimits_;
  // A new account's digest, or a stored one and whether the login's value
  // matches it.
  struct Digested {
    std::string digest;
    bool matches = false;
  };
  // Runs the digest work on a worker, then raises the registration or login
  // event on the main thread if the connection still asks for it.
  void RaiseWhenDigested(ConnectionData& connectionData, bool registering,
                         std::function<Digested()> digest);
  // The registrations and logins whose digests are back, raised by the
  // server loop while the joins' allowance lasts. The allowance grows by a
  // share a frame, up to one share; raising a join and the work it leaves
  // for later frames are taken from it.
  void RaiseDigestedJoins();
  static constexpr std::chrono::milliseconds kDigestedJoinsShare{2};
  std::deque<std::function<void()>> digestedJoins_;
  std::chrono::steady_clock::duration joinFollowUp_{};
  std::chrono::steady_clock::duration joinAllowance_{};
  // Work handed to other threads checks it before touching the manager.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::Routine ServerData(engine::PeerId connection);
  void PrepareNavMesh(const std::string& mapHash);
  void WriteCustomEnvironment() const;

  ServerParts* parts_;
  ServerProcess* process_;
  std::string mapPath_;
  std::uint16_t hostPort_ = 0;
  bool quitting_ = false;
  SectorUpkeep upkeep_;
};

}  // namespace qw
