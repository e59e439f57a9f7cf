// Native plugins of subscribed workshop items, on the real program: code
// downloaded from other players loads only when the server's settings turn
// workshopPlugins on, and each such file is named in the log either way.
#include <gtest/gtest.h>

#include "tests/support/ServerProgram.h"
#include "world/LocalWorkshop.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

// Installs the plugin as a subscribed item of the server's own catalogue;
// the path it is installed at.
std::string InstallItem(test::ServerProgram& server) {
  LocalWorkshop w(server.dir.path / "user" / "Quenwick" / "Workshop");
  const fs::path item = w.folder() / "Items" / "1";
  fs::create_directories(item / "content");
  fs::copy_file(QW_DOCS_PLUGIN, item / "content" / "admission.so");
  EXPECT_TRUE(engine::WriteFileAtomic(item / "item.json",
                                      R"({"title": "Rules", "revision": 1, "visible": true})"));
  bool subscribed = false;
  w.Subscribe(1, [&](ItemAnswer a) { subscribed = a.result == WorkshopResult::OK; });
  w.RunCallbacks();
  EXPECT_TRUE(subscribed);
  EXPECT_TRUE(w.Download(1, true));
  for (int i = 0; i < 100 && !(w.ItemState(1) & itemstate::Installed); ++i) w.RunCallbacks();
  EXPECT_TRUE(w.ItemState(1) & itemstate::Installed);
  return (w.folder() / "Installed" / "1" / "admission.so").string();
}

TEST(WorkshopPlugins, LoadOnlyWhenTheSettingsTurnThemOn) {
  struct Run {
    bool on;
    std::unique_ptr<test::ServerProgram> server;
    std::string plugin;
  };
  std::vector<Run> runs;
  for (bool on : {false, true}) {
    const uint16_t port = test::FreePort(SOCK_DGRAM);
    auto server = std::make_unique<test::ServerProgram>(
        R"({"port": )" + std::to_string(port) +
        R"(, "hostName": "127.0.0.1", "workshopPlugins": )" + (on ? "true" : "false") + "}");
    std::string plugin = InstallItem(*server);
    server->Start();
    runs.push_back({on, std::move(server), plugin});
  }
  for (Run& r : runs) {
    // Plugins are loaded by the time the commands are registered.
    ASSERT_TRUE(r.server->WaitForOutput("[SVR] Registering QW Commands..")) << r.server->Output();
    const std::string out = r.server->Output();
    const bool loaded = out.find("[QWAPI] Loading plugin: " + r.plugin) != std::string::npos;
    EXPECT_EQ(loaded, r.on) << out;
    const std::string named = r.on ? "[SVR] Loading native code from the workshop: "
                                   : "[SVR] Not loading workshop plugin (workshopPlugins is off): ";
    EXPECT_NE(out.find(named + r.plugin), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace qw
