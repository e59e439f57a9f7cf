#include "tools/DefaultMap.h"

#include <map>
#include <string_view>
#include <utility>

#include "engine/io/Picture.h"
#include "foundation/Util.h"
#include "tools/MapPlace.h"
#include "world/EntityParameters.h"
#include "world/MapLine.h"

namespace qw::tools {

namespace {

constexpr int kGrid = 5;
constexpr int kSpacing = 80;
constexpr int kRoadWidth = 12;
// 90 degrees about y.
constexpr engine::Quaternion kTurned{0, 0.70710677f, 0, 0.70710677f};

float Coord(int i) { return static_cast<float>(i * kSpacing - (kGrid - 1) * kSpacing / 2); }

// One waypoint per crossing, each linked to the crossings beside it.
void WaypointGrid(Place& place, std::string_view name, float offset) {
  std::map<std::pair<int, int>, int> slots;
  const int first = place.next();
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) slots[{i, j}] = first + i * kGrid + j;
  constexpr std::pair<int, int> kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      std::vector<ChildIndex> links;
      for (auto [di, dj] : kSteps)
        if (auto it = slots.find({i + di, j + dj}); it != slots.end())
          links.push_back({place.number(), it->second});
      place.Waypoint(name, {Coord(i) + offset, 0.5f, Coord(j) + offset}, std::move(links));
    }
  }
}

// A 64 x 64 picture of a round hill up to 4 m high (alpha x 100 m),
// green, as PNG bytes.
std::vector<uint8_t> HillPicture() {
  constexpr int kSide = 64;
  engine::Picture picture;
  picture.width = picture.height = kSide;
  picture.rgba.resize(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int dx = x - kSide / 2, dy = y - kSide / 2;
      const int d2 = dx * dx + dy * dy;
      const int r2 = (kSide / 2 - 4) * (kSide / 2 - 4);
      const int alpha = d2 >= r2 ? 0 : 10 * (r2 - d2) / r2;
      uint8_t* px = &picture.rgba[(y * kSide + x) * 4];
      px[0] = static_cast<uint8_t>(70 + 4 * alpha);
      px[1] = static_cast<uint8_t>(120 + 6 * alpha);
      px[2] = 60;
      px[3] = static_cast<uint8_t>(alpha);
    }
  }
  std::string png = engine::EncodePng(picture).value_or(std::string());
  return {png.begin(), png.end()};
}

// A walled yard beyond the grid's west edge; its volume is the jail.
void JailYard(Place& p) {
  constexpr engine::Vector3 kCentre{-200, 0, 200};
  constexpr float kSide = 24, kHeight = 4;
  p.Prop("InteriorWall", {kCentre.x, kHeight / 2, kCentre.z + kSide / 2}, {kSide, kHeight, 0.4f});
  p.Prop("InteriorWall", {kCentre.x, kHeight / 2, kCentre.z - kSide / 2}, {kSide, kHeight, 0.4f});
  p.Prop("InteriorWall", {kCentre.x + kSide / 2, kHeight / 2, kCentre.z}, {0.4f, kHeight, kSide});
  p.Prop("InteriorWall", {kCentre.x - kSide / 2, kHeight / 2, kCentre.z}, {0.4f, kHeight, kSide});
}

// Zones that also reach clients, on the outskirts' road and the street
// east of the grid: a speed-boost strip, a rearm and a repair zone.
void TransportZones(Place& p) {
  auto boost = std::make_unique<SpeedBoostZoneParameters>();
  boost->index = Util::GetPrefabIndex("SpeedBoostZone");
  boost->placeIndex = p.number();
  boost->position = {206, 0.5f, -170};
  boost->scale = {8, 1, 3};
  boost->boost = 8;
  p.Add(std::move(boost));
  p.Prop("RearmZone", {160, 1, -40}, {10, 2, 10});
  p.Prop("RepairZone", {160, 1, 40}, {10, 2, 10});
}

// Server-only zones in the outskirts: a restricted area around the turret
// and a throwing target beside the road.
void ServerZones(Place& p) {
  p.Prop("RestrictedArea", {226, 3, -60}, {16, 6, 16});
  p.Prop("ThrowableTarget", {185, 1, -20}, {2, 2, 2});
}

// Names over the places a newcomer looks for, and a fountain's murmur
// in the middle crossing.
void Landmarks(Place& p) {
  p.Marker("LocationMarker", {0, 8, 0}, "Downtown");
  p.Marker("LocationMarker", {-14, 4, 0}, "Shops");
  p.Marker("LocationMarker", {40, 5, 12}, "Bank");
  p.Marker("LocationMarker", {-200, 6, 200}, "Jail");
  p.Marker("LocationMarker", {200, 10, 200}, "Hill");
  p.Audio("AudioPlayer", {0, 0.5f, 0}, 2, 30, 0.4f);
}

// The volume inside the yard's walls.
void JailVolume(Place& p) { p.Prop("Jail", {-200, 2, 200}, {24, 4, 24}); }

// New players start on the pavements around the middle crossing, facing it.
void SpawnPoints(Place& p) {
  constexpr float kOut = kRoadWidth / 2 + 3;
  // 0, 90, 180 and 270 degrees about y.
  constexpr engine::Quaternion kFacing[] = {
      {0, 1, 0, 0}, {0, -0.70710677f, 0, 0.70710677f}, {0, 0, 0, 1}, kTurned};
  const engine::Vector3 at[] = {
      {0, 0.1f, kOut}, {kOut, 0.1f, 0}, {0, 0.1f, -kOut}, {-kOut, 0.1f, 0}};
  for (int k = 0; k < 4; ++k) p.Spawn("SpawnLocation", at[k], kFacing[k], "Downtown");
}

// Beyond the grid's east edge, clear of its roads and buildings: a
// terrain patch, a curving road with breakable barriers beside it and a
// trigger over the hill whose events plugins can take up.
void Outskirts(Place& p) {
  p.Terrain("TerrainPatch", {200, 0, 200}, HillPicture());
  p.Road("RoadNode", {{200, 0.05f, -200}, {212, 0.05f, -140}, {200, 0.05f, -80}}, {8, 0.1f, 2});
  for (float z : {-180.0f, -140.0f, -100.0f}) p.Breakable("Barrier", {222, 0.5f, z});
}

// A vehicle of each kind that stands still on the map: cars parked along
// the road east of the middle crossing (one for sale), a tracked vehicle,
// a helicopter in the outskirts, an aeroplane at the south end of the open
// strip west of the grid and a boat on the sea beyond the east edge.
void Transports(Place& p) {
  p.Transport("Sedan", {40, 0.1f, -4}, kTurned, false);
  p.Transport("Sedan", {-40, 0.1f, 4}, engine::Quaternion{0, -0.70710677f, 0, 0.70710677f}, true);
  p.Transport("Tank", {120, 0.1f, -4}, kTurned, false);
  p.Transport("Helicopter", {225, 0.1f, 20}, engine::Quaternion::Identity(), false);
  p.Transport("Airplane", {-215, 0.1f, -200}, engine::Quaternion::Identity(), false);
  p.Transport("Boat", {262, -5.5f, 0}, engine::Quaternion::Identity(), false);
}

// Beside the spawn points a bike stands on its kick stand; in the
// outskirts, clear of the roads and zones, a damage area hurts whoever
// stands in it.
void BikeAndHazard(Place& p) {
  p.Transport("Bike", {12, 0.1f, -10}, kTurned, false);
  p.Entity("DamageArea", {190, 0, 100});
}

// Property: an apartment door on one block's building (its other door is
// inside the interior), a gang territory over downtown and a bank vault
// against another block's building, its door to the street.
void PropertyOutside(Place& p) {
  p.Apartment("ApartmentDoor", {-40, 0, -19.9f}, engine::Quaternion::Identity(), 5000);
  p.Entity("Territory", {0, 0, 0});
  p.Entity("Vault", {40, 0, 17}, {0, 1, 0, 0});
}

// Two shops and a locker of loot on the pavement west of the central
// crossing, beside the spawn points. Each shop deals in what it stocks
// and keeps money to buy with.
void ShopsAndLoot(Place& p) {
  p.Stocked("GunShop", {-14, 0, 12}, kTurned,
            {{"Money", 1, 20000, 20000},
             {"Pistol", 1, 4, 4},
             {"PistolAmmo", 1, 300, 300},
             {"Shotgun", 1, 2, 2},
             {"ShotgunShells", 1, 100, 100},
             {"Rifle", 1, 2, 2},
             {"RifleAmmo", 1, 200, 200},
             {"Launcher", 1, 1, 1},
             {"LauncherRocket", 1, 6, 6},
             {"Grenade", 1, 8, 8},
             {"Flashbang", 1, 8, 8},
             {"Landmine", 1, 4, 4},
             {"AntiTankMine", 1, 2, 2},
             {"Handcuffs", 1, 6, 6},
             {"Muzzle", 1, 4, 4},
             {"RiotShield", 1, 2, 2},
             {"Detonator", 1, 2, 2},
             {"ExplosiveCharge", 1, 6, 6}});
  p.Stocked("GeneralStore", {-14, 0, -12}, kTurned,
            {{"Money", 1, 10000, 10000},
             {"Soup", 1, 20, 20},
             {"Seed", 1, 30, 30},
             {"Barricade", 1, 10, 10},
             {"Table", 1, 4, 4},
             {"Stove", 1, 2, 2},
             {"Camera", 1, 3, 3},
             {"SmartPhone1", 1, 10, 10},
             {"Flashlight", 1, 6, 6},
             {"ParachutePack", 1, 4, 4}});
  p.Stocked("Locker", {-10, 0, 12}, engine::Quaternion::Identity(),
            {{"Grenade", 0.5f, 1, 3},
             {"Flashbang", 0.5f, 1, 3},
             {"Landmine", 0.3f, 1, 2},
             {"AntiTankMine", 0.1f, 1, 1},
             {"PistolAmmo", 0.8f, 10, 40},
             {"ShotgunShells", 0.5f, 5, 20},
             {"Seed", 0.5f, 1, 5},
             {"Soup", 0.6f, 1, 3}});
}

// Routes of computer-controlled traffic beside the street grids: a ring of
// waypoints flown round high over the map and one sailed on the sea off
// the east edge, each linked both ways round its ring.
void Ring(Place& p, std::string_view name, const std::vector<engine::Vector3>& points) {
  const int first = p.next();
  const int n = static_cast<int>(points.size());
  for (int k = 0; k < n; ++k)
    p.Waypoint(name, points[k],
               {{p.number(), first + (k + 1) % n}, {p.number(), first + (k + n - 1) % n}});
}

// A low flower bed on the pavement before each building, off its middle
// (clear of the vault's door). Low enough to step onto, so its navigation
// modifier is what sends walkers round it.
void Planters(Place& p) {
  for (int i = 0; i < kGrid - 1; ++i)
    for (int j = 0; j < kGrid - 1; ++j)
      p.Prop("Planter", {Coord(i) + 28, 0.15f, Coord(j) + 14}, {8, 0.3f, 1.2f});
}

void NpcRoutes(Place& p) {
  Ring(p, "WaypointAircraft", {{-200, 80, -200}, {200, 80, -200}, {200, 80, 200}, {-200, 80, 200}});
  Ring(p, "WaypointBoat", {{255, -5, -60}, {290, -5, -60}, {290, -5, 60}, {255, -5, 60}});
}

void Exterior(Place& p) {
  const float extent = (kGrid - 1) * kSpacing + 2 * kSpacing;
  p.Prop("Ground", {0, -0.5f, 0}, {extent, 1, extent});
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j)
      p.Prop("RoadCross", {Coord(i), 0.05f, Coord(j)}, {kRoadWidth, 0.1f, kRoadWidth});
  const float length = kSpacing - kRoadWidth;
  for (int i = 0; i < kGrid - 1; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      const float mid = Coord(i) + kSpacing / 2;
      p.Prop("RoadStraight", {mid, 0.05f, Coord(j)}, {length, 0.1f, kRoadWidth});
      p.Prop("RoadStraight", {Coord(j), 0.05f, mid}, {length, 0.1f, kRoadWidth}, kTurned);
    }
  }
  for (int i = 0; i < kGrid - 1; ++i)
    for (int j = 0; j < kGrid - 1; ++j)
      p.Prop("Building", {Coord(i) + kSpacing / 2, 6, Coord(j) + kSpacing / 2}, {40, 12, 40});
  Planters(p);
  Outskirts(p);
  JailYard(p);
  TransportZones(p);
  WaypointGrid(p, "WaypointVehicle", 0);
  WaypointGrid(p, "WaypointPlayer", kRoadWidth / 2 + 2);
  NpcRoutes(p);
  Landmarks(p);
  // Server-only objects after the streamed ones.
  JailVolume(p);
  ServerZones(p);
  SpawnPoints(p);
  // Entities after the streamed props and the waypoints.
  p.Trigger("Trigger", {200, 3, 200}, {40, 6, 40}, "EnterHill", "LeaveHill");
  // Crates to push and break at the corner of the central crossing.
  for (engine::Vector3 at : {engine::Vector3{10, 0.5f, 10}, engine::Vector3{11.2f, 0.5f, 10},
                             engine::Vector3{10.6f, 1.5f, 10}})
    p.Entity("Crate", at);
  // A turret beside the outskirts' road.
  p.Entity("Turret", {226, 0, -60});
  Transports(p);
  PropertyOutside(p);
  ShopsAndLoot(p);
  BikeAndHazard(p);
  // A police car outside the jail yard.
  p.Transport("PoliceCar", {-180, 0.1f, 188}, kTurned, false);
}

// Interiors are real space too: this one sits below the ground, clear of
// the streets above it and of the apartment copies further down.
constexpr float kInteriorY = -50;

// The interior's door, facing into the room from its north wall.
void PropertyInside(Place& p) {
  p.Door("Door", {0, kInteriorY, -5.8f}, engine::Quaternion::Identity());
}

// Links the apartment door and the interior's door to each other.
void LinkDoors(std::vector<std::unique_ptr<Parameters>>& records) {
  std::map<int, int> siblings;  // per place, the next sibling index
  std::vector<std::pair<DoorParameters*, ChildIndex>> doors;
  for (const auto& r : records) {
    const ChildIndex at{r->placeIndex, siblings[r->placeIndex]++};
    if (auto* d = dynamic_cast<DoorParameters*>(r.get())) doors.push_back({d, at});
  }
  if (doors.size() != 2) return;
  for (int k = 0; k < 2; ++k) {
    doors[k].first->hasOther = true;
    doors[k].first->otherIndex = doors[1 - k].second;
  }
}

void Interior(Place& p) {
  p.Prop("InteriorFloor", {0, kInteriorY - 0.1f, 0}, {12, 0.2f, 12});
  p.Prop("InteriorWall", {0, kInteriorY + 1.5f, 6}, {12, 3, 0.2f});
  p.Prop("InteriorWall", {0, kInteriorY + 1.5f, -6}, {12, 3, 0.2f});
  p.Prop("InteriorWall", {6, kInteriorY + 1.5f, 0}, {0.2f, 3, 12});
  p.Prop("InteriorWall", {-6, kInteriorY + 1.5f, 0}, {0.2f, 3, 12});
  // A loop: each corner links the next, then the previous.
  const int first = p.next();
  constexpr std::pair<float, float> kCorners[] = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}};
  for (int k = 0; k < 4; ++k)
    p.Waypoint("WaypointPlayer", {kCorners[k].first, kInteriorY + 0.5f, kCorners[k].second},
               {{p.number(), first + (k + 1) % 4}, {p.number(), first + (k + 3) % 4}});
  PropertyInside(p);
}

}  // namespace

std::vector<std::unique_ptr<Parameters>> DefaultMapRecords() {
  std::vector<std::unique_ptr<Parameters>> records;
  Place exterior(0, records);
  Exterior(exterior);
  Place interior(1, records);
  Interior(interior);
  LinkDoors(records);
  return records;
}

std::string DefaultMapText() {
  std::string text;
  for (const auto& r : DefaultMapRecords()) {
    MapLine::Write(r->ToJson(), text);
    text.push_back('\n');
  }
  return text;
}

}  // namespace qw::tools
