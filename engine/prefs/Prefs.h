// Stored preferences: key to int, float or text, kept in one JSON file in
// the per-user folder ("prefs.json"). Credentials go through SetSecret,
// which keeps them in a separate file readable only by its owner, never in
// the preferences file. Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include "engine/io/Json.h"

namespace qw::engine {

class Prefs {
 public:
  // The process-wide store in UserDir().
  static Prefs& Instance();
  // A store in the given files (tests, tools).
  Prefs(std::filesystem::path file, std::filesystem::path secretFile);

  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  bool HasKey(const std::string& key) const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteKey(const std::string& key);
  void DeleteAll();

  std::string GetSecret(const std::string& key) const;
  void SetSecret(const std::string& key, const std::string& value);
  void DeleteSecret(const std::string& key);

  // Writes both files; called after changes and at exit.
  bool Save();
  // Re-reads both files; a broken file is logged and treated as empty.
  void Load();

 private:
  std::filesystem::path file_, secretFile_;
  Json values_ = Json::object();
  Json secrets_ = Json::object();
};

}  // namespace qw::engine
