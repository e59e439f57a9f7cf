// The master-server link: the master's address from the world (fetched
// over the web), then a transport host of the link's own with one peer to
// the master at its port. Each connection begins with the server record
// (Info); afterwards the number of humans whenever it changes. Every
// failure waits masterRetryWait seconds of real time and starts over.
// Nothing the master sends is read.
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "foundation/ServerData.h"
#include "foundation/Util.h"
#include "server/SvManager.h"
#include "server/plugin/Plugin.h"

namespace qw {

using engine::Log;

void SvManager::MasterLoopStarter() {
  Log::Info("[SVR] Attempting master connection");
  manager->FetchMasterAddress([this](std::optional<std::string> reply) {
    StartRoutine(MasterLoop(reply ? std::string(Util::Trim(*reply)) : std::string()));
  });
}

std::string SvManager::MasterInfo() const {
  qw::ServerData d;
  d.Name = settings.serverName;
  d.Version = manager->Version();
  d.Port = settings.port;
  d.Whitelist = settings.whitelist;
  d.URL = settings.url;
  d.PlayerLimit = settings.players;
  d.Difficulty = settings.difficulty;
  d.Map = {settings.map, manager->MapHash(), static_cast<std::int64_t>(manager->MapData().size())};
  const auto names = manager->AssetBundleNames();
  const auto& packs = manager->GetAssetData(ClientPlatform{});  // any platform but Android: desktop
  for (std::size_t i = 0; i < packs.size(); ++i) {
    std::string name = i < names.size() ? names[i] : std::string();
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    d.AssetBundles.emplace_back(name, packs[i].key,
                                static_cast<std::int64_t>(packs[i].bytes.size()));
  }
  if (api)
    for (const auto& [name, plugin] : api->Plugins)
      if (plugin.Plugin && plugin.Plugin->Info)
        d.Plugins.emplace_back(plugin.Plugin->Info->Name, plugin.Plugin->Info->Description);
  engine::Json j = d.ToJson();
  // The server does not know these; the list fills them in.
  j["IP"] = nullptr;
  j["Location"] = nullptr;
  j["Validation"] = nullptr;
  return j.dump();
}

template <msg::MasterMessage M>
void SvManager::SendToMaster(const M& message) {
  if (!masterHost || !masterConnection) return;
  msg::Encode(Buffers::writer, message);
  masterHost->Send(*masterConnection, Buffers::writer.Written(), engine::Delivery::Reliable);
}

void SvManager::SendPlayerCount() {
  playerCount = static_cast<int>(EntityCollections::Humans().Count());
  SendToMaster(msg::master::PlayerCount{.count = playerCount});
}

engine::Routine SvManager::MasterLoop(std::string masterAddress) {
  const float wait = masterRetryWait;
  if (masterAddress.empty()) {
    Log::Error("[SVR] Could not get master address. Retrying in 30 seconds.");
    co_await engine::WaitRealtime{wait};
    MasterLoopStarter();
    co_return;
  }
  engine::HostSettings hs;
  hs.peerCount = 1;
  // Nothing from the master is read: no large packet is taken either.
  hs.maxPacketSize = 4096;
  masterHost = engine::CreateEnetHost(hs);
  masterConnection = masterHost && masterHost->IsSet()
                         ? masterHost->Connect(masterAddress, manager->MasterPort(), VersionHash())
                         : std::nullopt;
  if (!masterConnection) {
    Log::Error("[MGR] Connection error");
    Log::Error("[SVR] Masterhost could not connect to: {}. Retrying in 30 seconds.", masterAddress);
    masterHost.reset();
    co_await engine::WaitRealtime{wait};
    MasterLoopStarter();
    co_return;
  }
  while (masterHost) {
    engine::NetEvent event;
    const int result = masterHost->Service(event);
    if (result < 0) {
      masterHost.reset();
      masterConnection.reset();
      break;
    }
    if (result > 0 && event.type == engine::NetEventType::Connect) {
      Log::Info("[SVR] Successful master connection");
      const std::string info = MasterInfo();
      SendToMaster(msg::master::Info{.json = info});
      if (playerCount != 0) SendPlayerCount();
      continue;
    }
    if (result > 0 && (event.type == engine::NetEventType::Disconnect ||
                       event.type == engine::NetEventType::Timeout)) {
      Log::Error("[SVR] Disconnected from master. Trying to reconnect..");
      masterHost->Flush();
      masterHost.reset();
      masterConnection.reset();
      break;
    }
    if (result > 0 && event.type == engine::NetEventType::Receive) continue;
    if (static_cast<int>(EntityCollections::Humans().Count()) != playerCount) SendPlayerCount();
    co_await engine::NextFrame{};
  }
  co_await engine::WaitRealtime{wait};
  MasterLoopStarter();
}

}  // namespace qw
