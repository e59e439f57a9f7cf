// A server world for the sector and entity-life tests: a scene manager with
// the exterior and two interiors, a server core that records every packet
// it is handed (peer, channel, bytes) and every cell it is asked to spawn
// in, and helpers that make crates, bodies that report positions and human
// players with a connection each. Frames run on a simulated clock.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/EntityCoreService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/Buffers.h"
#include "tests/support/PlayerLink.h"
#include "tests/world/WorldFakes.h"

namespace qw::test {

struct SectorPacket {
  engine::PeerId peer;
  Channel channel;
  std::vector<uint8_t> bytes;
  // The first byte of a message is its packet id. An empty packet reads as 0 instead of reaching
  // past the end.
  uint8_t id() const { return bytes.empty() ? 0 : bytes[0]; }
};

struct VideoOptionRecord {
  std::string label;
  std::string url;
};

class SectorCore final : public engine::Component, public EntityCoreService {
 public:
  std::vector<SectorPacket> sent;
  std::vector<SectorCell> spawnCells;
  std::vector<int32_t> returned;
  std::vector<VideoOptionRecord> videos;
  struct Made {
    engine::Transform* place;
    engine::Vector3 position;
    ShPlayer* spawner;
  };
  std::vector<Made> made;

  // No bytes are passed in: the message is whatever the shared writer holds at the moment of the
  // call. It is copied here because the next message is written into the same buffer.
  void SendToConnection(engine::PeerId peer, Channel channel) override {
    auto w = Buffers::writer.Written();
    sent.push_back({peer, channel, {w.begin(), w.end()}});
  }
  void ReturnID(int32_t id) override { returned.push_back(id); }
  void AddNewEntityDelay(int32_t, int, engine::Vector3, engine::Quaternion, bool, float) override {}
  void RemoveRandomSpawn(uint8_t, int32_t, ShEntity*) override {}
  void SpawnRandom(SectorCell cell, ShPlayer*) override { spawnCells.push_back(cell); }
  // Records the request but makes no entity, so the caller gets null back.
  ShEntity* AddFire(engine::Vector3 p, engine::Transform* place, ShPlayer* spawner) override {
    made.push_back({place, p, spawner});
    return nullptr;
  }
  // An index below 0 or past the last entry gives null. The pointer leads into the list itself, so
  // it holds only until the list changes.
  const std::string* VideoURL(int i) const override {
    return i >= 0 && i < static_cast<int>(videos.size()) ? &videos[static_cast<size_t>(i)].url
                                                         : nullptr;
  }

  // Keeps sending order and returns copies, so a test can clear the record and still compare what
  // it fetched before.
  std::vector<SectorPacket> To(engine::PeerId peer) const {
    std::vector<SectorPacket> out;
    for (const auto& s : sent)
      if (s.peer == peer) out.push_back(s);
    return out;
  }
};

using SectorConnection = PlayerLink;
// A body whose pose goes into the position messages.
using SectorBody = UpdatableBody;

// Little-endian reads of a recorded message.
struct SectorBytes {
  // Only a reference: the recorded packet must outlive this reader.
  const std::vector<uint8_t>& b;
  size_t at = 1;  // after the id
  // The first field starts at offset 1, which is not aligned for an int, hence the memcpy. Four
  // bytes must remain; the offset then moves from 1 to 5.
  int32_t Int() {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    at += 4;
    return v;
  }
  float Float() {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    at += 4;
    return v;
  }
  uint8_t Byte() { return b[at++]; }
  bool End() const { return at >= b.size(); }
};

struct SectorWorld : WorldScene {
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  std::unique_ptr<engine::FrameLoop> loop;
  SectorCore* core = nullptr;
  // Entities keep pointers to their connections. A deque leaves earlier elements where they are
  // when one is added at the end; a vector could move them.
  std::deque<SectorConnection> connections;
  engine::Transform* exterior = nullptr;
  engine::Transform* interior1 = nullptr;
  engine::Transform* interior2 = nullptr;
  int32_t nextID = 1;

  // The simulated clock goes in before the loop's first tick, and the interior count is set before
  // the places are built. Child 0 of the root is then the exterior, and children 1 and 2 are the
  // interiors.
  SectorWorld() : WorldScene(false) {
    engine::Time::Get().UseClock(clock);
    loop = std::make_unique<engine::FrameLoop>(&scene);
    loop->Tick();
    Start();
    ShManager::isServer = true;
    ShManager::isClient = false;
    core = scene.CreateObject("Managers")->AddComponent<SectorCore>();
    sm->SetMinInteriors(2);
    sm->BuildPlaces();
    exterior = sm->root()->GetChild(0);
    interior1 = sm->root()->GetChild(1);
    interior2 = sm->root()->GetChild(2);
  }
  // The entity registry, the server flag and the clock outlive this object, so they are reset for
  // the next test. The body runs before the members and the scene in the base are destroyed.
  ~SectorWorld() {
    EntityCollections::ClearAll();
    ShManager::isServer = false;
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }

  template <class Sh = ShEntity, class Sv = SvEntity>
  Sh* Make(const std::string& name, engine::Transform* place, engine::Vector3 at,
           bool human = false, bool randomSpawn = false,
           const std::function<void(Sh*, Sv*)>& configure = {}) {
    engine::GameObject* o = scene.CreateObject(name, place);
    o->transform()->SetPosition(at);
    Sh* sh = o->template AddComponent<Sh>();
    Sv* sv = o->template AddComponent<Sv>();
    sh->index = Util::GetPrefabIndex(name);
    sh->isHuman = human;
    sv->randomSpawn = randomSpawn;
    if (human) {
      // The link is attached before initialisation because a human is sent its first activations
      // while being made. Its peer is 100 plus the ID assigned below: a human made first has ID 1
      // and peer 101.
      sv->playerService = &connections.emplace_back(static_cast<engine::PeerId>(100 + nextID));
      sv->holdPackets = false;
    }
    // The hook sees both halves with their fields set, but before either has an ID or is
    // initialised.
    if (configure) configure(sh, sv);
    sh->PreInitialize(nextID++, nullptr, core);
    sh->Initialize();
    if (randomSpawn) sh->Spawn(at, engine::Quaternion::Identity(), place);
    return sh;
  }
  ShPlayer* Human(const std::string& name, engine::Transform* place, engine::Vector3 at) {
    return Make<ShPlayer>(name, place, at, true);
  }
  // Needs an entity with a connection attached, such as one made by Human.
  static engine::PeerId Peer(const ShEntity* human) {
    return human->svEntity->playerService->Connection();
  }

  // The clock moves before each tick, so every frame sees its own step: five frames at the default
  // make five ticks and 0.1 simulated seconds.
  void Frames(int n, double dt = 0.02) {
    for (int i = 0; i < n; ++i) {
      clock->Advance(dt);
      loop->Tick();
    }
  }
};

}  // namespace qw::test
