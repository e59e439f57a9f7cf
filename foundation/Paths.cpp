#include "foundation/Paths.h"

#include <filesystem>

#include "engine/io/Files.h"
#include "engine/io/PlatformFolders.h"
#include "engine/state/ProcessState.h"

namespace qw {

// Defined here, before the start-up build below, so they are made first.
std::string Paths::translationsFile;
std::string Paths::snapshotsFile = "snapshots.db";
std::string Paths::absoluteSnapshotsPath;
std::string Paths::absoluteMapsPath;
std::string Paths::absoluteAssetBundlesPath;
std::string Paths::absolutePluginsPath;
std::string Paths::localHttp;
std::string Paths::settingsFile;
std::string Paths::groupsFile;
std::string Paths::videosFile;
std::string Paths::serverInfoFile;
std::string Paths::announcementsFile;
std::string Paths::npcFile;
std::string Paths::skinsFile;
std::string Paths::serverStartedFile;
std::string Paths::persistentFile;
std::string Paths::defaultDatabaseFile;
std::string Paths::absoluteCachePath;
std::string Paths::tempZipPath;
std::string Paths::windowsAppName;

namespace {
Paths::Folders& CurrentFolders() {
  static Paths::Folders folders;
  return folders;
}

// Locations are made when the program starts; code that runs before that
// (there is none by design) would see them empty.
const bool builtAtStart = (Paths::Rebuild(), true);
// Built from the folders, so after their overrides are back.
const bool pathsJoined =
    (engine::ProcessPiece(
         "Paths",
         [] {
           Paths::snapshotsFile = "snapshots.db";
           Paths::Rebuild();
         },
         [fresh = Paths::absoluteMapsPath] { return Paths::absoluteMapsPath != fresh; },
         engine::ProcessState::Order::Late),
     true);
}  // namespace

const Paths::Folders& Paths::folders() { return CurrentFolders(); }

void Paths::Rebuild() {
  Folders& f = CurrentFolders();
  const std::string program = engine::ProgramDir().string();
  f.dataPath = program + "/Data";
  f.streamingPath = program;
  f.persistentPath = engine::UserDir().string();
  f.temporaryCachePath = engine::TemporaryCacheDir().string();

  translationsFile = StreamingPath("translations.json");
  absoluteSnapshotsPath = StreamingPath(snapshotsFile);
  absoluteMapsPath = AbsolutePath("Maps/");
  absoluteAssetBundlesPath = AbsolutePath("AssetBundles/");
  absolutePluginsPath = AbsolutePath("Plugins/");
  localHttp = AbsolutePath("www/");
  settingsFile = AbsolutePath("settings.json");
  groupsFile = AbsolutePath("groups.json");
  videosFile = AbsolutePath("videos.json");
  serverInfoFile = AbsolutePath("server_info.txt");
  announcementsFile = AbsolutePath("announcements.txt");
  npcFile = AbsolutePath("npc_names.txt");
  skinsFile = AbsolutePath("skins.txt");
  serverStartedFile = AbsolutePath("server.tmp");
  persistentFile = f.persistentPath + "/pesistent.json";
  defaultDatabaseFile = f.persistentPath + "/users.db";
  absoluteCachePath = f.persistentPath + "/Cache/";
  tempZipPath = f.temporaryCachePath + "/Deflate/";
  windowsAppName = engine::ProgramFileName();
}

std::string Paths::AbsolutePath(const std::string& relativePath) {
  const Folders& f = folders();
  return AbsolutePath(relativePath, f.dataPath, f.inEditor);
}

std::string Paths::AbsolutePath(const std::string& relativePath, const std::string& dataPath,
                                bool inEditor) {
  size_t slash = dataPath.rfind(normalPathSeparator);
  std::string folder = slash == std::string::npos ? std::string() : dataPath.substr(0, slash + 1);
  if (inEditor) folder += buildFolder;
  return folder + relativePath;
}

std::string Paths::StreamingPath(const std::string& relativePath) {
  return folders().streamingPath + "/" + relativePath;
}

std::string Paths::ResourceFilename(const std::string& catalogPath) {
  size_t at = catalogPath.rfind(resourcePathSeparator);
  return at == std::string::npos ? catalogPath : catalogPath.substr(at + 1);
}

std::string Paths::GetConnectionString(const std::string& file) {
  return "Filename=" + file + ";Collation=/None;";
}

std::string Paths::GetConnectionStringReadOnly(const std::string& file) {
  return GetConnectionString(file) + "ReadOnly=True;";
}

void Paths::EnsureCache() {
  std::error_code ec;
  if (!std::filesystem::exists(absoluteCachePath, ec))
    std::filesystem::create_directories(absoluteCachePath, ec);
  if (ec)
    engine::Log::Error("[CLIENT] Cannot create the cache folder {}: {}", absoluteCachePath,
                       ec.message());
}

std::unordered_map<std::string, Paths::PoolEntry>& Paths::pool() {
  static std::unordered_map<std::string, PoolEntry>& p =
      engine::ProcessWide<std::unordered_map<std::string, PoolEntry>>("Paths pool");
  return p;
}

}  // namespace qw
