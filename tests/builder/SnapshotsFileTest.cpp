// The shipped template previews ("snapshots.db") hold a picture for every
// shipped template that gets one, and none for a template that is gone;
// tools/make_snapshots fills in what is missing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

#include "builder/AssetSnapshot.h"
#include "tests/builder/BuilderFixture.h"
#include "world/SnapshotStorage.h"

namespace qw {
namespace {

TEST(SnapshotsFile, HoldsAPictureOfEveryShippedTemplateThatHasOne) {
  test::BuilderFixture f;
  f.OpenFromMainMenu();
  const std::filesystem::path file =
      std::filesystem::path(QW_SOURCE_DIR) / "content" / "snapshots.db";
  std::string error;
  auto storage = SnapshotStorage::Open(file, error);
  ASSERT_NE(storage, nullptr) << error;
  SceneManager* sm = SceneManager::Current();
  std::set<std::string> names;
  int pictured = 0;
  for (const auto& [index, path] : sm->prefabCollection) {
    auto t = sm->GetPrefab(path);
    if (!t) continue;
    names.insert(t->name());
    if (!builder::AssetSnapshot::Pictured(t)) continue;
    ++pictured;
    EXPECT_TRUE(storage->Find(t->name()).has_value())
        << t->name() << " has no picture: run tools/make_snapshots";
  }
  EXPECT_GT(pictured, 50);
  // Nothing but shipped templates in it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* all = nullptr;
  sqlite3_prepare_v2(db, "SELECT name FROM snapshots", -1, &all, nullptr);
  int rows = 0;
  while (sqlite3_step(all) == SQLITE_ROW) {
    ++rows;
    const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(all, 0)));
    EXPECT_TRUE(names.contains(name)) << name << " is no shipped template";
  }
  sqlite3_finalize(all);
  sqlite3_close(db);
  EXPECT_EQ(rows, pictured);
}

}  // namespace
}  // namespace qw
