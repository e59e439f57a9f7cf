#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/BackgroundWork.h"
#include "engine/db/SqliteDatabase.h"
#include "tests/support/TempDir.h"

namespace qw::engine {
namespace {

namespace fs = std::filesystem;

// Commits of about one page each, n of them.
void Write(SqliteDatabase& db, int n) {
  const std::string page(3000, 'x');
  for (int i = 0; i < n; ++i) {
    SqliteTransaction t(db);
    db.Prepare("INSERT INTO t(v) VALUES (?)").Bind(1, page).Run();
    t.Commit();
  }
}

// The writer never copies the WAL into the file itself: a worker does, so
// the WAL is reused and stays near its threshold however much is written.
// With a threshold never reached nobody copies it, and it grows.
TEST(SqliteDatabase, AWorkerCheckpointsTheWalSoItDoesNotGrow) {
  const int kPages = 50;
  const auto walAfter = [&](int threshold) {
    test::TempDir dir;
    const fs::path file = dir.path / "users.db";
    SqliteDatabase db(file, {.backgroundCheckpointPages = threshold});
    db.Exec("CREATE TABLE t(v TEXT)");
    // A checkpoint copies what was committed when it began; the commit
    // after it starts another, which catches up while nothing is written.
    for (int round = 0; round < 10; ++round) {
      Write(db, kPages);
      BackgroundWork::Wait();
      Write(db, 1);
      BackgroundWork::Wait();
    }
    const auto size = fs::file_size(fs::path(file.string() + "-wal"));
    SqliteStatement& count = db.Prepare("SELECT count(*) FROM t");
    EXPECT_TRUE(count.Step());
    EXPECT_EQ(count.ColumnInt(0), 10 * (kPages + 1)) << "every row committed";
    count.Reset();
    return size;
  };
  // SQLite's own checkpoints are off in both: the hook replaces them.
  const auto checkpointed = walAfter(kPages);
  const auto never = walAfter(1 << 30);
  EXPECT_LT(checkpointed, never / 4) << checkpointed << " bytes of WAL against " << never;
}

}  // namespace
}  // namespace qw::engine
