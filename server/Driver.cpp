#include "server/Driver.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "engine/log/Log.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"

namespace qw {

namespace fs = std::filesystem;
using engine::Log;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Seconds as a number, or "hh:mm:ss".
int ParseTimeoutMs(const std::string& value) {
  double seconds = 0;
  int h = 0, m = 0, s = 0;
  const char* end = value.data() + value.size();
  if (auto r = std::from_chars(value.data(), end, seconds); r.ec == std::errc() && r.ptr == end) {
  } else if (value.size() == 8 && value[2] == ':' && value[5] == ':' &&
             std::from_chars(value.data(), value.data() + 2, h).ptr == value.data() + 2 &&
             std::from_chars(value.data() + 3, value.data() + 5, m).ptr == value.data() + 5 &&
             std::from_chars(value.data() + 6, end, s).ptr == end) {
    seconds = h * 3600.0 + m * 60.0 + s;
  } else {
    throw std::invalid_argument("Timeout is not a number of seconds or hh:mm:ss");
  }
  if (!(seconds >= 0 && seconds <= 86400)) throw std::invalid_argument("Timeout out of range");
  return static_cast<int>(seconds * 1000);
}

}  // namespace

DatabaseOptions DatabaseOptions::Parse(const std::string& text) {
  DatabaseOptions options;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string part(Util::Trim(std::string_view(text).substr(start, end - start)));
    start = end + 1;
    if (part.empty()) continue;
    size_t eq = part.find('=');
    std::string key(Util::Trim(std::string_view(part).substr(0, eq)));
    if (eq == std::string::npos || key.empty())
      throw std::invalid_argument("database option text is not Key=Value pairs: \"" +
                                  part.substr(0, eq) + "\"");
    std::string value(Util::Trim(std::string_view(part).substr(eq + 1)));
    std::string k = Lower(key);
    if (k == "timeout") {
      options.sqlite.busyTimeoutMs = ParseTimeoutMs(value);
    } else if (k == "upgrade") {
      // SQLite reads files of older versions of itself in place.
    } else if (k == "collation" && Lower(value).ends_with("/none")) {
      // Keys always compare exactly, which is what this collation asks for.
    } else {
      options.ignored.push_back(key);
    }
  }
  return options;
}

std::string Driver::DefaultPath() { return Paths::defaultDatabaseFile; }

std::string Driver::PathFor(const DatabaseSettings& settings) {
  // An empty path names no file: it means the default, as an absent one.
  return settings.path && !settings.path->empty() ? *settings.path : DefaultPath();
}

Driver::Driver(DatabaseHost* host, std::string path, std::string connectionString)
    : SvManager(host), Path(std::move(path)), ConnectionString(std::move(connectionString)) {
  Load(false);
}

Driver::~Driver() { Dispose(); }

bool Driver::LoadDatabase() {
  try {
    DatabaseOptions options = DatabaseOptions::Parse(ConnectionString);
    // Only the key is logged: a value may be a secret.
    for (const auto& key : options.ignored)
      Log::Warn("[DB] Database option not supported, ignored: {0}", key);
    db_ = std::make_unique<engine::SqliteDatabase>(Path, options.sqlite);
    return true;
  } catch (const std::exception& e) {
    Log::Error("[DB] Load error: {0}", e.what());
    db_.reset();
    return false;
  }
}

bool Driver::CheckUsable() {
  // A file SQLite could open only for reading fails at every save, and a
  // damaged page fails whenever it is read (a damaged ban page refuses
  // everyone); both stop the start, and the file stays for its owner.
  std::string reason;
  std::vector<std::string> findings;
  try {
    if (db_->ReadOnly()) {
      Log::Error("[DB] The database cannot be written by this server: {0}", Path);
      reason = "Database is not writable";
    } else {
      findings = db_->QuickCheck();
    }
  } catch (const std::exception& e) {
    // SQLite stops the check at a page it cannot read at all.
    findings = {e.what()};
  }
  if (reason.empty() && findings != std::vector<std::string>{"ok"}) {
    Log::Error("[DB] The database is damaged: {0}", Path);
    for (const auto& line : findings) Log::Error("[DB] Quick check: {0}", line);
    reason = "Database is damaged";
  }
  if (reason.empty()) return true;
  Log::Error("[DB] The file is kept as it is: {0}", Path);
  CloseAll();
  if (SvManager) SvManager->ForceQuit(reason);
  return false;
}

void Driver::Load(bool regenerate) {
  if (!LoadDatabase()) {
    if (SvManager) SvManager->ForceQuit("LoadDatabase returned false");
    return;
  }
  if (!regenerate && !CheckUsable()) return;
  std::string stored;
  try {
    Settings = std::make_unique<Collection<Setting>>(*db_, settingsCollection, &Setting::Key);
    if (regenerate) {
      Setting version{versionKey, Version};
      Settings->Insert(version);
    } else {
      auto record = Settings->FindById(versionKey);
      stored = record ? record->Value : "[Missing]";
    }
  } catch (const std::exception& e) {
    // Not a missing version: the file may still hold every account, so it
    // is neither moved aside nor replaced.
    Log::Error("[DB] Error reading database: {0}", e.what());
    Log::Error("[DB] The file is kept as it is: {0}", Path);
    CloseAll();
    if (SvManager) SvManager->ForceQuit("Database version could not be read");
    return;
  }

  if (!regenerate && stored != Version) {
    Log::Info("[DB] Database version does not match - Game: {0} / DB: {1}", Version, stored);
    CloseAll();
    Log::Info("[DB] Backing up existing database before regenerating..");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    std::string backup = Path + "." + std::to_string(ms) + ".OLD";
    std::error_code ec;
    if (fs::exists(backup, ec) || fs::exists(backup + "-wal", ec)) {
      ec = std::make_error_code(std::errc::file_exists);
    } else {
      fs::rename(Path, backup, ec);
      // A journal left beside the file belongs to it.
      for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code ignore;
        if (!ec && fs::exists(Path + suffix, ignore))
          fs::rename(Path + suffix, backup + suffix, ec);
      }
    }
    if (ec) {
      Log::Error("[DB] Could not move the database to {0}: {1}", backup, ec.message());
      if (SvManager) SvManager->ForceQuit("Database backup failed");
      return;
    }
    Load(true);
    return;
  }

  try {
    Users = std::make_unique<Collection<User>>(*db_, usersCollection, &User::ID);
    Bans = std::make_unique<Collection<Ban>>(*db_, bansCollection, &Ban::IP);
    Data = std::make_unique<Collection<qw::Data>>(*db_, dataCollection, &qw::Data::ID);
  } catch (const std::exception& e) {
    Log::Error("[DB] Load error: {0}", e.what());
    CloseAll();
    if (SvManager) SvManager->ForceQuit("LoadDatabase returned false");
  }
}

void Driver::WriteOut() {
  if (!db_) return;
  try {
    db_->Checkpoint();
  } catch (const std::exception& e) {
    Log::Error("[DB] Checkpoint error: {0}", e.what());
  }
}

void Driver::CloseAll() {
  Users.reset();
  Bans.reset();
  Data.reset();
  Settings.reset();
  db_.reset();
}

void Driver::Dispose() { CloseAll(); }

}  // namespace qw
