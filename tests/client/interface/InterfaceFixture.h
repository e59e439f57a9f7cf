// A headless client with the interface installed and a recording transport
// in place of the connection, so a test opens menus, presses their
// controls and reads the exact requests they send.
#pragma once

#include <gtest/gtest.h>

#include "client/interface/InterfaceManager.h"
#include "engine/io/Clipboard.h"
#include "foundation/Buffers.h"
#include "tests/client/ClientFixture.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/RecordingNetHost.h"
#include "world/WorkshopService.h"

namespace qw::test {

struct InterfaceFixture : ClientFixture {
  explicit InterfaceFixture(std::vector<std::string> args = {}) : ClientFixture(std::move(args)) {
    InstallClientInterface();
  }
  ~InterfaceFixture() {
    app.reset();
    ClManager::platform().makeInterface = nullptr;
    WorkshopService::Factory() = nullptr;
  }

  ClManager& StartInterface() {
    ClManager& m = Start();
    manager = &m;
    return m;
  }
  // The current client's interface: a connection time-out rebuilds the
  // client, and with it the manager.
  InterfaceManager& ui() const { return *static_cast<InterfaceManager*>(app->clManager().ui); }

  // Joins a real server as the server browser does, so the client plays
  // its client role (its own player uploads its poses).
  void Join(std::uint16_t port) { ShManager::Current()->InitializeClient("127.0.0.1", port); }

  // Requests go to a recording host from here on.
  void Connect() {
    auto host = std::make_unique<RecordingNetHost>();
    net = host.get();
    ShManager::Current()->host = std::move(host);
    ShManager::Current()->connection = 1;
  }
  // The requests sent so far, and forgets them.
  std::vector<std::vector<uint8_t>> TakeSent() {
    std::vector<std::vector<uint8_t>> out;
    if (!net) return out;
    for (auto& p : net->sent) out.push_back(p.bytes);
    net->sent.clear();
    return out;
  }
  // One server message through the client's dispatch.
  void Receive(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(Buffers::Receive(std::span<const uint8_t>(bytes)));
    manager->Dispatch();
  }
  template <class M>
  void Receive(const M& message) {
    msg::Encode(Buffers::writer, message);
    auto w = Buffers::writer.Written();
    Receive(std::vector<uint8_t>(w.begin(), w.end()));
  }
  template <class M>
  static std::vector<uint8_t> Bytes(const M& message) {
    msg::Encode(Buffers::writer, message);
    auto w = Buffers::writer.Written();
    return {w.begin(), w.end()};
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) app->Frame();
  }
  template <class M>
  M* Current() const {
    return dynamic_cast<M*>(ui().currentMenu.Get());
  }

  ClManager* manager = nullptr;
  RecordingNetHost* net = nullptr;
};

}  // namespace qw::test
