/*
 * Puts the settings reader, the line lists, the watched server files and the announcements routine
 * to work on real files in a temporary folder for each case. Settings are read on the calling
 * thread and either come back whole or throw. Watched files are read once at start; later edits
 * travel from a watcher's thread through the main-thread queue, so a test sees them only after
 * draining it. The event sink, the clock and the time scale belong to the whole process, and the
 * tests that replace them put them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/FrameLoop.h"
#include "foundation/GameEvents.h"
#include "server/LineSet.h"
#include "server/ServerFiles.h"
#include "server/Settings.h"
#include "tests/support/ChildReport.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;

// The expected values are literals and not a default-made Settings, so a changed default fails
// here.
TEST(Settings, MissingFileIsWrittenWithTheDefaults) {
  test::TempDir dir;
  fs::path file = dir.path / "settings.json";
  Settings s = Settings::Read(file);
  EXPECT_EQ(s.serverName, "Unconfigured Server");
  EXPECT_EQ(s.map, "Default");
  EXPECT_EQ(s.url, "");
  EXPECT_EQ(s.players, 32);
  EXPECT_EQ(s.hostName, "");
  EXPECT_EQ(s.port, 5557);
  EXPECT_EQ(s.maxTransferRate, 1000000u);
  EXPECT_FALSE(s.whitelist);
  EXPECT_EQ(s.dayLength, 1440);
  EXPECT_EQ(s.difficulty, 0.5f);
  EXPECT_EQ(s.startItems, (std::vector<ItemOption>{ItemOption("Money", 1, 1000, 1000),
                                                   ItemOption("SmartPhone1", 1, 1, 1)}));
  EXPECT_FALSE(s.cef);
  EXPECT_TRUE(s.announcements.enabled);
  EXPECT_EQ(s.announcements.interval, 120);
  EXPECT_EQ(s.http.port, 8080);
  EXPECT_FALSE(s.http.https);
  EXPECT_EQ(s.http.internalHost, "*");
  // Both are absent and not empty strings; the written file shows the path as null.
  EXPECT_FALSE(s.database.path);
  EXPECT_FALSE(s.database.connectionString);

  ASSERT_TRUE(fs::exists(file));
  // The assertion above ends the test before this dereference if no file was written.
  auto written = engine::ParseJson(*engine::ReadFile(file), "settings.json");
  EXPECT_EQ(written["serverName"], "Unconfigured Server");
  EXPECT_TRUE(written["database"]["path"].is_null());
  // Reading the written file gives the same settings.
  EXPECT_EQ(Settings::Read(file).ToJson(), s.ToJson());
}

// One text mixes the ways a key can depart from the plain form: other letter case, an unknown
// name, a group with only some of its keys, and null. A null leaves the map at its default and the
// connection string absent.
TEST(Settings, KeysIgnoreCaseAndPartialGroupsKeepTheirDefaults) {
  Settings s = Settings::Parse(R"({
    "SERVERNAME": "Night City", "Port": 6000, "whiteList": true, "unknownKey": [1, 2],
    "http": {"PORT": 9090},
    "announcements": {"Interval": 30},
    "database": {"Path": "/srv/q/users.db", "connectionString": null},
    "startItems": [{"ItemName": "Bread", "maxCount": 3}],
    "map": null
  })",
                               "settings.json");
  EXPECT_EQ(s.serverName, "Night City");
  EXPECT_EQ(s.port, 6000);
  EXPECT_TRUE(s.whitelist);
  EXPECT_EQ(s.http.port, 9090);
  EXPECT_FALSE(s.http.https);
  EXPECT_EQ(s.http.internalHost, "*");
  EXPECT_EQ(s.announcements.interval, 30);
  EXPECT_TRUE(s.announcements.enabled);
  EXPECT_EQ(s.database.path, "/srv/q/users.db");
  EXPECT_FALSE(s.database.connectionString);
  // startItems replaces the default list whole; the option keeps its own defaults.
  EXPECT_EQ(s.startItems, (std::vector<ItemOption>{ItemOption("Bread", 1, 1, 3)}));
  EXPECT_EQ(s.map, "Default");
  // An empty list that is given differs from a key left out: it means no items, not the two
  // default ones.
  EXPECT_EQ(Settings::Parse(R"({"startItems": []})", "s").startItems.size(), 0u);
  // 2e6 is written as a float but is a whole number, so it is taken as 2000000; the 3.5 players of
  // the next test are refused.
  EXPECT_EQ(Settings::Parse(R"({"maxTransferRate": 2e6})", "s").maxTransferRate, 2000000u);
}

// Every case goes through a real file, because the error must begin with its path. Unlike a
// missing file, a broken one is not written over with defaults.
TEST(Settings, BrokenFileStopsWithItsPathAndLineAndIsKept) {
  struct Case {
    const char* text;
    const char* expected;  // in the error text after the path
  };
  // In the first text the value is missing on the third line, hence ":3:". Errors about a value
  // name its key instead, with dots for groups and an index for list items. Of the large numbers,
  // 1e400 exceeds even a double, while 1e39 fits a double but is still refused for dayLength.
  const Case cases[] = {
      {"{\n  \"serverName\": \"x\",\n  \"port\": ,\n}\n", ":3:"},
      {"[1, 2]", "expected a JSON object"},
      {R"({"port": 70000})", "\"port\": out of range"},
      {R"({"players": "32"})", "\"players\": expected a whole number"},
      {R"({"players": 3.5})", "\"players\": expected a whole number"},
      {R"({"port": -1})", "\"port\": out of range (0 to 65535)"},
      {R"({"http": {"https": 1}})", "\"http.https\": expected true or false"},
      {R"({"startItems": [{"chance": "x"}]})", "\"startItems[0].chance\": expected a number"},
      // Nobody could ever join.
      {R"({"players": 0})", "\"players\": must be 1 or more, not 0"},
      {R"({"players": -4})", "\"players\": must be 1 or more, not -4"},
      // Keys match regardless of case, so which one counts would be a guess.
      {R"({"port": 5557, "PORT": 6000})", "\"PORT\" is given twice (as \"port\" and \"PORT\")"},
      {R"({"http": {"port": 1, "Port": 2}})", "\"http.Port\" is given twice"},
      {R"({"serverName": "a", "serverName": "b"})", "\"serverName\" is given twice"},
      // Numbers too large for their field, or for any.
      {R"({"port": 1e400})", "\"port\": number out of range"},
      {R"({"startItems": [{"maxCount": 1}, {"maxCount": -1e999}]})",
       "\"startItems[1].maxCount\": number out of range"},
      {R"({"players": 99999999999999999999})", "\"players\": out of range"},
      {R"({"dayLength": 1e39})", "\"dayLength\": out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::TempDir dir;
    fs::path file = dir.path / "settings.json";
    // A new folder for each case means the text read is this case's own and not one left by the
    // case before.
    ASSERT_TRUE(engine::WriteFileAtomic(file, c.text));
    try {
      Settings::Read(file);
      ADD_FAILURE() << "no error";
    } catch (const SettingsError& e) {
      std::string what = e.what();
      EXPECT_TRUE(what.starts_with(file.string())) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
    // The comparison is byte for byte, so even a tidied copy of the broken file would fail.
    EXPECT_EQ(*engine::ReadFile(file), c.text);
  }
}

TEST(Settings, ASettingsPathThatIsNoPlainFileIsRefusedWithoutOpeningIt) {
  test::TempDir dir;
  fs::path file = dir.path / "settings.json";
  fs::create_directory(file);
  try {
    Settings::Read(file);
    ADD_FAILURE() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_EQ(std::string(e.what()), file.string() + ": is a folder, not a settings file");
  }
  // The path is needed again for the FIFO. Removing a folder works only while it is empty, so this
  // also requires that the refused read put nothing in it.
  fs::remove(file);

  // Opening a FIFO waits for a writer: the read runs in a child that a
  // timer ends if it blocks.
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  const test::ChildReport child = test::RunInChild([&] {
    // By default SIGALRM ends the process, so a blocked child counts as signalled and not as
    // exited, which is what the WIFEXITED check tells apart.
    alarm(5);
    // Stays in place if the read returns normally, so a FIFO that is accepted fails the comparison
    // with the expected error.
    std::string what = "no error";
    try {
      Settings::Read(file);
    } catch (const SettingsError& e) {
      what = e.what();
    }
    return what;
  });
  ASSERT_TRUE(WIFEXITED(child.status)) << "the read blocked";
  const std::string& what = child.text;
  EXPECT_EQ(what, file.string() + ": is not a regular file");
  // The path still holds the FIFO: the read did not put a file of defaults in its place.
  EXPECT_EQ(fs::status(file).type(), fs::file_type::fifo);
}

// A line ends at LF, CR LF or a lone CR, and the last one needs no ending. Only a # in the first
// column makes a comment, spaces are kept, a leading byte order mark is dropped, and a repeated
// line counts once, at its first place.
TEST(LineSet, LineRules) {
  struct Case {
    const char* text;
    std::vector<std::string> entries;
  };
  // "a\n\nb\n\n" splits into a, an empty line, b and another empty line; the second empty line is
  // a duplicate, which leaves three entries. By the same rule "\r\n\r\n" gives a single empty
  // entry, whereas an empty text gives none.
  const Case cases[] = {
      {"", {}},
      {"alice\nbob\n", {"alice", "bob"}},
      {"alice\r\nbob\rcarol", {"alice", "bob", "carol"}},
      {" name\nname \n", {" name", "name "}},
      {"#comment\n#\n # not a comment\n", {" # not a comment"}},
      {"a\n\nb\n\n", {"a", "", "b"}},
      {"b\na\nb\na\n", {"b", "a"}},
      {"\xEF\xBB\xBF"
       "first\n",
       {"first"}},
      {"only\r", {"only"}},
      {"\r\n\r\n", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(LineSet::FromText(c.text).Entries(), c.entries);
  }
  // Lookups are as exact as the entries: the leading space is part of the name, and letter case
  // counts.
  LineSet whitelist = LineSet::FromText(" name\nAlice\n");
  EXPECT_FALSE(whitelist.Contains("name"));
  EXPECT_FALSE(whitelist.Contains("alice"));
  EXPECT_TRUE(whitelist.Contains("Alice"));
}

// Drains the main-thread queue, as the frame loop does, until done() or
// the generous deadline.
::testing::AssertionResult PumpUntil(const std::function<bool()>& done) {
  // The drain passed here runs while waiting. Without it, work queued by the watchers would stay
  // in the queue and done() could not come true.
  return test::WaitUntil(
      done, test::kWait, [] { engine::MainThreadQueue::Instance().Drain(); },
      std::chrono::milliseconds(5));
}

// Counts the groups event; fails on the first one when asked to.
struct GroupsEvents : GameEventSink {
  int groupsRead = 0;
  bool fail = false;
  // The initializer installs the sink as the object is made, and the destructor puts the earlier
  // one back. It stands after the counter and the flag, so both are ready before the first event
  // can arrive.
  GameEventSink* before = GameEvents::SetSink(this);
  ~GroupsEvents() override { GameEvents::SetSink(before); }
  void Exec(int eventID, EventArgs args) override {
    EXPECT_EQ(eventID, static_cast<int>(GameSourceEvent::ManagerReadGroups));
    EXPECT_EQ(args.size(), 0u);
    // Counted before the throw, so a failing read is counted too.
    ++groupsRead;
    if (fail) throw std::runtime_error("bad groups");
  }
  void ExecCustom(std::string_view, EventArgs) override {}
  std::any GetCustom(std::string_view, EventArgs) override { return {}; }
};

TEST(ServerFiles, WatchersReadAtStartAndHandEditsToTheMainThread) {
  test::TempDir dir;
  // No groups file is written below, so the test also covers a watcher whose file does not exist
  // yet.
  auto files = ServerFiles::Locations::In(dir.path);
  engine::WriteFileAtomic(files.videos,
                          R"([{"label": "News", "URL": "https://example.org/a.mp4"}])");
  engine::WriteFileAtomic(files.serverInfo, "Welcome!\nRules: none.");
  engine::WriteFileAtomic(files.announcements, "#only comments\n");
  engine::WriteFileAtomic(files.whitelist, "Alice\nBob\n");
  ServerFiles server(files);
  Settings settings;
  settings.whitelist = true;
  // The sink and the log capture must be in place before StartWatchers, which reads the files and
  // raises the groups event before it returns.
  GroupsEvents events;
  int& groupsRead = events.groupsRead;
  LogCapture log;
  server.StartWatchers(settings);

  // In order, each reading its file once as it starts.
  std::vector<std::string> order;
  // The searched prefix is 39 characters long, so what follows it is the bare file name; log order
  // gives the order of starting.
  for (const auto& line : log.Lines())
    if (auto at = line.find("[FW] Initalizing FileWatcher for file: "); at != std::string::npos)
      order.push_back(line.substr(at + 39));
  EXPECT_EQ(order, (std::vector<std::string>{"groups.json", "videos.json", "server_info.txt",
                                             "announcements.txt", "whitelist.txt"}));
  ASSERT_EQ(server.fileWatchers.size(), 5u);
  for (auto& w : server.fileWatchers) EXPECT_TRUE(w->watching());
  // The groups event is raised even without a groups file; creating that file further down raises
  // the second one.
  EXPECT_EQ(groupsRead, 1);
  EXPECT_EQ(server.videoOptions, (std::vector<VideoOption>{{"News", "https://example.org/a.mp4"}}));
  EXPECT_EQ(server.serverInfo, "Welcome!\nRules: none.");
  EXPECT_TRUE(server.announcements.empty());
  // The second argument says whether the whitelist is in force. With true only an exact entry
  // passes; with false, as at the end of the test, a name passes even an empty list.
  EXPECT_TRUE(server.HandleWhitelist("Bob", true));
  EXPECT_FALSE(server.HandleWhitelist("bob", true));
  EXPECT_TRUE(log.Contains("[SVR] 2 whitelisted accounts found"));
  EXPECT_TRUE(log.Contains("[GM] Reading groups.."));

  // An edit is read on the watcher's thread and shows only once the main
  // thread drains its queue.
  engine::WriteFileAtomic(files.whitelist, "Carol\n");
  ASSERT_TRUE(PumpUntil([&] { return server.HandleWhitelist("Carol", true); }));
  // An edit replaces the whole set and does not add to it, so Bob is out once Carol is in.
  EXPECT_FALSE(server.HandleWhitelist("Bob", true));
  engine::WriteFileAtomic(files.serverInfo, "New info");
  engine::WriteFileAtomic(files.groups, "{}");
  // Both edits are awaited together because nothing fixes which of the two arrives first.
  ASSERT_TRUE(PumpUntil([&] { return server.serverInfo == "New info" && groupsRead == 2; }));
  EXPECT_TRUE(log.Contains("[FW] File changed: server_info.txt"));

  // A broken videos file keeps the previous list.
  engine::WriteFileAtomic(files.videos, "not json");
  ASSERT_TRUE(PumpUntil([&] { return log.Contains("[SVR] Error reading videos file: "); }));
  // The error line may be logged before queued work has run. One more drain gives that work its
  // chance to change the list before the list is checked.
  engine::MainThreadQueue::Instance().Drain();
  EXPECT_EQ(server.videoOptions.size(), 1u);

  // A line list that cannot be read empties: nobody passes the whitelist.
  fs::remove(files.whitelist);
  // A folder under the file's name makes the read fail even for root, which removed permissions
  // would not do.
  fs::create_directory(files.whitelist);
  // Called directly, so the checks below need not wait for the watcher to notice the change.
  server.UpdateWhitelist();
  EXPECT_FALSE(server.HandleWhitelist("Carol", true));
  EXPECT_TRUE(server.HandleWhitelist("Carol", false));
  EXPECT_TRUE(log.Contains("[SVR] Error reading " + files.whitelist.string() + ": is a folder"));
}

TEST(ServerFiles, WhitelistOffIsNeitherReadNorWatchedAndMissingFilesAreLogged) {
  test::TempDir dir;
  auto files = ServerFiles::Locations::In(dir.path);
  engine::WriteFileAtomic(files.npcNames, "# names\nAda\nBo\nAda\n");
  ServerFiles server(files);
  GroupsEvents events;
  // Makes the sink throw on the groups event, to show that the failure is logged and the other
  // watchers still start.
  events.fail = true;
  LogCapture log;
  server.ReadNameLists();
  EXPECT_EQ(server.names, (std::vector<std::string>{"Ada", "Bo"}));
  EXPECT_TRUE(server.skins.empty());
  // The path once, then the reason.
  EXPECT_TRUE(
      log.Contains("[SVR] Error reading " + files.skins.string() + ": " + std::strerror(ENOENT)));
  // First and last position of the path are equal only when it occurs once in the line, so a
  // reason that repeats the path fails here.
  for (const std::string& line : log.Lines()) {
    if (line.find(files.skins.string()) != std::string::npos) {
      EXPECT_EQ(line.find(files.skins.string()), line.rfind(files.skins.string())) << line;
    }
  }
  // Default settings have the whitelist off, which leaves four watchers of the five.
  server.StartWatchers(Settings{});
  EXPECT_EQ(server.fileWatchers.size(), 4u);
  EXPECT_FALSE(log.Contains("whitelist"));
  EXPECT_TRUE(log.Contains("[SVR] Error reading server info file: "));
  EXPECT_TRUE(log.Contains("[GM] Error reading groups: bad groups"));
  // Server info that was not read is absent, while the lists that were not read are empty.
  EXPECT_FALSE(server.serverInfo);
  EXPECT_TRUE(server.videoOptions.empty());
  EXPECT_TRUE(server.announcements.empty());
}

// Has nothing of its own; the routine below needs a component to run on.
struct Holder : engine::Component {};

TEST(ServerFiles, AnnouncementsFollowGameTimeAndSkipAnEmptySet) {
  using namespace engine;
  // With a simulated clock the test decides how much time passes, so some forty seconds of
  // announcements need no real waiting.
  auto clock = std::make_shared<SimulatedClock>();
  Time::Get().UseClock(clock);
  Scene scene;
  FrameLoop loop{&scene};
  loop.Tick();
  test::TempDir dir;
  ServerFiles server(ServerFiles::Locations::In(dir.path));
  std::vector<std::string> sent;
  auto* holder = scene.CreateObject("server")->AddComponent<Holder>();
  holder->StartRoutine(
      server.Announcements(10, [&](const std::string& line) { sent.push_back(line); }));
  auto advance = [&](double seconds) {
    // Adding 0.5 rounds to the nearest step: 10.5 / 0.02 may come out just under 525, and plain
    // truncation would then lose a tick.
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
      clock->Advance(0.02);
      loop.Tick();
    }
  };
  // The extra half second keeps the checks away from the due times. Announcements fall due near
  // 10, 20 and 30 s of game time, and the checks come at 10.5, 20.5, 25.5 and 30.75.
  advance(10.5);
  EXPECT_TRUE(sent.empty());  // nothing to announce yet
  server.announcements = LineSet::FromText("\nSale today\n");
  advance(10);
  ASSERT_EQ(sent.size(), 1u);
  // Either entry may be picked, and the blank line counts as one.
  EXPECT_TRUE(sent[0] == "" || sent[0] == "Sale today") << sent[0];
  Time::Get().SetTimeScale(0.5f);
  advance(10);
  EXPECT_EQ(sent.size(), 1u);  // 5 s of game time
  advance(10.5);
  EXPECT_EQ(sent.size(), 2u);
  Time::Get().SetTimeScale(1);
  // The routine uses the server and the list of sent lines, which are destroyed before the scene
  // because they were declared after it, so it must end first.
  holder->StopAllRoutines();
  Time::Get().UseClock(std::make_shared<SteadyClock>());
}

}  // namespace
}  // namespace qw
