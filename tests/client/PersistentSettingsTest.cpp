/*
 * Checks the two server lists a client keeps between runs, history and favourites, in memory, as
 * JSON text and as a file. Each test builds its own PersistentSettings, so no list carries over,
 * and file tests work in a temporary folder. Reading never reports an error here: unusable input
 * gives empty lists, while a failed write returns false.
 */
#include <gtest/gtest.h>

#include "client/PersistentSettings.h"
#include "engine/io/Files.h"
#include "tests/support/TempDir.h"

namespace qw {
namespace {

TEST(PersistentSettings, JoiningAServerAgainMovesItToTheEnd) {
  PersistentSettings s;
  s.AddHistory({"10.0.0.1", 5557});
  s.AddHistory({"10.0.0.2", 5557});
  s.AddHistory({"10.0.0.1", 5557});
  ASSERT_EQ(s.history.size(), 2u);
  EXPECT_EQ(s.history[0], ServerAddress("10.0.0.2", 5557));
  EXPECT_EQ(s.history[1], ServerAddress("10.0.0.1", 5557));
}

TEST(PersistentSettings, TheThirtyThirdServerDropsTheOldestAndTheFileHoldsThirtyTwo) {
  test::TempDir dir;
  PersistentSettings s;
  // Ports run from 1000 to 1032 on one IP, so these are 33 different servers, one more than the
  // list holds.
  for (int i = 0; i < 33; ++i) s.AddHistory({"10.0.0.1", static_cast<uint16_t>(1000 + i)});
  ASSERT_TRUE(s.Write(dir.path / "pesistent.json"));
  PersistentSettings back = PersistentSettings::Read(dir.path / "pesistent.json");
  ASSERT_EQ(back.history.size(), 32u);
  EXPECT_EQ(back.history.front().port, 1001);  // 1000 went
  EXPECT_EQ(back.history.back().port, 1032);
}

TEST(PersistentSettings, FavouritesAreASetWherePortsCount) {
  PersistentSettings s;
  s.AddFavorite({"10.0.0.1", 1});
  s.AddFavorite({"10.0.0.1", 1});
  s.AddFavorite({"10.0.0.1", 2});
  EXPECT_EQ(s.favorites.size(), 2u);
  s.RemoveFavorite({"10.0.0.1", 1});
  ASSERT_EQ(s.favorites.size(), 1u);
  EXPECT_EQ(s.favorites[0].port, 2);
}

TEST(PersistentSettings, WrittenFormHasTheMembersInOrder) {
  PersistentSettings s;
  EXPECT_EQ(s.ToJsonText(), "{\n  \"favorites\": [],\n  \"history\": []\n}");
  s.AddFavorite({"1.2.3.4", 80});
  EXPECT_EQ(s.ToJsonText(),
            "{\n  \"favorites\": [\n    {\n      \"ip\": \"1.2.3.4\",\n      \"port\": 80\n    }\n"
            "  ],\n  \"history\": []\n}");
  auto back = PersistentSettings::FromJsonText(s.ToJsonText());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->favorites, s.favorites);
}

TEST(PersistentSettings, UnusableFilesGiveEmptyListsAndStayUntouched) {
  test::TempDir dir;
  const auto file = dir.path / "pesistent.json";
  // Some texts are not JSON, others are JSON of the wrong shape or type. Ports 70000 and -1 lie
  // outside the 16-bit range 0 to 65535 and must not wrap into a valid port.
  for (const char* text :
       {"null", "", "not json", "[]", R"({"favorites": 3})",
        R"({"history": [{"ip": 1, "port": 2}]})", R"({"history": [{"ip": "a", "port": 70000}]})",
        R"({"favorites": [{"ip": "a", "port": -1}]})"}) {
    ASSERT_TRUE(dir.Write("pesistent.json", text));
    PersistentSettings s = PersistentSettings::Read(file);
    EXPECT_TRUE(s.favorites.empty() && s.history.empty()) << text;
    // The fallback "?" equals none of the texts, so a deleted file is told apart from the empty
    // one.
    EXPECT_EQ(engine::ReadFile(file).value_or("?"), text);
  }
  EXPECT_TRUE(PersistentSettings::Read(dir.path / "missing.json").history.empty());
}

TEST(PersistentSettings, AFailedWriteKeepsTheListsInMemory) {
  test::TempDir dir;
  PersistentSettings s;
  s.AddFavorite({"1.2.3.4", 80});
  // A regular file sits where the path needs a folder, so the write below it cannot succeed.
  ASSERT_TRUE(dir.Write("blocker", "a file where the folder would be"));
  EXPECT_FALSE(s.Write(dir.path / "blocker" / "pesistent.json"));
  EXPECT_EQ(s.favorites.size(), 1u);
}

}  // namespace
}  // namespace qw
