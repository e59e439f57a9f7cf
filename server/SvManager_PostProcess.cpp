// Map post-processing: the placed map becomes a running world and the
// server opens to clients. Runs once, as the completion of the map read.
#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "server/ConsoleHandler.h"
#include "server/SvManager.h"

namespace qw {

using engine::Log;

namespace {

constexpr int kSinglePlayerPeers = 8;
constexpr int kConnectingPeers = 32;
constexpr std::uint16_t kSinglePlayerPort = 5557;
constexpr const char* kSinglePlayerHost = "127.0.0.1";
// The temporary ground box of the navigation scan is at most this long.
constexpr float kMaxGroundSize = 10000;

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

}  // namespace

void SvManager::PrepareNavMesh(const std::string& mapHash) {
  const std::filesystem::path cache = Paths::absoluteCachePath + mapHash + "_NAV8";
  const engine::Bounds bounds = manager->MapBounds();
  engine::Vector3 ground{bounds.size.x, 0, bounds.size.z};
  if (ground.SqrMagnitude() > kMaxGroundSize * kMaxGroundSize)
    ground = ground.Normalized() * kMaxGroundSize;
  const engine::Bounds groundBox({bounds.center.x, -6, bounds.center.z}, ground);

  // A cache file is used only when it proves to be this map's mesh; any
  // other (damaged, cut short by a crash, from other geometry) is rebuilt.
  std::error_code ec;
  bool loaded = false;
  if (std::filesystem::exists(cache, ec)) {
    Log::Info("[SVR] Cached NavMesh found - Loading..");
    const auto size = std::filesystem::file_size(cache, ec);
    if (ec || size > engine::NavMesh::kMaxBytes) {
      Log::Error("[SVR] Cached NavMesh {} not used: unreadable or too large", cache.string());
    } else if (auto bytes = engine::ReadFile(cache)) {
      loaded = manager->LoadNavGraphs(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), bounds,
          groundBox);
    } else {
      Log::Error("[SVR] Could not read {}", cache.string());
    }
  }
  if (!loaded) {
    Log::Info("[SVR] Building NavMesh - Map Size: ({:.2f}, {:.2f}, {:.2f})", bounds.size.x,
              bounds.size.y, bounds.size.z);
    if (auto graphs = manager->BuildNavGraphs(bounds, groundBox)) {
      std::filesystem::create_directories(cache.parent_path(), ec);
      if (!engine::WriteFileAtomic(
              cache,
              std::string_view(reinterpret_cast<const char*>(graphs->data()), graphs->size())))
        Log::Error("[SVR] Could not write {}", cache.string());
    }
  }
  manager->EnableNavModifiers();
  pathFinder.SetGraphs({manager->PathFinder()});
}

void SvManager::PostProcess() {
  // 1 to 3. The client map data: every streamed record back to back.
  Log::Info("[SVR] Processing map..");
  if (!manager->BuildClientMapData())
    ForceQuit(settings.map + ": the map cannot be sent to clients");
  const std::string mapHash = manager->MapHash();

  // 4 to 7.
  manager->RegisterPlaces();
  PrepareNavMesh(mapHash);
  manager->InitializeWaypointGroups(*this);
  manager->FillJobPools(*this);

  // 8, 9. The server starts without spawn locations or jails too.
  Log::Info("[SVR] Initializing map entities..");
  const ServerWorld::MapObjectCounts counts = manager->RegisterMapEntities(*this);
  if (counts.spawnLocations == 0) Log::Error("[SVR] No spawn locations found");
  if (counts.jails == 0) Log::Error("[SVR] No jails found");

  // 10.
  manager->ExtendApartmentNavMesh(*this);

  // 11. The transport host.
  Log::Info("[SVR] Initializing ENet..");
  Log::Info("[SVR] Starting Host..");
  engine::NetHost* host;
  if (singlePlayer) {
    host = manager->StartHost(kSinglePlayerPeers, kSinglePlayerPort, kSinglePlayerHost);
    StartRoutine(SingleplayerLoop());
  } else {
    // One peer more than the limit, to answer "Server Full", and spare
    // slots for requests still in the transport's connect, so a flood of
    // requests that are never completed leaves room for real ones. A limit
    // at the top of the range stays there; the transport refuses it.
    const int peers = static_cast<int>(
        std::min<std::int64_t>(std::int64_t{settings.players} + 1 + kJoinPlaces + kConnectingPeers,
                               std::numeric_limits<int>::max()));
    host = manager->StartHost(peers, settings.port, settings.hostName);
    MasterLoopStarter();
  }
  if (!host || !host->IsSet()) ForceQuit("Host not set correctly");
  hostPort_ = host->Port();

  // 12, 13.
  ConsoleHandler::SvManager = this;
  StartRoutine(UpdateTransferRate());
  StartRoutine(ServerLoop());
  StartRoutine(JoinWatch());
  StartRoutine(Maintenance());
  StartRoutine(SendUpdatesToPlayers());
  StartRoutine(TimerSync());
  StartRoutine(SavePlayers());
  if (settings.announcements.enabled)
    StartRoutine(
        files->Announcements(settings.announcements.interval,
                             [this](const std::string& line) { parts_->ChatSendToAll(line); }));

  // 14 to 16.
  manager->SetGameStarted(true);
  Log::Info("[SVR] Ready to serve clients on UDP port: {}", hostPort_);
  Log::Info("[SVR] Map: {}", settings.map);
  Log::Info("[SVR] Game version: {}", manager->Version());
  Log::Info("[SVR] DB version: {}", Driver::Version);
  std::vector<std::string> plugins;
  for (const auto& [name, plugin] : api->Plugins)
    plugins.push_back(plugin.Plugin && plugin.Plugin->Info ? plugin.Plugin->Info->Name : name);
  Log::Info("[SVR] Plugins ({0}):\n{1}", plugins.size(), JoinLines(plugins));
  const auto packs = manager->AssetBundleNames();
  Log::Info("[SVR] Asset Bundles ({0}):\n{1}", packs.size(), JoinLines(packs));
  Raise(GameSourceEvent::ManagerStart);
}

}  // namespace qw
