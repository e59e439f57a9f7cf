// The server's settings from "settings.json", read once at start-up (edits
// take effect at the next start). Keys match without regard to letter case,
// unknown keys are ignored, an absent key keeps its default and a group
// given in part keeps the defaults of its absent keys; startItems, when
// given, replaces the default list whole. A missing file is written with
// the defaults; a broken one (a syntax error, a value out of range, one key
// given twice in different letter cases, not a plain file) stops the start
// with its path and key or line and is never overwritten. Main thread (start-up); plugins read it
// afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/Json.h"
#include "foundation/ItemOption.h"

namespace qw {

struct AnnouncementsSettings {
  bool enabled = true;
  // Seconds of game time between announcements.
  float interval = 120;

  template <class V>
  void VisitFields(V& v) {
    v("enabled", enabled);
    v("interval", interval);
  }
};

struct HttpSettings {
  int32_t port = 8080;
  bool https = false;
  // "*" answers on every local address.
  std::string internalHost = "*";

  template <class V>
  void VisitFields(V& v) {
    v("port", port);
    v("https", https);
    v("internalHost", internalHost);
  }
};

struct DatabaseSettings {
  // None: the per-user "users.db".
  std::optional<std::string> path;
  // Extra options in the database's option syntax.
  std::optional<std::string> connectionString;

  template <class V>
  void VisitFields(V& v) {
    v("path", path);
    v("connectionString", connectionString);
  }
};

// A settings file that cannot be used; what() names the file and, for a
// syntax error, the line and column.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Settings {
  std::string serverName = "Unconfigured Server";
  std::string map = "Default";
  std::string url;
  int32_t players = 32;
  std::string hostName;
  uint16_t port = 5557;
  // Bytes per second for map and asset-pack transfers.
  uint32_t maxTransferRate = 1000000;
  bool whitelist = false;
  // Seconds of one game day.
  float dayLength = 1440;
  float difficulty = 0.5f;
  std::vector<ItemOption> startItems = {ItemOption("Money", 1, 1000, 1000),
                                        ItemOption("SmartPhone1", 1, 1, 1)};
  bool cef = false;
  // Loads the native plugins of subscribed workshop items: code downloaded
  // from other players, so only when the operator turns it on.
  bool workshopPlugins = false;
  AnnouncementsSettings announcements;
  HttpSettings http;
  DatabaseSettings database;

  template <class V>
  void VisitFields(V& v) {
    v("serverName", serverName);
    v("map", map);
    v("url", url);
    v("players", players);
    v("hostName", hostName);
    v("port", port);
    v("maxTransferRate", maxTransferRate);
    v("whitelist", whitelist);
    v("dayLength", dayLength);
    v("difficulty", difficulty);
    v("startItems", startItems);
    v("cef", cef);
    v("workshopPlugins", workshopPlugins);
    v("announcements", announcements);
    v("http", http);
    v("database", database);
  }

  // Settings from JSON text; source names the text in errors.
  static Settings Parse(const std::string& text, const std::string& source);
  // Reads the file; writes the defaults there first when it is missing
  // (then *created, when given, is set: the server's very first start).
  // Throws SettingsError when it cannot be read or is not valid.
  static Settings Read(const std::filesystem::path& file, bool* created = nullptr);
  // The JSON form, as the defaults file is written.
  engine::Json ToJson();
};

// Reads a member of any JSON object without regard to letter case; when
// several match, the last one counts. Shared with the other config files.
const engine::Json* FindKeyIgnoreCase(const engine::Json& object, const std::string& key);

}  // namespace qw
