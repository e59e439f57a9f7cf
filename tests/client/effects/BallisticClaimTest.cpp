// A ballistic shot on a client started as the program starts it (the
// shipped templates, a simulated clock, the physics stepping the
// projectile): the local player's rifle bullet that strikes another player
// claims the hit with CheckBallistic, read as bytes on a recording host;
// a bullet whose shooter put the rifle away, or another player's bullet,
// claims nothing.
#include <gtest/gtest.h>

#include "client/effects/EffectPools.h"
#include "client/effects/Tracer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/time/Time.h"
#include "entities/core/ItemClientService.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "entities/items/ShGun.h"
#include "tests/client/handlers/HandlerFixture.h"
#include "tests/support/RecordingNetHost.h"

namespace qw {
namespace {

using engine::Vector3;

struct BallisticClaim : test::HandlerTest {
  std::shared_ptr<engine::SimulatedClock> clock = std::make_shared<engine::SimulatedClock>(100);
  test::RecordingNetHost* net = nullptr;
  ShPlayer* me = nullptr;
  ShPlayer* other = nullptr;
  int32_t rifle = 0;

  void SetUp() override {
    engine::Time::Get().UseClock(clock);
    HandlerTest::SetUp();
    ShManager::isClient = true;
    auto host = std::make_unique<test::RecordingNetHost>();
    net = host.get();
    ShManager::Current()->host = std::move(host);
    ShManager::Current()->connection = 1;
    // Ground to stand on, so the players keep their places.
    engine::GameObject* ground = sm->gameObject()->scene()->CreateObject("Ground");
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->size = {100, 1, 100};
    me = AddPlayer(10, true, "Me");
    other = AddPlayer(11, false, "Other");
    ASSERT_TRUE(me && other);
    for (ShPlayer* p : {me, other}) {
      p->Go()->SetActive(true);
      p->health = p->maxStat;
    }
    other->MainT()->SetPosition({0, 0, 12});
    rifle = Util::GetPrefabIndex("Rifle");
    for (ShPlayer* p : {me, other}) {
      p->AddToMyItems(rifle, 1, false);
      ASSERT_TRUE(p->SetEquipable(rifle, true));
    }
    Run(0.1);
    net->sent.clear();
  }
  void TearDown() override {
    HandlerTest::TearDown();
    engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>());
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.02) {
      clock->Advance(0.02);
      f.app->Frame();
    }
  }
  // The shot as the rifle hands it to the client: from the shooter's
  // origin toward the target's chest.
  void Shoot(ShPlayer& shooter, ShPlayer& target, uint8_t burst) {
    const Vector3 from = shooter.GetOrigin();
    const Vector3 to = target.GetPosition() + Vector3{0, 1.5f, 0};
    auto* gun = dynamic_cast<ShBallistic*>(shooter.curEquipable.Get());
    ASSERT_TRUE(gun);
    ItemClientService::Current()->LaunchTracer(shooter, burst, (to - from).Normalized(),
                                               gun->muzzleVelocity, gun->range);
  }
  // The CheckBallistic requests sent so far.
  std::vector<test::SentPacket> Claims() const {
    std::vector<test::SentPacket> out;
    for (const auto& p : net->sent)
      if (!p.bytes.empty() && p.bytes[0] == static_cast<uint8_t>(SvPacket::CheckBallistic))
        out.push_back(p);
    return out;
  }
};

TEST_F(BallisticClaim, TheLocalPlayersBulletClaimsItsHitOnce) {
  ASSERT_TRUE(Tracer::BallisticOf()) << "installed by the client's start";
  me->fireIndex = 7;
  Shoot(*me, *other, 3);
  Run(0.5);
  const auto claims = Claims();
  ASSERT_EQ(claims.size(), 1u);
  // id 101, the target's ID (32-bit, little-endian), burst, fire index.
  EXPECT_EQ(claims[0].bytes, (std::vector<uint8_t>{101, 11, 0, 0, 0, 3, 7}));
  EXPECT_EQ(claims[0].delivery, engine::Delivery::Reliable);
  Run(0.5);
  EXPECT_EQ(Claims().size(), 1u) << "one hit per bullet";
}

TEST_F(BallisticClaim, NoClaimWithoutTheRifleInHandOrForAnothersBullet) {
  const Vector3 otherAt = other->GetPosition();
  Shoot(*other, *me, 0);
  Run(0.5);
  EXPECT_LT((other->GetPosition() - otherAt).Magnitude(), 0.1f) << "standing where it was";
  EXPECT_TRUE(Claims().empty()) << "another player's bullet is claimed by its own client";

  Shoot(*me, *other, 1);
  ASSERT_TRUE(me->SetEquipable(me->HandsIndex(), true));  // switched before it lands
  Run(0.5);
  EXPECT_TRUE(Claims().empty()) << "no ballistic weapon held at the contact";
}

}  // namespace
}  // namespace qw
