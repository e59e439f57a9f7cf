#include "server/ServerFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/MainThreadQueue.h"
#include "engine/io/Json.h"
#include "engine/log/Log.h"
#include "foundation/UtilRandom.h"
#include "server/Settings.h"

namespace qw {

namespace fs = std::filesystem;
using engine::Json;
using engine::Log;

namespace {

// The whole file, or an error naming why it could not be read.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": " + std::strerror(errno));
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw std::runtime_error(path.string() + ": read failed");
  return ss.str();
}

std::string MemberText(const Json& object, const char* key, size_t index) {
  const Json* m = FindKeyIgnoreCase(object, key);
  if (!m || m->is_null()) return {};
  if (!m->is_string())
    throw std::runtime_error("entry " + std::to_string(index) + ": \"" + key + "\" is not a text");
  return m->get<std::string>();
}

}  // namespace

ServerFiles::Locations ServerFiles::Locations::In(const fs::path& folder) {
  return {folder / "groups.json",      folder / "videos.json",   folder / "server_info.txt",
          folder / "announcements.txt", folder / "whitelist.txt", folder / "npc_names.txt",
          folder / "skins.txt"};
}

ServerFiles::ServerFiles(Locations locations, WatchFile watch)
    : locations_(std::move(locations)), watch_(std::move(watch)), mainThread_(std::this_thread::get_id()) {}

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
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_object()) throw std::runtime_error("entry " + std::to_string(i) + " is not an object");
      videos.push_back({MemberText(j[i], "label", i), MemberText(j[i], "url", i)});
    }
    return videos;
  } catch (const std::exception& e) {
    Log::Error("[SVR] Error reading videos file: {0}", e.what());
    return std::nullopt;
  }
}

std::optional<std::string> ServerFiles::ReadServerInfo(const fs::path& path) {
  try {
    return ReadWhole(path);
  } catch (const std::exception& e) {
    Log::Error("[SVR] Error reading server info file: {0}", e.what());
    return std::nullopt;
  }
}

void ServerFiles::ReadNameLists() {
  LineSet set;
  ParseFile(set, locations_.npcNames);
  names = set.Entries();
  ParseFile(set, locations_.skins);
  skins = set.Entries();
}

void ServerFiles::Deliver(std::function<void()> apply) {
  if (std::this_thread::get_id() == mainThread_)
    apply();
  else
    engine::MainThreadQueue::Instance().Post([alive = std::weak_ptr<bool>(alive_), apply = std::move(apply)] {
      if (alive.lock()) apply();
    });
}

void ServerFiles::UpdateVideos() {
  if (auto videos = ReadVideos(locations_.videos))
    Deliver([this, v = std::move(*videos)]() mutable { videoOptions = std::move(v); });
}

void ServerFiles::UpdateServerInfo() {
  if (auto text = ReadServerInfo(locations_.serverInfo))
    Deliver([this, t = std::move(*text)]() mutable { serverInfo = std::move(t); });
}

void ServerFiles::UpdateAnnouncements() {
  LineSet set;
  ParseFile(set, locations_.announcements);
  Deliver([this, s = std::move(set)]() mutable { announcements = std::move(s); });
}

void ServerFiles::UpdateWhitelist() {
  LineSet set;
  ParseFile(set, locations_.whitelist);
  Deliver([this, s = std::move(set)]() mutable { whitelist = std::move(s); });
}

void ServerFiles::StartWatchers(const Settings& settings, std::function<void()> readGroups) {
  Log::Info("[GM] Reading groups..");
  fileWatchers.push_back(watch_(locations_.groups, [this, readGroups] {
    if (readGroups) Deliver(readGroups);
  }));
  Log::Info("[GM] Reading videos..");
  fileWatchers.push_back(watch_(locations_.videos, [this] { UpdateVideos(); }));
  Log::Info("[SVR] Reading server info..");
  fileWatchers.push_back(watch_(locations_.serverInfo, [this] { UpdateServerInfo(); }));
  Log::Info("[SVR] Reading announcements..");
  fileWatchers.push_back(watch_(locations_.announcements, [this] { UpdateAnnouncements(); }));
  if (settings.whitelist) {
    Log::Info("[SVR] Reading whitelisted users..");
    fileWatchers.push_back(watch_(locations_.whitelist, [this] { UpdateWhitelist(); }));
    Log::Info("[SVR] {0} whitelisted accounts found", whitelist.size());
  }
}

const std::string* ServerFiles::PickAnnouncement() {
  if (announcements.empty()) return nullptr;
  const auto& entries = announcements.Entries();
  return &entries[static_cast<size_t>(Util::RandomRange(0, static_cast<int>(entries.size())))];
}

engine::Routine ServerFiles::Announcements(float interval, std::function<void(const std::string&)> sendToAll) {
  while (true) {
    co_await engine::WaitSeconds{interval};
    if (const std::string* line = PickAnnouncement()) sendToAll(*line);
  }
}

}  // namespace qw
