#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "entities/hazards/Hazards.h"
#include "foundation/UtilRandom.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/EntityRecords.h"
#include "world/SceneMap.h"

namespace qw {
namespace {

struct HazardsTest : test::ServerWorldFixture {
  void SetUp() override {
    ServerWorldFixture::SetUp();
    RegisterHazardClasses();
  }
  // A human held where it stands (players are bodies that would fall).
  ShPlayer* Standing(const std::string& name, engine::PeerId peer, engine::Vector3 at) {
    ShPlayer* p = Human(name, peer, at);
    if (auto* rb = p->gameObject()->GetComponent<engine::Rigidbody>()) rb->SetKinematic(true);
    return p;
  }
  std::vector<std::pair<DamageIndex, float>>& DamageOf(ShPlayer* p) {
    return static_cast<test::FakeServerPlayer*>(p->svEntity)->damage;
  }
  SvFire* Fire(engine::Vector3 at = {}) {
    auto* f = Make<ShFire, SvFire>("Fire", Exterior(), at);
    // On the fire layer, as fires are: a ray cast down must not find the
    // fire's own box.
    f->gameObject()->SetLayer(LayerIndex::fire);
    f->gameObject()->SetActive(true);
    Add(f, false);
    return static_cast<SvFire*>(f->svEntity);
  }
  // Six static walls around the point 6 m above the origin, 4 m away: a
  // spreading ray from there hits one whatever its direction.
  void Room() {
    const engine::Vector3 c{0, 6, 0};
    const engine::Vector3 sides[] = {{4, 0, 0},  {-4, 0, 0}, {0, 4, 0},
                                     {0, -4, 0}, {0, 0, 4},  {0, 0, -4}};
    for (engine::Vector3 s : sides) {
      engine::GameObject* o = scene.CreateObject("Wall");
      o->transform()->SetPosition(c + s);
      engine::Vector3 size{10, 10, 10};
      for (int i = 0; i < 3; ++i)
        if (s[i] != 0) size[i] = 0.5f;
      o->AddComponent<engine::BoxCollider>()->size = size;
    }
  }
};

TEST_F(HazardsTest, DeathZoneStartsAtTheMapDiagonalAndShrinksToZero) {
  SceneMap::Of(*sm).map().bounds = engine::Bounds({0, 0, 0}, {300, 40, 400});
  auto* zone = Make<ShDeathZone, SvDeathZone>("DeathZone", Exterior());
  zone->gameObject()->SetActive(true);
  Add(zone);
  EXPECT_NEAR(zone->radius, 501.6f, 0.05f);
  const auto [entity, own] = test::ReadRecords<msg::cl::EntityRecord, msg::cl::DeathZoneRecord>(
      test::AddEntityBytes(*zone->svEntity));
  EXPECT_EQ(own.radius, zone->radius);

  zone->radius = 1;
  zone->deltaRate = -2;
  zone->Shrink(0.25f);
  EXPECT_EQ(zone->radius, 0.5f);
  zone->Shrink(0.25f);
  EXPECT_EQ(zone->radius, 0);
  zone->Shrink(0.25f);
  EXPECT_EQ(zone->radius, 0);
}

TEST_F(HazardsTest, DeathZoneHurtsHumansOutsideItsRadiusEveryThreeSeconds) {
  ShPlayer* out = Standing("out", 1, {10, 0, 0});
  ShPlayer* in = Standing("in", 2, {9.8f, 0, 0});
  auto* zone = Make<ShDeathZone, SvDeathZone>("DeathZone", Exterior());
  static_cast<SvDeathZone*>(zone->svEntity)->damageAmount = 7;
  zone->gameObject()->SetActive(true);
  Add(zone);
  zone->radius = 9.9f;
  Advance(2.9);
  EXPECT_TRUE(DamageOf(out).empty());
  Advance(0.15);
  ASSERT_EQ(DamageOf(out).size(), 1u);
  EXPECT_EQ(DamageOf(out)[0], (std::pair{DamageIndex::Null, 7.0f}));
  EXPECT_TRUE(DamageOf(in).empty());
  Advance(3);
  EXPECT_EQ(DamageOf(out).size(), 2u);
  EXPECT_TRUE(DamageOf(in).empty());
}

TEST_F(HazardsTest, FireSpreadsEveryFiveSecondsPlusTheFiresBurning) {
  Room();
  SvFire* first = Fire();
  EXPECT_EQ(first->period, 6);
  EXPECT_EQ(core->fires.size(), 1u);
  for (int i = 0; i < 3; ++i) Fire({50.0f + 10 * i, 0, 0});
  SvFire* fifth = Fire({0, 0, 0.1f});
  EXPECT_EQ(fifth->period, 10);
  // The first fire (in its room) asks for a new one every 6 s; the fifth,
  // also in the room, every 10 s; the others hit nothing.
  core->firesAsked.clear();
  const double start = engine::Time::Get().time();
  for (int i = 0; i < 30 * 25 + 5; ++i) Advance(0.04);
  int firstCount = 0;
  for (const auto& f : core->firesAsked) {
    const double t = f.time - start;
    const double sixes = std::round(t / 6), tens = std::round(t / 10);
    EXPECT_TRUE(std::abs(t - sixes * 6) < 0.3 || std::abs(t - tens * 10) < 0.3) << t;
    firstCount += std::abs(t - sixes * 6) < 0.3;
  }
  // 30 s: five spreads of the first fire (one shared with the fifth at 30).
  EXPECT_EQ(core->firesAsked.size(), 5u + 3u);
  EXPECT_GE(firstCount, 5);
  first->Destroy();
  EXPECT_EQ(core->fires.size(), 4u);
}

TEST_F(HazardsTest, DamageAreaHurtsPlayersInRangeEverySecond) {
  ShPlayer* near = Standing("near", 1, {2, 0, 0});
  ShPlayer* far = Standing("far", 2, {8, 0, 0});
  SvFire* fire = Fire();
  fire->radius = 5;
  fire->damageAmount = 3;
  Advance(0.9);
  EXPECT_TRUE(DamageOf(near).empty());
  Advance(0.15);
  ASSERT_EQ(DamageOf(near).size(), 1u);
  EXPECT_EQ(DamageOf(near)[0], (std::pair{DamageIndex::Random, 3.0f}));
  EXPECT_TRUE(DamageOf(far).empty());
}

TEST_F(HazardsTest, FireUnderWaterGoesOutWithinASecond) {
  SvFire* fire = Fire({0, -50, 0});
  const int32_t id = fire->entity->ID;
  EXPECT_EQ(core->fires.size(), 1u);
  Advance(1.05);
  EXPECT_EQ(EntityCollections::FindByID(id), nullptr);
  EXPECT_TRUE(core->fires.empty());
}

struct Bytes : test::ByteBuilder<Bytes> {};

// On a client the radius comes once with the add-entity data; the ring
// follows the shared shrinking and goes at 0.
TEST_F(HazardsTest, TheClientRingFollowsTheRadiusItWasSentAndGoesAtZero) {
  engine::GameObject* o = scene.CreateObject("DeathZone", Exterior());
  auto* zone = o->AddComponent<ShDeathZone>();
  auto* cl = o->AddComponent<ClDeathZone>();
  zone->LinkHalves();
  zone->deltaRate = -10;
  cl->Initialize();
  ASSERT_TRUE(cl->particles);

  for (float sent : {std::numeric_limits<float>::quiet_NaN(), -3.0f}) {
    Bytes data;
    data.Float(sent);
    MyReader r(data.b);
    ASSERT_TRUE(cl->ClEntityData(r));
    EXPECT_EQ(zone->radius, 0) << sent;
  }
  Bytes data;
  data.Float(20);
  MyReader r(data.b);
  ASSERT_TRUE(cl->ClEntityData(r));
  EXPECT_EQ(zone->radius, 20);

  Advance(0.5);  // shrinks by 5 m
  engine::LineRenderer* ring = cl->particles.Get();
  EXPECT_TRUE(ring->gameObject()->activeSelf());
  ASSERT_EQ(ring->positions.size(), size_t{ClDeathZone::kRingPoints});
  for (const engine::Vector3& p : ring->positions)
    EXPECT_NEAR(std::hypot(p.x, p.z), zone->radius, 1e-3f);
  EXPECT_NEAR(zone->radius, 15, 1e-3f);
  Advance(2);
  EXPECT_EQ(zone->radius, 0);
  EXPECT_FALSE(ring->gameObject()->activeSelf());
}

}  // namespace
}  // namespace qw
