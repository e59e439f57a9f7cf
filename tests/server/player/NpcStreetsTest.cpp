// The default map's streets around a player: the real program as a
// dedicated server with the default map and a fixture plugin whose job
// pools hold walkers and sedans, and a real ENet client on loopback whose
// view makes the waypoint groups fill the sectors around it. The plugin
// reports when a character on foot, and one driving, got 10 m along.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/io/Files.h"
#include "tests/support/BotClient.h"
#include "tests/support/ServerProgram.h"

namespace qw {
namespace {

using namespace std::chrono_literals;

TEST(NpcStreets, TheDefaultMapFillsWithCharactersThatWalkAndDrive) {
  const std::uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server{R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "players": 8})"};
  server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "npcrules.so");
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients", test::kLongWait))
      << server.Output();
  test::Player ada(port, server.VersionHash());
  ada.Handshake();
  ada.Send(test::Register("ada"));
  ASSERT_TRUE(ada.Until([&] { return ada.Self().has_value(); })) << server.Output();
  ada.Send(test::Out(SvPacket::Initialized).Bytes());
  // The client keeps its link while the streets fill; a car needs a free
  // lane and a driver before it goes 10 m, which takes a busy machine long.
  const auto pumpUntil = [&](const std::string& line) {
    return test::WaitUntil([&] { return server.Output().find(line) != std::string::npos; },
                           test::kLongWait, [&] { ada.Pump(); }, 20ms)
           << " for \"" << line << "\"";
  };
  EXPECT_TRUE(pumpUntil("[NPC] walked 10 m")) << server.Output();
  EXPECT_TRUE(pumpUntil("[NPC] drove 10 m")) << server.Output();
  EXPECT_EQ(server.Output().find("has no waypoints nearby"), std::string::npos);
}

}  // namespace
}  // namespace qw
