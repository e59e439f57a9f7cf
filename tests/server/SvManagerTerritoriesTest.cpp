// The server's 200 m territory grid.
#include <gtest/gtest.h>

#include "entities/mapobjects/MapObjectClasses.h"
#include "entities/mapobjects/Territory.h"
#include "server/SvManager.h"
#include "tests/support/EntityFakes.h"
#include "tests/support/StandInParts.h"
#include "tests/support/StandInWorld.h"

namespace qw {
namespace {

// On both axes cell n runs from 200n - 100 up to, but not including, 200n + 100, so the index is
// floor((v + 100) / 200): 100 gives 1, -100 gives 0 and -300.1 gives -2.
TEST(TerritoryGrid, CellsAreCentredOnMultiplesOf200m) {
  struct Case {
    float x, z;
    SectorCell cell;
  };
  const Case cases[] = {
      {0, 0, {0, 0}},   {-100, 0, {0, 0}}, {-100.1f, 0, {-1, 0}},        {99.9f, 0, {0, 0}},
      {100, 0, {1, 0}}, {0, 300, {0, 2}},  {-299.9f, -300.1f, {-1, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.z));
    EXPECT_EQ(SvManager::GetTerritoryFloor({c.x, 7, c.z}), c.cell);
  }
}

struct ServerTerritories : test::ServerWorldFixture {
  StandInWorld world;
  StandInParts parts;
  SvManager* sv = nullptr;

  void SetUp() override {
    test::ServerWorldFixture::SetUp();
    RegisterPropertyClasses();
    sv = shm->gameObject()->AddComponent<SvManager>(ServerServices{&world, &parts, nullptr});
  }
  // Makes, activates and then adds a territory, so the order of calls to this helper decides which
  // of two territories in one cell holds it.
  ShTerritory* Territory(engine::Vector3 at) {
    auto* t = Make<ShTerritory, SvTerritory>("Territory", Exterior(), at);
    t->gameObject()->SetActive(true);
    sv->AddNewEntityExisting(t, false);
    return t;
  }
};

TEST_F(ServerTerritories, TheTerritoryInitialisedLastHoldsItsCell) {
  ShTerritory* first = Territory({10, 0, 10});
  ShTerritory* other = Territory({250, 0, 0});
  EXPECT_EQ(sv->GetTerritory({-99, 0, 99}), first);
  EXPECT_EQ(sv->GetTerritory({150, 0, 0}), other);
  // z = 150 falls in cell (0, 1), where no territory was placed.
  EXPECT_EQ(sv->GetTerritory({0, 0, 150}), nullptr);
  // Lies in cell (0, 0) like first and takes it over. The entry is replaced, not added, so the
  // count stays at 2.
  ShTerritory* second = Territory({-50, 0, 60});
  EXPECT_EQ(sv->GetTerritory({0, 0, 0}), second);
  EXPECT_EQ(sv->Territories().size(), 2u);
}

}  // namespace
}  // namespace qw
