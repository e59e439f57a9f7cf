// Crime and jail between real players: the real program as a dedicated
// server with the default map and a fixture plugin of crime rules, driven
// by real ENet clients on loopback. A player steals through an offered
// self action within sight of another; the charge is recorded with that
// witness and raises the wanted level; the record shows the witness; a
// jailed player is released when its sentence ends; goal and self markers
// reach only the players they are for; a witness who leaves is withdrawn
// from the criminal's client, and a marker following it goes.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/io/Files.h"
#include "foundation/MyConverter.h"
#include "foundation/Util.h"
#include "tests/support/BotClient.h"
#include "tests/support/ServerProgram.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using test::Out;
using test::Player;
using test::Register;

class CrimeJail : public ::testing::Test {
 protected:
  void SetUp() override {
    server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "crimerules.so");
    engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
    server.Start();
    ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  }
  // Joined, ready and offered the self action.
  std::unique_ptr<Player> Ready(const std::string& name) {
    auto p = std::make_unique<Player>(port, server.VersionHash());
    p->Handshake();
    p->Send(Register(name));
    EXPECT_TRUE(p->Until([&] { return p->Self().has_value(); })) << server.Output();
    p->Send(Out(SvPacket::Initialized).Bytes());
    EXPECT_TRUE(p->Until([&] { return p->Has(ClPacket::AddSelfAction); }));
    return p;
  }

  std::uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server{R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "players": 8})"};
};

std::int32_t BigEndianInt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::int32_t>(std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
                                   std::uint32_t{b[at + 2]} << 8 | b[at + 3]);
}

// The ID of the marker of that template whose record the player received.
std::optional<std::int32_t> MarkerID(Player& p, const std::string& name,
                                     std::chrono::milliseconds wait = test::kWait) {
  std::optional<std::int32_t> id;
  p.Until(
      [&] {
        for (const auto& m : p.received) {
          if (m.id() != ClPacket::AddEntity) continue;
          MyReader r = m.Fields();
          if (r.ReadInt32() == Util::GetPrefabIndex(name)) id = r.ReadInt32();
        }
        return id.has_value();
      },
      wait);
  return id;
}

TEST_F(CrimeJail, AWitnessedTheftRaisesTheWantedLevelAndAServedSentenceReleases) {
  auto ada = Ready("ada");
  auto bob = Ready("bob");
  const std::int32_t adaID = ada->Self()->id, bobID = bob->Self()->id;
  MyReader offer = ada->received[*ada->Find(ClPacket::AddSelfAction)].Fields();
  EXPECT_EQ(offer.ReadString(), "Steal");
  EXPECT_EQ(offer.ReadString(), "Steal");

  // A name that was not offered runs nothing; the offered one charges the
  // theft, which bob (beside ada at the spawn) witnesses.
  ada->Send(Out(SvPacket::SelfAction).Text("Rob").Bytes());
  ada->Send(Out(SvPacket::SelfAction).Text("Steal").Bytes());
  ASSERT_TRUE(ada->Until([&] { return ada->Said("wanted 1 seen by bob"); })) << server.Output();
  EXPECT_EQ(ada->GameMessages().size(), 1u);

  // Anyone may read the record: one offense of 8 slots, witness bob.
  bob->Send(Out(SvPacket::ShowCrimes).Int(adaID).Bytes());
  ASSERT_TRUE(bob->Until([&] { return bob->Has(ClPacket::ShowCrimes); }));
  const auto& shown = bob->received[*bob->Find(ClPacket::ShowCrimes)].bytes;
  MyReader crimes = bob->received[*bob->Find(ClPacket::ShowCrimes)].Fields();
  EXPECT_EQ(crimes.ReadInt32(), adaID);
  EXPECT_EQ(crimes.ReadInt32(), static_cast<std::int32_t>(shown.size() - 9));
  const std::vector<std::uint8_t> blob(shown.begin() + 9, shown.end());
  ASSERT_EQ(blob.size(), 4u * kWearableSlotCount + 9);
  EXPECT_EQ(blob[0], 7);  // Theft
  EXPECT_EQ(BigEndianInt(blob, 1 + 4 * kWearableSlotCount), bobID);

  // bob jails ada; the sentence ends after its 1.5 s and ada respawns. The
  // server's clock runs no faster than the wall clock: timed from the
  // request, the release is never early, however busy the machine.
  const auto jailed = std::chrono::steady_clock::now();
  bob->Send(Out(SvPacket::JailCriminal).Int(adaID).Bytes());
  ASSERT_TRUE(ada->Until([&] { return ada->Has(ClPacket::ShowTimer); }));
  EXPECT_EQ(ada->received[*ada->Find(ClPacket::ShowTimer)].Fields().ReadSingle(), 1.5f);
  ASSERT_TRUE(ada->Until([&] { return ada->Said("released"); }));
  EXPECT_GE(std::chrono::steady_clock::now() - jailed, 1s);

  // ada marks bob as her goal, then calls: each marker reaches only the
  // players it is for.
  ada->Send(Out(SvPacket::SelfAction).Text("Mark").Bytes());
  ada->Send(Out(SvPacket::SelfAction).Text("Call").Bytes());
  const auto goal = MarkerID(*ada, "GoalMarker");
  ASSERT_TRUE(goal) << server.Output();
  ASSERT_TRUE(MarkerID(*bob, "SelfMarker"));
  EXPECT_FALSE(MarkerID(*bob, "GoalMarker", 200ms));
  EXPECT_FALSE(MarkerID(*ada, "SelfMarker", 50ms));

  // The witness leaves: ada's client is told, and the marker that followed
  // bob goes.
  const std::size_t before = ada->received.size();
  bob->Leave();
  ASSERT_TRUE(ada->Until([&] { return ada->Has(ClPacket::RemoveWitness, before); }));
  EXPECT_EQ(ada->received[*ada->Find(ClPacket::RemoveWitness, before)].Fields().ReadInt32(), bobID);
  ASSERT_TRUE(ada->Until([&] {
    for (std::size_t i = before; i < ada->received.size(); ++i)
      if (ada->received[i].id() == ClPacket::DestroyEntity &&
          ada->received[i].Fields().ReadInt32() == *goal)
        return true;
    return false;
  }));
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

}  // namespace
}  // namespace qw
