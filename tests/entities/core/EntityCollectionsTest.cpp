/*
 * Exercises the static indexes of entities, players, humans, NPCs and accounts in a small server
 * world. An entity enters them when Initialize runs, under the ID that PreInitialize gave it, and
 * leaves through Destroy, RemoveEntity or ClearAll. The lookups by ID, type, name and chance are
 * then checked against what was registered. Since the indexes are static, the tests rely on the
 * fixture to start them empty, as the first test shows.
 */
#include <gtest/gtest.h>

#include "foundation/UtilRandom.h"
#include "tests/support/EntityFakes.h"

namespace qw::test {
namespace {

struct Registries : ServerWorldFixture {
  // A player registered under a chosen ID.
  ShPlayer* PlayerWithId(int32_t id, const std::string& name, bool human) {
    auto* p = Make<ShPlayer, FakeServerPlayer>("Player", Exterior());
    p->isHuman = human;
    p->username = name;
    // The ID has to be set before Initialize, which enters the player under the ID it holds at
    // that moment.
    p->PreInitialize(id, shm, core);
    p->Initialize();
    return p;
  }
};

TEST_F(Registries, RandomPicksOfEmptyIndexesAreNull) {
  EXPECT_EQ(EntityCollections::RandomEntity(), nullptr);
  EXPECT_EQ(EntityCollections::RandomPlayer(), nullptr);
  EXPECT_EQ(EntityCollections::RandomHuman(), nullptr);
  EXPECT_EQ(EntityCollections::RandomNPC(), nullptr);
}

TEST_F(Registries, PlayersByNameOrId) {
  ShPlayer* seven = PlayerWithId(7, "alice", true);
  ShPlayer* namedSeven = PlayerWithId(3, "7", true);
  ShPlayer* named42 = PlayerWithId(4, "42", true);
  struct Case {
    const char* text;
    ShPlayer* expected;
  } cases[] = {
      {"7", seven},                           // an ID shadows an account of the same name
      {" +7 ", seven},                        // the standard parse: white space and a sign
      {"42", named42},                        // no player 42: the account named "42"
      {"alice", seven},  {"Alice", nullptr},  // names are case-sensitive
      {"3", namedSeven}, {"99999999999", nullptr}, {"", nullptr},
  };
  // The returned flag and the out pointer must agree. 99999999999 is past the largest int32,
  // 2147483647, so it is no ID, and no account bears it as a name.
  for (const auto& c : cases) {
    ShPlayer* found = nullptr;
    EXPECT_EQ(EntityCollections::TryGetPlayerByNameOrID(c.text, found), c.expected != nullptr)
        << c.text;
    EXPECT_EQ(found, c.expected) << c.text;
  }
}

TEST_F(Registries, TypedLookupsAnswerOnlyForTheirClass) {
  ShEntity* car = Add(Make("Car", Exterior()));
  ShPlayer* bot = PlayerWithId(9, "", false);
  EXPECT_EQ(EntityCollections::FindByID(car->ID), car);
  EXPECT_EQ(EntityCollections::FindByID<ShPlayer>(car->ID), nullptr);
  // Starting from a live player shows that a failed lookup writes null and does not leave the old
  // pointer in place.
  ShPlayer* out = bot;
  EXPECT_FALSE(EntityCollections::TryFindByID<ShPlayer>(car->ID, out));
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(EntityCollections::TryFindByID<ShPlayer>(9, out));
  EXPECT_EQ(out, bot);
  EXPECT_EQ(EntityCollections::NPCs().Count(), 1u);
  EXPECT_EQ(EntityCollections::Humans().Count(), 0u);
}

TEST_F(Registries, RandomNpcIsOnlyARandomSpawn) {
  ShPlayer* placed = PlayerWithId(1, "", false);
  ShPlayer* spawned = PlayerWithId(2, "", false);
  spawned->svEntity->randomSpawn = true;
  int placedDraws = 0, spawnedDraws = 0;
  // A fixed seed makes the 200 draws the same on each run.
  Util::SeedRandom(5);
  for (int i = 0; i < 200; ++i) {
    ShPlayer* pick = EntityCollections::RandomNPC();
    // Null is a legal answer: it stands for a draw that hit the placed NPC.
    ASSERT_TRUE(pick == nullptr || pick == spawned);
    pick ? ++spawnedDraws : ++placedDraws;
  }
  EXPECT_GT(placedDraws, 0);  // a draw of the placed one is not retried
  EXPECT_GT(spawnedDraws, 0);
  (void)placed;
}

TEST_F(Registries, ClearAllEmptiesEveryIndexAccountsToo) {
  PlayerWithId(1, "alice", true);
  EntityCollections::ClearAll();
  EXPECT_TRUE(EntityCollections::Entities().empty());
  EXPECT_TRUE(EntityCollections::Players().empty());
  EXPECT_TRUE(EntityCollections::Humans().empty());
  EXPECT_TRUE(EntityCollections::Accounts().empty());
}

TEST_F(Registries, ALeavingPlayerRemovesOnlyItsOwnAccountEntry) {
  ShPlayer* first = PlayerWithId(1, "alice", true);
  ShPlayer* second = PlayerWithId(2, "alice", true);  // a newer login takes the name
  EXPECT_EQ(EntityCollections::Accounts().at("alice"), second);
  // Accounts are keyed by name and the newer login has replaced the entry. The removal must
  // therefore compare the stored player first, as erasing by name alone would drop the second
  // player's entry.
  first->Destroy();
  ASSERT_EQ(EntityCollections::Accounts().count("alice"), 1u);
  EXPECT_EQ(EntityCollections::Accounts().at("alice"), second);
  second->Destroy();
  EXPECT_EQ(EntityCollections::Accounts().count("alice"), 0u);
}

TEST_F(Registries, NewIdsComeFromTheFreedQueueAndNeverCollide) {
  ShEntity* a = Add(Make("A", Exterior()));  // 1
  ShEntity* b = Add(Make("B", Exterior()));  // 2
  EXPECT_EQ(a->ID, 1);
  EXPECT_EQ(b->ID, 2);
  std::deque<int> freed;
  EXPECT_EQ(EntityCollections::NewID(freed), 3);  // count + 1
  freed = {9, 5};
  EXPECT_EQ(EntityCollections::NewID(freed), 9);  // oldest first
  EXPECT_EQ(EntityCollections::NewID(freed), 5);
  // A freed ID that is live again is skipped; count + 1 moves past live IDs.
  freed = {2};
  EntityCollections::RemoveEntity(a);  // one ID lost: count 1, but 2 is live
  // Traced: 2 leaves the queue but is live as b, so it is dropped. Count 1 + 1 gives 2 again,
  // still live, and the next number is 3.
  EXPECT_EQ(EntityCollections::NewID(freed), 3);
  EXPECT_TRUE(freed.empty());
}

TEST_F(Registries, ASecondEntityUnderALiveIdIsRefused) {
  ShEntity* a = Add(Make("A", Exterior()));
  ShEntity* b = Make("B", Exterior());
  // Taking the used ID is accepted here. The refusal comes from Initialize, where the entity would
  // enter the index.
  b->PreInitialize(a->ID, shm, core);
  EXPECT_THROW(b->Initialize(), DuplicateEntityID);
}

}  // namespace
}  // namespace qw::test
