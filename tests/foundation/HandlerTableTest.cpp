/*
 * Checks a table that gives each id of a packet enum either a handler or an explicit unhandled
 * mark. The first two tests use a table whose handlers return ints, so a call tells which handler
 * a lookup gave; the third fills a table for the other direction by number and asks whether it is
 * complete. Refusals arrive as HandlerTableError and their exact text is compared, so rewording a
 * message in the table breaks these tests.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/ClPacket.h"
#include "foundation/HandlerTable.h"
#include "foundation/SvPacket.h"

namespace qw {
namespace {

// The client's table to come: ids of server-to-client messages.
using ClientTable = HandlerTable<ClPacket, std::function<int()>>;

TEST(HandlerTableTest, RowsAnswerTheirOwnIdWhateverTheirOrder) {
  ClientTable t;
  // Rows in no particular order, each handler giving its own id back.
  t.Add({{ClPacket::Restore, [] { return 111; }},
         {ClPacket::UpdateTime, [] { return 0; }},
         {ClPacket::RemoveTypeAction, [] { return 151; }}});
  t.Add(ClPacket::AddEntity, [] { return 1; });
  t.MarkUnhandled(ClPacket::DestroyEntity);
  for (ClPacket id :
       {ClPacket::UpdateTime, ClPacket::AddEntity, ClPacket::Restore, ClPacket::RemoveTypeAction}) {
    const auto* h = t.Find(id);
    ASSERT_NE(h, nullptr) << ToString(id);
    EXPECT_EQ((*h)(), static_cast<int>(id)) << ToString(id);
  }
  // A marked id has a row but no handler, so Find gives null for it just as for Relocate, which
  // has no row. IsUnhandled and HasRow tell the two apart.
  EXPECT_EQ(t.Find(ClPacket::DestroyEntity), nullptr);
  EXPECT_TRUE(t.IsUnhandled(ClPacket::DestroyEntity));
  EXPECT_TRUE(t.HasRow(ClPacket::DestroyEntity));
  EXPECT_FALSE(t.HasRow(ClPacket::Relocate));
  EXPECT_EQ(t.Find(ClPacket::Relocate), nullptr);
  EXPECT_EQ(t.Find(ClPacket::Max), nullptr);
  // An id cast from a raw byte can lie past the 152 rows, so Find has to check the range before it
  // indexes.
  EXPECT_EQ(t.Find(static_cast<ClPacket>(255)), nullptr);
  EXPECT_EQ(ClientTable::size(), 152u);
}

TEST(HandlerTableTest, ASecondRowAnIdOutsideOrAnEmptyHandlerIsRefused) {
  struct Case {
    const char* name;
    std::function<void(ClientTable&)> add;
    std::string error;
  } cases[] = {
      {"second handler", [](ClientTable& t) { t.Add(ClPacket::Restore, [] { return 2; }); },
       "Restore has a second row"},
      {"handler after an unhandled mark",
       [](ClientTable& t) { t.Add(ClPacket::DestroyEntity, [] { return 2; }); },
       "DestroyEntity has a second row"},
      {"second unhandled mark", [](ClientTable& t) { t.MarkUnhandled(ClPacket::DestroyEntity); },
       "DestroyEntity has a second row"},
      {"outside", [](ClientTable& t) { t.MarkUnhandled(ClPacket::Max); },
       "152 is outside the table"},
      {"empty handler", [](ClientTable& t) { t.Add(ClPacket::Relocate, nullptr); },
       "the row of Relocate has no handler"},
  };
  for (const Case& c : cases) {
    // Each case gets its own table with one handled and one unhandled row to collide with, so no
    // case sees rows left by another.
    ClientTable t;
    t.Add(ClPacket::Restore, [] { return 1; });
    t.MarkUnhandled(ClPacket::DestroyEntity);
    try {
      c.add(t);
      // Reached only if add did not throw; ADD_FAILURE does not return, so the remaining cases
      // still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const HandlerTableError& e) {
      EXPECT_EQ(e.what(), c.error) << c.name;
    }
    // The first row stands.
    ASSERT_NE(t.Find(ClPacket::Restore), nullptr) << c.name;
    EXPECT_EQ((*t.Find(ClPacket::Restore))(), 1) << c.name;
  }
}

TEST(HandlerTableTest, CompleteOnlyWhenEveryIdHasARow) {
  HandlerTable<SvPacket, std::function<void()>> t;
  // Leaves out ids 3 and 144, which the error must name in id order. 144 is the last id, so a
  // check that stopped one short would miss it.
  for (int i = 0; i < static_cast<int>(SvPacket::Max); ++i)
    if (i != 3 && i != 144) t.MarkUnhandled(static_cast<SvPacket>(i));
  try {
    t.CheckComplete();
    ADD_FAILURE() << "incomplete table accepted";
  } catch (const HandlerTableError& e) {
    EXPECT_STREQ(e.what(), "no row for Register, MoveSeatDown");
  }
  // One gap is closed with a handler and the other with a mark, since both count as rows.
  t.Add(SvPacket::Register, [] {});
  t.MarkUnhandled(SvPacket::MoveSeatDown);
  EXPECT_NO_THROW(t.CheckComplete());
}

}  // namespace
}  // namespace qw
