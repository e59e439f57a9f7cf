// The settings menu on a headless client whose window offers three display
// modes: what it shows when it opens, what Confirm applies and stores (a
// value that does not read as a number is 0), what leaving without Confirm
// keeps, and the mode rows, two per mode with the current one disabled.
#include <gtest/gtest.h>

#include "client/interface/FrontMenus.h"
#include "client/interface/SettingsMenu.h"
#include "engine/gfx/Window.h"
#include "foundation/PrefsKey.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

// Starts a client on a headless window and opens the settings from the main menu, so each test
// begins with the menu on screen. Tests type into its fields and click its buttons by path, then
// run frames before they look at the menu that follows. Results are read from the manager, from
// the window or from the preferences on disk. Fog, shader level and language are static members of
// the manager and outlive a fixture, so a test that changes them has to put them back.
struct SettingsFixture : test::InterfaceFixture {
  // Does not own the window: ownership moves to the client in the constructor, and the pointer is
  // good while the client lives.
  engine::Window* window = nullptr;
  SettingsMenu* menu = nullptr;
  SettingsFixture() {
    // The window starts at 1280x720 in windowed mode at 60, which makes the fourth of the six rows
    // the current one.
    auto owned = engine::CreateHeadlessWindow(
        1280, 720, {{1920, 1080, 60}, {1280, 720, 60}, {800, 600, 75}}, 60);
    window = owned.get();
    manager = &Start(std::move(owned));
    Frames(2);
    Current<MainMenu>()->Settings();
    menu = Current<SettingsMenu>();
  }
  // Opens a second store on the same files, so a check sees what was really written and not what
  // the client holds in memory.
  engine::Prefs OnDisk() {
    return engine::Prefs(dir.path / "user" / "prefs.json", dir.path / "user" / "credentials.json");
  }
  // One string per row, such as "1280x720@60 False current": True or False is the fullscreen
  // label, and "current" marks a disabled button.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (ClResolutionButton* r : menu->RowsOf<ClResolutionButton>())
      rows.push_back(r->widthLabel->text() + "x" + r->heightLabel->text() + "@" +
                     r->refreshLabel->text() + " " + r->fullscreenLabel->text() +
                     (r->button->interactable ? "" : " current"));
    return rows;
  }
};

TEST(SettingsMenu, OpensWithTheManagersValuesAndWithoutTheRemovedRows) {
  SettingsFixture f;
  ASSERT_NE(f.menu, nullptr);
  EXPECT_EQ(f.menu->framerateLimitField->text(), "30");
  EXPECT_EQ(f.menu->xSensitivityField->text(), "0.15");
  EXPECT_EQ(f.menu->masterVolumeField->text(), "0.5");
  EXPECT_TRUE(f.menu->customProfilesVideosToggle->isOn());
  EXPECT_TRUE(f.menu->autoaimToggle->isOn());
  // The pointer is null because the row is gone, yet Confirm still writes its key, as the next
  // test shows.
  EXPECT_EQ(f.menu->cefToggle, nullptr);
  EXPECT_EQ(f.menu->root->Find<ui::Element>("Panel/Form/AllowCEFRow"), nullptr);
  EXPECT_EQ(f.menu->root->Find<ui::Element>("Panel/Form/OfflineConsoleRow"), nullptr);
  EXPECT_EQ(f.menu->languageDropdown->options,
            (std::vector<std::string>{"EN", "PL", "RU", "ES", "BR", "TR", "FR", "DE", "TH", "CZ"}));
  EXPECT_EQ(f.menu->languageDropdown->value(), 0);
  EXPECT_EQ(f.menu->shaderDropdown->options.size(), 3u);
}

TEST(SettingsMenu, ConfirmAppliesAndStoresEveryKeyAndTextThatIsNoNumberIsZero) {
  SettingsFixture f;
  SettingsMenu& m = *f.menu;
  m.profileField->SetText("https://127.0.0.1/me.png");
  // Text that is no number gives 0, here and in the voice volume, and does not keep the old value.
  // The exponent form 1e-1 below does read as a number and gives 0.1.
  m.framerateLimitField->SetText("abc");
  m.xSensitivityField->SetText("0.3");
  m.ySensitivityField->SetText("1e-1");
  m.masterVolumeField->SetText("-0.5");  // stored as typed; the output holds 0..1
  m.musicVolumeField->SetText("0.25");
  m.voiceVolumeField->SetText("x");
  m.customProfilesVideosToggle->SetIsOn(false);
  m.autoaimToggle->SetIsOn(false);
  m.fogToggle->SetIsOn(true);
  m.shaderDropdown->SetValue(2);
  m.languageDropdown->SetValue(9);
  m.root->Find<ui::Button>("Panel/Confirm")->Click();
  f.Frames();
  EXPECT_NE(f.Current<MainMenu>(), nullptr);
  ClManager& cl = *f.manager;
  EXPECT_EQ(cl.profileURL, "https://127.0.0.1/me.png");
  EXPECT_EQ(cl.framerateLimit, 0);
  EXPECT_FLOAT_EQ(cl.sensitivity.x, 0.3f);
  EXPECT_FLOAT_EQ(cl.sensitivity.y, 0.1f);
  EXPECT_FLOAT_EQ(cl.masterVolume, -0.5f);
  EXPECT_FLOAT_EQ(cl.musicVolume, 0.25f);
  EXPECT_FLOAT_EQ(cl.voiceVolume, 0);
  EXPECT_FALSE(cl.customProfilesVideos);
  EXPECT_FALSE(cl.autoaim);
  EXPECT_TRUE(ClManager::fog);
  EXPECT_EQ(ClManager::shaderLevel, 2);
  EXPECT_EQ(ClManager::language, 9);
  // Written to the file, every key of the menu.
  engine::Prefs disk = f.OnDisk();
  EXPECT_EQ(disk.GetString(PrefsKey::profileURL), "https://127.0.0.1/me.png");
  // A stored 0 has to be told from a missing key, so the key is looked for first and the read
  // falls back to -1.
  ASSERT_TRUE(disk.HasKey(PrefsKey::framerateLimit));
  EXPECT_EQ(disk.GetInt(PrefsKey::framerateLimit, -1), 0);
  EXPECT_FLOAT_EQ(disk.GetFloat(PrefsKey::xSensitivity), 0.3f);
  EXPECT_FLOAT_EQ(disk.GetFloat(PrefsKey::ySensitivity), 0.1f);
  EXPECT_FLOAT_EQ(disk.GetFloat(PrefsKey::masterVolume), -0.5f);
  EXPECT_FLOAT_EQ(disk.GetFloat(PrefsKey::musicVolume), 0.25f);
  ASSERT_TRUE(disk.HasKey(PrefsKey::voiceVolume));
  EXPECT_FLOAT_EQ(disk.GetFloat(PrefsKey::voiceVolume, -1), 0);
  // The keys without a row, cefAllowed and offlineConsole, are expected as 0 along with the values
  // set above.
  const std::pair<const std::string*, int> ints[] = {{&PrefsKey::customProfilesVideos, 0},
                                                     {&PrefsKey::cefAllowed, 0},
                                                     {&PrefsKey::offlineConsole, 0},
                                                     {&PrefsKey::autoaim, 0},
                                                     {&PrefsKey::fog, 1},
                                                     {&PrefsKey::shader, 2},
                                                     {&PrefsKey::language, 9}};
  for (auto [key, value] : ints) {
    EXPECT_TRUE(disk.HasKey(*key)) << *key;
    EXPECT_EQ(disk.GetInt(*key, -1), value) << *key;
  }
  // Puts the static settings back to their starting values, or the tests that follow in this
  // process would inherit them.
  ClManager::fog = false;
  ClManager::shaderLevel = 0;
  ClManager::language = 0;
}

TEST(SettingsMenu, LeavingWithoutConfirmKeepsNothingTyped) {
  SettingsFixture f;
  f.menu->masterVolumeField->SetText("0.9");
  f.menu->framerateLimitField->SetText("144");
  f.menu->root->Find<ui::Button>("Panel/Back")->Click();
  f.Frames();
  EXPECT_NE(f.Current<MainMenu>(), nullptr);
  EXPECT_FLOAT_EQ(f.manager->masterVolume, 0.5f);
  EXPECT_EQ(f.manager->framerateLimit, 30);
  // The key is absent altogether: leaving by Back does not even store the unchanged value.
  EXPECT_FALSE(f.prefs.HasKey(PrefsKey::masterVolume));
}

TEST(SettingsMenu, ThreeModesGiveSixRowsAndChoosingOneMovesTheDisabledRowAFrameLater) {
  SettingsFixture f;
  EXPECT_EQ(f.Rows(), (std::vector<std::string>{"1920x1080@60 True", "1920x1080@60 False",
                                                "1280x720@60 True", "1280x720@60 False current",
                                                "800x600@75 True", "800x600@75 False"}));
  // Rows come in pairs, fullscreen first, so mode n has rows 2n and 2n + 1. Row 0 is 1920x1080 in
  // fullscreen, and row 5 further down is 800x600 in a window.
  f.menu->RowsOf<ClResolutionButton>()[0]->button->Click();
  // The window switches at once; the rows are rebuilt a frame later.
  EXPECT_EQ(f.window->width(), 1920);
  EXPECT_TRUE(f.window->fullscreen());
  // The rows are fetched again after these frames, since the rebuild replaces the buttons that
  // were clicked.
  f.Frames(2);
  EXPECT_EQ(f.Rows(), (std::vector<std::string>{"1920x1080@60 True current", "1920x1080@60 False",
                                                "1280x720@60 True", "1280x720@60 False",
                                                "800x600@75 True", "800x600@75 False"}));
  // A row whose refresh rate is not the current one's is not current.
  f.menu->RowsOf<ClResolutionButton>()[5]->button->Click();
  f.Frames(2);
  EXPECT_EQ(f.window->width(), 800);
  // 800x600 is offered at 75 alone, so while the current rate is another one no row matches and
  // all six stay selectable.
  for (const std::string& row : f.Rows()) EXPECT_EQ(row.find("current"), std::string::npos) << row;
}

}  // namespace
}  // namespace qw
