// Test stand-ins for what the entity core calls around it: the server
// core (sends through a recording transport, the ID pool, delayed
// respawns, random-spawn pools), the server half of a player, a sink that
// captures raised game events, and a headless server scene with a scene
// manager, its places and the entity classes registered.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"
#include "engine/time/FrameLoop.h"
#include "engine/time/Time.h"
#include "entities/core/ClEntity.h"
#include "entities/core/EntityClasses.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/EntityCoreService.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "foundation/Buffers.h"
#include "foundation/GameEvents.h"
#include "foundation/Util.h"
#include "foundation/UtilNet.h"
#include "tests/support/RecordingNetHost.h"
#include "world/ApartmentPlace.h"
#include "world/InterfaceService.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"
#include "world/TemplateLibrary.h"

namespace qw::test {

class FakeEntityCore final : public engine::Component, public EntityCoreService {
 public:
  struct Respawn {
    int32_t templateIndex;
    int placeIndex;
    engine::Vector3 position;
    float delay;
  };
  RecordingNetHost host;
  std::deque<int> freeIDs;
  std::vector<Respawn> respawns;
  std::vector<int32_t> randomSpawnsRemoved;

  void SendToConnection(engine::PeerId connection, Channel channel) override {
    Util::CustomSend(host, connection, Buffers::Message(), channel);
  }
  void SendToConnections(std::span<const engine::PeerId> connections, Channel channel) override {
    host.SendToMany(connections, Buffers::Message(), Util::ToDelivery(channel));
  }
  void ReturnID(int32_t id) override { freeIDs.push_back(id); }
  void AddNewEntityDelay(int32_t templateIndex, int placeIndex, engine::Vector3 position,
                         engine::Quaternion, bool, float delay) override {
    respawns.push_back({templateIndex, placeIndex, position, delay});
  }
  void RemoveRandomSpawn(uint8_t, int32_t, ShEntity* entity) override {
    randomSpawnsRemoved.push_back(entity->ID);
  }

  // Fires: the set in play, and each fire asked for (where, and when on
  // the game clock).
  std::unordered_set<ShEntity*> fires;
  struct FireAsked {
    engine::Vector3 position;
    double time;
  };
  std::vector<FireAsked> firesAsked;
  std::unordered_set<ShEntity*>* Fires() override { return &fires; }
  ShEntity* AddFire(engine::Vector3 position, engine::Transform*, ShPlayer*) override {
    firesAsked.push_back({position, engine::Time::Get().time()});
    return nullptr;
  }

  // Entities made from templates (thrown, placed): the server-role copy
  // under the place, registered with the next ID.
  struct Made {
    std::string name;
    engine::Vector3 position;
    engine::Quaternion rotation;
    ShPlayer* spawner;
    bool thrown;
  };
  std::vector<Made> made;
  ShEntity* AddNewEntity(const std::shared_ptr<const Template>& t, Place* place,
                         engine::Vector3 position, engine::Quaternion rotation, bool respawnable,
                         ShPlayer* spawner, bool thrown) override {
    if (!t || !place || !place->object()) return nullptr;
    engine::GameObject* o =
        TemplateLibrary::Instantiate(t, *gameObject()->scene(), TemplateRole::Server,
                                     place->object()->transform(), position, rotation);
    auto* e = o ? o->GetComponent<ShEntity>() : nullptr;
    if (!e) return nullptr;
    made.push_back({t->name(), position, rotation, spawner, thrown});
    e->PreInitialize(EntityCollections::NewID(freeIDs), ShManager::Current(), this);
    e->svEntity->respawnable = respawnable;
    if (spawner) {
      e->svEntity->spawner = spawner;
      if (thrown) e->svEntity->thrower = spawner;
    }
    e->Initialize();
    return e;
  }
  // Territories, gang wars and apartments: the registrations in order, the
  // war flag, the apartment table, the job names and the chat lines sent.
  std::vector<std::pair<engine::Vector3, ShTerritory*>> territoriesSet;
  bool gangWar = false;
  std::map<int, engine::Handle<ShApartment>> apartments;
  std::vector<std::string> jobNames;
  std::vector<std::string> chat;
  void SetTerritory(engine::Vector3 position, ShTerritory* t) override {
    territoriesSet.push_back({position, t});
  }
  std::vector<ShTerritory*> Territories() const override {
    std::vector<ShTerritory*> out;
    for (const auto& [position, t] : territoriesSet) out.push_back(t);
    return out;
  }
  bool* GangWar() override { return &gangWar; }
  std::map<int, engine::Handle<ShApartment>>* Apartments() override { return &apartments; }
  int JobCount() const override { return static_cast<int>(jobNames.size()); }
  const std::string* JobName(int i) const override {
    return i >= 0 && i < JobCount() ? &jobNames[static_cast<size_t>(i)] : nullptr;
  }
  void ChatSendToAll(const std::string& line) override { chat.push_back(line); }
};

class FakeServerPlayer final : public SvEntity, public ServerPlayerService {
 public:
  engine::PeerId peer = 0;
  std::set<ShEntity*> spawnedEntities;
  std::set<ShEntity*> subscribedEntities;
  std::vector<std::string> closedMenus;

  std::unordered_set<ShTrigger*> currentTriggers;

  FakeServerPlayer() { playerService = this; }
  std::unordered_set<ShTrigger*>* CurrentTriggers() override { return &currentTriggers; }
  // Damage taken: kind and amount.
  std::vector<std::pair<DamageIndex, float>> damage;
  void Damage(DamageIndex kind, float amount, ShPlayer*, engine::Collider*, engine::Vector3,
              engine::Vector3) override {
    damage.push_back({kind, amount});
  }
  engine::PeerId Connection() const override { return peer; }
  void AddSpawnedEntity(ShEntity* e) override { spawnedEntities.insert(e); }
  void RemoveSpawnedEntity(ShEntity* e) override { spawnedEntities.erase(e); }
  void AddSubscribedEntity(ShEntity* e) override { subscribedEntities.insert(e); }
  void RemoveSubscribedEntity(ShEntity* e) override { subscribedEntities.erase(e); }
  void DestroyMenu(const std::string& id) override { closedMenus.push_back(id); }
  // Game messages, and the equip requests of launchers and furniture.
  std::vector<std::string> messages;
  std::vector<int32_t> equipRequests, forcedEquipables;
  std::vector<std::pair<BodyPart, BodyEffect>> injuries;
  void SvAddInjury(BodyPart part, BodyEffect effect, uint8_t) override {
    injuries.push_back({part, effect});
  }
  bool placementAllowed = true;
  int placementsAsked = 0;
  void SendGameMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<ShEntity*> SpawnedEntities() const override {
    return {spawnedEntities.begin(), spawnedEntities.end()};
  }
  void SvSetEquipable(int32_t index) override { equipRequests.push_back(index); }
  void SvForceEquipable(int32_t index) override { forcedEquipables.push_back(index); }
  bool ServerPlacement() override {
    ++placementsAsked;
    return placementAllowed;
  }
  // Zones: the job group, the crimes charged and the job resets.
  int jobGroup = 0;
  std::vector<uint8_t> crimes;
  int jobResets = 0;
  int JobGroupIndex() const override { return jobGroup; }
  void SvAddCrime(uint8_t crimeIndex, ShPlayer*) override { crimes.push_back(crimeIndex); }
  void SvResetJob() override { ++jobResets; }
  // Behaviour resets of a computer-controlled character.
  int aiResets = 0;
  void ResetAI() override { ++aiResets; }
};

// Each raised event as its number and its arguments in text: entities as
// "#ID", bytes as "b<n>", the rest as their values.
class EventCapture final : public GameEventSink {
 public:
  struct Event {
    int id;
    std::vector<std::string> args;
    bool operator==(const Event&) const = default;
  };
  std::vector<Event> events;
  // A test's stand-in for a rule: runs after each event is recorded.
  std::function<void(int eventID, EventArgs args)> onEvent;

  EventCapture() { previous_ = GameEvents::SetSink(this); }
  ~EventCapture() override { GameEvents::SetSink(previous_); }

  void Exec(int eventID, EventArgs args) override {
    Event e{eventID, {}};
    for (size_t i = 0; i < args.size(); ++i) e.args.push_back(Text(args[i], i));
    events.push_back(std::move(e));
    if (onEvent) onEvent(eventID, args);
  }
  // Named events as their name and arguments.
  struct Custom {
    std::string name;
    std::vector<std::string> args;
    bool operator==(const Custom&) const = default;
  };
  std::vector<Custom> custom;
  void ExecCustom(std::string_view name, EventArgs args) override {
    Custom c{std::string(name), {}};
    for (size_t i = 0; i < args.size(); ++i) c.args.push_back(Text(args[i], i));
    custom.push_back(std::move(c));
  }
  std::any GetCustom(std::string_view, EventArgs) override { return {}; }

  std::vector<Event> Of(GameSourceEvent id) const {
    std::vector<Event> out;
    for (const auto& e : events)
      if (e.id == static_cast<int>(id)) out.push_back(e);
    return out;
  }
  std::vector<int> Ids() const {
    std::vector<int> out;
    for (const auto& e : events) out.push_back(e.id);
    return out;
  }

 private:
  static std::string Text(const EventArg& a, size_t i) {
    switch (a.kind()) {
      case ArgKind::Int:
        return std::to_string(a.AsInt());
      case ArgKind::Byte:
        return "b" + std::to_string(a.AsInt());
      case ArgKind::Bool:
        return a.AsInt() ? "true" : "false";
      case ArgKind::Text:
        return std::string(a.AsText());
      case ArgKind::Json:
        return a.AsJson() ? a.AsJson()->dump() : "none";
      case ArgKind::Float: {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(a.AsFloat()));
        return text;
      }
      case ArgKind::Enum:
        return std::to_string(a.AsEnumValue());
      case ArgKind::Object: {
        // Other objects (colliders) show as what they are.
        if (auto* o = a.AsObject<engine::Object>(i); o && !dynamic_cast<ShEntity*>(o))
          return "object";
        auto* e = a.AsObject<ShEntity>(i);
        return e ? "#" + std::to_string(e->ID) : "none";
      }
      default:
        return "?";
    }
  }
  GameEventSink* previous_ = nullptr;
};

// A headless server scene: managers, a scene manager whose exterior is
// place 0 and an apartment copy place 1, the entity classes registered,
// game time on a simulated clock.
struct ServerWorldFixture : ::testing::Test {
  engine::Scene scene{"Game", 0};
  ShManager* shm = nullptr;
  SceneManager* sm = nullptr;
  FakeEntityCore* core = nullptr;
  EventCapture events;
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>();
  engine::FrameLoop loop{&scene};

  void SetUp() override {
    RegisterEntityClasses();
    engine::Time::Get().UseClock(clock);
    engine::Time::Get().SetMaximumDeltaTime(100000);
    engine::GameObject* managers = scene.CreateObject("Managers");
    shm = managers->AddComponent<ShManager>();
    core = managers->AddComponent<FakeEntityCore>();
    ShManager::isServer = true;
    ShManager::isClient = false;
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    sm->SetMinInteriors(1);
    sm->BuildPlaces();
    // Place 1 is an apartment copy.
    sm->places[1] = std::make_unique<ApartmentPlace>(sm->root()->GetChild(1)->gameObject(), 0);
    loop.Tick();
  }
  void TearDown() override {
    EntityCollections::ClearAll();
    engine::Physics::ClearIgnoredPairs();
    for (const char* name : kEntityCoreClasses) TemplateClasses::Instance().Remove(name);
    ShManager::isServer = false;
    engine::Time::Get().SetMaximumDeltaTime(1.0f / 3.0f);
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }

  engine::Transform* Exterior() const { return sm->root()->GetChild(0); }
  engine::Transform* Apartment() const { return sm->root()->GetChild(1); }

  // Advances game time by seconds in one frame.
  void Advance(double seconds) {
    clock->Advance(seconds);
    loop.Tick();
  }

  // An inactive entity object of shared class T with a server half H,
  // named after its template, under parent at a position.
  template <class T = ShEntity, class H = SvEntity>
  T* Make(const std::string& name, engine::Transform* parent, engine::Vector3 position = {}) {
    engine::GameObject* o = scene.CreateObject(name, parent);
    o->SetActive(false);
    o->transform()->SetPosition(position);
    T* e = o->AddComponent<T>();
    o->AddComponent<H>();
    e->index = Util::GetPrefabIndex(name);
    e->LinkHalves();
    return e;
  }
  // Registers it with the next ID, as the server core does.
  template <class T>
  T* Add(T* e, bool respawnable = true) {
    int32_t id = EntityCollections::NewID(core->freeIDs);
    e->PreInitialize(id, shm, core);
    e->svEntity->respawnable = respawnable;
    e->Initialize();
    return e;
  }
  // A human player with a connection (peer), already past joining unless held.
  ShPlayer* Human(const std::string& name, engine::PeerId peer, engine::Vector3 position = {},
                  bool held = false) {
    auto* p = Make<ShPlayer, FakeServerPlayer>("Player", Exterior(), position);
    p->isHuman = true;
    p->username = name;
    static_cast<FakeServerPlayer*>(p->GetComponent<SvEntity>())->peer = peer;
    p->GetComponent<SvEntity>()->holdPackets = held;
    Add(p);
    core->host.sent.clear();
    return p;
  }
};

}  // namespace qw::test
