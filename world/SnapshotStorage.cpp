/*
 * Runs one prepared SELECT that Open creates and Find reuses, so each lookup binds a name, copies
 * the picture out and resets the statement.
 */
#include "world/SnapshotStorage.h"

#include <sqlite3.h>

#include "engine/log/Log.h"

namespace qw {

std::unique_ptr<SnapshotStorage> SnapshotStorage::Open(const std::filesystem::path& file,
                                                       std::string& error) {
  std::unique_ptr<SnapshotStorage> s(new SnapshotStorage());
  if (sqlite3_open_v2(file.c_str(), &s->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // A failed open normally still leaves a handle holding the message; it is null only when
    // SQLite had no memory for one.
    error = s->db_ ? sqlite3_errmsg(s->db_) : "out of memory";
    return nullptr;
  }
  // Preparing reads the schema, so a file without the expected table fails here, not at the first
  // Find.
  if (sqlite3_prepare_v2(s->db_, "SELECT png FROM snapshots WHERE name = ?1", -1, &s->find_,
                         nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(s->db_);
    return nullptr;
  }
  return s;
}

SnapshotStorage::~SnapshotStorage() {
  // The statement goes first, since sqlite3_close refuses while one is open.
  sqlite3_finalize(find_);
  sqlite3_close(db_);
}

std::optional<std::string> SnapshotStorage::Find(const std::string& templateName) {
  std::optional<std::string> out;
  sqlite3_reset(find_);
  sqlite3_bind_text(find_, 1, templateName.data(), static_cast<int>(templateName.size()),
                    SQLITE_TRANSIENT);
  int rc = sqlite3_step(find_);
  if (rc == SQLITE_ROW) {
    const void* blob = sqlite3_column_blob(find_, 0);
    const int size = sqlite3_column_bytes(find_, 0);
    // SQLite returns null for a zero-length blob.
    out.emplace(static_cast<const char*>(blob ? blob : ""), static_cast<size_t>(size));
  } else if (rc != SQLITE_DONE) {
    engine::Log::Error("[SM] Snapshot {0}: {1}", templateName, sqlite3_errmsg(db_));
  }
  sqlite3_reset(find_);
  sqlite3_clear_bindings(find_);
  return out;
}

}  // namespace qw
