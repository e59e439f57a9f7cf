// Two players on the real program's server: the client core with its
// interface (headless) registers through its menu, and a second client,
// written to by hand over ENet, registers beside it. What the second one
// does (it walks, it crouches, it gets into a car and out again) reaches
// the first one's presentation of it;
// what the first one does (its pose upload, its crouch key) reaches the
// second one as the server relays it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "client/ClPlayer.h"
#include "client/interface/RegisterMenu.h"
#include "engine/io/Files.h"
#include "engine/net/NetHost.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "entities/transports/ShTransport.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WireBytes.h"

namespace qw {
namespace {

using namespace std::chrono_literals;
using engine::Vector3;
using test::Out;

// A player as another client shows it. That client destroys it when the
// server drops the player (a loaded machine can time a client out): a use
// after that fails the test instead of reading a freed player.
class SeenPlayer {
 public:
  SeenPlayer& operator=(ShPlayer* p) {
    handle_ = engine::Handle<ShPlayer>(p);
    return *this;
  }
  explicit operator bool() const { return handle_.Get() != nullptr; }
  ShPlayer* operator->() const { return Get(); }
  ShPlayer* Get() const {
    ShPlayer* p = handle_.Get();
    if (!p) throw std::runtime_error("the player left the other client's world");
    return p;
  }

 private:
  engine::Handle<ShPlayer> handle_;
};

// A client written to by hand: what it received, and requests sent as a
// client sends them.
class HandClient {
 public:
  HandClient(uint16_t port, uint32_t version) {
    peer_ = *host_->Connect("127.0.0.1", port, version);
  }
  void Send(const std::vector<uint8_t>& bytes) {
    host_->Send(peer_, bytes, engine::Delivery::Reliable);
    host_->Flush();
  }
  void Pump() {
    engine::NetEvent e;
    while (host_->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) connected = true;
      if (e.type == engine::NetEventType::Receive)
        received.push_back({{e.packet.begin(), e.packet.end()}});
    }
  }
  bool Has(ClPacket id) const {
    for (const auto& m : received)
      if (m.id() == id) return true;
    return false;
  }
  // Its own player's ID from its own creation record.
  int32_t SelfID() const {
    for (const auto& m : received) {
      if (m.id() != ClPacket::AddEntity) continue;
      MyReader r = m.Fields();
      r.ReadInt32();
      const int32_t id = r.ReadInt32();
      r.ReadString();
      r.ReadBoolean();
      if (r.ReadBoolean()) return id;
    }
    return 0;
  }
  std::vector<test::Message> received;
  bool connected = false;

 private:
  std::unique_ptr<engine::NetHost> host_ = engine::CreateEnetHost({});
  engine::PeerId peer_ = 0;
};

TEST(TwoPlayers, WhatOnePlayerDoesReachesTheOther) {
  const uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server(R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1"})");
  server.AddPlugin(std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so");
  server.AddPlugin(std::filesystem::path(QW_CLIENT_PLUGIN_DIR) / "seatrules.so");
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");
  server.Start();
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();

  // Carol: the client core, registered through its menu.
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  f.Join(port);
  ASSERT_TRUE(f.RunUntil([&] { return f.Current<RegisterMenu>() != nullptr; })) << server.Output();
  RegisterMenu* reg = f.Current<RegisterMenu>();
  reg->OpenRegisterMenu();
  reg->usernameField->SetText("carol");
  reg->passwordField->SetText("secret");
  reg->goButton->Click();
  ASSERT_TRUE(f.RunUntil([&] {
    return m.myPlayer && m.myPlayer->gameObject()->activeInHierarchy();
  })) << server.Output();
  ShPlayer* carol = m.myPlayer.Get();

  // Dave: by hand, up to its spawn.
  HandClient dave(port, server.VersionHash());
  // A deadline far above the normal time: a loaded machine only takes longer.
  auto both = [&](const std::function<bool()>& done,
                  std::chrono::milliseconds limit = test::kWait) {
    return f.RunUntil(
        [&] {
          dave.Pump();
          return done();
        },
        limit);
  };
  ASSERT_TRUE(both([&] { return dave.connected; }));
  dave.Send(Out(SvPacket::Ready).Byte(0).Bytes());
  ASSERT_TRUE(both([&] { return dave.Has(ClPacket::TransferInfo); }));
  dave.Send(Out(SvPacket::Cache).Array({}).Bool(true).Bytes());
  ASSERT_TRUE(both([&] { return dave.Has(ClPacket::FinishedData); }));
  dave.Send(Out(SvPacket::Loaded).Bytes());
  ASSERT_TRUE(both([&] { return dave.Has(ClPacket::RegisterMenu); }));
  dave.Send(Out(SvPacket::Register)
                .Text("dave")
                .Int(1234)
                .Byte(0)
                .Array(std::vector<uint8_t>(kWearableSlotCount, 0))
                .Byte(0)
                .Text("device")
                .Text("")
                .Bytes());
  ASSERT_TRUE(both([&] { return dave.SelfID() != 0; })) << server.Output();
  const int32_t daveID = dave.SelfID();
  dave.Send(Out(SvPacket::Initialized).Bytes());
  SeenPlayer daveSeen;
  ASSERT_TRUE(both([&] {
    daveSeen = EntityCollections::FindByID<ShPlayer>(daveID);
    return daveSeen && daveSeen->gameObject()->activeInHierarchy();
  })) << "carol's client shows dave";
  EXPECT_EQ(daveSeen->username, "dave");
  EXPECT_FALSE(dynamic_cast<ClPlayer*>(daveSeen->clPlayer)->isMain);
  // The fixture's rules mark display names with a tilde.
  EXPECT_TRUE(f.RunUntil([&] { return m.gameMessage == "~dave connected"; })) << m.gameMessage;

  // Dave walks 3 m along x in half-metre steps from where carol sees him:
  // a step the server drops on a slow frame only costs time.
  both([] { return false; }, 500ms);
  const Vector3 start = daveSeen->GetPosition();
  const auto walked = [&] { return daveSeen->GetPosition().x > start.x + 2.5f; };
  const auto firstWalkEnd = std::chrono::steady_clock::now() + test::kLongWait;
  while (!walked() && std::chrono::steady_clock::now() < firstWalkEnd) {
    const float left = start.x + 3 - daveSeen->GetPosition().x;
    dave.Send(Out(SvPacket::UpdatePlayer)
                  .Vector(daveSeen->GetPosition() + Vector3{std::clamp(left, 0.0f, 0.5f), 0, 0})
                  .Rotation(engine::Quaternion::Euler(0, 90, 0))
                  .Bytes());
    both(walked, 150ms);
  }
  EXPECT_TRUE(walked()) << "dave is seen at " << daveSeen->GetPosition().x << " from " << start.x;
  EXPECT_NEAR(
      engine::Quaternion::Angle(daveSeen->ViewT()->rotation(), engine::Quaternion::Euler(0, 90, 0)),
      0, 5)
      << "and turned as he turned";

  // Dave crouches: carol's client eases him down. The server lets only a
  // grounded player crouch, and his last step may still be landing: he
  // asks again each second, as a player would press the key again.
  const float crouchHeight =
      daveSeen->stances[static_cast<size_t>(StanceIndex::Crouch)].capsuleHeight;
  bool crouched = false;
  for (int tries = 0; tries < 10 && !crouched; ++tries) {
    dave.Send(Out(SvPacket::Crouch).Bool(true).Bytes());
    crouched = both([&] { return daveSeen->stance.index == StanceIndex::Crouch; }, 1s);
  }
  ASSERT_TRUE(crouched);
  EXPECT_TRUE(both([&] { return daveSeen->capsule->height == crouchHeight; }));

  // The rules' greeting menu takes the keys while it is open: she closes it.
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().MenuOpen(); })) << server.Output();
  f.ui().currentMenu.Get()->DestroyMenu(true);
  f.Frames(1);
  ASSERT_FALSE(f.ui().PointerWanted());
  // Carol's crouch key: her body at once, and dave hears it.
  engine::InputState* before = ClManager::platform().input;
  engine::InputState keys;
  ClManager::platform().input = &keys;
  const InputButton& crouch = m.buttonInput[static_cast<size_t>(InputType::Crouch)];
  auto daveHeard = [&] {
    for (const auto& msg : dave.received) {
      if (msg.id() != ClPacket::Stance) continue;
      MyReader r = msg.Fields();
      if (r.ReadInt32() == carol->ID && r.ReadByte() == static_cast<uint8_t>(StanceIndex::Crouch))
        return true;
    }
    return false;
  };
  // The server lets her crouch only once it finds her grounded, which may
  // lag her own client's landing under load: she presses the key again
  // each second, as a player would.
  bool heard = false;
  for (int tries = 0; tries < 10 && !heard; ++tries) {
    keys.SetKey(static_cast<engine::Key>(crouch.button), false);
    f.Frames(2);
    keys.SetKey(static_cast<engine::Key>(crouch.button), true);
    f.Frames(1);
    EXPECT_EQ(carol->stance.index, StanceIndex::Crouch);
    heard = both(daveHeard, 1s);
  }
  EXPECT_TRUE(heard) << server.Output();
  // She walks a few steps (a body at rest sends no smooth updates): her
  // uploaded pose reaches dave's.
  const InputButton& forward = m.buttonInput[static_cast<size_t>(InputType::Forward)];
  const Vector3 walkFrom = carol->GetPosition();
  keys.SetKey(static_cast<engine::Key>(forward.button), true);
  // As far as her frames take her, however few a slow machine gives.
  EXPECT_TRUE(
      both([&] { return (carol->GetPosition() - walkFrom).Magnitude() > 1; }, test::kLongWait));
  keys.SetKey(static_cast<engine::Key>(forward.button), false);
  auto daveSawCarol = [&] {
    for (auto it = dave.received.rbegin(); it != dave.received.rend(); ++it) {
      if (it->id() != ClPacket::UpdateSmooth) continue;
      MyReader r = it->Fields();
      while (r.Position() < r.Length()) {
        const int32_t id = r.ReadInt32();
        const Vector3 at = r.ReadVector3();
        r.ReadQuaternion();
        if (id == carol->ID) return (at - carol->GetPosition()).Magnitude() < 1;
      }
    }
    return false;
  };
  EXPECT_TRUE(both(daveSawCarol)) << "carol at " << carol->GetPosition().x << ", "
                                  << carol->GetPosition().z;
  ClManager::platform().input = before;

  // Dave stands, walks up to the driver's door of the nearest free car and gets
  // in: carol's client seats him at the wheel; he gets out again.
  dave.Send(Out(SvPacket::Crouch).Bool(false).Bytes());
  ASSERT_TRUE(both([&] { return daveSeen->stance.index == StanceIndex::Stand; }));
  ShTransport* car = nullptr;
  for (ShEntity* e : EntityCollections::Entities()) {
    auto* t = dynamic_cast<ShTransport*>(e);
    // Not the one for sale: that one waits for its buyer.
    if (!t || !t->gameObject()->activeInHierarchy() || t->state != EntityState::Unlocked ||
        t->seats.empty() || !t->seats[0].seatPositionT)
      continue;
    if (!car || (t->GetPosition() - daveSeen->GetPosition()).SqrMagnitude() <
                    (car->GetPosition() - daveSeen->GetPosition()).SqrMagnitude())
      car = t;
  }
  ASSERT_NE(car, nullptr) << "carol's client shows an unlocked car near the spawn";
  Vector3 side = car->seats[0].seatPositionT->position() - car->GetPosition();
  side.y = 0;
  Vector3 door = car->seats[0].seatPositionT->position() + side.Normalized() * 1.5f;
  door.y = daveSeen->GetPosition().y;  // on the ground beside it
  // Half-metre steps from where the server has him, each past its report
  // gate: a step it drops on a slow frame only costs time.
  const auto walkEnd = std::chrono::steady_clock::now() + test::kLongWait;
  while ((door - daveSeen->GetPosition()).Magnitude() > 0.5f &&
         std::chrono::steady_clock::now() < walkEnd) {
    Vector3 step = door - daveSeen->GetPosition();
    step.y = 0;
    if (step.Magnitude() > 0.5f) step = step.Normalized() * 0.5f;
    dave.Send(Out(SvPacket::UpdatePlayer)
                  .Vector(daveSeen->GetPosition() + step)
                  .Rotation(engine::Quaternion())
                  .Bytes());
    both([] { return false; }, 150ms);
  }
  ASSERT_TRUE(both([&] { return (daveSeen->GetPosition() - door).Magnitude() < 1.5f; }))
      << "dave at the door";
  dave.Send(Out(SvPacket::Mount).Int(car->ID).Bytes());
  ASSERT_TRUE(both([&] { return daveSeen->curMount.Get() == car; }))
      << "car " << car->ID << " state " << static_cast<int>(car->state) << " at "
      << car->GetPosition().x << ", " << car->GetPosition().z << "; dave at "
      << daveSeen->GetPosition().x << ", " << daveSeen->GetPosition().z << "; told "
      << dave.Has(ClPacket::Mount) << "\n"
      << server.Output();
  EXPECT_EQ(daveSeen->seat, 0) << "at the wheel";
  EXPECT_EQ(daveSeen->stance.index, car->seats[0].stanceIndex);
  ASSERT_FALSE(car->occupants.empty());
  EXPECT_EQ(car->occupants[0], daveSeen.Get());
  dave.Send(Out(SvPacket::Dismount).Bytes());
  ASSERT_TRUE(both([&] { return !daveSeen->IsMounted(); })) << server.Output();
  EXPECT_NE(daveSeen->stance.index, car->seats[0].stanceIndex);
  f.app.reset();
  server.Stop();
  EXPECT_EQ(server.WaitForExit(), 0);
}

}  // namespace
}  // namespace qw
