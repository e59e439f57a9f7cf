/*
 * Finds plugin modules, loads them once per process and registers their jobs, scripts and event
 * handlers. RegisterPlugins collects and sorts the files, and LoadModule takes one module through
 * opening, version check, entry object, jobs, scripts and handlers, in that order. ProcessJobs
 * appends to the job lists, where a job's position becomes its index, so load order decides the
 * indices. GetInstance supplies the object that the handlers of one class share. Raised game
 * events come back through the sink, which passes them to the handler registries. A fault in a
 * module's file skips that module, whereas a PluginLoadError leaves the whole scan.
 */
#include "server/plugin/QWAPI.h"

#include <algorithm>
#include <system_error>
#include <tuple>

#include "engine/io/SharedLibrary.h"
#include "engine/log/Log.h"
#include "engine/state/ProcessState.h"
#include "foundation/Paths.h"
#include "server/plugin/CommandHandler.h"
#include "server/plugin/EventsHandler.h"
#include "server/plugin/GameSourceHandler.h"
#include "server/plugin/Group.h"

namespace qw {

namespace fs = std::filesystem;
using engine::Log;

QWAPI*& QWAPI::Instance = engine::ProcessWide<QWAPI*>("QWAPI::Instance");

namespace {

// Job indices travel as one byte.
constexpr size_t kMaxJobs = 256;

// Plugins resolve these from the program when they load. The program links
// the game library statically, so keep every part of the plugin interface
// that is defined out of line linked wherever the host is.
[[gnu::used]] const void* const kPluginInterfaceParts[] = {
    reinterpret_cast<const void*>(&TypeName),
    reinterpret_cast<const void*>(&GameSourceEventName),
    reinterpret_cast<const void*>(&detail::SimpleTypeName),
    reinterpret_cast<const void*>(&JobDataJson),
    reinterpret_cast<const void*>(&GameEvents::Sink),
};
[[gnu::used]] const auto kMemberParts = std::make_tuple(
    &JobInfo::LimitRank, &JobInfoShared::ToJson, &Job::IsCriminal, &CustomData::AddOrUpdate,
    static_cast<bool (*)(int)>(&GameSourceHandler::Remove),
    static_cast<bool (*)(std::string_view)>(&EventsHandler::Remove));

// Holds no state of its own: it only forwards raised events to the static registries that
// LoadModule fills.
class RegistrySink final : public GameEventSink {
 public:
  void Exec(int eventID, EventArgs args) override { GameSourceHandler::Exec(eventID, args); }
  void ExecCustom(std::string_view eventName, EventArgs args) override {
    EventsHandler::Exec(eventName, args);
  }
  std::any GetCustom(std::string_view eventName, EventArgs args) override {
    return EventsHandler::Get(eventName, args);
  }
};

// Converts ASCII letters only, so the order of file names doesn't depend on the locale; other
// bytes pass unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool AsciiIsLower(char c) { return c >= 'a' && c <= 'z'; }

// Module files directly in the folder; subfolders are not searched.
std::vector<fs::path> ModulesIn(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  // A folder that is missing or can't be read sets ec and ends the loop without an exception;
  // files found before the error are kept.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    if (it->is_regular_file(fileError) && it->path().extension() == Paths::pluginExtension)
      out.push_back(it->path());
  }
  // Directory order is the file system's; make step 1's order repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// Orders names without regard to case first, then by length, and uses case only as the last
// tie-break. The order is strict, as sorting requires: identical names give false both ways.
bool PluginFileNameLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char ca = AsciiLower(a[i]), cb = AsciiLower(b[i]);
    // The unsigned comparison puts bytes from 0x80 up after ASCII even where char is signed.
    if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Here the names differ at most in case. For "Shop.so" and "shop.so" the first difference is 'S'
  // against 's', so the lower-case name comes first.
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return AsciiIsLower(a[i]);
  return false;
}

QWAPI::QWAPI(fs::path pluginsFolder)
    : pluginsFolder_(pluginsFolder.empty() ? fs::path(Paths::absolutePluginsPath)
                                           : std::move(pluginsFolder)),
      sink_(std::make_unique<RegistrySink>()) {
  Instance = this;
  // The sink is handed over as a raw pointer and stays owned by sink_, so the destructor has to
  // withdraw it.
  GameEvents::SetSink(sink_.get());
}

QWAPI::~QWAPI() {
  // Both checks leave a newer host's registration alone if one has replaced this object. The body
  // runs before sink_ is destroyed, so the event source isn't left pointing at a dead sink.
  if (GameEvents::Sink() == sink_.get()) GameEvents::SetSink(nullptr);
  if (Instance == this) Instance = nullptr;
}

// Compares names exactly, case included, and returns null when there is no match. The key is the
// name the module declares, not its file name.
const PluginData* QWAPI::FindPlugin(const std::string& name) const {
  for (const auto& [key, data] : Plugins)
    if (key == name) return &data;
  return nullptr;
}

void QWAPI::RegisterPlugins(const std::vector<fs::path>& workshopModules) {
  // Modules load once per process; there is no second scan.
  if (registered_) return;
  // Set before loading starts, so a call after a PluginLoadError doesn't load the modules a second
  // time.
  registered_ = true;
  std::vector<fs::path> paths = ModulesIn(pluginsFolder_);
  for (const auto& p : workshopModules)
    if (p.extension() == Paths::pluginExtension) paths.push_back(p);
  // Sorts by file name alone, whatever the folder. The sort is stable, so with identical names the
  // module from the plugins folder loads before the workshop one.
  std::stable_sort(paths.begin(), paths.end(), [](const fs::path& a, const fs::path& b) {
    return PluginFileNameLess(a.filename().string(), b.filename().string());
  });

  if (paths.empty())
    Log::Warn("[QWAPI] No plugins found - Add your plugin .so files in: {}",
              pluginsFolder_.string());

  // Shared by all LoadModule calls, so one override list at most is used in the whole scan.
  bool overrideJobsTaken = false;
  for (const auto& path : paths) LoadModule(path, overrideJobsTaken);
}

void QWAPI::LoadModule(const fs::path& path, bool& overrideJobsTaken) {
  Log::Info("[QWAPI] Loading plugin: {}", path.string());

  // Anything wrong with the file itself refuses this module only.
  std::string error;
  engine::SharedLibrary library = engine::SharedLibrary::Open(path, error);
  const ModuleDescriptor* module = nullptr;
  if (library) {
    auto entry = reinterpret_cast<PluginEntryPoint>(library.Symbol(kPluginEntryPoint, error));
    if (entry) {
      module = entry();
      if (!module) error = std::string(kPluginEntryPoint) + " returned no module";
      // Checked before anything else of the descriptor is read.
      else if (module->interfaceVersion != kPluginInterfaceVersion) {
        error = "plugin interface version " + std::to_string(module->interfaceVersion) +
                ", this server needs " + std::to_string(kPluginInterfaceVersion) +
                " (rebuild the plugin against this server's headers)";
        // Clearing the pointer sends a version mismatch down the same path as a failed open or a
        // missing entry point.
        module = nullptr;
      }
    }
  }
  if (!module) {
    Log::Error("[QWAPI] Exception loading assembly: {}", error);
    return;
  }
  Log::Info("[QWAPI] Assembly loaded. Searching and invoking entry point..");

  const std::vector<ClassDescriptor>& classes = module->classes;
  auto entryClass = std::find_if(classes.begin(), classes.end(),
                                 [](const ClassDescriptor& c) { return c.isPlugin; });
  if (entryClass == classes.end()) {
    Log::Error(
        "[QWAPI] Could not find entrypoint. One of your classes must implement the \"Plugin\" "
        "class.");
    return;
  }
  if (!entryClass->constructPlugin)
    throw PluginLoadError("[QWAPI] " + entryClass->fullName +
                          ": the entry class has no public constructor without parameters");
  // Commands the module registers without a namespace take its own.
  struct ModuleCommands {
    std::string groupNamespace = Group::defaultNamespace;
    // Begin and end are tied to this object's lifetime, so EndModule also runs on the early
    // returns and exceptions below. Until Info is read the namespace is the default one. The
    // object must exist before the plugin's constructor runs, so that commands registered there
    // belong to this module.
    ModuleCommands() { CommandHandler::BeginModule(); }
    ~ModuleCommands() { CommandHandler::EndModule(groupNamespace); }
  } commands;
  std::unique_ptr<Plugin> plugin = entryClass->constructPlugin();
  Log::Info("[QWAPI] Found entrypoint and instantiated it");

  // The first module loaded under a name keeps it; for a later one the entry object just made is
  // destroyed on return.
  if (FindPlugin(module->name)) {
    Log::Warn("[QWAPI] An assembly with the same name already loaded: {}", module->name);
    return;
  }
  Plugins.emplace_back(module->name, PluginData{std::move(plugin), {}});
  PluginData& data = Plugins.back().second;
  // The local pointer is empty after the move, so the rest works through the object the list now
  // owns.
  Plugin& entry = *data.Plugin;

  // The first override list in load order wins, and an empty one counts too. Overrides go in
  // before this module's additive jobs, which gives them the lower indices.
  if (entry.JobsOverride && !overrideJobsTaken) {
    ProcessJobs(*entry.JobsOverride, classes);
    overrideJobsTaken = true;
  }
  if (entry.JobsAdditive) ProcessJobs(*entry.JobsAdditive, classes);

  for (const ClassDescriptor& c : classes) {
    if (!c.isScript || c.isInterface) continue;
    if (!c.constructScript) {
      Log::Error("[QWAPI] {}: A parameterless constructor has not been found", c.fullName);
      continue;
    }
    Log::Info("[QWAPI] Instantiating: {}", c.fullName);
    std::unique_ptr<IScript> script = c.constructScript();
    data.Scripts.push_back(std::move(script));
  }

  if (!entry.Info)
    throw PluginLoadError("[QWAPI] " + entryClass->fullName + " does not set Info (PluginInfo)");
  Log::Info("[QWAPI] Loaded in plugin: {}", entry.Info->Name);
  // Read only now, since EndModule uses the value when this function ends.
  commands.groupNamespace = entry.Info->GroupNamespace;

  for (const ClassDescriptor& c : classes) {
    for (const MethodDescriptor& m : c.methods) {
      if (m.target) {
        // The numbered mark is tested first, so a method carrying both marks is registered only by
        // its number.
        GameSourceHandler::Add(m.target->EventID, m.bind(GetInstance(c)), m.target->ExecutionMode);
      } else if (m.customTarget) {
        // Bound for its parameters only: its result, if any, is dropped. A
        // name that is taken keeps its first handler.
        EventHandler bound = m.bind(GetInstance(c));
        if (bound.ReturnsValue()) {
          std::string name = bound.Name();
          std::vector<ParamType> parameters = bound.Parameters();
          // The lambda copies the handler before the assignment replaces it, so the wrapper calls
          // the original and not itself.
          bound = EventHandler(std::move(name), std::move(parameters), false,
                               [inner = bound](EventArgs args) {
                                 inner(args);
                                 return std::any();
                               });
        }
        EventsHandler::Add(m.name, std::move(bound));
      }
    }
  }
}

void QWAPI::ProcessJobs(const JobList& jobInfoList, const std::vector<ClassDescriptor>& classes) {
  for (const auto& job : jobInfoList) {
    if (!job) throw PluginLoadError("[QWAPI] A job list holds an empty entry");
    // The index is the position the job will take. A job refused below leaves the list as it was,
    // so the next one reuses the number: after three accepted jobs, a refused and a following job
    // both get 3. At 256 the cast would wrap to 0, but the limit check refuses that job before it
    // is stored.
    job->shared.jobIndex = static_cast<uint8_t>(Jobs.size());
    // A type set by the plugin takes precedence. Otherwise the simple class name is searched among
    // this module's classes only, and the first match counts.
    if (!job->jobType && !job->jobClassName.empty()) {
      for (const ClassDescriptor& c : classes) {
        if (c.isJob && c.name == job->jobClassName) {
          job->jobType = c.jobType;
          break;
        }
      }
    }
    if (!job->jobType) {
      Log::Error("[QWAPI] Could not find Job Class named: {}", job->jobClassName);
      continue;
    }
    if (Jobs.size() >= kMaxJobs) {
      Log::Error("[QWAPI] Too many jobs, the job index is one byte - Ignored: {}",
                 job->shared.jobName);
      continue;
    }
    Jobs.push_back(job);
    // Appended in step with Jobs and after the index is set, so the record clients see carries the
    // right jobIndex.
    JobInfoShared.push_back(job->shared);
    Log::Info("[QWAPI] Loaded Job: {}", job->shared.jobName);

    const uint8_t index = job->shared.jobIndex;
    if (PrisonerIndex == 0 && job->shared.groupIndex == GroupIndex::Prisoner)
      PrisonerIndex = index;
    else if (PoliceIndex == 0 && job->shared.groupIndex == GroupIndex::LawEnforcement)
      PoliceIndex = index;
  }
}

// Makes the object on first use and keeps it, so a class's handlers share their state. The
// descriptor's address serves as key because the descriptor is a static of the module and stays in
// place. This object is separate from the entry and script objects made in LoadModule, even for
// the same class.
std::shared_ptr<void> QWAPI::GetInstance(const ClassDescriptor& type) {
  auto it = instances.find(&type);
  if (it != instances.end()) return it->second;
  if (!type.construct)
    throw PluginLoadError("[QWAPI] " + type.fullName +
                          ": handler class has no public constructor without parameters");
  auto object = type.construct();
  instances.emplace(&type, object);
  return object;
}

}  // namespace qw
