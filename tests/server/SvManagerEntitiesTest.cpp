// Entity creation on the server, on the real entity core.
#include <gtest/gtest.h>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "entities/hazards/Hazards.h"
#include "server/ManagerWorld.h"
#include "server/SvManager.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"
#include "world/Template.h"

namespace qw {
namespace {

struct ServerEntities : test::ServerWorldFixture {
  StandInWorld world;
  StandInParts parts;
  SvManager* sv = nullptr;
  // Null when the text does not parse, which is why the tests that build from it assert on it
  // first.
  std::shared_ptr<const Template> crate = Template::ParseText(
      R"({"name": "Crate", "sh": {"class": "ShEntity"},
          "sv": {"class": "SvEntity"}})",
      "Crate.json");

  void SetUp() override {
    // Has to run first: shm, used on the next line, comes from the base fixture.
    test::ServerWorldFixture::SetUp();
    sv = shm->gameObject()->AddComponent<SvManager>(ServerServices{&world, &parts, nullptr});
  }
  ShEntity* Live(const std::string& name) {
    ShEntity* e = Make(name, Exterior());
    sv->AddNewEntityExisting(e, false);
    return e;
  }
};

// Five entities take 1 to 5. After 3 and then 5 are freed, the next two take those numbers in that
// order. With nothing left to reuse and five alive again, the last one gets 5 + 1 = 6.
TEST_F(ServerEntities, IDsReuseFreedOnesOldestFirstThenCountPlusOne) {
  std::vector<ShEntity*> e;
  for (int i = 0; i < 5; ++i) e.push_back(Live("E" + std::to_string(i)));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(e[i]->ID, i + 1);
  e[2]->Destroy();  // ID 3
  e[4]->Destroy();  // ID 5
  EXPECT_EQ(Live("A")->ID, 3);
  EXPECT_EQ(Live("B")->ID, 5);
  EXPECT_EQ(Live("C")->ID, 6);
}

TEST_F(ServerEntities, NewCopiesGoIntoLivePlacesOnlyAndRecordALiveSpawner) {
  ASSERT_TRUE(crate);
  ShEntity* made = sv->AddNewEntity(crate, sm->places[0].get(), {5, 0, 5}, {}, true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name(), "Crate");
  EXPECT_EQ(made->index, Util::GetPrefabIndex("Crate"));  // from the template's name
  EXPECT_EQ(made->transform()->parent(), Exterior());
  EXPECT_GT(made->ID, 0);
  EXPECT_TRUE(made->GetComponent<SvEntity>()->respawnable);
  // Without a place the call gives back null, so callers have to check the result.
  EXPECT_EQ(sv->AddNewEntity(crate, nullptr, {}, {}, true), nullptr);

  ShPlayer* thrower = Human("ann", 7);
  // The last argument makes the spawner the thrower as well. AddFire, tested below, sets a spawner
  // but no thrower.
  ShEntity* thrown = sv->AddNewEntity(crate, sm->places[0].get(), {}, {}, false, thrower, true);
  ASSERT_NE(thrown, nullptr);
  EXPECT_EQ(thrown->GetComponent<SvEntity>()->spawner.Get(), thrower);
  EXPECT_EQ(thrown->GetComponent<SvEntity>()->thrower.Get(), thrower);
  EXPECT_FALSE(thrown->GetComponent<SvEntity>()->respawnable);
  // The spawner holds it, and lets it go when it is destroyed.
  auto* spawnerHalf = static_cast<test::FakeServerPlayer*>(thrower->svEntity);
  EXPECT_TRUE(spawnerHalf->spawnedEntities.contains(thrown));
  thrown->Destroy();
  EXPECT_FALSE(spawnerHalf->spawnedEntities.contains(thrown));

  // The private form: subscribers only, never respawnable.
  ShEntity* marker =
      sv->AddNewEntity(crate, sm->places[0].get(), {}, {}, std::vector<ShPlayer*>{thrower});
  // A list of players where the other calls have the respawnable flag selects this overload, which
  // takes no spawner.
  ASSERT_NE(marker, nullptr);
  auto* half = marker->GetComponent<SvEntity>();
  ASSERT_TRUE(half->subscribers);
  EXPECT_TRUE(half->subscribers->Contains(thrower));
  EXPECT_FALSE(half->respawnable);
  EXPECT_FALSE(half->spawner);
}

TEST_F(ServerEntities, DelayedCreationWaitsOnTheGameClock) {
  ASSERT_TRUE(crate);
  // The delayed call gets a prefab index instead of the template, so the crate must be findable in
  // the collections.
  sm->AddToCollections(crate);
  const auto before = EntityCollections::Entities().Count();
  sv->AddNewEntityDelay(Util::GetPrefabIndex("Crate"), 0, {1, 0, 1}, {}, true, 10);
  // 9 of the 10 pass with no change, then 9 + 2 = 11 is beyond the delay. Stepping over the exact
  // moment keeps clock rounding out of the result.
  Advance(9);
  EXPECT_EQ(EntityCollections::Entities().Count(), before);
  Advance(2);
  EXPECT_EQ(EntityCollections::Entities().Count(), before + 1);
}

TEST_F(ServerEntities, DroppedItemsLieOnTheGroundAndNeedOne) {
  ASSERT_TRUE(crate);
  sm->AddToCollections(crate);
  // Nothing below: nothing is dropped.
  EXPECT_EQ(sv->DropEntity(crate, sm->places[0].get(), {0, 1, 0}, {0, 0, 1}), nullptr);
  engine::GameObject* ground = scene.CreateObject("Ground");
  // A box of height 1 centred at y = -0.5 has its top face at y = 0, the lowest height accepted
  // below.
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->size = {100, 1, 100};
  // The forward ray misses; the one straight down finds the ground.
  ShEntity* dropped = sv->DropEntity(crate, sm->places[0].get(), {2, 1, 3}, {0, 0, 1});
  ASSERT_NE(dropped, nullptr);
  // x and z match the starting point (2, 1, 3), so the item landed straight below it and not
  // somewhere along the forward direction.
  EXPECT_NEAR(dropped->transform()->position().x, 2, 1e-4f);
  EXPECT_NEAR(dropped->transform()->position().z, 3, 1e-4f);
  EXPECT_GE(dropped->transform()->position().y, 0);
  EXPECT_FALSE(dropped->GetComponent<SvEntity>()->respawnable);
}

TEST_F(ServerEntities, MapEntitiesThatAreActiveBecomeLiveAndRespawnable) {
  ShEntity* active = Make("Active", Exterior());
  // Only this entity is switched on here; the other keeps the state Make left it in, and
  // registration must pass it over.
  active->gameObject()->SetActive(true);
  ShEntity* inactive = Make("Inactive", Apartment());
  // An object with no entity on it, standing among the entities that registration walks through.
  scene.CreateObject("Prop", Exterior());
  ManagerWorld(*shm, *sm).RegisterMapEntities(*sv);
  EXPECT_GT(active->ID, 0);
  EXPECT_TRUE(active->GetComponent<SvEntity>()->respawnable);
  EXPECT_TRUE(EntityCollections::Entities().Contains(active));
  EXPECT_FALSE(EntityCollections::Entities().Contains(inactive));
}

// The shipped fire template, with the hazard classes it names.
std::shared_ptr<const Template> ShippedFire() {
  // The classes must be known before the template that names them is parsed.
  RegisterHazardClasses();
  auto text = engine::ReadFile(std::filesystem::path(QW_SOURCE_DIR) / "content" / "Prefab" /
                               "Hazards" / "Fire.json");
  // Null stands for an unreadable file as well as for text that does not parse.
  return text ? Template::ParseText(*text, "Fire.json") : nullptr;
}

TEST_F(ServerEntities, FiresAreLitFromTheFireTemplateInThePlaceOfTheirNode) {
  {
    // Two failed calls leave a single line: the missing template is reported once, not at each
    // attempt.
    engine::LogCapture log;
    EXPECT_EQ(sv->AddFire({}, Exterior(), nullptr), nullptr);
    EXPECT_EQ(sv->AddFire({}, Exterior(), nullptr), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("No fire template \"Fire\""), std::string::npos);
  }
  auto fire = ShippedFire();
  ASSERT_TRUE(fire);
  // The misses above must not stick: once the template is in the collections, AddFire works.
  sm->AddToCollections(fire);
  ShPlayer* lighter = Human("ann", 7);
  ShEntity* inside = sv->AddFire({1, 2, 3}, Apartment(), lighter);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->transform()->parent(), Apartment());
  EXPECT_EQ(inside->transform()->position(), (engine::Vector3{1, 2, 3}));
  auto* half = inside->GetComponent<SvEntity>();
  EXPECT_FALSE(half->respawnable);
  EXPECT_EQ(half->spawner.Get(), lighter);
  EXPECT_FALSE(half->thrower);
  // It burns on the fire layer, beyond the reach of its own spreading rays.
  EXPECT_EQ(inside->gameObject()->layer(), LayerIndex::fire);
  EXPECT_TRUE(sv->fires.contains(inside));
  // Without a node: the exterior.
  ShEntity* outside = sv->AddFire({}, nullptr, nullptr);
  ASSERT_NE(outside, nullptr);
  EXPECT_EQ(outside->transform()->parent(), Exterior());
  EXPECT_EQ(sv->fires.size(), 2u);
  // Destroying a fire also takes it out of the manager's set, which goes from 2 to 1.
  inside->Destroy();
  EXPECT_EQ(sv->fires.size(), 1u);
}

}  // namespace
}  // namespace qw
