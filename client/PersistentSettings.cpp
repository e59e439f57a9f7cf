/*
 * Turns the two server lists into JSON text and back, and moves that text to and from disk.
 * Loading runs from Read through FromJsonText, which checks both lists in full before feeding
 * their entries through AddFavorite and AddHistory. Saving runs from Write through ToJsonText. One
 * malformed entry rejects the whole document, and Read then returns empty lists.
 */
#include "client/PersistentSettings.h"

#include <algorithm>

#include "engine/io/Files.h"
#include "engine/io/Json.h"

namespace qw {

namespace {

engine::Json ListJson(const std::vector<ServerAddress>& list) {
  engine::Json a = engine::Json::array();
  for (const ServerAddress& s : list) {
    engine::Json e = engine::Json::object();
    e["ip"] = s.ip;
    e["port"] = s.port;
    a.push_back(std::move(e));
  }
  return a;
}

// False when the member is not an array of well-formed entries.
bool ReadList(const engine::Json& doc, const char* key, std::vector<ServerAddress>& out) {
  auto it = doc.find(key);
  // A missing or null member counts as an empty list, so a document without "history" still loads
  // its favourites.
  if (it == doc.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  for (const engine::Json& e : *it) {
    if (!e.is_object()) return false;
    auto ip = e.find("ip");
    auto port = e.find("port");
    if (ip == e.end() || !ip->is_string() || port == e.end() || !port->is_number_integer())
      return false;
    // Taken as 64 bits so the range check comes before narrowing: 70000 is refused here, where a
    // direct cast to uint16_t would give 4464.
    auto p = port->get<int64_t>();
    if (p < 0 || p > 65535) return false;
    out.emplace_back(ip->get<std::string>(), static_cast<uint16_t>(p));
  }
  return true;
}

}  // namespace

void PersistentSettings::AddFavorite(const ServerAddress& address) {
  if (std::find(favorites.begin(), favorites.end(), address) == favorites.end())
    favorites.push_back(address);
}

void PersistentSettings::RemoveFavorite(const ServerAddress& address) {
  std::erase(favorites, address);
}

// Erasing the equal entry first keeps a repeat visit from lengthening the list. With 32 other
// entries, a new address makes 33 and the one at the front goes.
void PersistentSettings::AddHistory(const ServerAddress& address) {
  std::erase(history, address);
  history.push_back(address);
  if (history.size() > kHistoryLimit)
    history.erase(history.begin(),
                  history.begin() + static_cast<std::ptrdiff_t>(history.size() - kHistoryLimit));
}

std::string PersistentSettings::ToJsonText() const {
  engine::Json doc = engine::Json::object();
  doc["favorites"] = ListJson(favorites);
  doc["history"] = ListJson(history);
  return doc.dump(2);
}

std::optional<PersistentSettings> PersistentSettings::FromJsonText(std::string_view text) {
  engine::Json doc;
  try {
    doc = engine::ParseJson(text, "pesistent.json");
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (!doc.is_object()) return std::nullopt;
  PersistentSettings s;
  std::vector<ServerAddress> favorites, history;
  if (!ReadList(doc, "favorites", favorites) || !ReadList(doc, "history", history))
    return std::nullopt;
  // The lists' rules hold for a file edited by hand too.
  for (const auto& f : favorites) s.AddFavorite(f);
  // File order is oldest first, so of 40 distinct entries the last 32 remain.
  for (const auto& h : history) s.AddHistory(h);
  return s;
}

PersistentSettings PersistentSettings::Read(const std::filesystem::path& file) {
  std::optional<std::string> text = engine::ReadFile(file);
  if (!text) return {};
  return FromJsonText(*text).value_or(PersistentSettings{});
}

bool PersistentSettings::Write(const std::filesystem::path& file) const {
  return engine::WriteFileAtomic(file, ToJsonText());
}

}  // namespace qw
