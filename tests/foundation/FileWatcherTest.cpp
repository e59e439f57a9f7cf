#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "foundation/FileWatcher.h"
#include "foundation/Restricted.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::TempDir;

// Drains the main-thread queue, as the frame loop does, until done() holds
// or a generous deadline passes.
::testing::AssertionResult PumpUntil(const std::function<bool()>& done) {
  return test::WaitUntil(
      done, test::kWait, [] { engine::MainThreadQueue::Instance().Drain(); }, 2ms);
}

void Rewrite(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::trunc);
  out << text;
}

TEST(FileWatcher, CallsAtCreationThenOnTheMainThreadForEachRewriteOfThatFileOnly) {
  TempDir dir;
  const fs::path file = dir.path / "groups.json";
  Rewrite(file, "a");
  const auto mainThread = std::this_thread::get_id();
  // What the file held at each call: a call too many shows as an entry too
  // many.
  std::vector<std::string> seen;
  bool offMainThread = false;
  engine::LogCapture log;
  FileWatcher watcher(file.string(), [&] {
    seen.push_back(engine::ReadFile(file).value_or("?"));
    if (std::this_thread::get_id() != mainThread) offMainThread = true;
  });
  EXPECT_EQ(seen, std::vector<std::string>{"a"});  // at once, even if the file never changes
  EXPECT_TRUE(log.Contains("[FW] Initalizing FileWatcher for file: groups.json"));
  ASSERT_TRUE(watcher.watching());

  Rewrite(file, "b");
  ASSERT_TRUE(PumpUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen.back(), "b");
  EXPECT_TRUE(log.Contains("[FW] File changed: groups.json"));

  // A sibling file changes, then the watched file is replaced the way an
  // atomic writer saves: only the latter counts.
  Rewrite(dir.path / "groups.json.bak", "x");
  Rewrite(dir.path / "other.json", "x");
  ASSERT_TRUE(engine::WriteFileAtomic(file, "c"));
  ASSERT_TRUE(PumpUntil([&] { return !seen.empty() && seen.back() == "c"; }));
  // Changes arrive in order, so once the control rewrite's call has run,
  // every call the earlier changes caused has run before it.
  Rewrite(file, "d");
  ASSERT_TRUE(PumpUntil([&] { return !seen.empty() && seen.back() == "d"; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_FALSE(offMainThread);
}

TEST(FileWatcher, ParsesOnItsThreadAndHandsTheResultOverWhole) {
  TempDir dir;
  const fs::path file = dir.path / "server_info.txt";
  Rewrite(file, "first");
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::string> applied;
  bool readOnMain = false, applyOffMain = false;
  int reads = 0;
  auto watcher = FileWatcher::Reading<std::string>(
      file.string(),
      [&] {
        if (++reads > 1 && std::this_thread::get_id() == mainThread) readOnMain = true;
        return engine::ReadFile(file).value_or("");
      },
      [&](std::string text) {
        if (std::this_thread::get_id() != mainThread) applyOffMain = true;
        applied.push_back(std::move(text));
      });
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], "first");
  Rewrite(file, "second");
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 2; }));
  EXPECT_EQ(applied[1], "second");
  EXPECT_FALSE(readOnMain);
  EXPECT_FALSE(applyOffMain);
}

TEST(FileWatcher, NothingRunsOnceTheWatcherIsGone) {
  TempDir dir;
  const fs::path file = dir.path / "videos.json";
  Rewrite(file, "1");
  int calls = 0;
  auto watcher = std::make_unique<FileWatcher>(file.string(), [&] { ++calls; });
  Rewrite(file, "2");
  // Wait until the change is queued for the main thread, then drop the
  // watcher before the queue is drained.
  ASSERT_TRUE(test::WaitUntil([] { return engine::MainThreadQueue::Instance().Pending() > 0; }));
  watcher.reset();
  engine::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(calls, 1);
}

TEST(FileWatcher, AMissingFolderIsLoggedNotFatal) {
  engine::LogCapture log;
  int calls = 0;
  FileWatcher watcher("/nonexistent-qw-folder/settings.json", [&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(watcher.watching());
  EXPECT_TRUE(log.Contains("Cannot watch"));
}

TEST(Restricted, LoadsPicturesNamedAfterTheFile) {
  TempDir dir;
  engine::Picture p{3, 2, std::vector<uint8_t>(3 * 2 * 4, 0)};
  p.rgba[0] = 200;  // top-left red
  ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "preview.png", *engine::EncodePng(p)));
  auto texture = Restricted::LoadPNG((dir.path / "preview.png").string());
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->name(), "preview");
  EXPECT_EQ(texture->width(), 3);
  EXPECT_EQ(texture->height(), 2);
  EXPECT_EQ(texture->picture().rgba, p.rgba);

  EXPECT_FALSE(Restricted::LoadPNG((dir.path / "absent.png").string()));
  ASSERT_TRUE(engine::WriteFileAtomic(dir.path / "broken.png", "not a picture"));
  engine::LogCapture log;
  EXPECT_FALSE(Restricted::LoadPNG((dir.path / "broken.png").string()));
  EXPECT_TRUE(log.Contains("broken.png"));
}

}  // namespace
}  // namespace qw
