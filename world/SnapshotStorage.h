// The template preview database "snapshots.db", opened read-only: one
// SQLite table of PNG pictures keyed by template name (the schema is in
// docs/templates.md). The world builder's thumbnail tool writes it; the
// program only reads. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace qw {

class SnapshotStorage {
 public:
  static constexpr const char* kSchema =
      "CREATE TABLE snapshots (name TEXT PRIMARY KEY NOT NULL, png BLOB NOT NULL)";

  // Opens the file read-only; null, with the reason in error, when it is
  // missing or not a preview database.
  static std::unique_ptr<SnapshotStorage> Open(const std::filesystem::path& file,
                                               std::string& error);
  ~SnapshotStorage();
  SnapshotStorage(const SnapshotStorage&) = delete;
  SnapshotStorage& operator=(const SnapshotStorage&) = delete;

  // The stored PNG bytes of a template, or none.
  std::optional<std::string> Find(const std::string& templateName);

 private:
  SnapshotStorage() = default;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
};

}  // namespace qw
