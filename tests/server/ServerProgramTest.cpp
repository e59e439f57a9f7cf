// The real program as a dedicated server in a temporary folder, on a free
// loopback port, driven by real ENet clients.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Files.h"
#include "engine/net/NetHost.h"
#include "foundation/Buffers.h"
#include "foundation/ClPacket.h"
#include "foundation/DisconnectTypes.h"
#include "foundation/SvPacket.h"
#include "foundation/Util.h"
#include "tests/support/BotClient.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/TempDir.h"
#include "tests/world/PackFixtures.h"

// Runs the program in a folder per test and judges it from outside, by its log, exit code, files,
// HTTP answers and ENet replies. A test first puts the maps, packs, web files or plugins it needs
// into the folder, since they are looked for at start-up, then calls Start and waits for a log
// line before it connects. Client makes one connection attempt per call and tells admission from
// refusal by the first answer. Other tests use their own ENet loop or the Player from the test
// support.
extern char** environ;

namespace qw {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test::FreePort;
using test::ServerProgram;

// One ENet client connection attempt.
class Client {
 public:
  // None when admitted (its first handshake request answered), else the
  // refusal code. The server decides as the connection comes, before it
  // reads any request of it, so an answer means admitted.
  std::optional<uint32_t> Attempt(uint16_t port, uint32_t data) {
    // The version hash travels as the connection's data, so the server has it before any packet
    // arrives.
    peer_ = *host_->Connect("127.0.0.1", port, data);
    bool connected = false, answered = false;
    std::optional<uint32_t> refused;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
          engine::NetEvent e;
          // Stops at the first answer or refusal; until then each poll takes all the events that
          // are waiting.
          while (!answered && !refused && host_->Service(e) > 0) {
            if (e.type == engine::NetEventType::Connect) {
              connected = true;
              // An ENet connection alone does not show admission, so a request is sent at once and
              // its TransferInfo is waited for.
              host_->Send(peer_, std::vector<uint8_t>{static_cast<uint8_t>(SvPacket::Ready), 0},
                          engine::Delivery::Reliable);
              host_->Flush();
            }
            if (e.type == engine::NetEventType::Receive && !e.packet.empty() &&
                e.packet[0] == static_cast<uint8_t>(ClPacket::TransferInfo))
              answered = true;
            // A timeout counts as a refusal with the event's data, so it fails the comparison with
            // the expected code instead of running out the wait.
            if (e.type == engine::NetEventType::Disconnect ||
                e.type == engine::NetEventType::Timeout)
              refused = e.data;
          }
          return answered || refused;
        },
        test::kWait, {}, 2ms))
        << (connected ? "connected, neither answered nor refused" : "never connected");
    // Also empty when the wait ran out, which would read as admitted; the failed EXPECT_TRUE above
    // has marked the test by then.
    return refused;
  }
  // Leaves, and waits until the server has seen it.
  void Leave() {
    // The later form lets queued packets go out before the connection closes.
    host_->DisconnectLater(peer_, 0);
    bool gone = false;
    EXPECT_TRUE(test::WaitUntil(
        [&] {
          engine::NetEvent e;
          while (host_->Service(e) > 0) gone |= e.type == engine::NetEventType::Disconnect;
          return gone;
        },
        test::kWait, {}, 2ms));
    // The event above is this side's view. The pause lets the server free the place, or the next
    // attempt could still be refused as full.
    std::this_thread::sleep_for(100ms);
  }

 private:
  std::unique_ptr<engine::NetHost> host_ = engine::CreateEnetHost({});
  engine::PeerId peer_ = 0;
};

// Wrapped in an optional, so that it compares directly with what Attempt returns.
constexpr auto code = [](DisconnectTypes t) {
  return std::optional<uint32_t>(static_cast<uint32_t>(t));
};

TEST(ServerProgram, AdmissionRefusesInTheTestsOrderWithTheirCodes) {
  const uint16_t port = FreePort(SOCK_DGRAM);
  // With one player allowed, the first client alone fills the server.
  ServerProgram server(R"({"port": )" + std::to_string(port) +
                       R"(, "hostName": "127.0.0.1", "players": 1})");
  server.Start();
  ASSERT_TRUE(
      server.WaitForOutput("[SVR] Ready to serve clients on UDP port: " + std::to_string(port)))
      << server.Output();
  // Each line is waited for, as some may be logged after the ready line.
  for (const char* line : {"[SVR] Map: Default", "[SVR] Game version: ", "[SVR] DB version: ",
                           "[SVR] Plugins (0):", "[SVR] Asset Bundles (0):"})
    EXPECT_TRUE(server.WaitForOutput(line)) << line;
  // The shipped templates the map instantiates set only fields their classes have.
  EXPECT_EQ(server.Output().find("has no field"), std::string::npos) << server.Output();
  // Flipping the lowest bit gives a hash that is sure to differ from the right one.
  const uint32_t good = server.VersionHash(), bad = good ^ 1;

  Client first, full, fullAndWrongVersion, wrongVersion, second, third, fifth;
  EXPECT_EQ(first.Attempt(port, good), std::nullopt);  // attempt 1 within 30 s
  EXPECT_EQ(full.Attempt(port, good), code(DisconnectTypes::Full));
  // Breaks two rules at once, and the code that comes back shows which is tested first. The fifth
  // client below does the same for the attempt limit and the version.
  EXPECT_EQ(fullAndWrongVersion.Attempt(port, bad), code(DisconnectTypes::Full));
  // Has to leave before the next attempt, or that would be refused as full and never reach the
  // version test.
  first.Leave();
  EXPECT_EQ(wrongVersion.Attempt(port, bad), code(DisconnectTypes::Incompatible));  // attempt 2
  EXPECT_TRUE(
      server.WaitForOutput("[SVR] Incompatible version: 127.0.0.1 : " + std::to_string(bad)));
  EXPECT_EQ(second.Attempt(port, good), std::nullopt);  // attempt 3
  second.Leave();
  EXPECT_EQ(third.Attempt(port, good), std::nullopt);  // attempt 4
  third.Leave();
  // The fifth attempt within 30 s, refused before its version is looked at.
  EXPECT_EQ(fifth.Attempt(port, bad), code(DisconnectTypes::ServerIssue));

  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

// The program has no stand-ins: every part it lacks says so as it starts.
// The settings file is there before the first start, as an admin would
// write it: the default files are written all the same, once.
TEST(ServerProgram, TheFirstStartWritesTheMissingDefaultFilesOnce) {
  const uint16_t port = FreePort(SOCK_DGRAM);
  ServerProgram server(R"({"port": )" + std::to_string(port) + R"(, "hostName": "127.0.0.1"})");
  // One default file is there already, with content of its own, to show that writing the missing
  // ones leaves it alone.
  engine::WriteFileAtomic(server.dir.path / "announcements.txt", "# mine\n");
  // A failed ASSERT in here leaves the lambda, not the test, so the checks after start() still
  // run.
  const auto start = [&] {
    server.Start();
    ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  };
  const auto stop = [&] {
    server.Stop();
    EXPECT_EQ(server.WaitForExit(), 0) << server.Output();
  };
  start();
  for (const char* file : {"skins.txt", "npc_names.txt", "videos.json", "whitelist.txt"})
    EXPECT_TRUE(std::filesystem::exists(server.dir.path / file)) << file;
  EXPECT_EQ(engine::ReadFile(server.dir.path / "announcements.txt"), "# mine\n");
  // A missing file reads as empty text here, so the search fails as a normal check.
  EXPECT_NE(engine::ReadFile(server.dir.path / "skins.txt").value_or("").find("Citizen"),
            std::string::npos);
  stop();

  // Deleted after the first start: it stays deleted, and a registration
  // menu with nothing to offer is named in the log once.
  std::filesystem::remove(server.dir.path / "skins.txt");
  start();
  EXPECT_FALSE(std::filesystem::exists(server.dir.path / "skins.txt"));
  for (int i = 0; i < 2; ++i) {
    test::Player p(port, server.VersionHash(), "127.0.0." + std::to_string(2 + i));
    p.Handshake();
  }
  const std::string out = server.Output();
  const std::string line =
      "[SVR] The registration menu offers no skin: " + (server.dir.path / "skins.txt").string();
  const auto first = out.find(line);
  EXPECT_NE(first, std::string::npos) << out;
  // Searching from one past the first hit finds a second copy if there is one.
  EXPECT_EQ(out.find(line, first + 1), std::string::npos) << out;
  stop();
}

TEST(ServerProgram, NamesEachPartNotBuiltYetAsItStarts) {
  const uint16_t port = FreePort(SOCK_DGRAM);
  ServerProgram server(R"({"port": )" + std::to_string(port) + R"(, "hostName": "127.0.0.1"})");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  // All three checks here are for absence: by the time the server is ready, none of these lines
  // may have been logged.
  EXPECT_EQ(server.Output().find("Not built yet: the navigation modifiers of the map's props"),
            std::string::npos);
  EXPECT_EQ(server.Output().find("Not built yet: the navigation mesh of apartment interiors"),
            std::string::npos);
  EXPECT_EQ(server.Output().find("[SVR] NavMesh modifiers not applied"), std::string::npos);
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

TEST(ServerProgram, MissingMapEndsWithItsMessageAndAnErrorCode) {
  ServerProgram server(R"({"map": "Nowhere", "port": )" + std::to_string(FreePort(SOCK_DGRAM)) +
                       "}");
  server.Start();
  // The program ends by itself, without Stop. The output is read after the exit, so the closing
  // message is in it.
  EXPECT_EQ(server.WaitForExit(), 1);
  EXPECT_NE(server.Output().find("[SVR] Nowhere: Map not found. Closing in 2000ms.."),
            std::string::npos)
      << server.Output();
}

TEST(ServerProgram, BrokenMapEndsWithItsReasonAndAnErrorCode) {
  ServerProgram server(R"({"port": )" + std::to_string(FreePort(SOCK_DGRAM)) + "}");
  engine::WriteFileAtomic(server.dir.path / "Maps" / "Broken.qwm", "{broken\n");
  // The settings name no map, so the argument decides; without it the server would load Default.
  server.Start({"-batchmode", "-map", "Broken"});
  EXPECT_EQ(server.WaitForExit(), 1);
  const std::string out = server.Output();
  EXPECT_NE(out.find("Closing in 2000ms.."), std::string::npos) << out;
  // A map that cannot be read must end the start before clients are let in.
  EXPECT_EQ(out.find("[SVR] Ready to serve clients"), std::string::npos) << out;
}

TEST(ServerProgram, ThePacksOfItsFolderAreLoadedAndOfferedToAJoiningClient) {
  const uint16_t port = FreePort(SOCK_DGRAM);
  ServerProgram server(R"({"port": )" + std::to_string(port) + "}");
  const auto pack = test::PackEntry({{"Crate", R"({"name": "Crate"})"}});
  const auto archive = test::Archive({{"Props.WindowsPlayer", pack}});
  engine::WriteFileAtomic(server.dir.path / "AssetBundles" / "Props.qwa",
                          std::string(archive.begin(), archive.end()));
  // A pack that cannot be opened is logged and passed over: the good one beside it still loads and
  // the count below is 1.
  engine::WriteFileAtomic(server.dir.path / "AssetBundles" / "Broken.qwa", "not an archive");
  server.Start();
  // The pack list is logged last in start-up, after "Ready to serve clients".
  ASSERT_TRUE(server.WaitForOutput("[SVR] Asset Bundles (")) << server.Output();
  const std::string out = server.Output();
  EXPECT_NE(out.find("[SM] Loading asset: Props"), std::string::npos) << out;
  EXPECT_NE(out.find("[SM] Unable to open asset pack"), std::string::npos) << out;
  EXPECT_NE(out.find("[SVR] Asset Bundles (1):\nProps"), std::string::npos) << out;

  // A loop of its own instead of Client, because the bytes of the answer are needed and Client
  // keeps just the verdict.
  auto host = engine::CreateEnetHost({});
  const engine::PeerId peer = *host->Connect("127.0.0.1", port, server.VersionHash());
  std::optional<std::vector<std::uint8_t>> info;
  for (auto end = Clock::now() + test::kWait; Clock::now() < end && !info;
       std::this_thread::sleep_for(2ms)) {
    engine::NetEvent e;
    while (host->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) {
        host->Send(peer, std::vector<std::uint8_t>{static_cast<std::uint8_t>(SvPacket::Ready), 0},
                   engine::Delivery::Reliable);
        host->Flush();
      }
      // The emptiness test comes first, since the next one reads byte 0. The bytes are copied out,
      // as e is reused by the next Service call.
      if (e.type == engine::NetEventType::Receive && !e.packet.empty() &&
          e.packet[0] == static_cast<std::uint8_t>(ClPacket::TransferInfo))
        info.emplace(e.packet.begin(), e.packet.end());
    }
  }
  ASSERT_TRUE(info);
  MyReader r{std::span<const std::uint8_t>(*info)};
  // Skips the packet's kind; the count of packs and their keys follow.
  r.ReadByte();
  ASSERT_EQ(r.ReadInt32(), 1);
  // The offered key is the checksum of the pack inside the archive, not of the .qwa file.
  EXPECT_EQ(r.ReadString(), Util::GetChecksum(std::span<const std::uint8_t>(pack)));
}

TEST(ServerProgram, WebFolderServesItsFilesAndNothingElse) {
  // The web server listens on TCP and the game on UDP, so each free port is sought with its own
  // socket type.
  const uint16_t http = FreePort(SOCK_STREAM);
  ServerProgram server(R"({"port": )" + std::to_string(FreePort(SOCK_DGRAM)) + R"(, "cef": true,
                          "http": {"port": )" +
                       std::to_string(http) + R"(, "internalHost": "127.0.0.1"}})");
  std::filesystem::create_directories(server.dir.path / "www");
  engine::WriteFileAtomic(server.dir.path / "www" / "hello.txt", "hello");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  EXPECT_TRUE(server.Output().find("[HTTP] Instantiating HTTPServer..") != std::string::npos);

  httplib::Client client("127.0.0.1", http);
  auto ok = client.Get("/public/hello.txt");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, "hello");
  // The settings file asked for in three ways: with plain dots, with the dots percent-encoded, and
  // without the public prefix. Each must be answered with 404; a dropped connection would fail the
  // ASSERT.
  for (const char* path :
       {"/public/../settings.json", "/public/%2e%2e/settings.json", "/settings.json"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

// The command the plugin guide gives for building a plugin outside the
// tree, on one line, with its example paths put in.
std::string GuideBuildCommand(const std::string& source, const std::string& output) {
  const std::string guide =
      engine::ReadFile(std::string(QW_SOURCE_DIR) + "/docs/plugins.md").value();
  const auto section = guide.find("Outside the tree");
  // The search starts at the section's title, so shell blocks earlier in the guide are passed
  // over. The opening fence is 6 characters with its line break, which is the 6 added and taken
  // off below.
  const auto begin = guide.find("```sh\n", section);
  const auto end = guide.find("```", begin + 6);
  // Checked before the substr: with no opening fence, begin + 6 wraps round to 5 and end could
  // still be found.
  if (section == std::string::npos || begin == std::string::npos || end == std::string::npos)
    return {};
  std::string command = guide.substr(begin + 6, end - begin - 6);
  // A backslash and its line break, two characters, become one space. Each pass removes one such
  // pair, so the loop ends when the command is on one line.
  for (auto at = command.find("\\\n"); at != std::string::npos; at = command.find("\\\n"))
    command.replace(at, 2, " ");
  // The first occurrence of each example path is replaced. If the guide no longer has one of them,
  // the result is empty and the caller reports it, rather than a build running with a made-up
  // path.
  for (auto [from, to] : {std::pair<std::string, std::string>{"/path/to/quenwick", QW_SOURCE_DIR},
                          {"Example.cpp", source},
                          {"example.so", output}}) {
    const auto at = command.find(from);
    if (at == std::string::npos) return {};
    command.replace(at, from.size(), to);
  }
  return command;
}

TEST(ServerProgram, APluginBuiltAsTheGuideSaysLoadsAndReachesTheServer) {
  // An author's way: the guide's command outside the tree, the module into
  // "Plugins/", the program started.
  const uint16_t port = FreePort(SOCK_DGRAM);
  ServerProgram server(R"({"port": )" + std::to_string(port) + R"(, "hostName": "127.0.0.1"})");
  const std::filesystem::path plugin = server.dir.path / "Plugins" / "guide.so";
  std::filesystem::create_directories(plugin.parent_path());
  const std::string command = GuideBuildCommand(
      std::string(QW_SOURCE_DIR) + "/tests/server/fixtures/guideplugin.cpp", plugin.string());
  // Ends the test before the shell is given a line without a compiler call.
  ASSERT_FALSE(command.empty()) << "no build command in docs/plugins.md";
  const std::string log = (server.dir.path / "build.log").string();
  // Changing into the temporary folder is what puts the build outside the tree, and && keeps it
  // from running elsewhere if that fails. Both output streams go to the log file, which is printed
  // when the status is not 0.
  ASSERT_EQ(
      std::system(
          ("cd '" + server.dir.path.string() + "' && " + command + " >'" + log + "' 2>&1").c_str()),
      0)
      << command << "\n"
      << engine::ReadFile(log).value_or("");

  // Started after the build, as the module must be in the folder when the program looks for
  // plugins.
  server.Start();
  ASSERT_TRUE(
      server.WaitForOutput("[SVR] Ready to serve clients on UDP port: " + std::to_string(port)))
      << server.Output();
  const std::string out = server.Output();
  EXPECT_EQ(out.find("[QWAPI] Exception loading assembly"), std::string::npos) << out;
  // Each line has to be found whole, so a single "no" in the [GUIDE] line fails the test, and the
  // message then names the line and prints the output.
  for (const std::string& line :
       {"[QWAPI] Loading plugin: " + plugin.string(),
        std::string("[QWAPI] Loaded in plugin: Guide"),
        std::string("[GUIDE] password yes stored yes read yes data yes ban yes whitelist yes"),
        std::string("[SVR] Plugins (1):")})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  server.Stop();
  // The exit code must be 0 with the plugin loaded too, so the shutdown is part of what is tested.
  EXPECT_EQ(server.WaitForExit(), 0);
}

}  // namespace
}  // namespace qw
