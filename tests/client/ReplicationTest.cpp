// Replication from the server's bytes: entities added, shown in a place,
// hidden, destroyed, and the edge cases where a record names what the
// client does not have.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEntity.h"
#include "foundation/Util.h"
#include "tests/client/ClientFixture.h"
#include "world/Place.h"

namespace qw {
namespace {

using test::ClientFixture;

// Starts a client for each test and feeds it hand-written server messages through Deliver. The
// tests then look at the entities, places and log lines that result.
struct Replication : ::testing::Test {
  ClientFixture f;
  ClManager* m = nullptr;
  SceneManager* sm = nullptr;
  // Scratch space for one message at a time, overwritten by each Deliver; a test message has to
  // fit in these 4096 bytes.
  std::array<uint8_t, 4096> buffer{};

  void SetUp() override {
    // An entity template whose classes this client builds: a mountable crate.
    ASSERT_TRUE(f.dir.Write("Prefab/Crate.json", R"({"name": "Crate",
      "sh": {"class": "ShMountable"}, "cl": {"class": "ClEntity"},
      "visual": {"mesh": "box", "color": "#806040"}})"));
    // The template folder is set before the client starts, so that Util::GetPrefabIndex("Crate")
    // has a template to find when the tests write their records.
    TemplateLibrary::SetFolder(f.dir.path / "Prefab");
    ResourceDB::Forget();
    m = &f.Start();
    sm = SceneManager::Current();
    ASSERT_TRUE(sm->SetMinInteriors(2));
    sm->BuildPlaces();
    // Tests index places 0, 1 and 2 without a bounds check, so fewer than three must stop the test
    // here.
    ASSERT_GE(sm->places.size(), 3u);
  }
  // Entities are registered process-wide and the tests reuse IDs 5, 6 and 7. Left registered, one
  // test's crate would be found by the next.
  void TearDown() override { EntityCollections::ClearAll(); }

  // Delivers one message as if the server had sent it.
  template <class F>
  void Deliver(ClPacket id, F write) {
    // A message is one byte for its ID followed by the body. Only the bytes written are handed
    // over, not the whole buffer, and Dispatch handles them before returning, so a test can check
    // the effects on its next line.
    MyWriter w(buffer);
    w.WriteByte(static_cast<uint8_t>(id));
    write(w);
    ASSERT_TRUE(Buffers::Receive(w.Written()));
    m->Dispatch();
  }
  // An AddEntity record: template index, entity ID, then class data as JSON. The "Pay" member
  // becomes a dynamic action of the entity.
  static void Crate(MyWriter& w, int32_t id) {
    w.WriteInt32(Util::GetPrefabIndex("Crate"));
    w.WriteInt32(id);
    w.WriteString(R"({"Pay": "Pay up"})");
  }
  // One entity's part of an ActivateEntity message; the caller writes the place number once, ahead
  // of all of them. With inPlace true the entity is parented to that place, with false it stays at
  // the root. The fields carry no tags, so their order and types must match what the client reads.
  static void Shown(MyWriter& w, int32_t id, engine::Vector3 at, bool inPlace) {
    w.WriteInt32(id);
    w.WriteVector3(at);
    w.WriteQuaternion(engine::Quaternion::Identity());
    w.WriteBoolean(inPlace);
    w.WriteByteArray(std::vector<uint8_t>{0});  // animator off
    w.WriteString("");
    w.WriteSingle(0);
    w.WriteByteArray(std::vector<uint8_t>{});  // no riders
  }
  engine::GameObject* Place(int i) const { return sm->places[static_cast<size_t>(i)]->object(); }
};

// Crate 5 comes before the unknown template and stays registered. Crate 7 comes after it and is
// well formed, yet must not appear: reading ends at the unknown record instead of skipping it.
TEST_F(Replication, AnUnknownTemplateInAnArrayKeepsTheFirstAndReloadsWithIncompatible) {
  engine::LogCapture log;
  Deliver(ClPacket::AddEntityArray, [](MyWriter& w) {
    Crate(w, 5);
    w.WriteInt32(12345);  // no such template
    w.WriteInt32(6);
    w.WriteString("{}");
    Crate(w, 7);
  });
  ShEntity* first = EntityCollections::FindByID(5);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->gameObject()->activeSelf());  // hidden until shown
  EXPECT_EQ(first->dynamicActions.at("Pay"), "Pay up");
  EXPECT_EQ(EntityCollections::FindByID(7), nullptr);
  EXPECT_EQ(SceneManager::disconnectIndex, 1u);
  EXPECT_TRUE(log.Contains("[CLIENT] Server using an unsupported AssetBundle"));
  // Each matching line adds 1, so the total shows that the message is logged once for the whole
  // array.
  int lines = 0;
  for (const auto& l : log.Lines()) lines += l.find("unsupported AssetBundle") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(Replication, ActivationStopsAtAnUnknownIdAndDeactivationGoesOn) {
  Deliver(ClPacket::AddEntityArray, [](MyWriter& w) {
    Crate(w, 5);
    Crate(w, 6);
  });
  engine::LogCapture log;
  // Records differ in length by kind of entity: a player's goes on after the riders, a crate's
  // does not. With 999 unknown, the start of the next record is unknown too, so 6 stays hidden
  // although its own record is good.
  Deliver(ClPacket::ActivateEntity, [](MyWriter& w) {
    w.WriteInt32(0);
    Shown(w, 5, {1, 2, 3}, true);
    Shown(w, 999, {0, 0, 0}, true);
    Shown(w, 6, {0, 0, 0}, true);
  });
  ShEntity* five = EntityCollections::FindByID(5);
  ShEntity* six = EntityCollections::FindByID(6);
  EXPECT_TRUE(five->gameObject()->activeSelf());
  EXPECT_EQ(five->transform()->parent(), Place(0)->transform());
  EXPECT_EQ(five->transform()->position(), (engine::Vector3{1, 2, 3}));
  EXPECT_FALSE(six->gameObject()->activeSelf());
  EXPECT_TRUE(log.Contains("[CLIENT] Activate entity not found: 999"));
  // The place is taken from the head of the message, so it stands even though the records after it
  // were cut off.
  EXPECT_EQ(m->activateParent.Get(), Place(0)->transform());

  Deliver(ClPacket::ActivateEntity, [](MyWriter& w) {
    w.WriteInt32(0);
    Shown(w, 6, {4, 0, 0}, false);
  });
  EXPECT_TRUE(six->gameObject()->activeSelf());
  EXPECT_EQ(six->transform()->parent(), nullptr);  // at the root

  log.Clear();
  // Here each record is a bare ID of fixed size, so the unknown 999 can be passed over and 6 is
  // still hidden.
  Deliver(ClPacket::DeactivateEntity, [](MyWriter& w) {
    w.WriteInt32(5);
    w.WriteInt32(999);
    w.WriteInt32(6);
  });
  EXPECT_FALSE(five->gameObject()->activeSelf());
  EXPECT_FALSE(six->gameObject()->activeSelf());
  EXPECT_TRUE(log.Contains("[CLIENT] Deactivate entity not found: 999"));
  // Hidden, still registered: a later message about it still works.
  ASSERT_EQ(EntityCollections::FindByID(5), five);
  Deliver(ClPacket::DestroyEntity, [](MyWriter& w) { w.WriteInt32(5); });
  EXPECT_EQ(EntityCollections::FindByID(5), nullptr);
}

TEST_F(Replication, OnePlaceIsShownAtATime) {
  Deliver(ClPacket::ActivateEntity, [](MyWriter& w) { w.WriteInt32(1); });
  EXPECT_TRUE(Place(1)->activeSelf());
  // Showing the current place again must leave it active; a switch that hides the old place last
  // would turn it off.
  Deliver(ClPacket::ActivateEntity, [](MyWriter& w) { w.WriteInt32(1); });
  EXPECT_TRUE(Place(1)->activeSelf());
  Deliver(ClPacket::ActivateEntity, [](MyWriter& w) { w.WriteInt32(2); });
  EXPECT_TRUE(Place(2)->activeSelf());
  EXPECT_FALSE(Place(1)->activeSelf());
  // A place the client does not have changes nothing.
  engine::LogCapture log;
  // Numbers past the end and below zero are both tried, as each needs its own bound. Place 2 must
  // stay both visible and the parent for later activations.
  Deliver(ClPacket::ActivateEntity, [](MyWriter& w) { w.WriteInt32(7); });
  Deliver(ClPacket::ActivateEntity, [](MyWriter& w) { w.WriteInt32(-1); });
  EXPECT_TRUE(Place(2)->activeSelf());
  EXPECT_EQ(m->activateParent.Get(), Place(2)->transform());
}

TEST_F(Replication, AHiddenEntityStillTakesRelocateSpawnAndRestore) {
  Deliver(ClPacket::AddEntity, [](MyWriter& w) { Crate(w, 5); });
  ShEntity* e = EntityCollections::FindByID(5);
  // The part shared by the three messages: ID, position, rotation. Spawn and Restore add a place
  // number after it, Relocate does not.
  auto pose = [](MyWriter& w, int32_t id, engine::Vector3 at) {
    w.WriteInt32(id);
    w.WriteVector3(at);
    w.WriteQuaternion(engine::Quaternion::Identity());
  };
  Deliver(ClPacket::Relocate, [&](MyWriter& w) { pose(w, 5, {1, 0, 0}); });
  EXPECT_EQ(e->transform()->position(), (engine::Vector3{1, 0, 0}));
  Deliver(ClPacket::Spawn, [&](MyWriter& w) {
    pose(w, 5, {2, 0, 0});
    w.WriteInt32(1);
  });
  EXPECT_TRUE(e->gameObject()->activeSelf());
  EXPECT_EQ(e->transform()->parent(), Place(1)->transform());
  Deliver(ClPacket::DeactivateEntity, [](MyWriter& w) { w.WriteInt32(5); });
  Deliver(ClPacket::Restore, [&](MyWriter& w) {
    pose(w, 5, {3, 0, 0});
    w.WriteInt32(2);
  });
  EXPECT_TRUE(e->gameObject()->activeSelf());
  EXPECT_EQ(e->transform()->parent(), Place(2)->transform());
  EXPECT_EQ(e->transform()->position(), (engine::Vector3{3, 0, 0}));
  // A place the client has not: nothing moves.
  engine::LogCapture log;
  // The position stays at x = 3 rather than 4, so the place is checked before the pose is applied.
  Deliver(ClPacket::Restore, [&](MyWriter& w) {
    pose(w, 5, {4, 0, 0});
    w.WriteInt32(99);
  });
  EXPECT_EQ(e->transform()->position(), (engine::Vector3{3, 0, 0}));
  EXPECT_TRUE(log.Contains("[CLIENT] No place 99"));
  // An ID no entity has: ignored without a word.
  log.Clear();
  Deliver(ClPacket::Relocate, [&](MyWriter& w) { pose(w, 77, {9, 9, 9}); });
  EXPECT_TRUE(log.Lines().empty());
}

// A pose that is no number moves nothing, whichever message brings it.
TEST_F(Replication, APoseThatIsNoNumberIsRefused) {
  Deliver(ClPacket::AddEntity, [](MyWriter& w) { Crate(w, 5); });
  ShEntity* e = EntityCollections::FindByID(5);
  ASSERT_NE(e, nullptr);
  // Moves the crate off the origin first, so that a pose left alone at x = 1 differs from one
  // reset to zero.
  Deliver(ClPacket::Relocate, [&](MyWriter& w) {
    w.WriteInt32(5);
    w.WriteVector3({1, 0, 0});
    w.WriteQuaternion(engine::Quaternion::Identity());
  });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  engine::LogCapture log;
  // Three bad poses times three messages. The last pose has a good position, x = 2, with a bad
  // rotation: the crate must stay at x = 1, so a pose is taken whole or not at all.
  for (auto [at, facing] :
       {std::pair{engine::Vector3{nan, 0, 0}, engine::Quaternion::Identity()},
        std::pair{engine::Vector3{0, inf, 0}, engine::Quaternion::Identity()},
        std::pair{engine::Vector3{2, 0, 0}, engine::Quaternion{nan, 0, 0, 1}}}) {
    for (ClPacket id : {ClPacket::Relocate, ClPacket::Spawn, ClPacket::Restore}) {
      Deliver(id, [&](MyWriter& w) {
        w.WriteInt32(5);
        w.WriteVector3(at);
        w.WriteQuaternion(facing);
        // Place 1 exists, so a refused Spawn or Restore is down to the pose and not the place.
        if (id != ClPacket::Relocate) w.WriteInt32(1);
      });
      EXPECT_EQ(e->transform()->position(), (engine::Vector3{1, 0, 0})) << static_cast<int>(id);
      EXPECT_EQ(e->transform()->rotation(), engine::Quaternion::Identity());
    }
  }
  EXPECT_TRUE(log.Contains("to no place refused"));
}

TEST_F(Replication, ASecondEntityUnderALiveIdIsRefused) {
  Deliver(ClPacket::AddEntity, [](MyWriter& w) { Crate(w, 5); });
  ShEntity* first = EntityCollections::FindByID(5);
  Deliver(ClPacket::AddEntity, [](MyWriter& w) { Crate(w, 5); });
  // The same pointer shows that the first crate was neither replaced nor removed by the second
  // record.
  EXPECT_EQ(EntityCollections::FindByID(5), first);
}

TEST_F(Replication, ARecordCutShortLeavesNoObjectBehind) {
  engine::Scene* scene = m->gameObject()->scene();
  // The scene already holds the client's own objects, so the count is compared with this one and
  // not with zero.
  const size_t before = scene->objectCount();
  Deliver(ClPacket::AddEntity, [](MyWriter& w) {
    w.WriteInt32(Util::GetPrefabIndex("Crate"));
    w.WriteInt32(5);  // the class data is missing
  });
  EXPECT_EQ(EntityCollections::FindByID(5), nullptr);
  // Ends the frame before counting, so that an object whose removal waits for the end of the frame
  // is gone by then.
  scene->EndFrame();
  EXPECT_EQ(scene->objectCount(), before);
}

TEST_F(Replication, SmoothUpdatesOfEntitiesThatDoNotSmoothAreSkipped) {
  Deliver(ClPacket::AddEntity, [](MyWriter& w) { Crate(w, 5); });
  Deliver(ClPacket::UpdateSmooth, [](MyWriter& w) {
    // ID 5 is a crate, which does not smooth, and 77 belongs to no entity. Neither record may move
    // anything, so the crate stays at the origin instead of going to (9, 9, 9), and no game
    // message appears.
    for (int32_t id : {5, 77}) {
      w.WriteInt32(id);
      w.WriteVector3({9, 9, 9});
      w.WriteQuaternion(engine::Quaternion::Identity());
    }
  });
  EXPECT_EQ(EntityCollections::FindByID(5)->transform()->position(), (engine::Vector3{}));
  EXPECT_TRUE(f.app->clManager().gameMessage.empty());
}

}  // namespace
}  // namespace qw
