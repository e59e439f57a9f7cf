/*
 * Turns small text and JSON files into members the server uses, and keeps them current while it
 * runs. Reading and applying are split: the static read functions touch no member, so a watcher's
 * thread can run them, and the Apply functions then move the result into place. StartWatchers
 * joins such pairs through Watch, while the Update functions run the same pairs directly. Read
 * failures are logged rather than thrown: videos and server info then keep their earlier value,
 * but a line list becomes empty.
 */
#include "server/ServerFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "engine/io/Json.h"
#include "engine/log/Log.h"
#include "foundation/GameEvents.h"
#include "foundation/Paths.h"
#include "foundation/UtilRandom.h"
#include "server/Settings.h"
#include "server/plugin/Group.h"

namespace qw {

namespace fs = std::filesystem;
using engine::Json;
using engine::Log;

namespace {

// A file that could not be read; what() is the reason only, so each log
// line names the path once.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole file, or a ReadError saying why it could not be read.
std::string ReadWhole(const fs::path& path) {
  std::error_code ec;
  // Checked before opening, since some platforms open a folder as a stream and fail only at the
  // read. With ec passed, a failed check doesn't throw; it counts as no folder and the open below
  // gives the reason.
  if (fs::is_directory(path, ec)) throw ReadError("is a folder");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReadError(std::strerror(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  // Tests the input and not ss: an empty file sets the fail bit on ss because nothing was
  // inserted, yet it is a valid read that gives an empty text.
  if (in.bad()) throw ReadError("read failed");
  return ss.str();
}

// An absent or null member gives an empty text; another type throws, naming the entry by its index
// from 0.
std::string MemberText(const Json& object, const char* key, size_t index) {
  const Json* m = FindKeyIgnoreCase(object, key);
  if (!m || m->is_null()) return {};
  if (!m->is_string())
    throw std::runtime_error("entry " + std::to_string(index) + ": \"" + key + "\" is not a text");
  return m->get<std::string>();
}

}  // namespace

ServerFiles::Locations ServerFiles::Locations::In(const fs::path& folder) {
  // The values fill the struct by position, so they must follow the order in which Locations
  // declares its paths.
  return {folder / "groups.json",       folder / "videos.json",   folder / "server_info.txt",
          folder / "announcements.txt", folder / "whitelist.txt", folder / "npc_names.txt",
          folder / "skins.txt"};
}

ServerFiles::Locations ServerFiles::Locations::BesideProgram() {
  return {Paths::groupsFile,
          Paths::videosFile,
          Paths::serverInfoFile,
          Paths::announcementsFile,
          Paths::AbsolutePath(Paths::whitelistFile),
          Paths::npcFile,
          Paths::skinsFile};
}

ServerFiles::ServerFiles(Locations locations) : locations_(std::move(locations)) {}

// The apply callbacks hold this, so the watchers must go while the members they write to still
// exist.
ServerFiles::~ServerFiles() { fileWatchers.clear(); }

void ServerFiles::ParseFile(LineSet& set, const fs::path& path) {
  set.clear();
  try {
    set = LineSet::FromText(ReadWhole(path));
  } catch (const std::exception& e) {
    Log::Error("[SVR] Error reading {0}: {1}", path.string(), e.what());
  }
}

std::optional<std::vector<VideoOption>> ServerFiles::ReadVideos(const fs::path& path) {
  try {
    Json j = engine::ParseJson(ReadWhole(path), path.string());
    if (!j.is_array()) throw std::runtime_error(path.string() + ": expected a JSON array");
    std::vector<VideoOption> videos;
    // One bad entry rejects the whole list, so a half-read list is never applied. An empty array
    // is valid and clears the options.
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_object())
        throw std::runtime_error("entry " + std::to_string(i) + " is not an object");
      videos.push_back({MemberText(j[i], "label", i), MemberText(j[i], "url", i)});
    }
    return videos;
  } catch (const ReadError& e) {
    Log::Error("[SVR] Error reading videos file: {0}: {1}", path.string(), e.what());
    return std::nullopt;
  } catch (const std::exception& e) {
    Log::Error("[SVR] Error reading videos file: {0}", e.what());
    return std::nullopt;
  }
}

std::optional<std::string> ServerFiles::ReadServerInfo(const fs::path& path) {
  try {
    return ReadWhole(path);
  } catch (const std::exception& e) {
    Log::Error("[SVR] Error reading server info file: {0}: {1}", path.string(), e.what());
    return std::nullopt;
  }
}

void ServerFiles::ReadNameLists() {
  LineSet set;
  // The set can be reused for the second file because ParseFile clears it first; a failed read
  // therefore can't leave NPC names among the skins.
  ParseFile(set, locations_.npcNames);
  names = set.Entries();
  ParseFile(set, locations_.skins);
  skins = set.Entries();
}

LineSet ServerFiles::ReadLineSet(const fs::path& path) {
  LineSet set;
  ParseFile(set, path);
  return set;
}

void ServerFiles::ApplyVideos(std::optional<std::vector<VideoOption>> videos) {
  if (videos) videoOptions = std::move(*videos);
}
void ServerFiles::ApplyServerInfo(std::optional<std::string> text) {
  if (text) serverInfo = std::move(*text);
}
void ServerFiles::ApplyAnnouncements(LineSet set) { announcements = std::move(set); }
void ServerFiles::ApplyWhitelist(LineSet set) { whitelist = std::move(set); }

void ServerFiles::UpdateVideos() { ApplyVideos(ReadVideos(locations_.videos)); }
void ServerFiles::UpdateServerInfo() { ApplyServerInfo(ReadServerInfo(locations_.serverInfo)); }
void ServerFiles::UpdateAnnouncements() {
  ApplyAnnouncements(ReadLineSet(locations_.announcements));
}
void ServerFiles::UpdateWhitelist() { ApplyWhitelist(ReadLineSet(locations_.whitelist)); }

template <class T>
void ServerFiles::Watch(const fs::path& file, T (*read)(const fs::path&),
                        void (ServerFiles::*apply)(T)) {
  // The first callback copies the path and captures no this, as it may run on the watcher's
  // thread; only the second touches members.
  fileWatchers.push_back(FileWatcher::Reading<T>(
      file.string(), [file, read] { return read(file); },
      [this, apply](T value) { (this->*apply)(std::move(value)); }));
}

void ServerFiles::StartWatchers(const Settings& settings) {
  Log::Info("[GM] Reading groups..");
  fileWatchers.push_back(std::make_unique<FileWatcher>(locations_.groups.string(), [] {
    // A plugin that fails to read the groups leaves the server running.
    // Plugins refill the groups here, on the watcher's thread: checks on
    // the main thread wait for the refill.
    try {
      // Taken inside the try, so an exception releases the lock before the error is logged.
      std::lock_guard lock(GroupManager::Mutex());
      GroupManager::ReadGroups();
    } catch (const std::exception& e) {
      Log::Error("[GM] Error reading groups: {0}", e.what());
    }
  }));
  Log::Info("[GM] Reading videos..");
  Watch(locations_.videos, &ServerFiles::ReadVideos, &ServerFiles::ApplyVideos);
  Log::Info("[SVR] Reading server info..");
  Watch(locations_.serverInfo, &ServerFiles::ReadServerInfo, &ServerFiles::ApplyServerInfo);
  Log::Info("[SVR] Reading announcements..");
  Watch(locations_.announcements, &ServerFiles::ReadLineSet, &ServerFiles::ApplyAnnouncements);
  // Looked at only here: with the setting off, no watcher fills the whitelist.
  if (settings.whitelist) {
    Log::Info("[SVR] Reading whitelisted users..");
    Watch(locations_.whitelist, &ServerFiles::ReadLineSet, &ServerFiles::ApplyWhitelist);
    Log::Info("[SVR] {0} whitelisted accounts found", whitelist.size());
  }
}

const std::string* ServerFiles::PickAnnouncement() {
  if (announcements.empty()) return nullptr;
  const auto& entries = announcements.Entries();
  // The pointer leads into the current set, so use it before the next ApplyAnnouncements. With 3
  // entries the call is RandomRange(0, 3) and the index must be 0, 1 or 2, which needs an
  // exclusive upper bound.
  return &entries[static_cast<size_t>(Util::RandomRange(0, static_cast<int>(entries.size())))];
}

engine::Routine ServerFiles::Announcements(float interval,
                                           std::function<void(const std::string&)> sendToAll) {
  while (true) {
    // Waiting comes first, so nothing is sent at start. The line is picked after the wait and used
    // at once, so a reload during the wait can't leave a stale pointer.
    co_await engine::WaitSeconds{interval};
    if (const std::string* line = PickAnnouncement()) sendToAll(*line);
  }
}

}  // namespace qw
