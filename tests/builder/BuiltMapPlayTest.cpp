// A map made in the builder is played: a spawn point and a barrier placed
// from the template browser where the camera looks, saved with the
// toolbar's save into a server's maps folder, the real program started on
// it with "-map", and a client on loopback registered and spawned there.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder/TemplateBrowser.h"
#include "builder/Toolbar.h"
#include "engine/io/Files.h"
#include "foundation/SvPacket.h"
#include "tests/builder/BuilderFixture.h"
#include "tests/support/BotClient.h"
#include "tests/support/FreePort.h"
#include "tests/support/ServerProgram.h"
#include "tests/support/WireBytes.h"
#include "world/MapLine.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

TEST(BuiltMap, IsSavedFromTheBuilderAndPlayedOnAServer) {
  // The same port number goes into the server's JSON settings and to the client at the end, so
  // both meet on loopback without a fixed port.
  const std::uint16_t port = test::FreePort(SOCK_DGRAM);
  test::ServerProgram server{R"({"port": )" + std::to_string(port) +
                             R"(, "hostName": "127.0.0.1", "players": 8})"};
  server.AddPlugin(QW_DOCS_PLUGIN);
  engine::WriteFileAtomic(server.dir.path / "skins.txt", "Citizen\n");

  test::BuilderFixture f;
  f.OpenFromMainMenu();
  // The toolbar isn't assumed to exist as soon as the builder opens, so frames run until it does;
  // the save below goes through it.
  ASSERT_TRUE(f.RunUntil([] { return builder::Toolbar::Current() != nullptr; }));
  std::vector<builder::TemplateBrowser*> all;
  static_cast<builder::BuilderView*>(f.app->otherScene())
      ->ui()
      .uiObject()
      ->GetComponentsInChildren<builder::TemplateBrowser>(all, true);
  ASSERT_FALSE(all.empty());
  builder::TemplateBrowser& browser = *all.front();
  browser.FillBrowser("MapObjects", false);
  // Items() is read only once loading has ended, otherwise a template could be missing from the
  // list.
  ASSERT_TRUE(f.RunUntil([&] { return !browser.Loading(); }));
  // Puts the camera 20 above the wanted point, turned 90 degrees about x to look straight down:
  // for {4, 0, 6} it stands at {4, 20, 6}, so the look meets the ground at x 4, z 6.
  auto place = [&](const std::string& name, engine::Vector3 at) {
    f.camera().transform()->SetPositionAndRotation(at + engine::Vector3{0, 20, 0},
                                                   engine::Quaternion::Euler(90, 0, 0));
    for (const auto& item : browser.Items())
      if (item->asset.name == name) {
        item->button->Click();
        return;
      }
    // Reached only when no item has the name. This failure doesn't stop the test; the count of two
    // placed objects below does.
    ADD_FAILURE() << "no " << name;
  };
  place("SpawnLocation", {4, 0, 6});
  place("Barrier", {-3, 0, 2});
  f.Frames(1);
  ASSERT_EQ(MapPlacement::ActivePlacedObjects(f.map()).size(), 2u);

  // The path has no extension, yet the file is read back as "Built.qwm": the save adds it.
  ASSERT_TRUE(builder::Toolbar::Current()->Get<builder::SaveSceneButton>()->Save(
      (server.dir.path / "Maps" / "Built").string()));
  auto text = engine::ReadFile(server.dir.path / "Maps" / "Built.qwm");
  ASSERT_TRUE(text);
  // One line for each placed object, the spawn point and the barrier.
  EXPECT_EQ(MapLine::Split(*text).size(), 2u);

  // Started only after the save, so the map file is already in the server's folder when "-map"
  // names it.
  server.Start({"-batchmode", "-map", "Built"});
  ASSERT_TRUE(server.WaitForOutput("[SVR] Ready to serve clients")) << server.Output();
  EXPECT_NE(server.Output().find("[SVR] Found map path: "), std::string::npos);
  EXPECT_NE(server.Output().find("Built.qwm"), std::string::npos) << server.Output();
  test::Player ada(port, server.VersionHash());
  ada.Handshake();
  ada.Send(test::Register("ada"));
  ASSERT_TRUE(ada.Until([&] { return ada.Self().has_value(); })) << server.Output();
  EXPECT_EQ(ada.Self()->username, "ada");
  ada.Leave();
}

}  // namespace
}  // namespace qw
