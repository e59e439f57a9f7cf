// The server's configuration files beside the program other than
// "settings.json": the name lists ("npc_names.txt", "skins.txt") read once at
// start, and the watched files ("groups.json", "videos.json",
// "server_info.txt", "announcements.txt", "whitelist.txt") re-read whenever
// they change, plus the announcement routine. Owned by the server manager
// for the whole run.
//
// Threads: everything here is main-thread state. Each watcher reads its
// file once at once on the main thread; after a change it reads and parses
// the file on the watcher's thread and hands the finished result to the
// main thread (FileWatcher::Reading), so readers on the main thread see the
// old contents or the new ones, never half.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/time/Routine.h"
#include "foundation/FileWatcher.h"
#include "server/LineSet.h"

namespace qw {

struct Settings;

// One labelled video link for video screens, played by its position.
struct VideoOption {
  std::string label;
  std::string url;
  bool operator==(const VideoOption&) const = default;

  template <class V>
  void VisitFields(V& v) {
    v("label", label);
    v("url", url);
  }
};

class ServerFiles {
 public:
  struct Locations {
    std::filesystem::path groups, videos, serverInfo, announcements, whitelist, npcNames, skins;
    // The files' names in one folder.
    static Locations In(const std::filesystem::path& folder);
    // The files beside the program (Paths).
    static Locations BesideProgram();
  };

  explicit ServerFiles(Locations locations);
  // Stops the watchers first; their results still queued for the main
  // thread are dropped.
  ~ServerFiles();

  // Empties the set, then adds every entry of the line list at the path;
  // a failure is logged and leaves the set empty. Any thread.
  static void ParseFile(LineSet& set, const std::filesystem::path& path);
  // "videos.json": none (and logged) when missing or not an array of
  // {label, url}. Any thread.
  static std::optional<std::vector<VideoOption>> ReadVideos(const std::filesystem::path& path);
  // "server_info.txt" whole: none (and logged) when it cannot be read.
  static std::optional<std::string> ReadServerInfo(const std::filesystem::path& path);

  // Start-up, after the asset packs: "npc_names.txt" into names and
  // "skins.txt" into skins (entries in file order).
  void ReadNameLists();

  // The watchers in their order, each reading its file once as it starts:
  // groups (raises ManagerReadGroups, so plugins read "groups.json"),
  // videos, server information, announcements and, with the whitelist on,
  // the whitelist.
  void StartWatchers(const Settings& settings);

  // Re-read one file on the calling (main) thread and replace what it
  // holds; a watcher does the same with the read on its own thread.
  void UpdateVideos();
  void UpdateServerInfo();
  void UpdateAnnouncements();
  void UpdateWhitelist();

  // Every `interval` seconds of game time one random announcement goes to
  // every human through sendToAll; nothing while the set is empty.
  engine::Routine Announcements(float interval, std::function<void(const std::string&)> sendToAll);
  // The announcement the routine sends next; none when there is none.
  const std::string* PickAnnouncement();

  // With the whitelist on, only listed accounts (exact text) pass.
  bool HandleWhitelist(const std::string& username, bool whitelistOn) const {
    return !whitelistOn || whitelist.Contains(username);
  }

  const Locations& locations() const { return locations_; }

  std::vector<std::string> names;
  std::vector<std::string> skins;
  std::vector<VideoOption> videoOptions;
  std::optional<std::string> serverInfo;
  LineSet announcements;
  LineSet whitelist;
  std::vector<std::unique_ptr<FileWatcher>> fileWatchers;

 private:
  static LineSet ReadLineSet(const std::filesystem::path& path);
  template <class T>
  void Watch(const std::filesystem::path& file, T (*read)(const std::filesystem::path&),
             void (ServerFiles::*apply)(T));
  void ApplyVideos(std::optional<std::vector<VideoOption>> videos);
  void ApplyServerInfo(std::optional<std::string> text);
  void ApplyAnnouncements(LineSet set);
  void ApplyWhitelist(LineSet set);

  Locations locations_;
};

}  // namespace qw
