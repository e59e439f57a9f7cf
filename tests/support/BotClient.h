// A raw ENet client of a test that plays a joining player: it connects on
// loopback, runs the join handshake up to the registration menu, sends
// requests and keeps every message received, with the helpers to wait for
// and find them; and the registration and login requests it sends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/NetHost.h"
#include "foundation/Buffers.h"
#include "foundation/ClPacket.h"
#include "foundation/Enums.h"
#include "foundation/SvPacket.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WireBytes.h"

namespace qw::test {

using namespace std::chrono_literals;

// A creation record of a player as the server sends it.
struct PlayerRecord {
  std::int32_t index = 0, id = 0;
  std::string actions;
  bool isHuman = false, isPlayer = false;
  std::string username, displayName;
  std::uint8_t job = 0;
  std::string profile;
  static PlayerRecord Read(MyReader& r) {
    PlayerRecord p;
    p.index = r.ReadInt32();
    p.id = r.ReadInt32();
    p.actions = r.ReadString();
    p.isHuman = r.ReadBoolean();
    p.isPlayer = r.ReadBoolean();
    p.username = r.ReadString();
    p.displayName = r.ReadString();
    p.job = r.ReadByte();
    p.profile = r.ReadString();
    return p;
  }
};

class Player {
 public:
  Player(std::uint16_t port, std::uint32_t version) {
    peer_ = *host_->Connect("127.0.0.1", port, version);
  }
  // From a loopback address of its own (127.0.0.x), so the server's limit
  // on connections per address leaves room for more players.
  Player(std::uint16_t port, std::uint32_t version, const std::string& from)
      : host_(engine::CreateEnetHost({.bind = true, .bindAddress = from})) {
    peer_ = *host_->Connect("127.0.0.1", port, version);
  }
  void Send(const std::vector<std::uint8_t>& bytes) {
    host_->Send(peer_, bytes, engine::Delivery::Reliable);
    host_->Flush();
  }
  void Pump() {
    engine::NetEvent e;
    while (host_->Service(e) > 0) {
      if (e.type == engine::NetEventType::Connect) connected = true;
      if (e.type == engine::NetEventType::Disconnect) {
        disconnected = true;
        disconnectData = e.data;
      }
      if (e.type == engine::NetEventType::Receive)
        received.push_back({{e.packet.begin(), e.packet.end()}});
    }
  }
  // Pumps until the test holds, at most the limit.
  ::testing::AssertionResult Until(const std::function<bool()>& test,
                                   std::chrono::milliseconds limit = kWait) {
    return WaitUntil(
        test, limit, [&] { Pump(); }, 2ms);
  }
  std::optional<std::size_t> Find(ClPacket id, std::size_t from = 0) const {
    for (std::size_t i = from; i < received.size(); ++i)
      if (received[i].id() == id) return i;
    return std::nullopt;
  }
  bool Has(ClPacket id, std::size_t from = 0) const { return Find(id, from).has_value(); }
  std::vector<std::string> GameMessages() const {
    std::vector<std::string> out;
    for (const auto& m : received)
      if (m.id() == ClPacket::GameMessage) out.push_back(m.Fields().ReadString());
    return out;
  }
  bool Said(const std::string& text) const {
    for (const auto& s : GameMessages())
      if (s == text) return true;
    return false;
  }
  // Up to the registration menu, with the map taken as cached.
  void Handshake() {
    ASSERT_TRUE(Until([&] { return connected; }));
    Send(Out(SvPacket::Ready).Byte(0).Bytes());
    ASSERT_TRUE(Until([&] { return Has(ClPacket::TransferInfo); }));
    Send(Out(SvPacket::Cache).Array({}).Bool(true).Bytes());
    ASSERT_TRUE(Until([&] { return Has(ClPacket::FinishedData); }));
    Send(Out(SvPacket::Loaded).Bytes());
    ASSERT_TRUE(Until([&] { return Has(ClPacket::RegisterMenu); }));
  }
  // The player's own record (is-player true), once it came.
  std::optional<PlayerRecord> Self() const {
    for (const auto& m : received) {
      if (m.id() != ClPacket::AddEntity) continue;
      MyReader r = m.Fields();
      PlayerRecord p = PlayerRecord::Read(r);
      if (p.isPlayer) return p;
    }
    return std::nullopt;
  }
  void Leave() {
    host_->DisconnectLater(peer_, 0);
    Until([&] { return disconnected; }, 2s);
  }

  bool connected = false, disconnected = false;
  std::uint32_t disconnectData = 0;
  std::vector<Message> received;

 private:
  std::unique_ptr<engine::NetHost> host_ = engine::CreateEnetHost({});
  engine::PeerId peer_ = 0;
};

inline std::vector<std::uint8_t> Register(const std::string& name) {
  return Out(SvPacket::Register)
      .Text(name)
      .Int(1234)
      .Byte(0)
      .Array(std::vector<std::uint8_t>(kWearableSlotCount, 0))
      .Byte(0)
      .Text("device")
      .Text("https://profile.test/" + name)
      .Bytes();
}

inline std::vector<std::uint8_t> Login(const std::string& name, std::int32_t password) {
  return Out(SvPacket::Login).Text(name).Int(password).Byte(0).Text("device").Text("").Bytes();
}

}  // namespace qw::test
