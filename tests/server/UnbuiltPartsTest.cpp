// The program's parts while they are not built: each says so, and a request
// for one fails by name instead of doing nothing.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "entities/core/ShPlayer.h"
#include "server/SvManager.h"
#include "server/UnbuiltParts.h"
#include "tests/support/StandInWorld.h"

namespace qw {
namespace {

TEST(UnbuiltParts, EveryMessageOfAPlayerHasARowThatFailsAndSpawningIsRefusedAloud) {
  engine::LogCapture log;
  UnbuiltParts parts;
  const ServerParts::ClientHandlers handler = SvManager::BuildHandlers(parts);
  EXPECT_TRUE(log.Contains("[SVR] Not built yet: the handlers of the messages"));

  engine::Scene scene;
  auto* player = scene.CreateObject("Player")->AddComponent<ShPlayer>();
  for (auto id = static_cast<std::size_t>(SvPacket::TransferView); id < handler.size(); ++id) {
    const ServerParts::Handler* h = handler.Find(static_cast<SvPacket>(id));
    ASSERT_NE(h, nullptr) << id;
    EXPECT_THROW((*h)(*player), std::runtime_error) << id;
  }

  StandInWorld world;
  auto* sv = scene.CreateObject("Managers")
                 ->AddComponent<SvManager>(ServerServices{&world, &parts, nullptr});
  ConnectionData connection(1);
  connection.username = "Ada";
  EXPECT_FALSE(parts.SpawnNewPlayer(*sv, connection, "Walker", 0, nullptr));
  EXPECT_TRUE(log.Contains("[SVR] Not built yet: the server player; Ada cannot be spawned"));
}

}  // namespace
}  // namespace qw
