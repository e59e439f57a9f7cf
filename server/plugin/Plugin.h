// The entry class of a plugin module (derived from Plugin), its self
// description (PluginInfo) and the marker of script classes (IScript). The
// plugin host makes one entry object per module with the class's constructor
// without parameters; that constructor sets Info and may set the two job
// lists. Part of the plugin interface. Main thread.
#pragma once

#include <optional>
#include <string>

#include "foundation/CustomData.h"
#include "server/plugin/JobInfo.h"

namespace qw {

class PluginInfo {
 public:
  std::string Name;
  // Permission namespace of the module's chat commands.
  std::string GroupNamespace;
  std::string Description;
  std::string Website;

  PluginInfo(std::string name, std::string groupNamespace, std::string description = "",
             std::string website = "")
      : Name(std::move(name)),
        GroupNamespace(std::move(groupNamespace)),
        Description(std::move(description)),
        Website(std::move(website)) {}

  const std::string& ToString() const { return Name; }
};

class Plugin {
 public:
  Plugin() = default;
  virtual ~Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Set by the entry class's constructor; a module without it fails to load.
  std::optional<PluginInfo> Info;
  // Absent is not the same as empty: an empty override list still takes
  // the one override of the server's job list.
  std::optional<JobList> JobsOverride;
  std::optional<JobList> JobsAdditive;
  qw::CustomData CustomData;
};

// Every class of a module that implements it is instantiated once at load.
class IScript {
 public:
  virtual ~IScript() = default;
};

}  // namespace qw
