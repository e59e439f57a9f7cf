/*
 * Keeps preferences and secrets as two JSON objects in memory, each backed by its own file. The
 * constructor loads both, and from then on getters and setters touch only memory, so a change
 * reaches the disk only through Save. Getters check the stored kind and fall back to a default
 * rather than fail on a hand-edited value.
 */
#include "engine/prefs/Prefs.h"

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/reflect/Fields.h"

namespace qw::engine {

Prefs& Prefs::Instance() {
  static Prefs prefs(UserDir() / "prefs.json", UserDir() / "credentials.json");
  return prefs;
}

Prefs::Prefs(std::filesystem::path file, std::filesystem::path secretFile)
    : file_(std::move(file)), secretFile_(std::move(secretFile)) {
  Load();
}

namespace {
// Always returns an object, so lookups by key work whatever the file held. A missing file gives an
// empty one without a warning.
Json LoadObject(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) return Json::object();
  try {
    Json j = ReadJsonFile(path);
    if (j.is_object()) return j;
    Log::Warn("Preferences file {} is not an object; using defaults", path.string());
  } catch (const JsonError& e) {
    Log::Warn("Preferences file unreadable, using defaults: {}", e.what());
  }
  return Json::object();
}
}  // namespace

// Replaces what is in memory, so changes not yet saved are lost.
void Prefs::Load() {
  values_ = LoadObject(file_);
  secrets_ = LoadObject(secretFile_);
}

int Prefs::GetInt(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_number()) return defaultValue;
  try {
    return JsonInteger<int>(*it);
  } catch (const FieldError&) {
    return defaultValue;  // does not fit an int
  }
}

// Any number will do, so a value stored by SetInt reads back here too.
float Prefs::GetFloat(const std::string& key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_number()) return defaultValue;
  return it->get<float>();
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end() || !it->is_string()) return defaultValue;
  return it->get<std::string>();
}

bool Prefs::HasKey(const std::string& key) const { return values_.contains(key); }
void Prefs::SetInt(const std::string& key, int value) { values_[key] = value; }
void Prefs::SetFloat(const std::string& key, float value) {
  values_[key] = static_cast<double>(value);
}
void Prefs::SetString(const std::string& key, const std::string& value) { values_[key] = value; }
void Prefs::DeleteKey(const std::string& key) { values_.erase(key); }
void Prefs::DeleteAll() { values_ = Json::object(); }

// A missing secret and one stored as empty text look the same to the caller.
std::string Prefs::GetSecret(const std::string& key) const {
  auto it = secrets_.find(key);
  return it != secrets_.end() && it->is_string() ? it->get<std::string>() : std::string();
}
void Prefs::SetSecret(const std::string& key, const std::string& value) { secrets_[key] = value; }
void Prefs::DeleteSecret(const std::string& key) { secrets_.erase(key); }

bool Prefs::Save() {
  using P = std::filesystem::perms;
  bool ok = WriteFileAtomic(file_, values_.dump(2));
  // The write stands before "&& ok" so that the secrets are still written when the preferences
  // file failed.
  ok = WriteFileAtomic(secretFile_, secrets_.dump(2), P::owner_read | P::owner_write) && ok;
  if (!ok) Log::Error("Unable to save preferences to {}", file_.string());
  return ok;
}

}  // namespace qw::engine
