// The user database: owns the open SQLite file and its four collections
// ("settings", "users", "bans", "data"), checks the version record at start
// and moves a file of another layout aside before starting a new one.
// Created once by the server's start-up and kept for the whole run; plugins
// reach it through the server manager. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/db/SqliteDatabase.h"
#include "server/Ban.h"
#include "server/Collection.h"
#include "server/Data.h"
#include "server/Setting.h"
#include "server/Settings.h"
#include "server/User.h"

namespace qw {

// What the database needs of the server manager: its one shutdown path.
// The real server never returns from ForceQuit.
class DatabaseHost {
 public:
  virtual ~DatabaseHost() = default;
  virtual void ForceQuit(const std::string& message) = 0;
};

// The extra option text of settings.database.connectionString:
// "Key=Value" pairs separated by ';', keys without regard to letter case.
struct DatabaseOptions {
  engine::SqliteDatabase::Options sqlite;
  // Keys that were given but are not applied, for the log.
  std::vector<std::string> ignored;

  // Throws std::invalid_argument for text that is not pairs.
  static DatabaseOptions Parse(const std::string& text);
};

class Driver {
 public:
  static constexpr const char* settingsCollection = "settings";
  static constexpr const char* usersCollection = "users";
  static constexpr const char* bansCollection = "bans";
  static constexpr const char* dataCollection = "data";
  static constexpr const char* versionKey = "version";
  static constexpr const char* Version = "1.02";

  // The per-user "users.db", used when settings.database.path is absent
  // or empty.
  static std::string DefaultPath();
  // The file of the settings' database group: its path, else (absent or
  // empty) DefaultPath().
  static std::string PathFor(const DatabaseSettings& settings);

  // Stores the values and runs Load(false); a failure ends the server
  // through host->ForceQuit.
  Driver(DatabaseHost* host, std::string path, std::string connectionString);
  ~Driver();

  // Opens the file with the options; false (and logged) on failure.
  bool LoadDatabase();
  // Opens the file, checks that it can be written and passes SQLite's quick
  // check, checks the version and opens the collections.
  void Load(bool regenerate);
  // Forces pending writes into the main file.
  void WriteOut();
  // Closes the database.
  void Dispose();

  // True once the version check has passed and the collections are open.
  bool Ready() const { return Users != nullptr; }

  DatabaseHost* SvManager;
  std::string Path;
  std::string ConnectionString;

  std::unique_ptr<Collection<Setting>> Settings;
  std::unique_ptr<Collection<User>> Users;
  std::unique_ptr<Collection<Ban>> Bans;
  std::unique_ptr<Collection<qw::Data>> Data;

 private:
  // False (logged, file kept, server ended) for a file that may not be
  // written or fails the quick check.
  bool CheckUsable();
  void CloseAll();
  std::unique_ptr<engine::SqliteDatabase> db_;
};

}  // namespace qw
