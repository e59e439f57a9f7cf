#include "entities/mapobjects/Markers.h"

#include <gtest/gtest.h>

#include "tests/world/FakeMapScene.h"
#include "world/Parameters.h"

namespace qw {
namespace {

TEST(Markers, NamesComeFromTheRecordAndGoBackIntoIt) {
  test::FakeMapScene fake;
  auto* spawn = fake.scene().CreateObject("Spawn")->AddComponent<SpawnLocation>();
  auto* marker = fake.scene().CreateObject("Marker")->AddComponent<MapMarker>();
  EXPECT_EQ(spawn->locationName, "Location");
  EXPECT_TRUE(marker->locationName.empty());
  EXPECT_FALSE(spawn->SendInitial());
  EXPECT_TRUE(marker->SendInitial());

  SpawnLocationParameters s;
  s.locationName = "Harbour";
  spawn->ApplyParameters(s, fake);
  MapMarkerParameters m;
  m.locationName = "Town Hall";
  marker->ApplyParameters(m, fake);
  EXPECT_EQ(dynamic_cast<SpawnLocationParameters&>(*spawn->Parameters()).locationName, "Harbour");
  EXPECT_EQ(dynamic_cast<MapMarkerParameters&>(*marker->Parameters()).locationName, "Town Hall");
}

}  // namespace
}  // namespace qw
