// The transport messages from the server's bytes on a headless client with
// the shipped templates: lock and sale state, ownership, explosions and the
// smoke and fire of a damaged vehicle and the skid trails of a driven one
// from the effect pools.
#include "client/effects/EffectPools.h"
#include "entities/transports/ClTransport.h"
#include "entities/transports/ShTransport.h"
#include "tests/client/handlers/HandlerFixture.h"

namespace qw {
namespace {

struct TransportHandlers : test::HandlerTest {
  ShTransport* Car(int32_t id) {
    Deliver(ClPacket::AddEntity, [&](MyWriter& w) {
      w.WriteInt32(Util::GetPrefabIndex("Sedan"));
      w.WriteInt32(id);
      w.WriteString("{}");
    });
    return EntityCollections::FindByID<ShTransport>(id);
  }
  void State(int32_t id, uint8_t state) {
    Deliver(ClPacket::TransportState, [&](MyWriter& w) {
      w.WriteInt32(id);
      w.WriteByte(state);
    });
  }
};

TEST_F(TransportHandlers, StateAndOwnerReachTheSharedModel) {
  ShPlayer* me = AddPlayer(10, true, "Ann");
  ShTransport* car = Car(20);
  ASSERT_TRUE(car && car->clTransport);
  State(20, 2);
  EXPECT_EQ(car->state, EntityState::ForSale);
  State(20, 3);  // no such state
  State(21, 0);  // no such vehicle
  EXPECT_EQ(car->state, EntityState::ForSale);
  EXPECT_EQ(Unread(), 0u);
  Deliver(ClPacket::TransportOwner, [](MyWriter& w) { w.WriteInt32(20); });
  EXPECT_EQ(car->Owner(), me);
  EXPECT_EQ(me->ownedTransports.count(car), 1u);
}

TEST_F(TransportHandlers, ExplosionsSmokeAndFireComeFromThePools) {
  ShTransport* car = Car(20);
  ASSERT_TRUE(car && car->clTransport && Util::destroyEffects[1] && Util::smokeTrailBuffer &&
              Util::fireEffectBuffer);
  const auto active = [](const BaseBuffer* b) { return b->pool().CountActive(); };
  const int booms = active(Util::destroyEffects[1]);
  Deliver(ClPacket::Explode, [](MyWriter& w) { w.WriteInt32(20); });
  EXPECT_EQ(active(Util::destroyEffects[1]), booms + 1);

  struct Case {
    float health;
    int smoke, fire;
  } cases[] = {{car->maxStat * 0.4f, 1, 0}, {0, 0, 1}, {car->maxStat, 0, 0}};
  for (const Case& c : cases) {
    car->health = c.health;
    car->clTransport->ClUpdateHealth(c.health, false);
    EXPECT_EQ(active(Util::smokeTrailBuffer), c.smoke) << c.health;
    EXPECT_EQ(active(Util::fireEffectBuffer), c.fire) << c.health;
  }
}

TEST_F(TransportHandlers, ADrivenCarHoldsOneSkidTrailPerWheelUntilItTurnsOff) {
  ShTransport* car = Car(20);
  ASSERT_TRUE(car && car->clTransport && Util::skidMarkBuffer);
  const int before = Util::skidMarkBuffer->pool().CountActive();
  car->clTransport->TurnOn();
  EXPECT_EQ(Util::skidMarkBuffer->pool().CountActive(), before + 4);
  car->clTransport->TurnOn();  // already holding them
  EXPECT_EQ(Util::skidMarkBuffer->pool().CountActive(), before + 4);
  car->clTransport->TurnOff();
  EXPECT_EQ(Util::skidMarkBuffer->pool().CountActive(), before);
}

}  // namespace
}  // namespace qw
