// The rules module the README points a newcomer to: on the real program with
// the default map, a client registers and is spawned, a second registration
// of the name is refused, and after leaving only the right password logs in.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/Files.h"
#include "foundation/ClPacket.h"
#include "foundation/SvPacket.h"
#include "tests/support/BotClient.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/WireBytes.h"

namespace qw {
namespace {

using test::Player;

TEST(DocumentedPlugin, LetsANewcomerRegisterAndLogInAgain) {
  const std::uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server{R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "players": 8})"};
  server.AddPlugin(QW_DOCS_PLUGIN);
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  auto join = [&] {
    auto p = std::make_unique<Player>(port, server.VersionHash());
    p->Handshake();
    return p;
  };
  auto refusal = [](Player& p) {
    EXPECT_TRUE(p.Until([&] { return p.Has(ClPacket::RegisterFail); }));
    const auto at = p.Find(ClPacket::RegisterFail);
    return at ? p.received[*at].Fields().ReadString() : std::string();
  };

  auto ada = join();
  ada->Send(test::Register("ada"));
  ASSERT_TRUE(ada->Until([&] { return ada->Self().has_value(); })) << server.Output();
  ada->Send(test::Out(SvPacket::Initialized).Bytes());
  auto twin = join();
  twin->Send(test::Register("ada"));
  EXPECT_EQ(refusal(*twin), "That name is taken");
  // Joins in progress are few per address: the refused make room.
  twin->Leave();

  ada->Leave();
  ASSERT_TRUE(server.WaitForOutput("[SVR] ada disconnected"));
  auto wrong = join();
  wrong->Send(test::Login("ada", 999));
  EXPECT_EQ(refusal(*wrong), "Wrong name or password");
  wrong->Leave();
  auto again = join();
  again->Send(test::Login("ada", 1234));
  ASSERT_TRUE(again->Until([&] { return again->Self().has_value(); })) << server.Output();
  EXPECT_EQ(again->Self()->username, "ada");
}

}  // namespace
}  // namespace qw
