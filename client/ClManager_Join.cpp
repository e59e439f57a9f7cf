// The client's half of the join: the transfer information, the cache
// check, the downloads in chunks with their acknowledgements, the map
// build and Loaded. The server may be anyone's: every count, size, chunk
// and name it sends is checked before use, and a name that becomes a
// cache file must be 32 lower-case hex digits.
#include <filesystem>

#include "client/ClManager.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "world/Place.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

// An MD5 name as the cache folder stores it.
bool IsCacheName(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::filesystem::path CacheFile(const std::string& name) {
  return std::filesystem::path(Paths::absoluteCachePath) / name;
}

std::optional<std::vector<uint8_t>> ReadCache(const std::string& name, const std::string& md5) {
  std::optional<std::string> text = engine::ReadFile(CacheFile(name));
  if (!text) return std::nullopt;
  std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(text->data()),
                                       text->size());
  if (engine::Md5Hex(bytes) != md5) return std::nullopt;  // damaged: downloaded again
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void WriteCache(const std::string& name, std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!engine::WriteFileAtomic(CacheFile(name), text))
    Log::Warn("[CLIENT] Cannot write the cache file {0}", name);
}

}  // namespace

void ClManager::TransferInfo() {
  MyReader& r = Buffers::reader;
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  const int32_t count = r.ReadInt32();
  // Every key takes at least one byte of the message.
  if (count < 0 || count > r.Remaining()) {
    EndJoin(DisconnectTypes::ClientIssue, fmt::format("Invalid asset pack count: {0}", count));
    return;
  }
  assetKeys.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::string key = r.ReadString();
    if (!IsCacheName(key)) {
      EndJoin(DisconnectTypes::ClientIssue, "Invalid asset pack key from the server");
      return;
    }
    assetKeys.push_back(std::move(key));
  }
  std::string hash = r.ReadString();
  if (!IsCacheName(hash)) {
    EndJoin(DisconnectTypes::ClientIssue, "Invalid map hash from the server");
    return;
  }
  SceneMap& map = SceneMap::Of(*sm);
  map.map().mapHash = std::move(hash);
  httpPort = r.ReadInt32();
  isSecure = r.ReadBoolean();
  cefEnabled = r.ReadBoolean();
  screen = Screen::Loading;
  SetStatus("Checking the cache");
  StartRoutine(CacheCheck());
}

engine::Routine ClManager::CacheCheck() {
  SceneManager* sm = SceneMgr();
  if (!sm) co_return;
  SceneMap& map = SceneMap::Of(*sm);
  sm->ResetCache();
  sm->assetCacheExists.assign(assetKeys.size(), 0);
  // One pack a frame.
  for (size_t i = 0; i < assetKeys.size(); ++i) {
    if (ReadCache(assetKeys[i], assetKeys[i])) sm->assetCacheExists[i] = 1;
    co_await engine::NextFrame{};
    if (closing_) co_return;
  }
  const std::string hash = map.map().mapHash;
  map.map().mapData.clear();
  if (auto bytes = ReadCache(hash, hash)) {
    map.map().mapData = std::move(*bytes);
    sm->mapCacheExists = true;
  } else {
    sm->mapCacheExists = false;
  }
  if (!BeginSend(SvPacket::Cache)) co_return;
  Buffers::writer.WriteByteArray(sm->assetCacheExists);
  Buffers::writer.WriteBoolean(sm->mapCacheExists);
  EndSend(Channel::Reliable);
}

void ClManager::ProcessJobs() {
  const std::string text = Buffers::reader.ReadString();
  engine::Json list;
  try {
    list = engine::ParseJson(text, "JobData");
  } catch (const std::exception& e) {
    Log::Error("[CLIENT] Job data does not parse: {0}", e.what());
    return;
  }
  if (!list.is_array()) {
    Log::Error("[CLIENT] Job data is not a list");
    return;
  }
  int index = 0;
  for (auto& job : list)
    if (job.is_object()) job["jobIndex"] = index++;
  jobs = std::move(list);
}

void ClManager::LoadingMenu() {
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  const int32_t total = Buffers::reader.ReadInt32();
  if (total < 0 || total > kMaxAssetBytes) {
    EndJoin(DisconnectTypes::ClientIssue, fmt::format("Invalid download size: {0}", total));
    return;
  }
  sm->ResetLoadingWindow(total);
  downloadAnnounced_ = true;
  mapChunkSeen_ = false;
  SetStatus(fmt::format("Downloading {0} bytes", total));
}

bool ClManager::TakeChunk(std::vector<uint8_t>& buffer, bool firstChunk) {
  SceneManager* sm = SceneMgr();
  auto chunk = Buffers::reader.ReadBytesAndSize();
  if (!chunk) {
    EndJoin(DisconnectTypes::ClientIssue, "Invalid chunk size");
    return false;
  }
  if (!downloadAnnounced_) {
    EndJoin(DisconnectTypes::ClientIssue, "A chunk arrived without an announced download");
    return false;
  }
  if (firstChunk) {
    buffer.assign(static_cast<size_t>(sm->loadTotal), 0);
    packetCounter = 1;
  } else if (++packetCounter >= Util::packetLimit) {
    SendToServer(Channel::Reliable, SvPacket::ResetPacketCounter);
  }
  const size_t at = static_cast<size_t>(sm->loadProgress);
  if (chunk->size() > buffer.size() - at) {
    EndJoin(DisconnectTypes::ClientIssue, "A chunk runs past its download's size");
    return false;
  }
  std::copy(chunk->begin(), chunk->end(), buffer.begin() + static_cast<std::ptrdiff_t>(at));
  sm->IncrementTransferProgress(static_cast<int>(chunk->size()));
  return true;
}

void ClManager::AssetData() {
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  const bool first = !assetBuffer.has_value();
  if (first) assetBuffer.emplace();
  if (!TakeChunk(*assetBuffer, first)) return;
  // The map build is always the last segment, so the counters stand here.
  if (sm->loadProgress < sm->loadTotal) return;
  // The pack that completes: the first pack not cached, in key order.
  std::string key;
  for (size_t i = 0; i < assetKeys.size(); ++i)
    if (i >= sm->assetCacheExists.size() || sm->assetCacheExists[i] == 0) {
      key = assetKeys[i];
      if (i < sm->assetCacheExists.size()) sm->assetCacheExists[i] = 1;
      break;
    }
  std::span<const unsigned char> bytes(assetBuffer->data(), assetBuffer->size());
  if (key.empty() || engine::Md5Hex(bytes) != key) {
    assetBuffer.reset();
    EndJoin(DisconnectTypes::Incompatible, "AssetBundle Null");
    return;
  }
  WriteCache(key, *assetBuffer);
  assetBuffer.reset();
  downloadAnnounced_ = false;
}

void ClManager::MapData() {
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  if (sm->loadTotal > kMaxMapBytes) {
    EndJoin(DisconnectTypes::ClientIssue, "The map is larger than the message buffer");
    return;
  }
  SceneMap& map = SceneMap::Of(*sm);
  const bool first = !mapChunkSeen_;
  mapChunkSeen_ = true;
  TakeChunk(map.map().mapData, first);
}

void ClManager::FinishedData() {
  downloadAnnounced_ = false;
  ReceivedLevel();
}

void ClManager::ReceivedLevel() {
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  SceneMap& map = SceneMap::Of(*sm);
  sm->ResetLoadingWindow(static_cast<int>(map.map().mapData.size()));
  SetStatus("Building the map");
  map.BuildMap(
      [this] {
        SceneManager* s = SceneMgr();
        SceneMap& m = SceneMap::Of(*s);
        ClientMapLoaded();
        const std::string& hash = m.map().mapHash;
        std::span<const unsigned char> bytes(m.map().mapData.data(), m.map().mapData.size());
        // Only a stream that is what its name says goes into the cache.
        if (engine::Md5Hex(bytes) == hash)
          WriteCache(hash, m.map().mapData);
        else
          Log::Warn("[CLIENT] The map does not match its hash; it is not cached");
        m.map().mapData.clear();
        m.map().mapData.shrink_to_fit();
        SendToServer(Channel::Reliable, SvPacket::Loaded);
        ShManager::gameStarted = true;
        screen = Screen::InGame;
        SetStatus("Connected to " + hostName_);
      },
      [this](const std::string& error) {
        EndJoin(DisconnectTypes::ClientIssue, "The map does not build: " + error);
      });
}

void ClManager::ClientMapLoaded() {
  SceneManager* sm = SceneMgr();
  sm->BuildPlaces();
  sm->SetInterior(0);
  // The minimap and the environment display come with the interface and
  // the environment; the exterior stays hidden until ActivateEntity.
  if (engine::Transform* exterior = sm->ExteriorT()) exterior->gameObject()->SetActive(false);
}

}  // namespace qw
