// One collection of the user database: a table of key and JSON document,
// typed by its record. Keys are the record's own key field (never generated)
// and compare exactly, letter case included. Every query binds its values;
// the table name is one of the database's constants. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/db/SqliteDatabase.h"
#include "server/RecordJson.h"

namespace qw {

template <class T>
class Collection {
 public:
  // Creates the table when it is missing.
  Collection(engine::SqliteDatabase& db, std::string name, std::string T::*keyField)
      : db_(db), name_(std::move(name)), keyField_(keyField) {
    db_.Exec("CREATE TABLE IF NOT EXISTS \"" + name_ +
             "\" (key TEXT PRIMARY KEY NOT NULL, doc TEXT NOT NULL) WITHOUT ROWID");
    select_ = "SELECT doc FROM \"" + name_ + "\" WHERE key = ?1";
    selectAll_ = "SELECT doc FROM \"" + name_ + "\" ORDER BY key";
    insert_ = "INSERT INTO \"" + name_ + "\" (key, doc) VALUES (?1, ?2)";
    exists_ = "SELECT 1 FROM \"" + name_ + "\" WHERE key = ?1";
    upsert_ = "INSERT INTO \"" + name_ +
              "\" (key, doc) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET doc = excluded.doc";
    delete_ = "DELETE FROM \"" + name_ + "\" WHERE key = ?1";
  }

  const std::string& name() const { return name_; }

  // The record with that key, or none. A stored document that cannot be
  // read throws (FieldError or JsonError) rather than passing as missing.
  std::optional<T> FindById(const std::string& key) {
    auto& q = db_.Prepare(select_);
    q.Bind(1, key);
    if (!q.Step()) return std::nullopt;
    std::string doc = q.ColumnText(0);
    q.Reset();
    return Decode(doc, key);
  }

  std::vector<T> FindAll() {
    std::vector<std::string> docs;
    auto& q = db_.Prepare(selectAll_);
    while (q.Step()) docs.push_back(q.ColumnText(0));
    q.Reset();
    std::vector<T> out;
    out.reserve(docs.size());
    for (auto& doc : docs) out.push_back(Decode(doc, name_));
    return out;
  }

  // Adds a new record; a record with that key already stored throws.
  void Insert(T& record) {
    std::string doc = RecordJson::ToDocument(record).dump();
    db_.Prepare(insert_).Bind(1, record.*keyField_).Bind(2, doc).Run();
  }

  // Stores the record whole under its key; true when it was new.
  bool Upsert(T& record) {
    std::string doc = RecordJson::ToDocument(record).dump();
    const std::string& key = record.*keyField_;
    engine::SqliteTransaction tx(db_);
    auto& q = db_.Prepare(exists_);
    q.Bind(1, key);
    bool existed = q.Step();
    q.Reset();
    db_.Prepare(upsert_).Bind(1, key).Bind(2, doc).Run();
    tx.Commit();
    return !existed;
  }

  // True when a record was removed.
  bool Delete(const std::string& key) {
    db_.Prepare(delete_).Bind(1, key).Run();
    return db_.Changes() > 0;
  }

 private:
  T Decode(const std::string& doc, const std::string& where) {
    T record{};
    RecordJson::FromDocument(engine::ParseJson(doc, name_ + "/" + where), record);
    return record;
  }

  engine::SqliteDatabase& db_;
  std::string name_;
  std::string T::*keyField_;
  std::string select_, selectAll_, insert_, exists_, upsert_, delete_;
};

}  // namespace qw
