// The world messages from the server's bytes: apartment copies bought, sold
// and removed (later places shift down, entities inside survive), territory
// news, and the server's time settings, which must leave a working clock.
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/mapobjects/Door.h"
#include "tests/client/handlers/HandlerFixture.h"
#include "world/ApartmentPlace.h"
#include "world/ShManager.h"

namespace qw {
namespace {

// Feeds world messages to a client that starts with the exterior and two interiors, and checks the
// place list, the entities inside, the owned apartments and the clock. Clone adds a copy of an
// interior under a given index. Messages name places by index, so removing one changes what the
// later indexes mean. An owned apartment is an entry with the door entity as key and the place as
// value, and that value may be null. Settings that must be refused follow an accepted one, so a
// kept value can be told from a replaced one.
struct WorldHandlers : test::HandlerTest {
  void Clone(int32_t source, int32_t copy, int32_t key) {
    Deliver(ClPacket::CloneInterior, [&](MyWriter& w) {
      w.WriteInt32(source);
      w.WriteInt32(copy);
      w.WriteInt32(key);
    });
  }
};

TEST_F(WorldHandlers, ARemovedCopyShiftsTheLaterPlacesAndKeepsItsEntities) {
  ASSERT_EQ(sm->places.size(), 3u);
  // Each copy's index is the next free one at the end of the list, 3 to 6; the keys run from 0 to
  // 3.
  for (int32_t copy : {3, 4, 5, 6}) Clone(1, copy, copy - 3);
  ASSERT_EQ(sm->places.size(), 7u);
  // Kept as a pointer to show later that the same object moved from index 6 to 5 and was not built
  // anew.
  Place* sixth = sm->places[6].get();

  ShPlayer* me = AddPlayer(10, true, "Ann");
  // Puts Ann inside the copy at index 5, whose object becomes her parent.
  Deliver(ClPacket::Spawn, [](MyWriter& w) {
    w.WriteInt32(10);
    w.WriteVector3({1, -600, 1});
    w.WriteQuaternion(engine::Quaternion::Identity());
    w.WriteInt32(5);
  });
  ASSERT_EQ(me->transform()->parent(), sm->places[5]->object()->transform());
  Deliver(ClPacket::BuyApartment, [](MyWriter& w) {
    w.WriteInt32(10);  // any entity stands for the apartment here
    w.WriteInt32(5);
  });
  EXPECT_EQ(me->ownedApartments.at(me), sm->places[5].get());
  EXPECT_EQ(Messages().back(), "Apartment bought!");

  Deliver(ClPacket::DestroyApartment, [](MyWriter& w) { w.WriteInt32(5); });
  ASSERT_EQ(sm->places.size(), 6u);
  EXPECT_EQ(sm->places[5].get(), sixth);
  ASSERT_EQ(EntityCollections::FindByID(10), me);
  // She is detached from the place, so its removal does not take her along, and she keeps her
  // position in the world.
  EXPECT_EQ(me->transform()->parent(), nullptr);
  EXPECT_EQ(me->GetPosition(), (engine::Vector3{1, -600, 1}));
  // The entry itself stays, since at would throw without it; only its value is cleared.
  EXPECT_EQ(me->ownedApartments.at(me), nullptr) << "no pointer to the removed place";

  // The exterior, interiors and places the client lacks are not copies.
  engine::LogCapture log;
  // The negative index has to be caught as well as the one past the end, before either is used on
  // the list.
  for (int32_t index : {0, 1, 40, -2})
    Deliver(ClPacket::DestroyApartment, [&](MyWriter& w) { w.WriteInt32(index); });
  EXPECT_EQ(sm->places.size(), 6u);
  EXPECT_TRUE(log.Contains("[CLIENT] Place 1 is no apartment copy"));
  EXPECT_TRUE(log.Contains("[CLIENT] No place 40"));

  // A place that is no copy records the apartment without one.
  Deliver(ClPacket::BuyApartment, [](MyWriter& w) {
    w.WriteInt32(10);
    w.WriteInt32(1);
  });
  EXPECT_EQ(me->ownedApartments.at(me), nullptr);
  Deliver(ClPacket::SellApartment, [](MyWriter& w) { w.WriteInt32(10); });
  // Selling erases the entry, unlike the removal of a place, which only clears its value.
  EXPECT_TRUE(me->ownedApartments.empty());
  EXPECT_EQ(Messages().back(), "Property sold!");
}

TEST_F(WorldHandlers, ABoughtGarageIsCalledAGarage) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  Deliver(ClPacket::AddEntity, [](MyWriter& w) {
    w.WriteInt32(Util::GetPrefabIndex("ApartmentDoor"));
    w.WriteInt32(20);
    w.WriteString("{}");
    w.WriteVector3({1, 1, 1});  // scale
    w.WriteInt32(100);          // limit
  });
  auto* door = EntityCollections::FindByID<ShApartment>(20);
  ASSERT_NE(door, nullptr);
  // The same door is bought twice, and the text follows isGarage as it stands when the message
  // arrives.
  for (auto [garage, text] : {std::pair{false, "Apartment bought!"}, {true, "Garage bought!"}}) {
    door->isGarage = garage;
    Deliver(ClPacket::BuyApartment, [](MyWriter& w) {
      w.WriteInt32(20);
      w.WriteInt32(1);
    });
    EXPECT_EQ(Messages().back(), text);
    // Place 1 is an interior and no copy, so the entry has no place; only the presence of the key
    // is checked.
    EXPECT_TRUE(me->ownedApartments.contains(door));
  }
}

TEST_F(WorldHandlers, AScaleThatIsNoNumberIsIgnored) {
  Deliver(ClPacket::AddEntity, [](MyWriter& w) {
    w.WriteInt32(Util::GetPrefabIndex("ApartmentDoor"));
    w.WriteInt32(21);
    w.WriteString("{}");
    w.WriteVector3({1, 1, 1});  // scale
    w.WriteInt32(100);          // limit
  });
  auto* door = EntityCollections::FindByID<ShScalable>(21);
  ASSERT_NE(door, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The good scale comes first and the other two must leave it alone. One bad component spoils the
  // whole vector: {nan, 1, 1} may not set y and z to 1.
  for (engine::Vector3 scale :
       {engine::Vector3{2, 3, 4}, engine::Vector3{nan, 1, 1}, engine::Vector3{1, inf, 1}}) {
    Deliver(ClPacket::SetScale, [&](MyWriter& w) {
      w.WriteInt32(21);
      w.WriteVector3(scale);
    });
    EXPECT_EQ(door->MainT()->localScale(), (engine::Vector3{2, 3, 4}));
  }
}

TEST_F(WorldHandlers, TerritoryNews) {
  Deliver(ClPacket::TerritoryStats, [](MyWriter& w) {
    w.WriteInt32(3);
    w.WriteInt32(12);
    w.WriteInt32(95);
  });
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Defender lives: 3 Attacker lives: 12 Timeleft: 95"});
}

TEST_F(WorldHandlers, TimeSettingsThatWouldBreakTheClockAreRefused) {
  auto info = [&](float day, float scale) {
    Deliver(ClPacket::TimeInfo, [&](MyWriter& w) {
      w.WriteSingle(day);
      w.WriteSingle(scale);
    });
  };
  // An accepted setting, which the refused ones below must leave in force.
  info(600, 2);
  engine::LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each pair has one bad half, and the good half must be refused with it: {0, 1} may not set the
  // time scale to 1. Tiny scales above zero are refused too, although zero itself is accepted
  // below.
  for (auto [day, scale] :
       {std::pair{0.0f, 1.0f}, std::pair{-5.0f, 1.0f}, std::pair{nan, 1.0f},
        std::pair{600.0f, -1.0f}, std::pair{600.0f, nan}, std::pair{600.0f, 1e9f},
        std::pair{600.0f, 1e-30f}, std::pair{600.0f, 1e-9f}, std::pair{600.0f, 1e-4f}}) {
    info(day, scale);
    EXPECT_FLOAT_EQ(sm->dayLength, 600);
    EXPECT_FLOAT_EQ(engine::Time::Get().timeScale(), 2);
  }
  EXPECT_TRUE(log.Contains("refused"));
  // Time may stop; the physics step stays a step.
  info(600, 0);
  EXPECT_FLOAT_EQ(engine::Time::Get().timeScale(), 0);
  // With a step of zero the physics would never move forward, so the step may not simply follow
  // the scale down.
  EXPECT_GT(engine::Time::Get().fixedDeltaTime(), 0);
  // The clock is reached through a static call and outlasts this test, so ordinary values are put
  // back for those that follow.
  info(SceneManager::defaultDayLength, 1);
}

}  // namespace
}  // namespace qw
