// Test stand-ins for the classes and services of later subsystems that the
// world code calls: entity, door, apartment, player, furniture and
// consumable classes registered under their type names, a waypoint, and
// fakes of the server core, client core, interface and workshop services.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "foundation/Buffers.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "tests/support/TempDir.h"
#include "world/ClientCoreService.h"
#include "world/InterfaceService.h"
#include "world/PlaceEntity.h"
#include "world/ResourceDB.h"
#include "world/SceneManager.h"
#include "world/ServerCoreService.h"
#include "world/ShManager.h"
#include "world/TemplateClasses.h"
#include "world/TemplateLibrary.h"

namespace qw::test {

namespace fs = std::filesystem;

// Lets tests run world code in a temporary folder and then inspect what it called. WorldScene
// points the paths and the template folder at that folder, and its Start adds a SceneManager to a
// fresh scene. RegisterFakeClasses binds type names to the component classes here, which answer
// the PlaceEntity and PlaceWaypoint queries. The service fakes do no real work: they count calls
// or store arguments in public fields for a test to compare.
class FakeEntity : public engine::Component, public PlaceEntity {
 public:
  int value = 0;
  std::string label;
  template <class V>
  void VisitFields(V& v) {
    v("value", value);
    v("label", label);
  }
  // Worked out from the object's current name on each call, so renaming the object changes its
  // index.
  int32_t TemplateIndex() const override { return Util::GetPrefabIndex(gameObject()->name()); }
  // True only when the parent is the first child of an object holding a SceneManager. An entity
  // under the manager's child 0 is outside and one under child 1 is not; an entity with no parent,
  // or directly under a root manager, is not either.
  bool IsOutside() const override {
    engine::Transform* p = transform()->parent();
    return p && p->GetSiblingIndex() == 0 && p->parent() &&
           p->parent()->GetComponent<SceneManager>();
  }
};

class FakeDoor : public FakeEntity {
 public:
  engine::Handle<engine::Component> other;
  bool IsDoor() const override { return true; }
  // Component and PlaceEntity are unrelated bases, so only a dynamic_cast can cross between them;
  // an empty handle gives null.
  PlaceEntity* LinkedDoor() const override { return dynamic_cast<PlaceEntity*>(other.Get()); }
  // Sets this side only, so a pair needs a call on each door. Passing null clears the link.
  void SetLinkedDoor(PlaceEntity* d) override { other = dynamic_cast<engine::Component*>(d); }
};

// Deriving from FakeDoor means an apartment also answers true to IsDoor and can be linked like a
// door.
class FakeApartment : public FakeDoor {
 public:
  bool IsApartment() const override { return true; }
};

class FakePlayer : public FakeEntity {
 public:
  bool IsPlayer() const override { return true; }
};

class FakeFurniture : public FakeEntity {};
class FakeConsumable : public FakeEntity {};
class FakeServerHalf : public engine::Component {};
class FakeClientHalf : public engine::Component {};

class FakeWaypoint : public engine::Component, public PlaceWaypoint {
 public:
  WaypointType type = WaypointType::Player;
  WaypointType waypointType() const override { return type; }
};

// The second name is the registered parent and mirrors the C++ inheritance, so keep the two in
// step. Registrations go into a shared instance and are not undone when a WorldScene ends.
inline void RegisterFakeClasses() {
  auto& r = TemplateClasses::Instance();
  r.Register<FakeEntity>("Quenwick.Entities.ShEntity", "");
  r.Register<FakeDoor>("Quenwick.Entities.ShDoor", "Quenwick.Entities.ShEntity");
  r.Register<FakeApartment>("Quenwick.Entities.ShApartment", "Quenwick.Entities.ShDoor");
  r.Register<FakePlayer>("Quenwick.Entities.ShPlayer", "Quenwick.Entities.ShEntity");
  r.Register<FakeFurniture>("Quenwick.Entities.ShFurniture", "Quenwick.Entities.ShEntity");
  r.Register<FakeConsumable>("Quenwick.Entities.ShConsumable", "Quenwick.Entities.ShEntity");
  r.Register<FakeServerHalf>("Quenwick.Entities.SvEntity", "");
  r.Register<FakeClientHalf>("Quenwick.Entities.ClEntity", "");
  r.Register<FakeWaypoint>("Quenwick.Entities.Waypoint", "");
}

class FakeServer final : public ServerCoreService {
 public:
  int started = 0, pathfindingRemoved = 0;
  std::vector<std::string> added;
  void StartServer() override { ++started; }
  void RemovePathfinding() override { ++pathfindingRemoved; }
  void AddNewEntityExisting(engine::GameObject* e, bool respawn) override {
    added.push_back(e->name() + (respawn ? "+respawn" : ""));
  }
};

class FakeClient final : public ClientCoreService {
 public:
  std::vector<std::string> closedMenus;
  std::string host;
  uint16_t port = 0;
  void DestroyCurrentMenu(const std::string& id) override { closedMenus.push_back(id); }
  void ConnectToServer(const std::string& h, uint16_t p) override {
    host = h;
    port = p;
  }
  // Requests, as their bytes; none while not connected.
  bool connected = false;
  std::vector<std::vector<uint8_t>> requests;
  // Refuses until a test sets connected. Otherwise it rewinds the shared writer, so the id becomes
  // byte 0 of the captured request.
  bool BeginRequest(SvPacket id) override {
    if (!connected) return false;
    Buffers::writer.SeekZero();
    Buffers::writer.WriteByte(static_cast<uint8_t>(id));
    return true;
  }
  void EndRequest(Channel) override {
    // Copied out because the next BeginRequest rewinds and overwrites the same writer.
    const auto bytes = Buffers::writer.Written();
    requests.emplace_back(bytes.begin(), bytes.end());
  }
};

class FakeWindow final : public LoadingWindow {
 public:
  // Both pointers lead into the FakeInterface that made the window, so that object must outlive
  // it.
  std::vector<float>* refreshed;
  int* destroyed;
  FakeWindow(std::vector<float>* r, int* d) : refreshed(r), destroyed(d) {}
  void Refresh(float f) override { refreshed->push_back(f); }
  // Only counts the call; the window itself is freed by whoever holds the unique_ptr.
  void Destroy() override { ++*destroyed; }
};

class FakeInterface final : public InterfaceService {
 public:
  int created = 0, destroyed = 0, cursor = 0;
  std::vector<float> refreshed;
  std::unique_ptr<LoadingWindow> CreateLoadingWindow(engine::GameObject*) override {
    ++created;
    return std::make_unique<FakeWindow>(&refreshed, &destroyed);
  }
  void UnlockCursor() override { ++cursor; }
  bool IsTextFieldSelected() const override { return false; }
};

// A scene with a scene manager whose catalogue comes from a template folder
// of the test's own.
struct WorldScene {
  // Declared before the scene, so it is destroyed after it.
  TempDir dir;
  engine::Scene scene{"Game", 0};
  SceneManager* sm = nullptr;

  explicit WorldScene(bool withFakes = true) {
    if (withFakes) RegisterFakeClasses();
    // The overrides must be in place before Rebuild, which derives the paths from them.
    engine::SetProgramDirOverride(dir.path);
    engine::SetUserDirOverride(dir.path / "user");
    Paths::Rebuild();
    fs::create_directories(dir.path / "Prefab");
  }
  ~WorldScene() {
    // The manager goes first, while the catalogue and folders it was started with are still set. A
    // test that destroys the manager itself must null sm.
    if (sm) scene.DestroyImmediate(sm->gameObject());
    ResourceDB::Forget();
    TemplateLibrary::SetFolder({});
    engine::SetProgramDirOverride({});
    engine::SetUserDirOverride({});
    Paths::Rebuild();
  }
  void Template(const std::string& path, const std::string& json) const {
    dir.Write("Prefab/" + path + ".json", json);
  }
  // Sets the folder and drops any earlier catalogue before adding the manager, so that it starts
  // from this test's templates. Call it once per WorldScene, as sm tracks a single manager for the
  // destructor.
  SceneManager& Start() {
    TemplateLibrary::SetFolder(dir.path / "Prefab");
    ResourceDB::Forget();
    sm = scene.CreateObject("SceneManager")->AddComponent<SceneManager>();
    return *sm;
  }
};

}  // namespace qw::test
