// The plugin host: one per server process. At start-up it loads every
// plugin module from "Plugins/" beside the program (and, when the server
// allows it, the workshop's modules), makes each module's entry object and
// scripts, takes over its job definitions and binds its handler methods to
// the numbered and named events. Nothing is unloaded or loaded later.
// It also connects the event registries to GameEvents, so code below the
// gameplay layer raises events into them.
//
// Loading phases, and what a plugin may touch in each:
//   load   the entry class's constructor: set Info and the job lists only;
//          the server's other parts are not running yet.
//   start  handlers of ManagerLoad (107) and ManagerStart (100): the user
//          database, then the whole server, are ready.
//   stop   handlers of ManagerSave (106) during shutdown.
// Main thread only, during start-up, before clients can connect.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/GameEvents.h"
#include "server/plugin/JobInfo.h"
#include "server/plugin/Plugin.h"
#include "server/plugin/PluginModule.h"

namespace qw {

// A failure that ends plugin loading; server start-up decides what follows.
class PluginLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PluginData {
  std::unique_ptr<qw::Plugin> Plugin;
  // Made at load, in creation order.
  std::vector<std::unique_ptr<IScript>> Scripts;
};

class QWAPI {
 public:
  // Module name to its data, in load order.
  using PluginMap = std::vector<std::pair<std::string, PluginData>>;

  static QWAPI*& Instance;

  // pluginsFolder: empty means "Plugins/" beside the program
  // (Paths::absolutePluginsPath).
  explicit QWAPI(std::filesystem::path pluginsFolder = {});
  ~QWAPI();
  QWAPI(const QWAPI&) = delete;
  QWAPI& operator=(const QWAPI&) = delete;

  // Loads every module (once). workshopModules: the workshop items' module
  // files, which the server passes only when its settings allow native code
  // from the workshop. Throws PluginLoadError (or the plugin's own failure)
  // when a module cannot be processed; the modules after it are not loaded.
  void RegisterPlugins(const std::vector<std::filesystem::path>& workshopModules = {});
  // Appends the usable jobs of one list of one module.
  void ProcessJobs(const JobList& jobInfoList, const std::vector<ClassDescriptor>& classes);
  // The one handler object of a class, made on first need.
  std::shared_ptr<void> GetInstance(const ClassDescriptor& type);

  const std::filesystem::path& PluginsFolder() const { return pluginsFolder_; }
  const PluginData* FindPlugin(const std::string& name) const;

  PluginMap Plugins;
  // The server's job list; a job's position is its job index everywhere.
  JobList Jobs;
  // The shared part of each entry of Jobs, in the same order: the job data
  // sent to joining clients.
  std::vector<qw::JobInfoShared> JobInfoShared;
  // First job of group Prisoner / LawEnforcement; 0 means none was found.
  uint8_t PrisonerIndex = 0;
  uint8_t PoliceIndex = 0;

 private:
  void LoadModule(const std::filesystem::path& path, bool& overrideJobsTaken);

  std::filesystem::path pluginsFolder_;
  bool registered_ = false;
  std::map<const ClassDescriptor*, std::shared_ptr<void>> instances;
  std::unique_ptr<GameEventSink> sink_;
};

// File-name order of plugin modules: case-insensitive, lower case before
// upper case where the names differ only in case.
bool PluginFileNameLess(const std::string& a, const std::string& b);

}  // namespace qw
