/*
 * Wraps an SQLite connection, its cached statements and its transactions so that failures surface
 * as SqliteError. The constructor creates or opens the file, switches it to WAL and may install a
 * commit hook; the hook hands checkpoints to a background worker that shares only a copied path
 * and an atomic flag with the connection. Statements borrow the connection's handle, so Close
 * destroys them before it closes the connection.
 */
#include "engine/db/SqliteDatabase.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/BackgroundWork.h"

namespace qw::engine {

namespace {

// Without a connection there is no stored message, so the text for the bare code stands in.
std::string Message(sqlite3* db, int rc, const char* what) {
  const char* detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return fmt::format("{}: {} (code {})", what, detail ? detail : sqlite3_errstr(rc), rc);
}

}  // namespace

// A throw here skips the destructor, but a failed prepare leaves stmt_ null, so there is nothing
// to finalize.
SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  if (rc != SQLITE_OK) Fail(rc, "prepare");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

void SqliteStatement::Fail(int rc, const char* what) const {
  int code = sqlite3_extended_errcode(db_);
  throw SqliteError(Message(db_, rc, what), code ? code : rc);
}

// SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call. A view
// whose data pointer is null binds NULL, not an empty string.
SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  int rc =
      sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) Fail(rc, "bind");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) Fail(rc, "bind");
  return *this;
}

bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Keep the message before Reset clears it.
  std::string message = Message(db_, rc, "step");
  int code = sqlite3_extended_errcode(db_);
  // Ends the failed run so the cached statement can be used again; its bindings stay until Reset.
  sqlite3_reset(stmt_);
  throw SqliteError(message, code ? code : rc);
}

void SqliteStatement::Run() {
  while (Step()) {
  }
  Reset();
}

// sqlite3_reset alone keeps the old bindings, which would leak into the next use wherever a
// parameter is not bound again. Its return code only repeats the last step's error, which Step has
// already thrown.
void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string SqliteStatement::ColumnText(int column) const {
  // Text is fetched before its size, because the fetch may convert the value to UTF-8 and change
  // its length. NULL comes back as an empty string; ColumnIsNull tells the two apart.
  const auto* text = sqlite3_column_text(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size))
              : std::string();
}

int64_t SqliteStatement::ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

bool SqliteStatement::ColumnIsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& file, const Options& options)
    : file_(file) {
  // Create the file ourselves so it is owner-only from its first byte;
  // SQLite gives its -wal and -shm files the same permissions.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // O_EXCL makes success mean that the file is new, which is what created_ records; an existing
  // file takes the EEXIST path and is opened as it is.
  if (fd >= 0) {
    created_ = true;
    ::close(fd);
  } else if (errno != EEXIST) {
    throw SqliteError(fmt::format("cannot create {}: {}", file.string(), std::strerror(errno)),
                      SQLITE_CANTOPEN);
  }
  int rc =
      sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle: it holds the message, so that is read first,
    // and it must be closed all the same.
    std::string message = Message(db_, rc, ("open " + file.string()).c_str());
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // Removes only a file made a moment ago, never one that was there before.
    if (created_) std::filesystem::remove(file);
    throw SqliteError(message, rc);
  }
  sqlite3_extended_result_codes(db_, 1);
  try {
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);
    // Reading the journal mode is the first read of the file, so a file that
    // is not a database fails here rather than at the first query.
    auto& mode = Prepare("PRAGMA journal_mode=WAL");
    std::string journal = mode.Step() ? mode.ColumnText(0) : "";
    mode.Reset();
    if (journal != "wal")
      throw SqliteError("cannot switch " + file.string() + " to WAL mode", SQLITE_ERROR);
    // In WAL mode NORMAL keeps every commit through a process crash; only a
    // power cut may lose the newest ones, and it never corrupts the file.
    Exec("PRAGMA synchronous=NORMAL");
    checkpointPages_ = options.backgroundCheckpointPages;
    // Installing a hook replaces SQLite's automatic checkpoint, which is itself such a hook. With
    // 0 pages none is installed and the automatic one remains.
    if (checkpointPages_ > 0) sqlite3_wal_hook(db_, &SqliteDatabase::WalWritten, this);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the statements and the handle are
    // released here.
    Close();
    throw;
  }
}

SqliteDatabase::~SqliteDatabase() { Close(); }

sqlite3* SqliteDatabase::Handle() const {
  if (!db_) throw SqliteError("the database " + file_.string() + " is closed", SQLITE_MISUSE);
  return db_;
}

void SqliteDatabase::Exec(const std::string& sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(Handle(), sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message =
        fmt::format("{}: {} (code {})", sql, error ? error : sqlite3_errstr(rc), rc);
    sqlite3_free(error);
    throw SqliteError(message, sqlite3_extended_errcode(db_));
  }
}

// Keyed by the exact SQL text, so values belong in bindings, not in the text, or each would add an
// entry. Asking for the same text while stepping through its rows resets that run. The reference
// holds until Close, since the map owns the statements by pointer.
SqliteStatement& SqliteDatabase::Prepare(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it == statements_.end())
    it = statements_.emplace(sql, std::make_unique<SqliteStatement>(Handle(), sql)).first;
  else
    it->second->Reset();
  return *it->second;
}

int SqliteDatabase::Changes() const { return sqlite3_changes(Handle()); }

bool SqliteDatabase::ReadOnly() const { return sqlite3_db_readonly(Handle(), "main") == 1; }

std::vector<std::string> SqliteDatabase::QuickCheck(int limit) {
  SqliteStatement check(Handle(), "PRAGMA quick_check(" + std::to_string(limit) + ")");
  std::vector<std::string> findings;
  while (check.Step()) findings.push_back(check.ColumnText(0));
  return findings;
}

void SqliteDatabase::Checkpoint() {
  int rc =
      sqlite3_wal_checkpoint_v2(Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK)
    throw SqliteError(Message(db_, rc, "checkpoint"), sqlite3_extended_errcode(db_));
}

int SqliteDatabase::WalWritten(void* self, sqlite3*, const char*, int pages) {
  auto* db = static_cast<SqliteDatabase*>(self);
  // The page test comes first, so a small WAL never touches the flag. With a limit of 1000, 999
  // pages return at once; at 1000 the exchange lets one worker start and turns away later commits
  // until it finishes.
  if (pages < db->checkpointPages_ || db->checkpointing_->exchange(true)) return SQLITE_OK;
  // Captures copies of the path and the shared flag, never the database object, which may be
  // destroyed before the worker runs.
  BackgroundWork::Run([file = db->file_, busy = db->checkpointing_] {
    // A passive checkpoint takes no lock the writer needs; a file gone
    // meanwhile is not made again.
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(file.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) == SQLITE_OK) {
      // A connection knows the file is in WAL mode once it has read it.
      if (sqlite3_exec(own, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK)
        sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    // Runs after a failed open too, which may have left a handle; closing null does nothing. The
    // flag is cleared last, so a new worker starts only once this connection has been closed.
    sqlite3_close_v2(own);
    busy->store(false);
  });
  return SQLITE_OK;
}

void SqliteDatabase::Close() {
  // Statements go first: sqlite3_close_v2 would otherwise keep the connection alive until the last
  // one is finalized.
  statements_.clear();
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

// IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and not
// halfway through. If this throws, no destructor runs and no ROLLBACK is sent.
SqliteTransaction::SqliteTransaction(SqliteDatabase& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

SqliteTransaction::~SqliteTransaction() {
  if (!done_) {
    try {
      db_.Exec("ROLLBACK");
    } catch (...) {
      // The failed statement may already have ended the transaction.
    }
  }
}

void SqliteTransaction::Commit() {
  db_.Exec("COMMIT");
  // Set only after COMMIT succeeds; when it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace qw::engine
