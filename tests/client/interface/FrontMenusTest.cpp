// The main menu's version check, the single-player menu's map choice and
// the pause menu's requests on a headless client.
#include <gtest/gtest.h>

#include "client/interface/FrontMenus.h"
#include "engine/io/Files.h"
#include "foundation/PrefsKey.h"
#include "foundation/SvPacket.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

// Checks the front menus by calling their operations directly and reading back texts, selections
// and sent packets. Wire builds the expected bytes of a request that is nothing but its packet id.
// Each case of the version and pause tests gets a client of its own, so messages, packets and
// menus do not carry over.
struct Wire : test::ByteBuilder<Wire> {
  explicit Wire(SvPacket id) { Byte(static_cast<uint8_t>(id)); }
};

TEST(MainMenu, TheVersionCheckComparesTheTrimmedAnswerExactly) {
  const std::string own = ShManager::kBuildVersion;
  struct Case {
    std::string answer, shown, message;
    bool red;
  } cases[] = {
      {" " + own + " \n", own, "", false},
      {"9.9", "9.9", "Your Version: " + own + " Latest Version: 9.9", true},
      {"  \n", "", "Unable to fetch version", false},
  };
  for (const Case& c : cases) {
    test::InterfaceFixture f;
    ClManager& m = f.StartInterface();
    auto* menu = f.Current<MainMenu>();
    ASSERT_NE(menu, nullptr);
    // Starting the client may have left a message, and the case with a matching version expects
    // none.
    m.gameMessage.clear();
    menu->HandleVersion(c.answer);
    EXPECT_EQ(menu->versionText->text(), c.shown) << c.answer;
    EXPECT_EQ(m.gameMessage, c.message) << c.answer;
    EXPECT_EQ(menu->versionText->color == (ui::Color{1, 0, 0, 1}), c.red) << c.answer;
  }
}

TEST(OfflineMenu, SelectsTheLastMapAndStoresTheChoice) {
  test::InterfaceFixture f;
  f.StartInterface();
  std::filesystem::create_directories(Paths::absoluteMapsPath);
  // The files hold no real map; the dropdown takes its entries from the file names without their
  // extension.
  for (const char* name : {"Alpha.qwm", "Beta.qwm"})
    engine::WriteFileAtomic(std::filesystem::path(Paths::absoluteMapsPath) / name, "x");
  f.prefs.SetString(PrefsKey::map, "Gone");
  auto* menu = f.ui().ShowMenu<OfflineMenu>("offlineMenu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->mapsDropdown->options, (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_EQ(menu->mapsDropdown->value(), 0);  // a stale choice leaves the first
  f.prefs.SetString(PrefsKey::map, "Beta");
  // The stored choice is read when the menu is shown, so it is opened again and the pointer is
  // taken anew.
  menu = f.ui().ShowMenu<OfflineMenu>("offlineMenu");
  EXPECT_EQ(menu->mapsDropdown->value(), 1);
}

TEST(PauseMenu, SuicideAndServerInformationSendThenClose) {
  struct Case {
    // A pointer to member lets one body test both buttons, which differ only in the packet they
    // send.
    void (PauseMenu::*op)();
    SvPacket sent;
  } cases[] = {{&PauseMenu::Suicide, SvPacket::KillSelf},
               {&PauseMenu::ServerInfo, SvPacket::RequestServerInfo}};
  for (const Case& c : cases) {
    test::InterfaceFixture f;
    f.StartInterface();
    f.Connect();
    ShManager::gameStarted = true;
    f.ui().ShowPauseMenu();
    auto* menu = f.Current<PauseMenu>();
    ASSERT_NE(menu, nullptr);
    (menu->*c.op)();
    // The whole list is compared, so a second packet or additional bytes would fail too.
    EXPECT_EQ(f.TakeSent(), (std::vector<std::vector<uint8_t>>{Wire(c.sent).b}));
    EXPECT_EQ(f.ui().currentMenu.Get(), nullptr);
  }
}

}  // namespace
}  // namespace qw
