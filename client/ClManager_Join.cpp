// The client's half of the join: the transfer information, the cache
// check, the downloads in chunks with their acknowledgements, the map
// build and Loaded, over the scene manager's pack and cache services
// (docs/asset-packs.md). The server may be anyone's: every count, size,
// chunk and name it sends is checked before use; the scene manager takes
// a name for a cache file only as 32 lower-case hex digits.
#include <algorithm>
#include <filesystem>

#include "client/ClManager.h"
#include "client/World.h"
#include "engine/core/GameObject.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "foundation/ConstantSets.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServer.h"
#include "world/Place.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

// A list that does not fit the message ends the join like a bad name.
void ClManager::TransferInfoUnread(const ReadError& e) {
  if (!SceneMgr()) return;
  EndJoin(DisconnectTypes::ClientIssue, std::string("Invalid transfer information: ") + e.what());
}

void ClManager::TransferInfo(const msg::cl::TransferInfo& m) {
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  // A later offer replaces the earlier one: its check stops before the
  // offered lists change under it, and only the later one answers.
  StopRoutine(cacheCheck_);
  cacheCheck_ = 0;
  std::vector<std::string> keys;
  keys.reserve(m.assetKeys.size());
  for (size_t i = 0; i < m.assetKeys.size(); ++i) keys.emplace_back(m.assetKeys[i]);
  if (!sm->SetOfferedData(keys, m.mapHash.str())) {
    EndJoin(DisconnectTypes::ClientIssue, "Invalid asset pack key or map hash from the server");
    return;
  }
  httpPort = m.httpPort;
  isSecure = m.https;
  cefEnabled = m.cef;
  screen = Screen::Loading;
  SetStatus("Checking the cache");
  cacheCheck_ =
      StartRoutine(sm->CacheCheck([this](const std::vector<uint8_t>& flags, bool mapCached) {
        if (!closing_) Send(Channel::Reliable, msg::sv::Cache{msg::Bytes(flags), mapCached});
      }));
}

void ClManager::ProcessJobs(const msg::cl::JobData& m) {
  engine::Json list;
  try {
    list = engine::ParseJson(m.jobs.view(), "JobData");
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

void ClManager::LoadingMenu(const msg::cl::LoadingMenu& m) {
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  const int32_t total = m.size;
  if (!incoming_.Begin(total)) {
    EndJoin(DisconnectTypes::ClientIssue, fmt::format("Invalid download size: {0}", total));
    return;
  }
  sm->ResetLoadingWindow(total);
  SetStatus(fmt::format("Downloading {0} bytes", total));
}

bool ClManager::TakeChunk(const msg::Bytes& chunk) {
  SceneManager* sm = SceneMgr();
  if (!chunk.valid()) {
    EndJoin(DisconnectTypes::ClientIssue, "Invalid chunk size");
    return false;
  }
  // The 32nd chunk of a file and every one after it are acknowledged.
  if (incoming_.received() == 0)
    packetCounter = 1;
  else if (++packetCounter >= Util::packetLimit)
    Send(Channel::Reliable, msg::sv::ResetPacketCounter{});
  if (!incoming_.Add(chunk.span())) {
    EndJoin(DisconnectTypes::ClientIssue, "A chunk without an announced download or past its size");
    return false;
  }
  sm->IncrementTransferProgress(static_cast<int>(chunk.span().size()));
  return true;
}

void ClManager::AssetData(const msg::cl::AssetData& m) {
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  if (!TakeChunk(m.chunk) || !incoming_.Complete()) return;
  // The pack that completes: the first offered pack not cached, in key order.
  const std::vector<std::string> keys = sm->assetFiles.Keys();
  std::string key;
  for (size_t i = 0; i < keys.size() && i < sm->assetCacheExists.size(); ++i)
    if (sm->assetCacheExists[i] == 0) {
      key = keys[i];
      sm->assetCacheExists[i] = 1;
      break;
    }
  std::vector<uint8_t> bytes = incoming_.Take();
  if (key.empty() || !sm->AddDownloadedPack(bytes, key))
    EndJoin(DisconnectTypes::Incompatible, "AssetBundle Null");
}

void ClManager::MapData(const msg::cl::MapData& m) {
  SceneManager* sm = SceneMgr();
  if (!sm) return;
  if (incoming_.size() > static_cast<size_t>(kMaxMapBytes)) {
    EndJoin(DisconnectTypes::ClientIssue, "The map is larger than the message buffer");
    return;
  }
  if (!TakeChunk(m.chunk) || !incoming_.Complete()) return;
  SceneMap::Of(*sm).map().mapData = incoming_.Take();
}

void ClManager::FinishedData(const msg::cl::FinishedData&) {
  // One map a connection: a repeat would place another world and bake
  // another minimap each time.
  if (mapFinished_) {
    Log::Warn("[CLIENT] A second end of the downloads is ignored");
    return;
  }
  mapFinished_ = true;
  if (SceneManager* sm = SceneMgr()) sm->FinishCustomAssets();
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
        // Only a stream that is what its name says goes into the cache.
        if (!s->StoreMapCache()) Log::Warn("[CLIENT] The map is not cached");
        m.map().mapData.clear();
        m.map().mapData.shrink_to_fit();
        Send(Channel::Reliable, msg::sv::Loaded{});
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
  BakeMinimap();
  // The exterior stays hidden until ActivateEntity; its environment
  // display wakes with it.
  if (engine::Transform* exterior = sm->ExteriorT()) {
    exterior->gameObject()->SetActive(false);
    World::Create(*scene(), exterior);
  }
}

void ClManager::BakeMinimap() {
  SceneManager* sm = SceneMgr();
  if (!sm || !scene()) return;
  const engine::Bounds b = SceneMap::Of(*sm).map().bounds;
  const float s = std::max(b.size.x, b.size.z);
  if (!(s > 0)) {
    Log::Warn("[CLIENT] The map has no extent; no minimap is drawn");
    return;
  }
  bakedMap.center = {b.center.x, 0, b.center.z};
  bakedMap.size = {s, s};
  engine::GameObject* o = scene()->CreateObject("Baked Map Camera");
  bakedMapCamera = engine::Handle<engine::GameObject>(o);
  // Straight down with north (+z) up, from above the highest renderer.
  const float top = b.max().y + 10;
  o->transform()->SetPosition({b.center.x, top, b.center.z});
  o->transform()->SetRotation(engine::Quaternion::Euler(90, 0, 0));
  auto* camera = o->AddComponent<engine::Camera>();
  camera->orthographic = true;
  camera->orthographicSize = s / 2;
  camera->nearClipPlane = 1;
  camera->farClipPlane = top - b.min().y + 10;
  camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
  camera->backgroundColor = {0.1f, 0.1f, 0.1f, 1};
  // The map as it stands; markers move with their entities.
  camera->cullingMask = ~MaskIndex::map;

  renderTexture =
      std::make_unique<engine::RenderTexture>(kMinimapSize, kMinimapSize, kMinimapDepthBits);
  std::unique_ptr<engine::SceneRenderer> headless;
  engine::SceneRenderer* renderer = platform().renderer;
  if (!renderer) {
    headless = engine::CreateHeadlessRenderer();
    renderer = headless.get();
  }
  // Drawn in plain daylight without fog, so the map looks the same whatever
  // the time of day at the join.
  engine::RenderSettings daylight;
  daylight.fog = false;
  renderer->RenderToTexture(*scene(), *camera, *renderTexture, daylight);
  bakedMap.texture = renderTexture->texture;
  scene()->DestroyImmediate(o);
  bakedMapCamera = {};
}

void ClManager::StartHUD() {
  // A desktop client has no touch controls.
  if (ui) ui->StartHUD();
}

}  // namespace qw
