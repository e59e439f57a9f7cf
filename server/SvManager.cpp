#include "server/SvManager.h"

#include <cstdlib>
#include <exception>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "foundation/GameEvents.h"
#include "foundation/Paths.h"
#include "foundation/Util.h"
#include "server/ConsoleHandler.h"
#include "world/WorkshopService.h"

namespace qw {

using engine::Log;

namespace {

constexpr int kQuitDelayMs = 2000;
// Real seconds between the watchdog's looks at the host.
constexpr float kWatchdogStep = 0.25f;
// Game seconds a single-player server waits for its client.
constexpr double kWatchdogGrace = 5;

// The files an admin edits, each written at the first start if it is
// missing then (whether or not "settings.json" was there), so the server
// needs no set-up; never again, so a file the admin deletes afterwards stays
// deleted and its missing-file line shows. A marker file beside the settings
// remembers that first start. A file that exists is never touched.
void WriteFirstStartFiles() {
  std::error_code ec;
  const std::filesystem::path marker =
      std::filesystem::path(Paths::settingsFile).parent_path() / ".first-start";
  if (std::filesystem::exists(marker, ec)) return;
  const std::pair<const std::string*, const char*> defaults[] = {
      {&Paths::npcFile, "# Names of computer-controlled characters, one per line.\n"},
      {&Paths::skinsFile,
       "# Player templates that computer-controlled characters wear, one per line.\nCitizen\n"},
      {&Paths::announcementsFile, "# Messages sent to every player now and then, one per line.\n"},
      {&Paths::videosFile, "[]\n"},
      {&Paths::serverInfoFile, ""},
  };
  for (const auto& [file, text] : defaults)
    if (!std::filesystem::exists(*file, ec) && !engine::WriteFileAtomic(*file, text))
      Log::Warn("[SVR] Could not write the default file {}", *file);
  const std::string whitelist = Paths::AbsolutePath(Paths::whitelistFile);
  if (!std::filesystem::exists(whitelist, ec) &&
      !engine::WriteFileAtomic(whitelist,
                               "# Accounts let in while the whitelist is on, one per line.\n"))
    Log::Warn("[SVR] Could not write the default file {}", whitelist);
  if (!engine::WriteFileAtomic(marker, "Default files written at the first start.\n"))
    Log::Warn("[SVR] Could not write the default file {}", marker.string());
}

}  // namespace

SvManager::SvManager(ServerServices services)
    : manager(services.world), parts_(services.parts), process_(services.process) {}

SvManager::~SvManager() {
  if (webServer) webServer->Stop();
  if (ConsoleHandler::SvManager == this) ConsoleHandler::SvManager = nullptr;
}

void SvManager::Raise(GameSourceEvent event) {
  // A plugin's failure is logged; the server goes on.
  try {
    GameEvents::Raise(event, this);
  } catch (const std::exception& e) {
    Log::Error("[SVR] Error in {0}: {1}", GameSourceEventName(static_cast<int>(event)), e.what());
  }
}

ServerParts::ClientHandlers SvManager::BuildHandlers(ServerParts& parts) {
  ServerParts::ClientHandlers table;
  // Answered by HandleHandshake before the connection has a player.
  for (SvPacket id : {SvPacket::Ready, SvPacket::Cache, SvPacket::ResetPacketCounter,
                      SvPacket::Register, SvPacket::Login, SvPacket::Loaded})
    table.MarkUnhandled(id);
  parts.AddHandlers(table);
  table.CheckComplete();
  return table;
}

std::uint32_t SvManager::VersionHash() const {
  return static_cast<std::uint32_t>(Util::GetPrefabIndex(manager->Version()));
}

void SvManager::StartServer(const engine::CommandLine& commandLine) {
  // 1. The console holder comes first.
  ConsoleHandler::Instantiate();

  // 2. Settings; start-up cannot go on without them.
  Log::Info("[SVR] Reading settings..");
  try {
    settings = Settings::Read(Paths::settingsFile);
  } catch (const std::exception& e) {
    ForceQuit(e.what());
  }
  WriteFirstStartFiles();

  // 3, 4.
  manager->SetDayLength(settings.dayLength);
  singlePlayer = commandLine.Has("-singleplayer");

  // 5. The web folder, before the map is looked up.
  if (settings.cef) {
    Log::Info("[HTTP] Instantiating HTTPServer..");
    std::string prefix = std::string(settings.http.https ? "https" : "http") + "://" +
                         settings.http.internalHost + ":" + std::to_string(settings.http.port) +
                         "/";
    if (settings.http.https) {
      // No setting names a certificate, so there is no TLS listener to make;
      // clients are told the web server is off.
      Log::Error(
          "[HTTP] HTTPS needs a certificate, which this server does not have; the web server is "
          "not started and clients are told it is off");
    } else if (settings.http.port < 1 || settings.http.port > 65535) {
      Log::Error("[HTTP] Port {} of {} is not a port; the web server is not started",
                 settings.http.port, prefix);
    } else {
      webServer = std::make_unique<engine::StaticWebServer>(engine::StaticWebServer::Options{
          .host = settings.http.internalHost,
          .port = static_cast<std::uint16_t>(settings.http.port),
          .https = settings.http.https,
          .folder = Paths::localHttp,
          .urlPath = Paths::publicHttp,
      });
      if (!webServer->Start()) webServer.reset();
    }
  }

  // 6. The handler table.
  Log::Info("[SVR] Initializing handlers..");
  try {
    handler = BuildHandlers(*parts_);
  } catch (const HandlerTableError& e) {
    ForceQuit(std::string("Handler table: ") + e.what());
  }

  // 7. The first "-map" wins; without a name after it the setting stays.
  if (auto map = commandLine.Value("-map")) {
    settings.map = *map;
  } else if (commandLine.Has("-map")) {
    Log::Warn("[SVR] -map is not followed by a map name; using {}", settings.map);
  }

  // 8. The map file: the name must match exactly, letter case included.
  for (const auto& file : manager->MapFiles()) {
    if (file.stem().string() == settings.map) {
      mapPath_ = file.string();
      break;
    }
  }
  if (mapPath_.empty()) ForceQuit(settings.map + ": Map not found");
  Log::Info("[SVR] Found map path: {}", mapPath_);

  // 9, 10.
  manager->LoadAssetBundles();
  files = std::make_unique<ServerFiles>(ServerFiles::Locations::BesideProgram());
  files->ReadNameLists();
  manager->SetSkins(files->skins);

  // 11. Plugins; a failure that ends loading ends the start.
  Log::Info("[SVR] Initializing API..");
  api = std::make_unique<QWAPI>();
  try {
    api->RegisterPlugins(WorkshopModules());
  } catch (const std::exception& e) {
    ForceQuit(std::string("Loading plugins failed: ") + e.what());
  }

  // 12.
  files->StartWatchers(settings);

  // 13.
  Log::Info("[SVR] Registering QW Commands..");
  RegisterCommands();

  // 14. A database that can't be opened ends the server inside Driver.
  Log::Info("[DB] Instantiating database..");
  database = std::make_unique<Driver>(this, Driver::PathFor(settings.database),
                                      settings.database.connectionString.value_or(""));
  Raise(GameSourceEvent::ManagerLoad);

  // 15. The rest of start-up runs when the map is placed.
  Log::Info("[SVR] Reading map..");
  manager->ReadLevel(
      *this, mapPath_, [this] { PostProcess(); },
      [this](const std::string& reason) { ForceQuit(reason); });
}

std::vector<std::filesystem::path> SvManager::WorkshopModules() const {
  std::vector<std::filesystem::path> modules;
  WorkshopService* workshop = WorkshopService::Current();
  if (!workshop) return modules;
  for (const std::string& file : workshop->ItemFileArray(Paths::pluginExtension)) {
    if (!settings.workshopPlugins) {
      Log::Warn("[SVR] Not loading workshop plugin (workshopPlugins is off): {}", file);
      continue;
    }
    Log::Warn("[SVR] Loading native code from the workshop: {}", file);
    modules.emplace_back(file);
  }
  return modules;
}

void SvManager::SaveAll() {
  if (!database) return;
  Raise(GameSourceEvent::ManagerSave);
  // The players too: a stop would otherwise lose what changed since their
  // last save.
  parts_->SaveAllPlayers();
}

engine::Routine SvManager::SavePlayers() {
  while (true) {
    co_await engine::WaitRealtime{playerSaveInterval};
    if (database) parts_->SaveAllPlayers();
  }
}

void SvManager::ForceQuit(const std::string& message) {
  ForceQuit(message, message.empty() ? 0 : 1);
}

void SvManager::ForceQuit(const std::string& message, int exitCode) {
  // A second call during the shutdown (a failing save, the database
  // closing) only ends the process.
  if (quitting_) process_->Exit(exitCode);
  quitting_ = true;
  if (!message.empty()) {
    Log::Error("[SVR] {}. Closing in {}ms..", message, kQuitDelayMs);
    process_->Sleep(kQuitDelayMs);
  }
  SaveAll();
  if (database) {
    database->Dispose();
    database.reset();
  }
  if (webServer) {
    webServer->Stop();
    webServer.reset();
  }
  process_->Exit(exitCode);
  std::_Exit(exitCode);  // Exit never returns; this only tells the compiler
}

void SvManager::OnPhysicsStep() {
  if (manager && manager->isServer() && manager->gameStarted())
    Raise(GameSourceEvent::ManagerFixedUpdate);
}

engine::Routine SvManager::SingleplayerLoop() {
  using engine::Time;
  co_await engine::WaitRealtime{kWatchdogStep};
  // The client that started this process waits for the marker.
  if (!engine::WriteFileAtomic(Paths::serverStartedFile, ""))
    Log::Error("[SVR] Could not write {}", Paths::serverStartedFile);
  const double deadline = Time::Get().time() + kWatchdogGrace;
  auto open = [this] {
    engine::NetHost* host = Host();
    return host && host->IsSet();
  };
  while (open() && connections.empty() && Time::Get().time() < deadline)
    co_await engine::WaitRealtime{kWatchdogStep};
  while (true) {
    if (!open() || connections.empty()) ForceQuit("Single-player terminated", 0);
    co_await engine::WaitRealtime{kWatchdogStep};
  }
}

}  // namespace qw
