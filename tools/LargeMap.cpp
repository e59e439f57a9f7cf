/*
 * Lays out a square town centred on the origin as records of place 0 and turns them into map text.
 * LargeMapRecords hands a Place to Exterior, which appends the records to the shared list, and
 * LargeMapText writes each one as a line. The order of the calls sets the sibling indices, so a
 * record added early renumbers all that follow.
 */
#include "tools/LargeMap.h"

#include "tools/MapPlace.h"
#include "world/MapLine.h"

namespace qw::tools {

namespace {

constexpr int kRoadWidth = 12;
constexpr float kBuildingSide = 60, kBuildingHeight = 16;
// 90 degrees about y.
constexpr engine::Quaternion kTurned{0, 0.70710677f, 0, 0.70710677f};

// Centres the grid on zero: with 21 crossings 150 apart, index 0 gives -1500, 10 gives 0 and 20
// gives 1500.
float Coord(int i) {
  return static_cast<float>(i * kLargeMapSpacing - (kLargeMapGrid - 1) * kLargeMapSpacing / 2);
}

void Exterior(Place& p) {
  // 3000 between the outer crossings plus one spacing beyond them on each side, 3300 in all, so
  // the ground still reaches under the jail at -1560.
  const float extent = (kLargeMapGrid - 1) * kLargeMapSpacing + 2 * kLargeMapSpacing;
  p.Prop("Ground", {0, -0.5f, 0}, {extent, 1, extent});
  for (int i = 0; i < kLargeMapGrid; ++i)
    for (int j = 0; j < kLargeMapGrid; ++j)
      p.Prop("RoadCross", {Coord(i), 0.05f, Coord(j)}, {kRoadWidth, 0.1f, kRoadWidth});
  // 150 less one road width leaves 138, so a piece ends where the crossings' squares begin.
  const float length = kLargeMapSpacing - kRoadWidth;
  for (int i = 0; i < kLargeMapGrid - 1; ++i) {
    for (int j = 0; j < kLargeMapGrid; ++j) {
      const float mid = Coord(i) + kLargeMapSpacing / 2.0f;
      p.Prop("RoadStraight", {mid, 0.05f, Coord(j)}, {length, 0.1f, kRoadWidth});
      p.Prop("RoadStraight", {Coord(j), 0.05f, mid}, {length, 0.1f, kRoadWidth}, kTurned);
    }
  }
  const float half = kLargeMapSpacing / 2.0f;
  for (int i = 0; i < kLargeMapGrid - 1; ++i)
    for (int j = 0; j < kLargeMapGrid - 1; ++j)
      p.Prop("Building", {Coord(i) + half, kBuildingHeight / 2, Coord(j) + half},
             {kBuildingSide, kBuildingHeight, kBuildingSide});
  // A jail yard's volume beyond the north-west corner.
  p.Prop("Jail", {Coord(0) - 60, 2, Coord(0) - 60}, {24, 4, 24});
  // Spawn points after the streamed props: one on the south-west pavement
  // corner of every block, facing along its street.
  constexpr float kOut = kRoadWidth / 2.0f + 3;
  for (int i = 0; i < kLargeMapGrid - 1; ++i)
    for (int j = 0; j < kLargeMapGrid - 1; ++j)
      p.Spawn("SpawnLocation", {Coord(i) + kOut, 0.1f, Coord(j) + kOut}, kTurned, "Town");
}

}  // namespace

std::vector<std::unique_ptr<Parameters>> LargeMapRecords() {
  std::vector<std::unique_ptr<Parameters>> records;
  Place exterior(0, records);
  Exterior(exterior);
  return records;
}

std::string LargeMapText() {
  std::string text;
  for (const auto& r : LargeMapRecords()) {
    MapLine::Write(r->ToJson(), text);
    text.push_back('\n');
  }
  return text;
}

}  // namespace qw::tools
