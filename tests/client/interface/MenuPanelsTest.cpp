// Panels that belong to a game menu, on a headless client: the server
// browser's details panel lies over the browser on the panel layer, takes
// the pointer over the list, and closes with the browser by every path a
// menu closes; its own control closes it and lets a new one open.
#include <gtest/gtest.h>

#include <functional>

#include "client/interface/ServersMenu.h"
#include "client/interface/TextPanel.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

struct Browser : test::InterfaceFixture {
  ServersMenu* menu = nullptr;
  Browser() {
    StartInterface();
    // No web service: the list stays empty.
    ShManager::Current()->serverlistSourceURL = "http://127.0.0.1:1/none";
    menu = ui().ShowMenu<ServersMenu>("serversMenu");
    Frames(2);
  }
  ServerDetailsPanel* OpenDetails() {
    ServerButtonInfo info;
    info.serverData.Name = "&aGreen room";
    info.serverData.IP = "127.0.0.1";
    info.serverData.Port = 5557;
    menu->ServerInfoPanel(info);
    Frames(1);
    return menu->currentServerDetailsPanel.Get();
  }
};

TEST(MenuPanels, TheDetailsPanelLiesOverTheBrowserAndClosesWithIt) {
  const std::vector<std::pair<const char*, std::function<void(test::InterfaceFixture&)>>> paths = {
      {"the close control", [](test::InterfaceFixture& f) { f.ui().currentMenu->CloseMenu(); }},
      {"the cancel key", [](test::InterfaceFixture& f) { f.ui().CancelKey(); }},
      {"another menu", [](test::InterfaceFixture& f) { f.ui().ShowMainMenu(); }},
      {"the server's close", [](test::InterfaceFixture& f) { f.ui().DestroyCurrentMenu(""); }},
  };
  for (const auto& [path, close] : paths) {
    SCOPED_TRACE(path);
    Browser f;
    ASSERT_NE(f.menu, nullptr);
    ServerDetailsPanel* panel = f.OpenDetails();
    ASSERT_NE(panel, nullptr);
    engine::Handle<ServerDetailsPanel> kept(panel);
    EXPECT_EQ(panel->root->layer, ui::layers::Panel);
    EXPECT_EQ(panel->detailsTitle->VisibleText(), "Green room");
    EXPECT_TRUE(f.ui().PointerWanted());
    // Over the browser's list the panel has the pointer.
    const ui::Rect& r = panel->root->rect();
    ui::Element* hit = f.ui().canvas().HitAt(r.x + r.width / 2, r.y + r.height / 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->IsChildOf(panel->root));
    close(f);
    EXPECT_FALSE(f.ui().PanelOpen());
    f.Frames(2);
    EXPECT_EQ(kept.Get(), nullptr) << "the panel went with the browser";
    for (auto& c : f.ui().canvas().root().children()) EXPECT_NE(c->name, "ServerDetailsPanel");
  }
}

TEST(MenuPanels, TheDetailsPanelsOwnControlClosesItAndANewOneOpens) {
  Browser f;
  ServerDetailsPanel* panel = f.OpenDetails();
  ASSERT_NE(panel, nullptr);
  // One at a time.
  ServerButtonInfo other;
  other.serverData.Name = "Other";
  f.menu->ServerInfoPanel(other);
  EXPECT_EQ(f.menu->currentServerDetailsPanel.Get(), panel);
  panel->root->Find<ui::Button>("Close")->Click();
  f.Frames(2);
  EXPECT_EQ(f.menu->currentServerDetailsPanel.Get(), nullptr);
  EXPECT_EQ(f.ui().currentMenu.Get(), f.menu) << "the browser stays";
  f.menu->ServerInfoPanel(other);
  ASSERT_NE(f.menu->currentServerDetailsPanel.Get(), nullptr);
  EXPECT_EQ(f.menu->currentServerDetailsPanel->detailsTitle->VisibleText(), "Other");
}

// The server's text panel belongs to no menu: menus open and close beside
// it, and only its own messages remove it.
TEST(MenuPanels, TheTextPanelStaysWhileMenusComeAndGo) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.ui().ShowTextPanel("hint", "Find the bank", "");
  TextPanel* panel = f.ui().currentPanel.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->root->layer, ui::layers::Panel);
  f.ui().ShowMainMenu();
  f.ui().CloseCurrentMenu(true);
  f.Frames(2);
  EXPECT_EQ(f.ui().currentPanel.Get(), panel);
  EXPECT_TRUE(f.ui().PanelOpen());
  f.ui().DestroyTextPanel("hint");
  EXPECT_FALSE(f.ui().PanelOpen());
  f.Frames(2);
  EXPECT_EQ(f.ui().currentPanel.Get(), nullptr);
}

}  // namespace
}  // namespace qw
