// The routines that run for the whole life of the server once start-up is
// through: the position pass every 0.125 s, the sector upkeep every second
// (with the uptime limit), the clock sync every 5 s; and the world's clock
// and environment as the server sets them for every client.
#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/Util.h"
#include "foundation/messages/ToClient.h"
#include "server/SvManager.h"
#include "world/SceneManager.h"

namespace qw {

using engine::Log;

engine::Routine SvManager::SendUpdatesToPlayers() {
  // Sent in one frame, a pass's messages would all leave in the next one:
  // on a full server that is most of a frame. So a pass that has many
  // sectors is spread over its first few frames.
  double start = engine::Time::Get().time();
  while (true) {
    const double left = start + Util::sendInterval - engine::Time::Get().time();
    co_await engine::WaitSeconds{static_cast<float>(std::max(0.0, left))};
    start = engine::Time::Get().time();
    sectors.BeginUpdatePass(*this);
    const std::size_t size = sectors.UpdatePassSize();
    for (int k = 1;; ++k) {
      const std::size_t share = (size * k + kUpdatePassFrames - 1) / kUpdatePassFrames;
      const std::size_t upTo = std::max(share, kUpdatePassSectors * k);
      sectors.SendUpdatesUpTo(upTo, *this);
      if (k >= kUpdatePassFrames || upTo >= size) break;
      co_await engine::NextFrame{};
    }
  }
}

engine::Routine SvManager::Maintenance() {
  while (true) {
    co_await engine::WaitSeconds{upkeepInterval};
    const double uptime = engine::Time::Get().RealtimeNow();
    if (uptime > uptimeLimit)
      ForceQuit(fmt::format("Server self-termination (Uptime: {0}s)", uptime));
    // The walk is spread over a few frames: in one it would take longer
    // than a frame on a busy server.
    upkeep_.Begin();
    const std::size_t share = (upkeep_.Size() + upkeepFrames - 1) / upkeepFrames;
    while (!upkeep_.Step(share, SectorUpkeep::kBudgetMs)) co_await engine::NextFrame{};
  }
}

engine::Routine SvManager::TimerSync() {
  while (true) {
    co_await engine::WaitSeconds{Util::syncInterval};
    if (SceneManager* scene = SceneManager::Current())
      SendToAll(Channel::Unsequenced, msg::cl::UpdateTime{scene->time});
  }
}

void SvManager::SvSetTimeScale(float timeScale) {
  if (!std::isfinite(timeScale) || timeScale < 0) {
    Log::Warn("[SVR] Time scale refused: {}", timeScale);
    return;
  }
  engine::Time& time = engine::Time::Get();
  time.SetTimeScale(timeScale);
  // At scale 0 the step keeps its last length: no physics step runs while
  // no game time passes, and a step of 0 would never end a frame.
  time.SetFixedDeltaTime(physicsStep * timeScale);
  SceneManager* scene = SceneManager::Current();
  SendToAll(Channel::Reliable, msg::cl::TimeInfo{scene ? scene->dayLength : 0.0f, timeScale});
}

std::array<float, 12> SvManager::EnvironmentData() const {
  SceneManager* s = SceneManager::Current();
  if (!s) return {};
  return {s->dayFraction,  s->weatherFraction, s->skyColor.x,   s->skyColor.y,
          s->skyColor.z,   s->cloudColor.x,    s->cloudColor.y, s->cloudColor.z,
          s->waterColor.x, s->waterColor.y,    s->waterColor.z, s->cloudHeight};
}

void SvManager::WriteCustomEnvironment() const {
  const std::array<float, 12> e = EnvironmentData();
  msg::Encode(Buffers::writer, msg::cl::CustomEnvironment{e[0], e[1], e[2], e[3], e[4], e[5], e[6],
                                                          e[7], e[8], e[9], e[10], e[11]});
}

void SvManager::SvCustomEnvironment() {
  WriteCustomEnvironment();
  SendWrittenToAll(Channel::Reliable);
  if (SceneManager* scene = SceneManager::Current()) scene->defaultEnvironment = false;
}

void SvManager::SvCustomEnvironmentPacket(engine::PeerId player) {
  WriteCustomEnvironment();
  // Through the player's own route, so a player still joining gets it
  // after what is held for it, not before.
  const auto it = connectedPlayers.find(player);
  if (it != connectedPlayers.end() && it->second && it->second->svEntity)
    it->second->svEntity->Send(SvSendType::Self, Channel::Reliable);
  else
    SendToConnection(player, Channel::Reliable);
}

void SvManager::SvSetDefaultEnvironment() {
  SendToAll(Channel::Reliable, msg::cl::DefaultEnvironment{});
  if (SceneManager* scene = SceneManager::Current()) scene->SetDefaultEnvironment();
}

namespace {

// Stores a value in the scene manager (when there is one).
template <class F>
void Store(F set) {
  if (SceneManager* scene = SceneManager::Current()) set(*scene);
}

}  // namespace

void SvManager::SvSetDayFraction(float fraction) {
  Store([&](SceneManager& s) { s.dayFraction = fraction; });
  SvCustomEnvironment();
}

void SvManager::SvSetWeatherFraction(float fraction) {
  Store([&](SceneManager& s) { s.weatherFraction = fraction; });
  SvCustomEnvironment();
}

void SvManager::SvSetSkyColor(engine::Vector4 color) {
  Store([&](SceneManager& s) { s.skyColor = color; });
  SvCustomEnvironment();
}

void SvManager::SvSetCloudColor(engine::Vector4 color) {
  Store([&](SceneManager& s) { s.cloudColor = color; });
  SvCustomEnvironment();
}

void SvManager::SvSetWaterColor(engine::Vector4 color) {
  Store([&](SceneManager& s) { s.waterColor = color; });
  SvCustomEnvironment();
}

void SvManager::SvSetCloudHeight(float height) {
  Store([&](SceneManager& s) { s.cloudHeight = height; });
  SvCustomEnvironment();
}

}  // namespace qw
