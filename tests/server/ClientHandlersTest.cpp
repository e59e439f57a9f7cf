// The server's table of client-message handlers: built from rows that name
// their ids, checked id by id.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "server/SvManager.h"
#include "tests/support/StandInParts.h"

namespace qw {
namespace {

// A handler that knows the id of its row.
struct Tagged {
  SvPacket id;
  void operator()(ShPlayer&) const {}
};

// Gives a row for every request id, last id first, except those skipped,
// and any extra rows given.
struct RowParts : StandInParts {
  std::vector<SvPacket> skip;
  std::vector<SvPacket> extra;
  void AddHandlers(ClientHandlers& handlers) override {
    for (int i = static_cast<int>(SvPacket::Max) - 1; i >= static_cast<int>(SvPacket::TransferView);
         --i) {
      const auto id = static_cast<SvPacket>(i);
      if (std::find(skip.begin(), skip.end(), id) == skip.end()) handlers.Add(id, Tagged{id});
    }
    for (SvPacket id : extra) handlers.Add(id, Tagged{id});
  }
};

TEST(ClientHandlers, EveryIdIsAnsweredByItsOwnRow) {
  RowParts parts;
  const ServerParts::ClientHandlers table = SvManager::BuildHandlers(parts);
  for (int i = 0; i < static_cast<int>(SvPacket::Max); ++i) {
    const auto id = static_cast<SvPacket>(i);
    const ServerParts::Handler* h = table.Find(id);
    if (id <= SvPacket::Loaded) {
      // The handshake is answered before the connection has a player.
      EXPECT_TRUE(table.IsUnhandled(id)) << ToString(id);
      continue;
    }
    ASSERT_NE(h, nullptr) << ToString(id);
    const Tagged* row = h->target<Tagged>();
    ASSERT_NE(row, nullptr) << ToString(id);
    EXPECT_EQ(row->id, id) << ToString(id);
  }
}

TEST(ClientHandlers, TheStandInMarksEveryRequestUnhandled) {
  StandInParts parts;
  const ServerParts::ClientHandlers table = SvManager::BuildHandlers(parts);
  for (int i = 0; i < static_cast<int>(SvPacket::Max); ++i) {
    EXPECT_TRUE(table.IsUnhandled(static_cast<SvPacket>(i))) << i;
    EXPECT_EQ(table.Find(static_cast<SvPacket>(i)), nullptr) << i;
  }
}

TEST(ClientHandlers, AMissingOrDoubledRowStopsTheBuild) {
  struct Case {
    const char* name;
    std::vector<SvPacket> skip, extra;
    std::string error;
  } cases[] = {
      {"missing", {SvPacket::Ping}, {}, "no row for Ping"},
      {"doubled", {}, {SvPacket::Fire}, "Fire has a second row"},
      {"a handshake id", {}, {SvPacket::Login}, "Login has a second row"},
  };
  for (const Case& c : cases) {
    RowParts parts;
    parts.skip = c.skip;
    parts.extra = c.extra;
    try {
      SvManager::BuildHandlers(parts);
      ADD_FAILURE() << c.name << ": built";
    } catch (const HandlerTableError& e) {
      EXPECT_EQ(e.what(), c.error) << c.name;
    }
  }
}

}  // namespace
}  // namespace qw
