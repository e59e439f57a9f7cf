// One open SQLite file and its prepared statements. Every value reaches
// SQL through bound parameters; errors carry SQLite's own message. The file
// runs in WAL mode, so a process killed mid-write leaves nothing committed
// lost. A file this class creates is readable by its owner only (0600).
// One thread at a time: the server uses it from the main thread only. The
// WAL is copied into the file by a background worker on a connection of its
// own, since that copy waits for the disk and would stall the writer's frame.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qw::engine {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
  // SQLite's extended result code.
  int code() const { return code_; }

 private:
  int code_;
};

// A prepared statement; reset and rebound for each use.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters are 1-based, as in SQL's "?".
  SqliteStatement& Bind(int index, std::string_view text);
  SqliteStatement& Bind(int index, int64_t value);
  // True while a row is available; false once done.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();
  void Reset();

  std::string ColumnText(int column) const;
  int64_t ColumnInt(int column) const;
  bool ColumnIsNull(int column) const;

 private:
  [[noreturn]] void Fail(int rc, const char* what) const;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteDatabase {
 public:
  struct Options {
    // Milliseconds to wait for a lock held by another connection.
    int busyTimeoutMs = 5000;
    // WAL pages after which a background worker checkpoints it; 0 leaves
    // the checkpoints to SQLite, on the writing thread.
    int backgroundCheckpointPages = 1000;
  };

  // Opens or creates the file; throws SqliteError on failure.
  SqliteDatabase(const std::filesystem::path& file, const Options& options);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // Whether the constructor made the file.
  bool created() const { return created_; }

  // Runs SQL text without parameters (schema, pragmas). Never pass outside
  // input here: use Prepare and Bind.
  void Exec(const std::string& sql);
  // The cached prepared statement for this SQL text, already reset.
  SqliteStatement& Prepare(const std::string& sql);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int Changes() const;

  // Whether SQLite opened the file for reading only, as it silently does
  // when the file may not be written.
  bool ReadOnly() const;
  // SQLite's quick check of the whole file: {"ok"} when sound, otherwise
  // its findings, at most `limit` of them.
  std::vector<std::string> QuickCheck(int limit = 10);

  // Copies the WAL into the main file and truncates the WAL.
  void Checkpoint();
  // Closes the file; later calls throw. Called by the destructor too.
  void Close();
  bool open() const { return db_ != nullptr; }

 private:
  sqlite3* Handle() const;
  // SQLite's hook after each commit, with the pages now in the WAL.
  static int WalWritten(void* self, sqlite3* db, const char* name, int pages);
  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  int checkpointPages_ = 0;
  // Set while a worker checkpoints; shared with it, as it may outlive this.
  std::shared_ptr<std::atomic<bool>> checkpointing_ = std::make_shared<std::atomic<bool>>(false);
  bool created_ = false;
  std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements_;
};

// Runs a transaction: commits at Commit(), rolls back if left without it.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& db);
  ~SqliteTransaction();
  void Commit();

 private:
  SqliteDatabase& db_;
  bool done_ = false;
};

}  // namespace qw::engine
