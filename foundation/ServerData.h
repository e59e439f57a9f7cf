// The server-list records: one game server (ServerData) with its map, asset
// packs (FileDetails) and plugins (PluginDetails). A game server sends its
// own record to the master server as JSON text; clients read the whole list
// as a JSON array of them. JSON members are the member names below, in this
// order, every member always written. Plain data; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/Json.h"

namespace qw {

struct FileDetails {
  std::string Name;
  std::string Hash;           // lower-case hexadecimal MD5
  std::int64_t Filesize = 0;  // bytes

  FileDetails() = default;
  FileDetails(std::string name, std::string hash, std::int64_t size)
      : Name(std::move(name)), Hash(std::move(hash)), Filesize(size) {}
  bool operator==(const FileDetails&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("Name", Name);
    v("Hash", Hash);
    v("Filesize", Filesize);
  }
};

struct PluginDetails {
  std::string Name;
  std::string Description;

  PluginDetails() = default;
  PluginDetails(std::string name, std::string description)
      : Name(std::move(name)), Description(std::move(description)) {}
  bool operator==(const PluginDetails&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("Name", Name);
    v("Description", Description);
  }
};

// Rejects a record whose member has the wrong type or an out-of-range number.
class ServerDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ServerData {
 public:
  std::string Name;  // may hold colour codes
  std::string Version;
  std::string IP;  // filled by the server list
  std::uint16_t Port = 0;
  bool Whitelist = false;
  std::string Location;    // filled by the server list
  std::string Validation;  // filled by the server list
  std::string URL;
  std::int32_t PlayerCount = 0;  // filled by the server list
  std::int32_t PlayerLimit = 0;
  float Difficulty = 0;  // fraction
  FileDetails Map;
  std::vector<FileDetails> AssetBundles;
  std::vector<PluginDetails> Plugins;

  bool operator==(const ServerData&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("Name", Name);
    v("Version", Version);
    v("IP", IP);
    v("Port", Port);
    v("Whitelist", Whitelist);
    v("Location", Location);
    v("Validation", Validation);
    v("URL", URL);
    v("PlayerCount", PlayerCount);
    v("PlayerLimit", PlayerLimit);
    v("Difficulty", Difficulty);
    v("Map", Map);
    v("AssetBundles", AssetBundles);
    v("Plugins", Plugins);
  }

  engine::Json ToJson() const;
  // A missing or null member keeps its default (an empty Map, empty lists).
  static ServerData FromJson(const engine::Json& j);
  std::string ToJsonText() const;
  static ServerData FromJsonText(std::string_view text);
};

}  // namespace qw
