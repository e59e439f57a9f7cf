// One entity message sent to every human of a full server (300 players)
// through the send routing: written once into the shared writer, then one
// packet of the same bytes per receiver, to All and through a sector window
// (LocalOthers). The transport counts packets and bytes and keeps nothing,
// so the figure is the routing's own cost per message.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

#include "engine/core/Scene.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/EntityCoreService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/Buffers.h"
#include "tests/support/LooseSend.h"
#include "world/ShManager.h"

namespace {

using namespace qw;

constexpr int kHumans = 300;

class CountingCore final : public engine::Component, public EntityCoreService {
 public:
  size_t packets = 0, bytes = 0;
  void SendToConnection(engine::PeerId, Channel) override {
    ++packets;
    bytes += Buffers::Message().size();
  }
  void ReturnID(int32_t) override {}
  void AddNewEntityDelay(int32_t, int, engine::Vector3, engine::Quaternion, bool, float) override {}
  void RemoveRandomSpawn(uint8_t, int32_t, ShEntity*) override {}
};

class PlayerHalf final : public SvEntity, public ServerPlayerService {
 public:
  PlayerHalf() { playerService = this; }
  engine::PeerId Connection() const override { return static_cast<engine::PeerId>(entity->ID); }
  void RemoveSpawnedEntity(ShEntity*) override {}
  void AddSubscribedEntity(ShEntity*) override {}
  void RemoveSubscribedEntity(ShEntity*) override {}
  void DestroyMenu(const std::string&) override {}
};

struct Server {
  engine::Scene scene{"Game", 0};
  CountingCore* core;
  ShManager* shm;
  ShEntity* crate;
  std::deque<int> freeIDs;

  template <class T, class H>
  T* Add(const char* name) {
    engine::GameObject* o = scene.CreateObject(name);
    o->SetActive(false);
    T* e = o->AddComponent<T>();
    o->AddComponent<H>();
    e->LinkHalves();
    return e;
  }
  void Register(ShEntity* e) {
    e->PreInitialize(EntityCollections::NewID(freeIDs), shm, core);
    e->Initialize();
  }
  Server() {
    engine::GameObject* managers = scene.CreateObject("Managers");
    shm = managers->AddComponent<ShManager>();
    core = managers->AddComponent<CountingCore>();
    ShManager::isServer = true;
    for (int i = 0; i < kHumans; ++i) {
      auto* p = Add<ShPlayer, PlayerHalf>("Player");
      p->isHuman = true;
      p->username = "player" + std::to_string(i);
      Register(p);
      p->svEntity->holdPackets = false;
    }
    crate = Add<ShEntity, SvEntity>("Crate");
    Register(crate);  // at the humans' spot: its window covers their sector
  }
  ~Server() { EntityCollections::ClearAll(); }
};

// One server for every benchmark: the entity registries are process-wide.
Server& TheServer() {
  static Server server;
  return server;
}

void Send(benchmark::State& state, SvSendType type) {
  Server& server = TheServer();
  server.core->packets = server.core->bytes = 0;
  for (auto _ : state)
    test::SendLoose(*server.crate->svEntity, type, Channel::Reliable, ClPacket::UpdateHealth,
                    server.crate->ID, 75.0f, 0.0f);
  state.counters["packets/message"] =
      static_cast<double>(server.core->packets) / static_cast<double>(state.iterations());
  state.counters["bytes/packet"] =
      static_cast<double>(server.core->bytes) / static_cast<double>(server.core->packets);
}

void BM_SendToAll(benchmark::State& state) { Send(state, SvSendType::All); }
void BM_SendToLocalOthers(benchmark::State& state) { Send(state, SvSendType::LocalOthers); }

BENCHMARK(BM_SendToAll);
BENCHMARK(BM_SendToLocalOthers);

// The same Restore to All from loose fields and from its definition: the
// definition writes the same bytes through the same encoders, so the two
// figures should match.
template <bool kDefinition>
void BM_RestoreToAll(benchmark::State& state) {
  Server& server = TheServer();
  server.core->packets = server.core->bytes = 0;
  const engine::Vector3 p{1, 2, 3};
  const engine::Quaternion q = engine::Quaternion::Identity();
  for (auto _ : state) {
    if constexpr (kDefinition)
      server.crate->svEntity->Send(SvSendType::All, Channel::Reliable,
                                   msg::cl::Restore{server.crate->ID, p, q, 0});
    else
      test::SendLoose(*server.crate->svEntity, SvSendType::All, Channel::Reliable,
                      ClPacket::Restore, server.crate->ID, p, q, 0);
  }
  state.counters["packets/message"] =
      static_cast<double>(server.core->packets) / static_cast<double>(state.iterations());
  state.counters["bytes/packet"] =
      static_cast<double>(server.core->bytes) / static_cast<double>(server.core->packets);
}
BENCHMARK(BM_RestoreToAll<false>)->Name("BM_RestoreToAll/fields");
BENCHMARK(BM_RestoreToAll<true>)->Name("BM_RestoreToAll/definition");

}  // namespace

BENCHMARK_MAIN();
