// The data a joining client builds its world from: the job table, the asset
// packs it lacks and the map unless it holds it, each file in chunks of one
// payload. Each connection has a window of Util::packetLimit chunks that
// its ResetPacketCounter reopens, and all connections share the byte-rate
// cap maxTransferRate, measured over the samples of UpdateTransferRate.
// The routines run on the main thread and look their connection up again
// after every wait: a peer that left has no record any more.
#include <algorithm>

#include "engine/io/Json.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "server/SvManager.h"

namespace qw {

namespace {

constexpr float kStatusInterval = 0.1f;  // s between looks at a file's status
constexpr float kSampleInterval = 0.05f;

}  // namespace

void SvManager::SendServerData(const ConnectionData& connectionData) {
  StartRoutine(ServerData(connectionData.connection));
}

engine::Routine SvManager::ServerData(engine::PeerId connection) {
  // The job table; receivers number the jobs by their position.
  engine::Json jobs = engine::Json::array();
  if (api) {
    for (const auto& job : api->JobInfoShared) {
      engine::Json j = job.ToJson();
      j.erase("jobIndex");
      jobs.push_back(std::move(j));
    }
  }
  const std::string jobText = jobs.dump();
  msg::Encode(Buffers::writer, msg::cl::JobData{jobText});
  SendToConnection(connection, Channel::Reliable);

  // Until the file routine reports, Broken stands for a connection that is gone.
  auto status = [this, connection] {
    const auto it = connections.find(connection);
    return it == connections.end() ? TransferStatus::Broken : it->second.transferStatus;
  };

  auto it = connections.find(connection);
  if (it == connections.end()) co_return;
  const std::vector<std::uint8_t> cachedAssets = it->second.cachedAssets;
  const bool cachedMap = it->second.cachedMap;
  const auto& packs = manager->GetAssetData(it->second.platform);

  for (std::size_t position = 0; position < packs.size() && position < cachedAssets.size();
       ++position) {
    if (cachedAssets[position] != 0) continue;
    StartRoutine(TransferFile(connection, packs[position].bytes, ClPacket::AssetData));
    for (TransferStatus s = status(); s != TransferStatus::Finished; s = status()) {
      if (s == TransferStatus::Broken) co_return;
      co_await engine::WaitSeconds{kStatusInterval};
    }
  }
  if (!cachedMap) {
    StartRoutine(TransferFile(connection, manager->MapData(), ClPacket::MapData));
    for (TransferStatus s = status(); s != TransferStatus::Finished; s = status()) {
      if (s == TransferStatus::Broken) co_return;
      co_await engine::WaitSeconds{kStatusInterval};
    }
  }

  msg::Encode(Buffers::writer, msg::cl::FinishedData{});
  SendToConnection(connection, Channel::Reliable);
}

engine::Routine SvManager::TransferFile(engine::PeerId connection,
                                        std::span<const std::uint8_t> file, ClPacket packet) {
  auto it = connections.find(connection);
  if (it == connections.end()) co_return;
  it->second.transferStatus = TransferStatus::Running;
  msg::Encode(Buffers::writer, msg::cl::LoadingMenu{static_cast<std::int32_t>(file.size())});
  SendToConnection(connection, Channel::Reliable);
  it->second.packetCounter = 0;
  std::size_t position = 0;
  if (file.empty()) {
    it->second.transferStatus = TransferStatus::Finished;
    co_return;
  }

  while (true) {
    ConnectionData& data = it->second;
    // The cap first, so nothing goes out while the server is over it.
    while (!OverTransferLimit() && data.packetCounter < Util::packetLimit) {
      const std::size_t n = std::min(ConnectionData::payloadSize, file.size() - position);
      const msg::Bytes chunk(file.subspan(position, n));
      if (packet == ClPacket::MapData) {
        msg::Encode(Buffers::writer, msg::cl::MapData{chunk});
      } else {
        msg::Encode(Buffers::writer, msg::cl::AssetData{chunk});
      }
      position += n;
      SendToConnection(connection, Channel::Reliable);
      IncrementBytesSent();
      ++data.packetCounter;
      if (position >= file.size()) {
        data.transferStatus = TransferStatus::Finished;
        co_return;
      }
    }
    co_await engine::NextFrame{};
    it = connections.find(connection);
    // The peer left: its record, and with it the status, is gone, which
    // the per-connection routine reads as Broken.
    if (it == connections.end()) co_return;
  }
}

engine::Routine SvManager::UpdateTransferRate() {
  while (Host()) {
    transferData.push_back(bytesSent);
    if (transferData.size() > static_cast<std::size_t>(transferSamples)) transferData.pop_front();
    co_await engine::WaitSeconds{kSampleInterval};
  }
}

}  // namespace qw
