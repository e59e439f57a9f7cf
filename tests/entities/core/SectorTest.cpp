#include <gtest/gtest.h>

#include <map>
#include <random>

#include "entities/core/EntityArrayBatch.h"
#include "entities/core/SectorTable.h"
#include "entities/core/Sectors.h"
#include "foundation/messages/ToClient.h"
#include "tests/entities/core/SectorWorld.h"
#include "tests/support/ByteBuilder.h"

namespace qw::test {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Expected message bytes, with the activation record of this test's entities.
struct Expect : ByteBuilder<Expect> {
  using ByteBuilder::ByteBuilder;
  // The activation record of an entity without animator or video.
  Expect& Record(const ShEntity* e) {
    Int(e->ID).Vec(e->MainT()->position()).Rot(e->GetRotation()).Byte(1);
    return Int(1).Byte(0).Byte(0).Float(0);  // parameter blob {0}, "" video, start 0
  }
};

std::vector<uint8_t> Ids(const std::vector<SectorPacket>& packets) {
  std::vector<uint8_t> out;
  for (const auto& p : packets) out.push_back(p.id());
  return out;
}

constexpr auto kAdd = static_cast<uint8_t>(ClPacket::AddEntity);
constexpr auto kActivate = static_cast<uint8_t>(ClPacket::ActivateEntity);
constexpr auto kDeactivate = static_cast<uint8_t>(ClPacket::DeactivateEntity);
constexpr auto kRestore = static_cast<uint8_t>(ClPacket::Restore);

TEST(SectorCells, CellsAreFloorsOfThirtyMetres) {
  struct Case {
    Vector3 at;
    SectorCell cell;
  } cases[] = {
      {{0, 0, 0}, {0, 0}},      {{29.99f, 5, 29.99f}, {0, 0}}, {{30, 0, 0}, {1, 0}},
      {{-0.1f, 0, 0}, {-1, 0}}, {{0, 900, -30}, {0, -1}},      {{-30.01f, 0, 61}, {-2, 2}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Sectors::GetSectorFloor(c.at), c.cell) << c.at.x << "," << c.at.z;
}

TEST(SectorWindowTest, AnEntityCoversTheSeventeenBySeventeenCellsAroundIt) {
  SectorWorld w;
  ShEntity* crate = w.Make("Crate", w.exterior, {15, 0, 15});
  SvEntity* sv = crate->svEntity;
  ASSERT_NE(sv->sector, nullptr);
  EXPECT_EQ(sv->sector->position, (SectorCell{0, 0}));
  EXPECT_EQ(sv->localSectors.size(), 289);
  EXPECT_EQ(w.core->sectors.Count(), 289u);
  Sector::Limits lim = sv->sector->GetSectorLimits();
  EXPECT_EQ(lim.minX, -8);
  EXPECT_EQ(lim.maxX, 8);
  EXPECT_EQ(lim.minZ, -8);
  EXPECT_EQ(lim.maxZ, 8);
  int64_t place = sv->sector->placeHash;
  struct Cell {
    int x, z;
    bool inside;
  } cells[] = {{-8, -8, true}, {8, 8, true}, {0, 0, true}, {9, 0, false}, {0, -9, false}};
  for (const Cell& c : cells) {
    EXPECT_EQ(sv->localSectors.Contains({place, c.x, c.z}), c.inside) << c.x << "," << c.z;
    if (c.inside) {
      EXPECT_TRUE(w.core->sectors.Find({place, c.x, c.z})->Controls(crate));
    }
  }
  // Re-entering the current sector changes nothing.
  w.core->sent.clear();
  sv->NewSector(sv->sector);
  EXPECT_TRUE(w.core->sent.empty());
  EXPECT_EQ(sv->localSectors.size(), 289);
}

// Crates around two humans outside and one inside: each human is activated
// to itself, then gets one batched activation of what its window holds; the
// entity records go to every other human; an interior at the same
// coordinates never mixes with the exterior.
TEST(SectorActivation, HumansReceiveTheirWindowInOneMessageAndPlacesStayApart) {
  SectorWorld w;
  ShEntity* c1 = w.Make("Crate", w.exterior, {5, 0, 5});
  ShEntity* c2 = w.Make("Crate", w.exterior, {40, 0, 5});
  ShEntity* c3 = w.Make("Crate", w.exterior, {600, 0, 0});
  ShEntity* c4 = w.Make("Crate", w.interior1, {5, 0, 5});
  EXPECT_TRUE(w.core->sent.empty());  // nobody to tell yet

  ShPlayer* a = w.Human("Alice", w.exterior, {10, 0, 10});
  auto toA = w.core->To(w.Peer(a));
  ASSERT_EQ(Ids(toA), (std::vector<uint8_t>{kActivate, kActivate}));
  EXPECT_EQ(toA[0].bytes, Expect(ClPacket::ActivateEntity).Int(0).Record(a).b);
  EXPECT_EQ(toA[1].bytes, Expect(ClPacket::ActivateEntity).Int(0).Record(c1).Record(c2).b);
  EXPECT_EQ(toA[0].channel, Channel::Reliable);

  w.core->sent.clear();
  ShPlayer* b = w.Human("Bob", w.exterior, {610, 0, 0});
  auto toB = w.core->To(w.Peer(b));
  ASSERT_EQ(Ids(toB), (std::vector<uint8_t>{kActivate, kActivate}));
  EXPECT_EQ(toB[1].bytes, Expect(ClPacket::ActivateEntity).Int(0).Record(c3).b);
  toA = w.core->To(w.Peer(a));
  ASSERT_EQ(Ids(toA), (std::vector<uint8_t>{kAdd}));
  EXPECT_EQ(toA[0].bytes, Expect(ClPacket::AddEntity)
                              .Int(Util::GetPrefabIndex("Bob"))
                              .Int(b->ID)
                              .Byte(2)
                              .Byte('{')
                              .Byte('}')
                              .b);

  w.core->sent.clear();
  ShPlayer* c = w.Human("Carol", w.interior1, {10, 0, 10});
  auto toC = w.core->To(w.Peer(c));
  ASSERT_EQ(Ids(toC), (std::vector<uint8_t>{kActivate, kActivate}));
  EXPECT_EQ(toC[0].bytes, Expect(ClPacket::ActivateEntity).Int(1).Record(c).b);
  EXPECT_EQ(toC[1].bytes, Expect(ClPacket::ActivateEntity).Int(1).Record(c4).b);
  EXPECT_EQ(Ids(w.core->To(w.Peer(a))),
            (std::vector<uint8_t>{kAdd}));  // no activation across places
  EXPECT_NE(a->svEntity->sector, c->svEntity->sector);
  EXPECT_FALSE(a->svEntity->sector->Controls(c));
}

// What the entity levels put into their boxed lists reads back through the
// record definitions a client decodes them with.
TEST(SectorActivation, RecordsReadBackThroughTheirDefinitions) {
  SectorWorld w;
  ShEntity* crate = w.Make("Crate", w.exterior, {5, 0, 5});
  crate->svEntity->videoURL = "https://video.test/v.mp4";
  crate->videoStartTime = 4.5f;
  ShPlayer* a = w.Human("Alice", w.exterior, {10, 0, 10});
  auto toA = w.core->To(w.Peer(a));
  ASSERT_EQ(Ids(toA), (std::vector<uint8_t>{kActivate, kActivate}));
  MyReader r = msg::Open(toA[1].bytes);
  EXPECT_EQ(msg::Decode<msg::cl::ActivateEntity>(r).placeIndex, 0);
  msg::cl::EntityID head;
  msg::cl::EntityActivation record;
  msg::Read(r, head);
  msg::Read(r, record);
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_EQ(head.entityID, crate->ID);
  EXPECT_EQ(record.position, crate->MainT()->position());
  EXPECT_EQ(record.rotation, crate->GetRotation());
  EXPECT_TRUE(record.inPlace);
  EXPECT_EQ(record.parameters.vector(), (std::vector<uint8_t>{0}));
  EXPECT_EQ(record.videoURL.view(), "https://video.test/v.mp4");
  EXPECT_EQ(record.videoStartTime, 4.5f);

  w.core->sent.clear();
  ShPlayer* b = w.Human("Bob", w.exterior, {20, 0, 10});
  toA = w.core->To(w.Peer(a));
  ASSERT_EQ(Ids(toA), (std::vector<uint8_t>{kAdd, kActivate}));
  MyReader fields = msg::Open(toA[0].bytes);
  msg::Decode<msg::cl::AddEntity>(fields);
  msg::cl::EntityRecord entity;
  msg::Read(fields, entity);
  EXPECT_EQ(fields.Remaining(), 0);
  EXPECT_EQ(entity.index, b->index);
  EXPECT_EQ(entity.entityID, b->ID);
  EXPECT_EQ(entity.dynamicActions.view(), "{}");
}

TEST(SectorActivation, AOneCellMoveDeactivatesTheColumnLeftBehindAndSpawnsInTheNewColumn) {
  SectorWorld w;
  ShEntity* west1 = w.Make("Crate", w.exterior, {-225, 0, 15});   // cell (-8, 0)
  ShEntity* west2 = w.Make("Crate", w.exterior, {-225, 0, 100});  // cell (-8, 3)
  ShPlayer* a = w.Human("Alice", w.exterior, {15, 0, 15});
  w.core->sent.clear();
  w.core->spawnCells.clear();

  a->SetPosition({45, 0, 15});
  Sectors::Maintain();
  auto toA = w.core->To(w.Peer(a));
  ASSERT_EQ(toA.size(), 1u);
  EXPECT_EQ(toA[0].bytes, Expect(ClPacket::DeactivateEntity).Int(west1->ID).Int(west2->ID).b);
  ASSERT_EQ(w.core->spawnCells.size(), 17u);
  for (SectorCell cell : w.core->spawnCells) EXPECT_EQ(cell.x, 9);

  // Nothing around any more: a further move sends nothing.
  w.core->sent.clear();
  a->SetPosition({75, 0, 15});
  Sectors::Maintain();
  EXPECT_TRUE(w.core->sent.empty());
  EXPECT_EQ(a->svEntity->sector->position, (SectorCell{2, 0}));

  // A human who stays keeps random spawning going in the rest of its window.
  w.core->spawnCells.clear();
  Sectors::Maintain();
  EXPECT_EQ(w.core->spawnCells.size(), 288u);

  // Inside, moving spawns nothing: only Alice, who stays, spawns.
  ShPlayer* c = w.Human("Carol", w.interior1, {15, 0, 15});
  w.core->spawnCells.clear();
  c->SetPosition({45, 0, 15});
  Sectors::Maintain();
  EXPECT_EQ(c->svEntity->sector->position, (SectorCell{1, 0}));
  EXPECT_EQ(w.core->spawnCells.size(), 288u);
}

TEST(SectorActivation, AnotherHumanSeesAnEntityComeAndGoAsItsWindowMoves) {
  SectorWorld w;
  ShPlayer* a = w.Human("Alice", w.exterior, {15, 0, 15});
  ShEntity* crate = w.Make("Crate", w.exterior, {15 + 30 * 8, 0, 15});  // 8 cells east: seen
  auto toA = w.core->To(w.Peer(a));
  ASSERT_EQ(Ids(toA).back(), kActivate);
  EXPECT_EQ(toA.back().bytes, Expect(ClPacket::ActivateEntity).Int(0).Record(crate).b);

  w.core->sent.clear();
  crate->SetPosition({15 + 30 * 9, 0, 15});
  Sectors::Maintain();
  toA = w.core->To(w.Peer(a));
  ASSERT_EQ(toA.size(), 1u);
  EXPECT_EQ(toA[0].bytes, Expect(ClPacket::DeactivateEntity).Int(crate->ID).b);

  // Despawning tells those who saw it; destruction does not (its own message replaces it).
  crate->SetPosition({15, 0, 15});
  Sectors::Maintain();
  w.core->sent.clear();
  crate->svEntity->Despawn(true);
  toA = w.core->To(w.Peer(a));
  ASSERT_EQ(toA.size(), 1u);
  EXPECT_EQ(toA[0].bytes, Expect(ClPacket::DeactivateEntity).Int(crate->ID).b);
  EXPECT_FALSE(crate->Go()->activeSelf());
  EXPECT_EQ(crate->svEntity->sector, nullptr);
  EXPECT_TRUE(crate->svEntity->localSectors.empty());
  EXPECT_EQ(crate->GetParent(), nullptr);
}

// A far move (here into an interior) sends the player its own deactivation
// and activation with the new place index: that is how its client switches
// place. Then the usual view change follows.
TEST(SectorActivation, AFarTeleportSwitchesThePlayersPlace) {
  SectorWorld w;
  ShEntity* outside = w.Make("Crate", w.exterior, {12, 0, 12});
  ShEntity* inside = w.Make("Crate", w.interior1, {10, 0, 10});
  ShPlayer* a = w.Human("Alice", w.exterior, {10, 0, 10});
  ShPlayer* watcher = w.Human("Walt", w.exterior, {20, 0, 20});
  w.core->sent.clear();

  a->svEntity->SvRestore({10, 0, 10}, Quaternion::Identity(), 1);
  Sectors::Maintain();

  auto toA = w.core->To(w.Peer(a));
  ASSERT_EQ(Ids(toA),
            (std::vector<uint8_t>{kRestore, kDeactivate, kActivate, kDeactivate, kActivate}));
  EXPECT_EQ(
      toA[0].bytes,
      Expect(ClPacket::Restore).Int(a->ID).Vec({10, 0, 10}).Rot(Quaternion::Identity()).Int(1).b);
  EXPECT_EQ(toA[1].bytes, Expect(ClPacket::DeactivateEntity).Int(a->ID).b);
  EXPECT_EQ(toA[2].bytes, Expect(ClPacket::ActivateEntity).Int(1).Record(a).b);
  EXPECT_EQ(toA[3].bytes, Expect(ClPacket::DeactivateEntity).Int(outside->ID).Int(watcher->ID).b);
  EXPECT_EQ(toA[4].bytes, Expect(ClPacket::ActivateEntity).Int(1).Record(inside).b);

  auto toW = w.core->To(w.Peer(watcher));
  ASSERT_EQ(Ids(toW), (std::vector<uint8_t>{kRestore, kDeactivate}));
  EXPECT_EQ(toW[1].bytes, Expect(ClPacket::DeactivateEntity).Int(a->ID).b);
}

// Removing an apartment copy lowers the index of every later place; the
// sectors of the later place are keyed by its node and stay where they are.
TEST(SectorActivation, SectorsOfAPlaceSurviveTheRemovalOfAnEarlierCopy) {
  SectorWorld w;
  ShEntity* crate = w.Make("Crate", w.interior2, {5, 0, 5});
  Sector* before = crate->svEntity->sector;
  ASSERT_TRUE(w.sm->RemovePlace(1));
  EXPECT_EQ(crate->GetPlaceIndex(), 1);
  EXPECT_EQ(crate->svEntity->GetEntitySector(), before);
}

TEST(SectorUpdates, PositionMessagesHoldFortyTwoRecordsAndReachHeldPlayers) {
  SectorWorld w;
  ShPlayer* a = w.Human("Alice", w.exterior, {15, 0, 15});
  ShPlayer* held = w.Human("Hank", w.exterior, {16, 0, 16});
  held->svEntity->holdPackets = true;
  std::vector<ShEntity*> bodies;
  for (int i = 0; i < 43; ++i)
    bodies.push_back(w.Make<ShEntity, SectorBody>("Body", w.exterior, {1.0f + 0.5f * i, 2, 3}));
  ShEntity* far = w.Make<ShEntity, SectorBody>("Body", w.exterior, {3000, 0, 0});
  w.core->sent.clear();

  w.core->sectors.SendUpdatesToPlayers(*w.core);
  for (ShPlayer* h : {a, held}) {
    auto to = w.core->To(w.Peer(h));
    ASSERT_EQ(to.size(), 2u);
    EXPECT_EQ(to[0].bytes.size(), 1u + 42 * 32);
    EXPECT_EQ(to[1].bytes.size(), 1u + 32);
    EXPECT_EQ(to[0].channel, Channel::Unreliable);
    Expect first(ClPacket::UpdateSmooth);
    for (int i = 0; i < 42; ++i)
      first.Int(bodies[i]->ID).Vec(bodies[i]->GetPosition()).Rot(bodies[i]->GetRotation());
    EXPECT_EQ(to[0].bytes, first.b);
    EXPECT_EQ(to[1].bytes, Expect(ClPacket::UpdateSmooth)
                               .Int(bodies[42]->ID)
                               .Vec(bodies[42]->GetPosition())
                               .Rot(bodies[42]->GetRotation())
                               .b);
  }
  EXPECT_EQ(w.core->sent.size(), 4u);  // nobody sees the far body

  // The next pass sends where the bodies are now, not the last pass's records.
  bodies[0]->SetPosition({7, 8, 9});
  w.core->sent.clear();
  w.core->sectors.SendUpdatesToPlayers(*w.core);
  auto again = w.core->To(w.Peer(a));
  ASSERT_EQ(again.size(), 2u);
  auto moved = Expect(ClPacket::UpdateSmooth)
                   .Int(bodies[0]->ID)
                   .Vec({7, 8, 9})
                   .Rot(bodies[0]->GetRotation())
                   .b;
  EXPECT_TRUE(std::equal(moved.begin(), moved.end(), again[0].bytes.begin()));

  // Sectors that no entity covers any more are dropped by the pass.
  size_t count = w.core->sectors.Count();
  far->svEntity->Despawn(true);
  w.core->sectors.SendUpdatesToPlayers(*w.core);
  EXPECT_EQ(w.core->sectors.Count(), count - 289);
}

// The table against an ordered map under a random mix of inserts and
// removals in few buckets, so runs wrap around and removals shift them.
TEST(SectorTableTest, AgreesWithAMapUnderInsertsAndRemovals) {
  SectorTable table;
  std::map<SectorKey, Sector*> model;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> cell(-40, 40), op(0, 2);
  for (int step = 0; step < 20000; ++step) {
    SectorKey k{step % 3, cell(rng), cell(rng)};
    if (op(rng) < 2) {
      Sector* s = table.GetOrMake(k);
      auto [it, fresh] = model.emplace(k, s);
      ASSERT_EQ(it->second, s) << "a stored sector must keep its address";
      ASSERT_EQ(s->tuple, k);
    } else {
      ASSERT_EQ(table.Erase(k), model.erase(k) == 1);
    }
    ASSERT_EQ(table.size(), model.size());
  }
  for (const auto& [k, s] : model) ASSERT_EQ(table.Find(k), s);
  size_t seen = 0;
  table.ForEach([&](const Sector& s) {
    ++seen;
    EXPECT_EQ(model.at(s.tuple), &s);
  });
  EXPECT_EQ(seen, model.size());
  EXPECT_EQ(table.Find({5, 0, 0}), nullptr);
}

TEST(SectorUpkeep, UnwatchedRandomSpawnsOutsideAreDespawned) {
  SectorWorld w;
  ShPlayer* alice = w.Human("Alice", w.exterior, {15, 0, 15});
  ShEntity* near = w.Make("Bot", w.exterior, {15 + 30 * 8, 0, 15}, false, true);
  ShEntity* far = w.Make("Bot", w.exterior, {15 + 30 * 9, 0, 15}, false, true);
  ShEntity* inside = w.Make("Bot", w.interior1, {15 + 30 * 20, 0, 15}, false, true);
  ShEntity* placed = w.Make("Crate", w.exterior, {3000, 0, 0});
  ShPlayer* follower = w.Make<ShPlayer>("Bot", w.exterior, {6000, 0, 0}, false, true);
  SectorConnection leaderLink(0);
  leaderLink.leader = follower;  // any player will do
  follower->svEntity->playerService = &leaderLink;

  Sectors::Maintain();
  EXPECT_TRUE(near->Go()->activeSelf());
  EXPECT_FALSE(far->Go()->activeSelf());
  EXPECT_EQ(far->svEntity->sector, nullptr);
  EXPECT_NE(EntityCollections::FindByID(far->ID), nullptr);  // keeps its ID and registration
  EXPECT_TRUE(inside->Go()->activeSelf());
  EXPECT_TRUE(placed->Go()->activeSelf());
  EXPECT_TRUE(follower->Go()->activeSelf());

  // Once the human walks out of reach, the next upkeep puts the near one away.
  alice->SetPosition({15 + 30 * 30, 0, 15});
  Sectors::Maintain();
  EXPECT_FALSE(near->Go()->activeSelf());
  follower->svEntity->playerService = nullptr;
}

// A pass spread over steps: each step goes on where the last stopped, and
// an entity destroyed between steps is passed over.
TEST(SectorUpkeep, ASpreadPassGoesOnWhereItStoppedAndSkipsTheDestroyed) {
  SectorWorld w;
  w.Human("Alice", w.exterior, {15, 0, 15});
  std::vector<ShEntity*> far;
  for (int i = 0; i < 6; ++i)
    far.push_back(w.Make("Bot", w.exterior, {3000.0f + 40 * i, 0, 15}, false, true));
  SectorUpkeep upkeep;
  upkeep.Begin();
  ASSERT_EQ(upkeep.Size(), 7u);
  EXPECT_FALSE(upkeep.Step(3));  // Alice and the first two
  EXPECT_FALSE(far[0]->Go()->activeSelf());
  EXPECT_FALSE(far[1]->Go()->activeSelf());
  EXPECT_TRUE(far[2]->Go()->activeSelf());
  far[3]->Destroy();
  w.Frames(1);  // the object itself goes at the end of the frame
  EXPECT_TRUE(upkeep.Step(10));
  EXPECT_FALSE(far[2]->Go()->activeSelf());
  EXPECT_FALSE(far[5]->Go()->activeSelf());
  EXPECT_TRUE(upkeep.Done());
  // A spent budget still lets the first entity of a step run.
  upkeep.Begin();
  EXPECT_FALSE(upkeep.Step(2, 0));
}

TEST(SectorQueries, AreaCountsAndLocalQueriesReadTheCoveringEntities) {
  SectorWorld w;
  ShEntity* centre = w.Make("Crate", w.exterior, {15, 0, 15});
  w.Make("Bot", w.exterior, {45, 0, 15}, false, true);
  w.Make("Bot", w.exterior, {75, 0, 15}, false, true);
  ShEntity* away = w.Make("Crate", w.exterior, {15, 0, 45});
  Sector* s = centre->svEntity->sector;
  EXPECT_EQ(s->AreaTypeCount(WaypointType::Player), 2);
  EXPECT_EQ(s->AreaTypeCount(WaypointType::Vehicle), 0);
  EXPECT_FLOAT_EQ(centre->svEntity->SaturationLevel(WaypointType::Player, 4), 0.5f);
  EXPECT_FLOAT_EQ(centre->svEntity->SaturationLevel(WaypointType::Player, 1), 0.95f);
  EXPECT_FALSE(s->HumanControlled());

  EXPECT_EQ(centre->svEntity->GetLocalInRange<ShEntity>(30.1f).size(), 2u);  // (45,15) and (15,45)
  EXPECT_EQ(centre->svEntity->GetLocalInRange<ShEntity>(30).size(), 0u);     // exactly 30 m is out

  // An action that changes the sector's set still visits every entity once.
  int visited = 0;
  centre->svEntity->LocalEntitiesAll([](ShEntity*) { return true; },
                                     [&](ShEntity* e) {
                                       ++visited;
                                       e->svEntity->RemoveSectors(false);
                                     });
  EXPECT_EQ(visited, 3);
  EXPECT_EQ(s->controlled.Count(), 1u);
  EXPECT_FALSE(
      centre->svEntity->LocalEntitiesOne([](ShEntity*) { return true; }, [](ShEntity*) {}));
  (void)away;
}

TEST(EntityRecordBatch, RecordsFillMessagesWholeAndAnOversizedRecordTravelsAlone) {
  SectorWorld w;
  ShPlayer* joiner = w.Human("Joe", w.exterior, {15, 0, 15});
  std::vector<ShEntity*> crates;
  for (int i = 0; i < 200; ++i) crates.push_back(w.Make("Crate", w.exterior, {3000, 0, 0}));
  crates[5]->dynamicActions["speak"] = std::string(1400, 'x');
  w.core->sent.clear();

  EntityArrayBatch batch(*joiner->svEntity);
  for (ShEntity* c : crates) batch.Add(*c->svEntity);
  batch.Finish();

  auto to = w.core->To(w.Peer(joiner));
  // 5 plain records (11 bytes each), the oversized one alone, then 123 and 71.
  std::vector<size_t> sizes;
  for (const auto& p : to) {
    EXPECT_EQ(p.id(), static_cast<uint8_t>(ClPacket::AddEntityArray));
    sizes.push_back(p.bytes.size());
  }
  const size_t big = 4 + 4 + 2 + (1400 + 12);  // index, ID, 2-byte length, {"speak":"x..."}
  ASSERT_EQ(sizes, (std::vector<size_t>{1 + 5 * 11, 1 + big, 1 + 123 * 11, 1 + 71 * 11}));
  SectorBytes first{to[0].bytes};
  EXPECT_EQ(first.Int(), crates[0]->index);
  EXPECT_EQ(first.Int(), crates[0]->ID);
}

// Objects that go without the entity life cycle (a scene torn down) leave
// no dead members behind, whichever goes first: the entity or the table.
TEST(SectorTeardown, EntitiesAndTheTableMayGoInEitherOrder) {
  {
    SectorWorld w;
    ShPlayer* a = w.Human("Alice", w.exterior, {15, 0, 15});
    ShEntity* crate = w.Make<ShEntity, SectorBody>("Body", w.exterior, {20, 0, 20});
    Sector* s = a->svEntity->sector;
    EntityCollections::RemoveEntity(crate);
    w.scene.DestroyImmediate(crate->Go());
    EXPECT_EQ(s->controlled.Count(), 1u);
    w.core->sectors.SendUpdatesToPlayers(*w.core);
    EntityCollections::RemovePlayer(a);
    EntityCollections::RemoveEntity(a);
    w.scene.DestroyImmediate(a->Go());
    EXPECT_TRUE(s->humans.empty());
    w.core->sectors.SendUpdatesToPlayers(*w.core);
    EXPECT_EQ(w.core->sectors.Count(), 0u);
  }
  {
    SectorWorld w;
    ShEntity* crate = w.Make("Crate", w.exterior, {20, 0, 20});
    w.scene.DestroyImmediate(w.core->gameObject());
    w.core = nullptr;
    EXPECT_EQ(crate->svEntity->sector, nullptr);
    EXPECT_TRUE(crate->svEntity->localSectors.empty());
  }
}

}  // namespace
}  // namespace qw::test
