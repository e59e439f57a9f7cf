/*
 * Moves kinematic bodies into and out of a 4 m trigger cube and checks the custom events raised,
 * the player's set of current triggers, and the bytes and records a trigger produces. The fixture
 * turns on the static gameStarted flag, its helpers build the trigger and a crate, and a
 * NamedEvents sink collects the events as text. Positions are set directly and the world is then
 * advanced in steps of 0.04, so checks come after those steps. The last test uses no such sink and
 * follows the events to a plugin's log lines instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "entities/core/ShPhysical.h"
#include "entities/core/SvPhysical.h"
#include "entities/triggers/Trigger.h"
#include "foundation/Paths.h"
#include "server/plugin/QWAPI.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"
#include "tests/support/TempDir.h"
#include "tests/world/FakeMapScene.h"
#include "world/EntityParameters.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

// The names of the custom events raised, with their arguments' IDs.
class NamedEvents final : public GameEventSink {
 public:
  // One line per custom event, in the order raised. With trigger 7 and crate 8 an entry reads
  // "EnterVault #7 #8".
  std::vector<std::string> raised;
  // Installs itself as the global sink and keeps the one it replaces for the destructor to put
  // back. Nested sinks must therefore end in the reverse order of their creation, as locals do.
  NamedEvents() { previous_ = GameEvents::SetSink(this); }
  ~NamedEvents() override { GameEvents::SetSink(previous_); }
  void Exec(int, EventArgs) override {}
  void ExecCustom(std::string_view name, EventArgs args) override {
    std::string line(name);
    // Arguments that don't convert to an entity are skipped and leave no mark in the line.
    for (size_t i = 0; i < args.size(); ++i)
      if (auto* e = args[i].AsObject<ShEntity>(i)) line += " #" + std::to_string(e->ID);
    raised.push_back(line);
  }
  std::any GetCustom(std::string_view, EventArgs) override { return {}; }

 private:
  GameEventSink* previous_ = nullptr;
};

struct TriggerTest : test::ServerWorldFixture {
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterTriggerClasses();
    // Static state that outlives the fixture, so TearDown clears it again before the next test.
    ShManager::gameStarted = true;
  }
  void TearDown() override {
    ShManager::gameStarted = false;
    ServerWorldFixture::TearDown();
  }
  // A 4 m trigger cube at the origin.
  ShTrigger* Trigger(const std::string& enter, const std::string& exit) {
    // The collider, its trigger flag and the names are set before the object goes active and joins
    // the world, so no step runs with a half-built trigger.
    auto* t = Make<ShTrigger, SvTrigger>("Trigger", Exterior());
    auto* box = t->gameObject()->AddComponent<engine::BoxCollider>();
    // Reaches 2 m from the centre along each axis. A crate at x = 10 starts at 9.5 and is well
    // clear of it.
    box->size = {4, 4, 4};
    box->isTrigger = true;
    t->enterEvent = enter;
    t->exitEvent = exit;
    t->gameObject()->SetActive(true);
    Add(t);
    return t;
  }
  // A crate on a kinematic body, 10 m away; Move puts it somewhere.
  ShPhysical* Crate() {
    auto* c = Make<ShPhysical, SvPhysical>("Crate", Exterior(), {10, 0, 0});
    c->gameObject()->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
    // A kinematic body isn't moved by gravity or contacts, so it stays where Move puts it.
    c->gameObject()->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    c->gameObject()->SetActive(true);
    Add(c);
    return c;
  }
  void Move(ShPhysical* body, engine::Vector3 to) {
    body->transform()->SetPosition(to);
    // The overlap is noticed while the world advances, not when the position is set, so a caller
    // may check only after these steps.
    for (int i = 0; i < 3; ++i) Advance(0.04);
  }
};

TEST_F(TriggerTest, BlankNamesRaiseNothingAndNamesAreRaisedAsWritten) {
  struct Case {
    std::string enter, exit;
    std::vector<std::string> raised;
  };
  // Names made of white space count as blank, but a name with text isn't trimmed: " LeaveVault" is
  // expected with its leading space.
  const Case cases[] = {
      {"", "", {}},
      {"  ", "\t\n", {}},
      {"EnterVault", "", {"EnterVault"}},
      {"", " LeaveVault", {" LeaveVault"}},
      {"EnterVault", "LeaveVault", {"EnterVault", "LeaveVault"}},
  };
  // One crate serves all the cases. Each must end with it back at x = 10, or the next trigger
  // would be created around it.
  ShPhysical* crate = Crate();
  for (const Case& c : cases) {
    SCOPED_TRACE("enter '" + c.enter + "' exit '" + c.exit + "'");
    ShTrigger* t = Trigger(c.enter, c.exit);
    // Made anew for each case, so raised starts empty and holds this case's events alone.
    NamedEvents events;
    Move(crate, {0, 0, 0});
    Move(crate, {10, 0, 0});
    std::vector<std::string> want;
    // The trigger comes first among the arguments, then the entity that crossed it.
    for (const auto& name : c.raised)
      want.push_back(name + " #" + std::to_string(t->ID) + " #" + std::to_string(crate->ID));
    EXPECT_EQ(events.raised, want);
    // Without this the crate would cross the old and the new trigger together in the next case.
    t->Destroy();
    Advance(0.04);
  }
}

TEST_F(TriggerTest, PlayersKnowTheTriggersTheyStandIn) {
  auto* player = Make<ShPlayer, test::FakeServerPlayer>("Player", Exterior(), {10, 0, 0});
  player->isHuman = true;
  player->gameObject()->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
  player->gameObject()->AddComponent<engine::Rigidbody>()->SetKinematic(true);
  Add(player);
  // A reference, so the checks below see the live set. The cast holds because Make was given
  // FakeServerPlayer as the server half.
  auto& set = static_cast<test::FakeServerPlayer*>(player->svEntity)->currentTriggers;
  // Both triggers cover the same space, so one move enters both. The set must take in the one with
  // a name and leave out the one whose names are blank.
  ShTrigger* blank = Trigger(" ", "");
  ShTrigger* enterOnly = Trigger("EnterVault", "");
  NamedEvents events;
  // A new player's colliders settle first.
  for (int i = 0; i < 3; ++i) Advance(0.04);
  // Unsettled colliders would hold events back, so the count of one event further down rests on
  // this.
  ASSERT_TRUE(player->ValidCollider());
  player->transform()->SetPosition({0, 0, 0});
  for (int i = 0; i < 3; ++i) Advance(0.04);
  EXPECT_EQ(set, (std::unordered_set<ShTrigger*>{enterOnly}));
  EXPECT_FALSE(set.contains(blank));
  player->transform()->SetPosition({10, 0, 0});
  for (int i = 0; i < 3; ++i) Advance(0.04);
  // Leaving ends the membership although no exit event is named.
  EXPECT_TRUE(set.empty());
  ASSERT_EQ(events.raised.size(), 1u);
  // A trigger that goes while the player stands in it is forgotten too.
  player->transform()->SetPosition({0, 0, 0});
  for (int i = 0; i < 3; ++i) Advance(0.04);
  ASSERT_TRUE(set.contains(enterOnly));
  enterOnly->Destroy();
  // Checked before the next step: the set holds plain pointers, and one left in it could outlive
  // its trigger.
  EXPECT_FALSE(set.contains(enterOnly));
  Advance(0.04);
}

TEST_F(TriggerTest, APlayerWhoseCollidersSettleRaisesNothingButIsCounted) {
  auto* player = Make<ShPlayer, test::FakeServerPlayer>("Player", Exterior(), {10, 0, 0});
  player->isHuman = true;
  player->gameObject()->AddComponent<engine::BoxCollider>()->size = {1, 2, 1};
  player->gameObject()->AddComponent<engine::Rigidbody>()->SetKinematic(true);
  Add(player);
  auto& set = static_cast<test::FakeServerPlayer*>(player->svEntity)->currentTriggers;
  ShTrigger* vault = Trigger("EnterVault", "LeaveVault");
  NamedEvents events;
  // Writes layerChanged before each step, so the value holds for the whole move even if a step
  // changes it. With 100 the player counts as settling, with 0 as settled.
  auto moveTo = [&](engine::Vector3 at, int settling) {
    player->transform()->SetPosition(at);
    for (int i = 0; i < 3; ++i) {
      player->layerChanged = settling;
      Advance(0.04);
    }
  };
  moveTo({0, 0, 0}, 100);
  // Membership must follow the position even while events are held back.
  EXPECT_TRUE(set.contains(vault));
  moveTo({10, 0, 0}, 100);
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(events.raised.empty());
  // Settled: both events.
  moveTo({0, 0, 0}, 0);
  moveTo({10, 0, 0}, 0);
  EXPECT_EQ(events.raised.size(), 2u);
}

TEST_F(TriggerTest, NothingIsRaisedBeforeTheGameStarts) {
  // Undoes what SetUp turned on. The trigger and the moves are otherwise those that raise both
  // events in the first test.
  ShManager::gameStarted = false;
  Trigger("EnterVault", "LeaveVault");
  ShPhysical* crate = Crate();
  NamedEvents events;
  Move(crate, {0, 0, 0});
  Move(crate, {10, 0, 0});
  EXPECT_TRUE(events.raised.empty());
}

TEST_F(TriggerTest, AddEntityDataCarriesScaleThenColourAndSetColorTellsOthers) {
  ShTrigger* t = Trigger("a", "b");
  t->transform()->SetLocalScale({2, 3, 4});
  // Encodes the trigger afresh on each call and reads the bytes back as three records; index 1 is
  // the scale and index 2 the colour.
  const auto levels = [&] {
    return test::ReadRecords<msg::cl::EntityRecord, msg::cl::ScalableRecord,
                             msg::cl::TriggerRecord>(test::AddEntityBytes(*t->svEntity));
  };
  EXPECT_EQ(std::get<1>(levels()).localScale, (engine::Vector3{2, 3, 4}));
  // No colour has been set yet, so this pins the default: red at half alpha.
  EXPECT_EQ(std::get<2>(levels()).color, (engine::Color{1, 0, 0, 0.5f}));
  static_cast<SvTrigger*>(t->svEntity)->SvSetColor({0, 1, 0, 1});
  EXPECT_EQ(std::get<2>(levels()).color, (engine::Color{0, 1, 0, 1}));
  // Every other player hears SetColor {ID, colour}; there are none here.

  // A client reads the levels after the entity's record: scale, colour.
  const auto bytes = test::AddEntityBytes(*t->svEntity);
  MyReader r = msg::Open(bytes);
  msg::cl::EntityRecord entityLevel;
  // Moves the reader past the entity's record, because ClEntityData expects to start at the scale.
  msg::Read(r, entityLevel);
  engine::GameObject* o = scene.CreateObject("Trigger", Exterior());
  auto* shared = o->AddComponent<ShTrigger>();
  auto* renderer = o->AddComponent<engine::MeshRenderer>();
  renderer->sharedMaterials.push_back(std::make_shared<engine::Material>());
  auto* cl = o->AddComponent<ClTrigger>();
  // Comes after both halves have been added to the object, since it links them.
  shared->LinkHalves();
  ASSERT_TRUE(cl->ClEntityData(r));
  // Nothing left over shows that the client half reads exactly as much as the server half wrote.
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_EQ(o->transform()->localScale(), (engine::Vector3{2, 3, 4}));
  EXPECT_EQ(shared->color, (engine::Color{0, 1, 0, 1}));
  ASSERT_NE(cl->material, nullptr);
  EXPECT_EQ(renderer->sharedMaterials[0], cl->material);
  EXPECT_EQ(cl->material->color, (engine::Color{0, 1, 0, 1}));
}

TEST_F(TriggerTest, RecordRoundTripKeepsNamesScaleAndColour) {
  ShTrigger* t = Trigger("", "");
  t->transform()->SetLocalScale({2, 1, 5});
  auto captured = t->Parameters();
  // A cast to a reference throws std::bad_cast if the captured record has another type, which
  // fails the test.
  auto& in = dynamic_cast<TriggerParameters&>(*captured);
  EXPECT_EQ(in.scale, (engine::Vector3{2, 1, 5}));
  // Edited after the capture, so the record differs from the trigger and ApplyParameters has
  // something to carry over.
  in.onEnterEvent = "EnterVault";
  in.onExitEvent = "LeaveVault";
  in.color = {0.25f, 0.5f, 0.75f, 0.3f};
  test::FakeMapScene fake;
  t->ApplyParameters(in, fake);
  EXPECT_EQ(t->enterEvent, "EnterVault");
  EXPECT_EQ(t->color, (engine::Color{0.25f, 0.5f, 0.75f, 0.3f}));
  auto out = t->Parameters();
  // Comparing the JSON also covers the exit name and the scale, which aren't checked singly after
  // the change.
  EXPECT_EQ(out->ToJson(), in.ToJson());
}

TEST_F(TriggerTest, NamedEventReachesAPluginHandler) {
  test::TempDir dir{"qwtriggers"};
  fs::create_directories(dir.path / "Plugins");
  fs::copy_file(fs::path(QW_TRIGGER_PLUGIN_DIR) / "triggerrules.so",
                dir.path / "Plugins" / "triggerrules.so");
  // The override must be set before Paths::Rebuild, and both before RegisterPlugins, so that the
  // host finds the copied plugin.
  engine::SetProgramDirOverride(dir.path);
  Paths::Rebuild();
  {
    // Declared before the host, so it captures the registration and is destroyed after the host.
    // The block ends both before the override is lifted.
    engine::LogCapture log;
    QWAPI host;
    host.RegisterPlugins();
    ShTrigger* t = Trigger("EnterVault", "LeaveVault");
    ShPhysical* crate = Crate();
    Move(crate, {0, 0, 0});
    Move(crate, {10, 0, 0});
    // Both lines end alike: with crate 8 and trigger 7 the tail is "8 at trigger #7".
    const std::string tail = std::to_string(crate->ID) + " at trigger #" + std::to_string(t->ID);
    EXPECT_TRUE(log.Contains("[fixture] EnterVault by #" + tail));
    EXPECT_TRUE(log.Contains("[fixture] LeaveVault by #" + tail));
  }
  engine::SetProgramDirOverride({});
  Paths::Rebuild();
}

}  // namespace
}  // namespace qw
