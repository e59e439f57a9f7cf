/*
 * Loads small fixture modules from a temporary program folder through QWAPI and checks what is
 * left behind: load order, refused modules, job lists, scripts, event handlers and command
 * permissions. Each test copies modules in with Install, creates a host, calls RegisterPlugins and
 * then reads the host's lists, the captured log or a trace filled by the modules' handlers. The
 * registries and the program folder are process-wide, so the fixture sets them up and restores
 * them around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "foundation/Paths.h"
#include "server/plugin/CommandHandler.h"
#include "server/plugin/EventsHandler.h"
#include "server/plugin/GameSourceHandler.h"
#include "server/plugin/QWAPI.h"
#include "tests/server/plugin/fixtures/FixtureTrace.h"
#include "tests/support/TempDir.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using engine::LogCapture;

// A fresh program folder with an empty "Plugins/" per test, and empty
// event registries.
class PluginHost : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "Plugins");
    // The override must be in place before Rebuild, or the paths would still point to the former
    // program folder.
    engine::SetProgramDirOverride(root);
    Paths::Rebuild();
    GameSourceHandler::Clear();
    EventsHandler::Clear();
  }
  void TearDown() override {
    // Handlers registered by the modules are dropped first, then the program folder goes back to
    // its default.
    GameSourceHandler::Clear();
    EventsHandler::Clear();
    engine::SetProgramDirOverride({});
    Paths::Rebuild();
  }

  // Copies a built fixture module to Plugins/<folder>/<as>.
  fs::path Install(const std::string& fixture, const std::string& as,
                   const fs::path& folder = "Plugins") {
    fs::create_directories(root / folder);
    fs::path to = root / folder / as;
    // Fails if the target already exists, so each installed copy needs its own name. Several
    // copies of one fixture stand for modules with the same plugin name.
    fs::copy_file(fs::path(QW_FIXTURE_PLUGIN_DIR) / ("fixture_" + fixture + ".so"), to);
    return to;
  }

  // The modules in the order they were loaded, by file name.
  static std::vector<std::string> LoadedFiles(const LogCapture& log) {
    // The log is read from top to bottom, so the order of its loading lines is the order of
    // loading. The text after the mark is a path, cut down to its file name.
    std::vector<std::string> out;
    const std::string mark = "[QWAPI] Loading plugin: ";
    for (const auto& line : log.Lines()) {
      auto at = line.find(mark);
      if (at != std::string::npos)
        out.push_back(fs::path(line.substr(at + mark.size())).filename());
    }
    return out;
  }

  static int Count(const LogCapture& log, const std::string& text) {
    int n = 0;
    // Adds 0 or 1 per line, so a text occurring twice in one line counts once.
    for (const auto& line : log.Lines()) n += line.find(text) != std::string::npos;
    return n;
  }

  test::TempDir dir{"qwplugins"};
  // Has to stay below dir: members are initialised in the order of declaration, and this one reads
  // dir.path.
  const fs::path root = dir.path;
};

TEST(PluginFileOrder, CaseInsensitiveWithLowerCaseFirstOnTies) {
  const struct {
    const char* a;
    const char* b;
    bool less;
  } cases[] = {
      {"a.so", "B.so", true},    {"B.so", "a.so", false}, {"a.so", "A.so", true},
      {"A.so", "a.so", false},   {"A.so", "ab.so", true}, {"aB.so", "Ab.so", true},
      {"Ab.so", "aB.so", false}, {"a.so", "a.so", false}, {"z.so", "_.so", false},
  };
  // Names are compared in lower case, where "_" sorts before "z"; in upper case it would sort
  // after "Z". On a tie the first letter that differs in case decides, so "aB.so" precedes
  // "Ab.so". A name is not less than itself, which sorting requires.
  for (const auto& c : cases)
    EXPECT_EQ(PluginFileNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST_F(PluginHost, LoadsTopLevelModulesInFileNameOrderAndReportsRefusedOnes) {
  for (const char* name : {"b.so", "B.so", "a.so", "A.so", "ab.so"}) Install("alpha", name);
  Install("stale", "stale.so");
  Install("alpha", "0.so", "Plugins/sub");  // subfolders are not searched
  engine::WriteFileAtomic(root / "Plugins" / "c.so", "not a library");
  engine::WriteFileAtomic(root / "Plugins" / "readme.txt", "not a module");
  // Lies outside the Plugins folder and is handed over explicitly, yet it is sorted by file name
  // among the others: aa.so lands between A.so and ab.so.
  fs::path workshop = Install("alpha", "aa.so", "workshop/item");

  LogCapture log;
  QWAPI host;
  host.RegisterPlugins({workshop});
  EXPECT_EQ(LoadedFiles(log), (std::vector<std::string>{"a.so", "A.so", "aa.so", "ab.so", "b.so",
                                                        "B.so", "c.so", "stale.so"}));
  // The two failures are c.so, which is no library, and stale.so, which has another interface
  // version. Neither stops the rest from loading.
  EXPECT_EQ(Count(log, "[QWAPI] Exception loading assembly: "), 2);
  EXPECT_EQ(Count(log, "plugin interface version 101, this server needs 1"), 1);
  // Six of the loaded files are copies of alpha and share one plugin name, so a single entry
  // remains.
  ASSERT_EQ(host.Plugins.size(), 1u);
  EXPECT_EQ(host.Plugins[0].first, "Alpha");
  EXPECT_EQ(QWAPI::Instance, &host);
}

TEST_F(PluginHost, AnEmptyFolderIsReported) {
  LogCapture log;
  QWAPI host;
  host.RegisterPlugins();
  EXPECT_EQ(host.PluginsFolder(), root / "Plugins/");
  EXPECT_TRUE(log.Contains("[QWAPI] No plugins found - Add your plugin .so files in: " +
                           (root / "Plugins/").string()));
  EXPECT_TRUE(host.Plugins.empty());
}

TEST_F(PluginHost, ASecondModuleOfTheSameNameOnlyRunsItsEntryConstructor) {
  Install("alpha", "alpha.so");
  Install("alpha", "alpha_copy.so");
  LogCapture log;
  QWAPI host;
  host.RegisterPlugins();

  // Both entries are constructed, but jobs, scripts and handlers are taken from the first module
  // only, as the counts of 1 below show.
  EXPECT_EQ(Count(log, "[fixture] Alpha entry constructed"), 2);
  EXPECT_TRUE(log.Contains("[QWAPI] An assembly with the same name already loaded: Alpha"));
  EXPECT_EQ(host.Plugins.size(), 1u);
  EXPECT_EQ(host.Jobs.size(), 1u);
  EXPECT_EQ(Count(log, "[QWAPI] Instantiating: "), 1);
  EXPECT_EQ(Count(log, "[QWAPI] Loaded in plugin: Alpha"), 1);
  fixture::Trace trace;
  GameSourceHandler::Exec(fixture::kTraceEvent, &trace);
  // One entry shows that the copy did not register the handler a second time.
  EXPECT_EQ(trace.calls, std::vector<std::string>{"alpha"});
}

TEST_F(PluginHost, JobListsScriptsAndHandlersAcrossModules) {
  Install("alpha", "alpha.so");
  Install("beta", "beta.so");
  Install("gamma", "gamma.so");
  LogCapture log;
  QWAPI host;
  host.RegisterPlugins();

  ASSERT_EQ(host.Plugins.size(), 3u);
  EXPECT_EQ(host.Plugins[0].first, "Alpha");
  EXPECT_EQ(host.Plugins[1].first, "Beta");
  EXPECT_EQ(host.Plugins[2].first, "Gamma");
  EXPECT_EQ(host.Plugins[0].second.Plugin->Info->Description, "Fixture module A");

  // Alpha's additive list, then Beta's override list before its additive
  // one; Gamma's override list is never looked at.
  ASSERT_EQ(host.Jobs.size(), 3u);
  ASSERT_EQ(host.JobInfoShared.size(), 3u);
  const std::vector<std::string> names = {"a1", "b1", "b2"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(host.Jobs[i]->shared.jobName, names[i]);
    // A job's index is its position in the combined list, counted across modules, and the shared
    // list must agree with it.
    EXPECT_EQ(host.Jobs[i]->shared.jobIndex, i);
    EXPECT_EQ(host.JobInfoShared[i].jobName, names[i]);
    EXPECT_EQ(host.JobInfoShared[i].jobIndex, i);
  }
  EXPECT_EQ(host.Jobs[0]->jobClassName, "AlphaJob");
  EXPECT_EQ(host.Jobs[1]->jobType->name, "BetaCop");
  EXPECT_EQ(host.Jobs[2]->jobType->name, "BetaInmate");
  // The type record can create an object of a class that this program knows only through the
  // loaded module.
  auto made = host.Jobs[1]->jobType->create();
  ASSERT_TRUE(made);
  EXPECT_EQ(TypeName(typeid(*made)), "fixture::beta::BetaCop");
  EXPECT_TRUE(log.Contains("[QWAPI] Could not find Job Class named: NoSuchJob"));
  EXPECT_FALSE(log.Contains("NotAClassAnywhere"));
  EXPECT_EQ(Count(log, "[QWAPI] Loaded Job: "), 3);
  // a1 (Prisoner) sits at index 0, which leaves the index for b2.
  EXPECT_EQ(host.PrisonerIndex, 2);
  EXPECT_EQ(host.PoliceIndex, 1);

  EXPECT_EQ(host.Plugins[0].second.Scripts.size(), 1u);
  EXPECT_TRUE(log.Contains("[QWAPI] Instantiating: fixture::alpha::AlphaScript"));
  EXPECT_TRUE(
      log.Contains("[QWAPI] fixture::alpha::NeedsArgumentScript: A parameterless constructor has "
                   "not been found"));

  // Test handlers first, then the normal ones in module order; the first
  // override stays; the first named handler keeps its name; one object
  // serves a class's handlers.
  EXPECT_TRUE(log.Contains("[GS] Method already overriden - Ignored: OnOverride"));
  fixture::Trace trace;
  GameSourceHandler::Exec(fixture::kTraceEvent, &trace);
  GameSourceHandler::Exec(fixture::kOverrideEvent, &trace);
  EXPECT_FALSE(EventsHandler::Get("OnShared", std::array{ToEventArg(&trace)}).has_value());
  EXPECT_EQ(trace.calls, (std::vector<std::string>{"gamma test", "alpha", "beta", "beta override",
                                                   "alpha named"}));
  // Entries 1 and 4 are alpha and alpha named, two handlers of one class and so one object. Entry
  // 2 comes from beta and has its own.
  EXPECT_EQ(trace.objects[1], trace.objects[4]);
  EXPECT_NE(trace.objects[1], trace.objects[2]);

  // Loading happens once.
  host.RegisterPlugins();
  EXPECT_EQ(host.Plugins.size(), 3u);
}

TEST_F(PluginHost, APluginsCommandsAskForPermissionsInItsNamespace) {
  Install("alpha", "alpha.so");
  QWAPI host;
  host.RegisterPlugins();
  auto text = [](const char* name) {
    // The lookup throws if the command was not registered, so a missing command fails the test
    // here.
    return CommandHandler::Commands().at(CommandHandler::Key{name, 1}).PermissionText();
  };
  // The prefix is the plugin's namespace, unless the command names another one, as alphaelse does.
  EXPECT_EQ(text("alphawave"), "alpha.alphawave");
  EXPECT_EQ(text("alphaelse"), "elsewhere.alphaelse");
  // The program's own commands, registered outside any loading, stay in "qw".
  CommandHandler::RegisterCommand("later", {CommandParameter::Caller()},
                                  [](ShPlayer&, std::span<const CommandValue>) {});
  EXPECT_EQ(text("later"), "qw.later");
  // The fixture does not clear the command table, so the test has to do it itself.
  CommandHandler::Clear();
}

TEST_F(PluginHost, AHandlerClassWithoutAConstructorWithoutParametersStopsLoading) {
  Install("broken", "broken.so");
  Install("gamma", "gamma.so");
  LogCapture log;
  QWAPI host;
  // Unlike a refused module, this failure ends the whole loading: broken.so sorts before gamma.so,
  // and gamma.so is not tried any more.
  EXPECT_THROW(host.RegisterPlugins(), PluginLoadError);
  EXPECT_EQ(LoadedFiles(log), std::vector<std::string>{"broken.so"});
  // The plugin is already listed when its handler class fails, so the entry stays after the
  // exception, while no handler is registered.
  ASSERT_EQ(host.Plugins.size(), 1u);
  EXPECT_EQ(host.Plugins[0].first, "Broken");
  EXPECT_TRUE(GameSourceHandler::RegisteredEvents().empty());
}

}  // namespace
}  // namespace qw
