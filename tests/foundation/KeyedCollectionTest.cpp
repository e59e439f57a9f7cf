/*
 * Checks two collections of entity pointers that differ in their key: one reads ID, the other
 * index. Both refuse an entry whose key is taken, and pointer comparisons show which object is
 * held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/IDCollection.h"
#include "foundation/IndexCollection.h"

namespace qw {
namespace {

struct Entity {
  int ID;
  int index;
};

std::vector<int> Ids(const IDCollection<Entity>& c) {
  std::vector<int> out;
  for (Entity* e : c) out.push_back(e->ID);
  return out;
}

TEST(IDCollection, KeepsInsertionOrderRefusesDuplicatesAndClosesGaps) {
  Entity a{5, 100}, b{2, 100}, c{9, 200}, twin{2, 300};
  IDCollection<Entity> players;
  EXPECT_TRUE(players.Add(&a));
  EXPECT_TRUE(players.Add(&b));
  EXPECT_TRUE(players.Add(&c));
  EXPECT_FALSE(players.Add(&twin));  // ID 2 is present
  EXPECT_FALSE(players.Add(nullptr));
  EXPECT_EQ(Ids(players), (std::vector<int>{5, 2, 9}));
  EXPECT_EQ(players.TryGetValue(2), &b);
  EXPECT_EQ(players.TryGetValue(3), nullptr);

  EXPECT_TRUE(players.Remove(&b));
  EXPECT_FALSE(players.Remove(&b));
  EXPECT_EQ(Ids(players), (std::vector<int>{5, 9}));
  EXPECT_FALSE(players.ContainsKey(2));
  // Removing b freed ID 2, so twin is accepted now. It goes to the end and not into the old gap,
  // which gives the order 5, 9, 2.
  EXPECT_TRUE(players.Add(&twin));
  EXPECT_EQ(players[2], &twin);

  // The key is the one read when the entity was added.
  a.ID = 77;
  EXPECT_TRUE(players.ContainsKey(5));
  EXPECT_TRUE(players.RemoveKey(5));
  EXPECT_EQ(Ids(players), (std::vector<int>{9, 2}));
  EXPECT_EQ(players.Count(), 2u);
}

TEST(IndexCollection, KeysByTemplateIndex) {
  Entity a{1, 100}, b{2, 100}, c{3, -7};
  IndexCollection<Entity> templates;
  EXPECT_TRUE(templates.Add(&a));
  EXPECT_FALSE(templates.Add(&b));  // same template index
  EXPECT_TRUE(templates.Add(&c));
  EXPECT_EQ(templates.TryGetValue(-7), &c);
  EXPECT_TRUE(templates.Contains(&a));
  // Key 100 is present but held by a, so Contains has to compare the object and not just its key.
  EXPECT_FALSE(templates.Contains(&b));
}

}  // namespace
}  // namespace qw
