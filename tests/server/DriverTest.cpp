/*
 * Starts the user database on files in different states and judges it by its log, by the quit
 * messages its host receives and by what is left on disk. A start keeps a file of the current
 * version, moves one with another or no version aside and begins anew, or refuses and leaves the
 * file as it is. Helpers open the same file directly through SQLite, to plant rows and to see what
 * was really stored. The rest checks that records survive saving, reopening and a killed writer,
 * and how password digests are made and checked.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "engine/crypto/PasswordDigest.h"
#include "engine/db/SqliteDatabase.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "foundation/Paths.h"
#include "server/Driver.h"
#include "tests/support/ChildReport.h"
#include "tests/support/TempDir.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;

// Records the quit requests and lets the test go on, so a refused start can be examined
// afterwards. An empty list means that no start was refused.
struct FakeHost : DatabaseHost {
  std::vector<std::string> quits;
  void ForceQuit(const std::string& message) override { quits.push_back(message); }
};

// Directory order is unspecified, so callers use the number of backups, or the first one after
// checking that it is the only one.
std::vector<fs::path> Backups(const fs::path& folder) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(folder))
    if (e.path().string().ends_with(".OLD")) out.push_back(e.path());
  return out;
}

// Writes raw rows, as a file of another layout or a damaged one would hold.
void RawWrite(const std::string& file, const std::string& table, const std::string& key,
              const std::string& doc) {
  // The connection lasts only for this call, so it is closed before a Driver opens the file.
  engine::SqliteDatabase db(file, {});
  db.Exec("CREATE TABLE IF NOT EXISTS \"" + table +
          "\" (key TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL)");
  // A table name cannot be a bound parameter and has to be part of the SQL text; the key and the
  // document are bound.
  db.Prepare("INSERT OR REPLACE INTO \"" + table + "\" (key, doc) VALUES (?1, ?2)")
      .Bind(1, key)
      .Bind(2, doc)
      .Run();
}

// A missing row gives an empty string, so a comparison with a document's text also shows that the
// row exists.
std::string RawRead(const std::string& file, const std::string& table, const std::string& key) {
  engine::SqliteDatabase db(file, {});
  auto& q = db.Prepare("SELECT doc FROM \"" + table + "\" WHERE key = ?1");
  q.Bind(1, key);
  return q.Step() ? q.ColumnText(0) : "";
}

TEST(UserDatabase, FirstStartMakesVersionedOwnerOnlyFileAndReopenKeepsIt) {
  test::TempDir dir;
  std::string file = (dir.path / "users.db").string();
  // Outlives both Drivers, so one check on its list covers the first start.
  FakeHost host;
  {
    LogCapture log;
    // The file does not exist yet. The inner block closes this Driver before the file's mode is
    // read and the file is opened again.
    Driver db(&host, file, "");
    EXPECT_TRUE(db.Ready());
    EXPECT_TRUE(log.Contains("[DB] Database version does not match - Game: 1.02 / DB: [Missing]"));
    EXPECT_TRUE(log.Contains("[DB] Backing up existing database before regenerating.."));
    // A new file has no version either and is handled like an old one, so even the first start
    // leaves one backup. That is why later tests compare with a count taken beforehand.
    EXPECT_EQ(Backups(dir.path).size(), 1u);
    User u;
    u.ID = "Alice";
    EXPECT_TRUE(db.Users->Upsert(u));
  }
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(host.quits.empty());

  LogCapture log;
  Driver db(&host, file, "");
  ASSERT_TRUE(db.Ready());
  EXPECT_FALSE(log.Contains("does not match"));
  // Still the one backup of the first start: a matching version adds none.
  EXPECT_EQ(Backups(dir.path).size(), 1u);
  EXPECT_TRUE(db.Users->FindById("Alice").has_value());
}

// The old records are not carried over: the new file starts empty with the current version, and
// Bob is found only in the backup.
TEST(UserDatabase, OtherVersionIsMovedAsideWithItsRecords) {
  test::TempDir dir;
  std::string file = (dir.path / "users.db").string();
  RawWrite(file, "settings", "version", R"({"Key":"version","Value":"1.01"})");
  RawWrite(file, "users", "Bob", R"({"ID":"Bob"})");
  FakeHost host;
  LogCapture log;
  Driver db(&host, file, "");
  ASSERT_TRUE(db.Ready());
  EXPECT_TRUE(log.Contains("[DB] Database version does not match - Game: 1.02 / DB: 1.01"));
  EXPECT_FALSE(db.Users->FindById("Bob"));
  EXPECT_EQ(db.Settings->FindById("version")->Value, "1.02");
  auto backups = Backups(dir.path);
  ASSERT_EQ(backups.size(), 1u);
  // "<path>.<milliseconds since the epoch>.OLD"
  std::string name = backups[0].filename().string();
  // "users.db." takes 9 characters and ".OLD" takes 4. A name of 26 characters therefore leaves a
  // stamp of 26 - 9 - 4 = 13, which must be digits only.
  std::string stamp = name.substr(9, name.size() - 9 - 4);
  EXPECT_TRUE(name.starts_with("users.db.")) << name;
  EXPECT_FALSE(stamp.empty());
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << name;
  EXPECT_EQ(RawRead(backups[0].string(), "users", "Bob"), R"({"ID":"Bob"})");
}

// A version that is there but cannot be understood is not treated as a missing one: moving the
// file aside would start the server with no accounts.
TEST(UserDatabase, UnreadableVersionRefusesToStartAndKeepsTheFile) {
  struct Case {
    const char* name;
    const char* versionDoc;
  };
  // The first document does not parse at all; the second is good JSON, but its Value is a number
  // where a string is expected.
  for (Case c :
       {Case{"not JSON", "{broken"}, Case{"wrong type", R"({"Key":"version","Value":102})"}}) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    std::string file = (dir.path / "users.db").string();
    RawWrite(file, "settings", "version", c.versionDoc);
    RawWrite(file, "users", "Bob", R"({"ID":"Bob"})");
    FakeHost host;
    LogCapture log;
    Driver db(&host, file, "");
    EXPECT_FALSE(db.Ready());
    EXPECT_TRUE(log.Contains("[DB] Error reading database"));
    // Checked in the log as well as in the folder, so an attempted backup that failed would also
    // be noticed.
    EXPECT_FALSE(log.Contains("Backing up"));
    EXPECT_EQ(host.quits, std::vector<std::string>{"Database version could not be read"});
    EXPECT_TRUE(Backups(dir.path).empty());
    EXPECT_EQ(RawRead(file, "users", "Bob"), R"({"ID":"Bob"})");
  }
}

// A file the server made, with accounts and bans, closed (so the WAL is
// back in the main file).
std::string MadeFile(const test::TempDir& dir) {
  std::string file = (dir.path / "users.db").string();
  FakeHost host;
  Driver db(&host, file, "");
  for (int i = 0; i < 200; ++i) {
    Ban ban;
    ban.IP = "10.0.0." + std::to_string(i);
    db.Bans->Upsert(ban);
    User u;
    u.ID = "user" + std::to_string(i);
    db.Users->Upsert(u);
  }
  return file;
}

TEST(UserDatabase, AFileThisServerMayNotWriteStopsTheStartAndIsKept) {
  test::TempDir dir;
  std::string file = MadeFile(dir);
  // Recent changes could sit in a WAL file, and the bytes of the main file alone would then not
  // stand for the whole database.
  ASSERT_FALSE(fs::exists(file + "-wal"));
  const std::string before = *engine::ReadFile(file);
  const size_t backups = Backups(dir.path).size();  // the first start's
  // Readable, not writable, in a folder that lets a reader make its lock
  // files. Root writes anything, so the check runs as nobody then.
  fs::permissions(dir.path, fs::perms::all);
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Giving up root cannot be undone, so it happens in a child process and the test itself keeps
  // its rights.
  const test::ChildReport child = test::RunInChild([&] {
    // The group goes first, because a process that has given up the root user may no longer change
    // its group. If either call fails, exit code 2 fails the status check below.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    // A failed expectation in the child would not reach the parent's result, so the child returns
    // its findings as text and the parent compares them.
    std::string report;
    FakeHost host;
    LogCapture log;
    Driver db(&host, file, "");
    for (const auto& q : host.quits) report += "quit: " + q + "\n";
    report += db.Ready() ? "ready\n" : "not ready\n";
    if (log.Contains("[DB] The database cannot be written by this server: " + file))
      report += "said so\n";
    if (log.Contains("[DB] The file is kept as it is: " + file)) report += "kept\n";
    return report;
  });
  ASSERT_TRUE(WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0) << child.status;
  const std::string& report = child.text;
  // Compared whole, so a second quit message or a missing log line fails as well.
  EXPECT_EQ(report, "quit: Database is not writable\nnot ready\nsaid so\nkept\n");
  EXPECT_EQ(*engine::ReadFile(file), before);
  EXPECT_EQ(Backups(dir.path).size(), backups);
}

TEST(UserDatabase, AFileWithADamagedPageStopsTheStartAndIsKept) {
  test::TempDir dir;
  std::string file = MadeFile(dir);
  ASSERT_FALSE(fs::exists(file + "-wal"));
  int64_t pageSize = 0, page = 0;
  {
    engine::SqliteDatabase raw(file, {});
    // Statements are reset once read, so that none is still active when the connection closes and
    // the file is changed by hand.
    auto& size = raw.Prepare("PRAGMA page_size");
    ASSERT_TRUE(size.Step());
    pageSize = size.ColumnInt(0);
    size.Reset();
    // The bans table: the start never reads it, so only the check finds it.
    auto& root = raw.Prepare("SELECT rootpage FROM sqlite_master WHERE name = ?1");
    root.Bind(1, std::string(Driver::bansCollection));
    ASSERT_TRUE(root.Step());
    page = root.ColumnInt(0);
    root.Reset();
  }
  ASSERT_FALSE(fs::exists(file + "-wal"));
  std::string bytes = *engine::ReadFile(file);
  // Page 1 holds the file header and the schema. Damage there could stop the file from opening at
  // all, which is a different error from the one tested here.
  ASSERT_GT(page, 1);
  ASSERT_LE(page * pageSize, static_cast<int64_t>(bytes.size()));
  // Pages are numbered from 1, so page n starts at (n - 1) * pageSize. With pages of 4096 bytes,
  // page 5 covers bytes 16384 to 20479.
  std::fill_n(bytes.begin() + (page - 1) * pageSize, pageSize, '\x5a');
  const size_t backups = Backups(dir.path).size();  // the first start's
  {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  FakeHost host;
  LogCapture log;
  {
    // The block closes the Driver before the file is compared, so that closing it may not change
    // the file either.
    Driver db(&host, file, "");
    EXPECT_FALSE(db.Ready());
  }
  EXPECT_EQ(host.quits, std::vector<std::string>{"Database is damaged"});
  EXPECT_TRUE(log.Contains("[DB] The database is damaged: " + file));
  EXPECT_TRUE(log.Contains("[DB] Quick check: "));
  EXPECT_TRUE(log.Contains("[DB] The file is kept as it is: " + file));
  EXPECT_FALSE(log.Contains("Backing up"));
  // Compared with the damaged bytes: the start neither repairs nor replaces the file.
  EXPECT_EQ(*engine::ReadFile(file), bytes);
  EXPECT_EQ(Backups(dir.path).size(), backups);
}

TEST(UserDatabase, FileThatIsNotADatabaseOrBadOptionsIsALoadError) {
  test::TempDir dir;
  std::string file = (dir.path / "users.db").string();
  ASSERT_TRUE(
      engine::WriteFileAtomic(file, "this is not a database file, just text that is long enough"));
  FakeHost host;
  {
    // This capture ends with the block, so its load error cannot satisfy the same check on the
    // second Driver.
    LogCapture log;
    Driver db(&host, file, "");
    EXPECT_FALSE(db.Ready());
    EXPECT_TRUE(log.Contains("[DB] Load error: "));
    EXPECT_EQ(host.quits, std::vector<std::string>{"LoadDatabase returned false"});
  }
  EXPECT_EQ(*engine::ReadFile(file), "this is not a database file, just text that is long enough");
  EXPECT_TRUE(Backups(dir.path).empty());

  // Emptied so that the last check sees only the second Driver's message.
  host.quits.clear();
  LogCapture log;
  // An option string that cannot be read is a load error, whereas a well-formed option with an
  // unknown key is only logged and ignored, as the next test shows.
  Driver bad(&host, (dir.path / "other.db").string(), "Timeout=10;nonsense");
  EXPECT_FALSE(bad.Ready());
  EXPECT_TRUE(log.Contains("[DB] Load error: "));
  EXPECT_EQ(host.quits, std::vector<std::string>{"LoadDatabase returned false"});
}

TEST(UserDatabase, UnknownOptionsAreReportedByKeyOnly) {
  test::TempDir dir;
  FakeHost host;
  LogCapture log;
  // The value of an unknown option may be a secret, so the log may give its key but not its value.
  // The space before the key is not part of it.
  Driver db(&host, (dir.path / "users.db").string(),
            "Timeout=00:00:10; Password=hunter2;Upgrade=true;Collation=/None");
  EXPECT_TRUE(db.Ready());
  EXPECT_TRUE(log.Contains("[DB] Database option not supported, ignored: Password"));
  EXPECT_FALSE(log.Contains("hunter2"));
  EXPECT_FALSE(log.Contains("ignored: Timeout"));
  EXPECT_FALSE(log.Contains("ignored: Upgrade"));
  EXPECT_FALSE(log.Contains("ignored: Collation"));
}

TEST(UserDatabase, UpsertAndDeleteReportWhatHappened) {
  test::TempDir dir;
  FakeHost host;
  Driver db(&host, (dir.path / "users.db").string(), "");
  ASSERT_TRUE(db.Ready());
  Ban ban{"10.0.0.1", "Alice", "spam", {}};
  // Upsert returns true when it adds a record and false when it replaces one; Delete returns true
  // only if there was a record to remove.
  EXPECT_TRUE(db.Bans->Upsert(ban));
  ban.Reason = "cheating";
  EXPECT_FALSE(db.Bans->Upsert(ban));
  ASSERT_EQ(db.Bans->FindAll().size(), 1u);
  EXPECT_EQ(db.Bans->FindById("10.0.0.1")->Reason, "cheating");
  // Keys compare exactly.
  EXPECT_FALSE(db.Bans->FindById("010.0.0.1"));
  User a, b;
  a.ID = "Alice";
  b.ID = "alice";
  // The two keys differ only in letter case and are separate accounts, so both calls add a record.
  EXPECT_TRUE(db.Users->Upsert(a));
  EXPECT_TRUE(db.Users->Upsert(b));
  EXPECT_EQ(db.Users->FindAll().size(), 2u);

  EXPECT_TRUE(db.Bans->Delete("10.0.0.1"));
  EXPECT_FALSE(db.Bans->Delete("10.0.0.1"));
  EXPECT_FALSE(db.Bans->FindById("10.0.0.1"));
  // Key text with SQL in it is only ever a value.
  EXPECT_FALSE(db.Users->Delete("x' OR '1'='1"));
  EXPECT_EQ(db.Users->FindAll().size(), 2u);
  db.WriteOut();

  qw::Data data;
  data.ID = "plugin.key";
  data.CustomData->AddOrUpdate("level", 3);
  data.CustomData->AddOrUpdate("name", "x");
  EXPECT_TRUE(db.Data->Upsert(data));
  auto back = db.Data->FindById("plugin.key");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->CustomData->FetchCustomData<int>("level"), 3);
  EXPECT_EQ(back->CustomData->FetchCustomData<std::string>("name"), "x");
  // Reads through a second connection while the Driver is still open, so the record must be
  // committed already. The literal also pins the order of the fields and that the level stays a
  // number.
  EXPECT_EQ(RawRead((dir.path / "users.db").string(), "data", "plugin.key"),
            R"({"ID":"plugin.key","CustomData":{"level":3,"name":"x"}})");
}

// Gives fields values unlike their defaults, so one that is lost or swapped on the way changes the
// document. Negative numbers, empty lists and entries left at their defaults are mixed in as edge
// cases.
User FullUser() {
  User u;
  u.ID = "Alice";
  u.IP = "127.0.0.1";
  // Negative on purpose: the round-trip test also tries the same number without its sign, which
  // must fail.
  u.SetPassword(-123456789);
  u.Profile = "https://example.org/alice";
  u.LastUpdated = ParseDateTime("2026-12-27T11:54:22.123+00:00");
  u.Persistent.AppContacts = {"Bob", "Carol"};
  u.Persistent.AppBlocked = {"Mallory"};
  u.Persistent.AppCalls =
      R"([{"playerName":"Bob","profileURL":"","status":true,"time":"2026-12-27T11:00:00.000+00:00"}])";
  u.Persistent.AppMessages =
      R"({"Bob":{"playerName":"Bob","profileURL":"","unreadCount":1,"messages":[]}})";
  u.Persistent.LastMessengers = {"Bob"};
  u.Persistent.UnreadMessages = 1;
  Character& c = u.Character;
  c.BankBalance = 2500;
  c.AppTransactions = R"([{"amount":-50,"time":"2026-12-27T10:00:00.000+00:00"}])";
  c.Job = {3, 2, 17};
  c.JailTime = 12.5f;
  c.Position = {1.5f, -2, 3.25f};
  c.Rotation = {0, 0.70710677f, 0, 0.70710677f};
  c.MapName = "Default";
  c.SkinIndex = -1947612;
  c.PlaceIndex = 4;
  c.EquipableIndex = 77;
  c.Attachments = {1, 0, 3};
  c.Wearables = {10, 11, 12, 0, 0, 0, 0, 0, 0};
  // The item with key -5 is looked up again after reopening, so the sign must survive storage.
  c.Items = {{-5, 1000}, {42, 1}};
  c.Bindings = {BindingSave(77, {1, 0, 3}), BindingSave(0, {})};
  ApartmentSave apt;
  apt.Index = 9;
  apt.PurchasePrice = 10000;
  apt.Security = 0.5f;
  apt.Passcode = "1234";
  ApartmentEntity chair;
  chair.Index = 55;
  chair.Position = {1, 0, 2};
  chair.Rotation = {0, 0, 0, 1};
  chair.Inventory = {{42, 3}};
  apt.Entities = {chair};
  ApartmentTransport car;
  car.Index = 66;
  car.Health = 80;
  car.Owned = true;
  apt.Transports = {car};
  // The second apartment is left at its defaults and has no passcode, which must come back as
  // absent.
  c.Apartments = {apt, ApartmentSave{}};
  c.Crimes = {CrimeSave{7, {10, 11}, 3.5f, "Bob", 0}, CrimeSave{2, {}, 1, "", 12}};
  c.Injuries = {InjurySave(Injury(BodyPart::Arms, BodyEffect::Fracture, 30)), InjurySave()};
  c.Stats = {0.5f, 1, 0.25f};
  c.Health = 99.5f;
  c.KnockedOut = true;
  c.CustomData->AddOrUpdate("gang", "Reds");
  return u;
}

TEST(UserDatabase, FullUserRoundTripOnAFreshAndAReopenedFile) {
  test::TempDir dir;
  std::string file = (dir.path / "users.db").string();
  FakeHost host;
  User original = FullUser();
  // Comparing documents covers nested records at once, but it cannot notice a field that the
  // document itself leaves out. The single checks further down look at the record directly.
  std::string expected = RecordJson::ToDocument(original).dump();
  {
    Driver db(&host, file, "");
    ASSERT_TRUE(db.Ready());
    EXPECT_TRUE(db.Users->Upsert(original));
    auto back = db.Users->FindById("Alice");
    ASSERT_TRUE(back);
    EXPECT_EQ(RecordJson::ToDocument(*back).dump(), expected);
    // The destructor still runs at the end of the block, so closing twice has to work.
    db.Dispose();
  }
  Driver db(&host, file, "");
  auto back = db.Users->FindById("Alice");
  ASSERT_TRUE(back);
  EXPECT_EQ(RecordJson::ToDocument(*back).dump(), expected);
  EXPECT_EQ(back->Character.Position, (engine::Vector3{1.5f, -2, 3.25f}));
  EXPECT_EQ(back->Character.Apartments[0].Passcode, "1234");
  EXPECT_FALSE(back->Character.Apartments[1].Passcode.has_value());
  EXPECT_EQ(back->Character.Items.at(-5), 1000);
  EXPECT_TRUE(back->CheckPassword(-123456789));
  EXPECT_FALSE(back->CheckPassword(123456789));

  // Looks at the stored text itself: a position is a plain array of three numbers, and a time
  // keeps its milliseconds and offset.
  auto doc = engine::ParseJson(RawRead(file, "users", "Alice"), "users");
  EXPECT_EQ(doc["Character"]["Position"].dump(), "[1.5,-2.0,3.25]");
  EXPECT_EQ(doc["LastUpdated"], "2026-12-27T11:54:22.123+00:00");
  // The value the client sent appears nowhere in the stored record.
  EXPECT_EQ(doc.dump().find("123456789"), std::string::npos);
}

TEST(UserDatabase, ASavedNumberThatWasNotFiniteReadsBackAsZero) {
  // JSON has no NaN or infinity: such a number is written as null, and the
  // account must stay readable after that save.
  test::TempDir dir;
  std::string file = (dir.path / "users.db").string();
  FakeHost host;
  Driver db(&host, file, "");
  ASSERT_TRUE(db.Ready());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  User u;
  u.ID = "Alice";
  // Bad numbers are placed next to good ones, to show that only the bad ones are lost.
  u.Character.Position = {nan, 1, 2};
  u.Character.Rotation = {0, inf, 0, 1};
  u.Character.Stats = {nan, 0.5f};
  u.Character.Health = nan;
  EXPECT_TRUE(db.Users->Upsert(u));
  auto doc = engine::ParseJson(RawRead(file, "users", "Alice"), "users");
  // The null keeps its place in the array. Were it dropped, 1 and 2 would move to the wrong axes
  // on reading.
  EXPECT_EQ(doc["Character"]["Position"].dump(), "[null,1.0,2.0]");
  EXPECT_EQ(doc["Character"]["Stats"].dump(), "[null,0.5]");

  auto back = db.Users->FindById("Alice");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Character.Position, (engine::Vector3{0, 1, 2}));
  // Only the infinite part turns into zero; the other three keep their values.
  EXPECT_EQ(back->Character.Rotation, (engine::Quaternion{0, 0, 0, 1}));
  EXPECT_EQ(back->Character.Stats, (std::vector<float>{0, 0.5f}));
  EXPECT_EQ(back->Character.Health, 0);
}

TEST(UserDatabase, SavingTheSameAccountTwiceKeepsOneRecordWithTheLastTime) {
  test::TempDir dir;
  FakeHost host;
  Driver db(&host, (dir.path / "users.db").string(), "");
  User u;
  u.ID = "Alice";
  u.LastUpdated = ParseDateTime("2026-12-27T10:00:00.000+00:00");
  EXPECT_TRUE(db.Users->Upsert(u));
  u.LastUpdated = ParseDateTime("2026-12-27T11:00:00.000+00:00");
  // False, because the second save replaces the record that is already there.
  EXPECT_FALSE(db.Users->Upsert(u));
  auto all = db.Users->FindAll();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(FormatDateTime(all[0].LastUpdated), "2026-12-27T11:00:00.000+00:00");
}

TEST(UserDatabase, DefaultFileIsTheUsersDbOfThePerUserFolder) {
  test::TempDir dir;
  engine::SetUserDirOverride(dir.path);
  Paths::Rebuild();
  DatabaseSettings settings;
  EXPECT_EQ(Driver::PathFor(settings), (dir.path / "users.db").string());
  // An empty path must not be used as a file name, so it also leads to the default file.
  settings.path = "";  // empty as absent
  EXPECT_EQ(Driver::PathFor(settings), (dir.path / "users.db").string());
  settings.path = (dir.path / "elsewhere.db").string();
  EXPECT_EQ(Driver::PathFor(settings), (dir.path / "elsewhere.db").string());
  // The override holds for the whole process, so it is lifted for later tests, and the paths are
  // rebuilt after this change too.
  engine::SetUserDirOverride({});
  Paths::Rebuild();
}

TEST(PasswordDigest, SaltedAndChecked) {
  // Both digests are made from the same value with 1000 rounds. They still differ, so two accounts
  // with equal passwords cannot be told from their records.
  std::string a = engine::PasswordDigest::Make(42, 1000),
              b = engine::PasswordDigest::Make(42, 1000);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.starts_with("pbkdf2-sha256$1000$"));
  EXPECT_TRUE(engine::PasswordDigest::Verify(42, a));
  EXPECT_TRUE(engine::PasswordDigest::Verify(42, b));
  EXPECT_FALSE(engine::PasswordDigest::Verify(43, a));
  // Stored text that is no usable digest must give false and not throw. The list has an empty
  // text, a bare number, zero rounds, digits that are not hex, another scheme and a round count
  // beyond 32 bits.
  for (const char* bad : {"", "42", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$1000$zz$00",
                          "md5$1000$00$00", "pbkdf2-sha256$99999999999$00$00"})
    EXPECT_FALSE(engine::PasswordDigest::Verify(42, bad)) << bad;
  User u;
  EXPECT_FALSE(u.CheckPassword(0));  // no password set
}

// A check made off the frame answers the rules' own check of the same value
// and digest on that thread, and nothing else.
TEST(PasswordDigest, AnAnswerFoundEarlierIsReusedOnlyForItsPair) {
  const std::string a = engine::PasswordDigest::Make(42, 1000);
  // Recorded answers belong to the thread that made them, so this runs on a thread of its own and
  // the last check runs outside it.
  std::thread([&] {
    // The recorded answer wins, which shows nothing was derived.
    const engine::PasswordDigest::Checked checked(42, a, false);
    // A real check of this pair would succeed, so false can only be the recorded answer.
    EXPECT_FALSE(engine::PasswordDigest::Verify(42, a));
    // Same digest but another value: the recorded answer does not apply, and the real check fails.
    EXPECT_FALSE(engine::PasswordDigest::Verify(43, a));
    {
      // A nested record adds its own pair and leaves the outer one in force; true here is again
      // the opposite of the real result.
      const engine::PasswordDigest::Checked inner(43, a, true);
      EXPECT_TRUE(engine::PasswordDigest::Verify(43, a));
      EXPECT_FALSE(engine::PasswordDigest::Verify(42, a));
    }
    // The inner record ended with its block, so this pair is checked for real again.
    EXPECT_FALSE(engine::PasswordDigest::Verify(43, a));
  }).join();
  // Other threads and later checks derive again.
  EXPECT_TRUE(engine::PasswordDigest::Verify(42, a));
}

// The child writes until it is killed and has no chance to close its database. A new start must
// then find every account whose commit it had reported.
TEST(UserDatabase, KilledWriterLosesNothingCommitted) {
  test::TempDir dir;
  std::string file = (dir.path / "users.db").string();
  FakeHost host;
  { Driver first(&host, file, ""); }
  // The Driver above has made the file with its current version and is closed again, because an
  // SQLite connection must not be carried across a fork.
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Commits one account after another and reports each commit; never
    // checkpoints, so everything committed lives in the WAL when killed.
    close(pipeFd[0]);
    // An exception must not leave this block, or the child would go on as a second copy of the
    // test program. For the same reason it ends with _exit, which skips the parent's exit
    // handlers.
    try {
      engine::SqliteDatabase db(file, {});
      Collection<User> users(db, Driver::usersCollection, &User::ID);
      for (int i = 0;; ++i) {
        User u;
        u.ID = "user" + std::to_string(i);
        u.Character.BankBalance = i;
        users.Upsert(u);
        // Written only after Upsert has returned, so a number in the pipe means that its account
        // is committed.
        if (write(pipeFd[1], &i, sizeof i) != sizeof i) _exit(2);
      }
    } catch (...) {
      _exit(3);
    }
  }
  // With the parent's own write end open, read would wait forever if the child died early, instead
  // of reporting the end of the pipe.
  close(pipeFd[1]);
  // Ends after number 200 arrives, which is 201 commits counting from 0, or earlier if the pipe
  // closes; the assertion on last tells the two apart.
  int last = -1, n = 0;
  while (last < 200 && read(pipeFd[0], &n, sizeof n) == sizeof n) last = n;
  // SIGKILL cannot be caught, so no destructor runs in the child and the WAL stays behind.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeFd[0]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own: " << status;
  ASSERT_GE(last, 200);
  EXPECT_TRUE(fs::exists(file + "-wal"));

  LogCapture log;
  Driver db(&host, file, "");
  ASSERT_TRUE(db.Ready());
  EXPECT_FALSE(log.Contains("does not match"));
  // The child may have committed more between the last number read and the kill, so only accounts
  // up to that number are required. The balance equals the number in the name, which shows that
  // each record is its own.
  for (int i = 0; i <= last; ++i) {
    auto u = db.Users->FindById("user" + std::to_string(i));
    ASSERT_TRUE(u) << i;
    EXPECT_EQ(u->Character.BankBalance, i);
  }
}

}  // namespace
}  // namespace qw
