// The controls and settings menus in a real window under Xvfb with Mesa's
// software OpenGL, driven only by SDL events pushed into the client's event
// pump: from the main menu a player remaps Forward by pressing a key,
// confirms, changes the display mode and the master volume, confirms, and
// after a restart of the client finds the key and the volume kept. A
// picture of each menu goes to test-output/.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "client/interface/ActionMenu.h"
#include "client/interface/ControlsMenu.h"
#include "client/interface/CustomizeMenu.h"
#include "client/interface/FrontMenus.h"
#include "client/interface/SettingsMenu.h"
#include "engine/gfx/Window.h"
#include "foundation/PrefsKey.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/WindowGame.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

void MouseAt(engine::Vector2 at, Uint32 type) {
  if (type == SDL_MOUSEMOTION)
    test::MouseMove(at);
  else
    test::MouseButton(at, type == SDL_MOUSEBUTTONDOWN);
}

void Key(SDL_Scancode code, bool down) { test::KeyEvent(code, down); }

void Type(const char* utf8) { test::TextEvent(utf8); }

// A client in a real window that can end and start again on its stored
// preferences.
struct SettingsClient {
  test::Xvfb x;
  test::InterfaceFixture f;

  bool Open() {
    if (!x.running()) return false;
    std::string error;
    auto window = test::OpenTestWindow(error);
    EXPECT_TRUE(window) << error;
    if (!window) return false;
    ActionInfo::LoadButtons(std::string(QW_RUNTIME_DIR) + "/translations.json");
    f.manager = &f.Start(std::move(window));
    f.Frames(3);
    return true;
  }
  // The client ends and starts again on the preferences file.
  bool Restart() {
    f.app.reset();
    ClManager::alreadyStarted = false;
    f.prefs.DeleteAll();
    f.prefs.Load();
    InstallClientInterface();  // the old client took the platform's parts with it
    return Open();
  }
  void Click(const ui::Element& e) {
    const ui::Rect& r = e.rect();
    const engine::Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
    MouseAt(at, SDL_MOUSEMOTION);
    f.Frames(1);
    MouseAt(at, SDL_MOUSEBUTTONDOWN);
    MouseAt(at, SDL_MOUSEBUTTONUP);
    f.Frames(3);
  }
  void Tap(SDL_Scancode code) {
    Key(code, true);
    f.Frames(1);
    Key(code, false);
    f.Frames(1);
  }
  ui::Button& Entry(const char* path) {
    auto* b = f.Current<Menu>()->root->Find<ui::Button>(path);
    EXPECT_NE(b, nullptr) << path;
    return *b;
  }
  engine::Picture Picture(const std::string& name) {
    engine::Picture frame;
    EXPECT_TRUE(test::SaveNoonFrame(*f.app, name, frame));
    return frame;
  }
};

// Pixels of a rectangle of the frame (rows from the top) near a colour.
int Near(const engine::Picture& p, const ui::Rect& r, int red, int green, int blue) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const uint8_t* c =
          &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) *
                  4];
      if (std::abs(c[0] - red) < 40 && std::abs(c[1] - green) < 40 && std::abs(c[2] - blue) < 40)
        ++n;
    }
  return n;
}

TEST(SettingsWindow, ARemappedKeyAndAVolumeChosenFromTheMainMenuAreKeptAfterARestart) {
  SettingsClient w;
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  ASSERT_NE(f.Current<MainMenu>(), nullptr);

  // Controls: Forward's row, its Remap action, then the key I.
  w.Click(w.Entry("Panel/Controls"));
  auto* controls = f.Current<ControlsMenu>();
  ASSERT_NE(controls, nullptr);
  ClControlButton* forward =
      controls->RowsOf<ClControlButton>().at(static_cast<size_t>(InputType::Forward));
  EXPECT_EQ(forward->buttonLabel->text(), "W");
  const engine::Picture list = w.Picture("controls_1_menu.png");
  EXPECT_GT(Near(list, controls->root->Find<ui::Element>("Panel")->rect(), 15, 20, 28), 50000)
      << "the menu's panel is drawn";
  w.Click(*forward->button);
  ASSERT_TRUE(f.ui().currentActionMenu);
  w.Click(*f.ui().currentActionMenu->containerT->children().at(0));
  ASSERT_TRUE(controls->currentRemapPanel);
  w.Picture("controls_2_press_a_key.png");
  w.Tap(SDL_SCANCODE_I);
  ASSERT_TRUE(f.RunUntil([&] { return !controls->currentRemapPanel; }));
  EXPECT_EQ(f.manager->buttonInput[static_cast<size_t>(InputType::Forward)].button,
            static_cast<int>(engine::Key::I));
  forward = controls->RowsOf<ClControlButton>().at(static_cast<size_t>(InputType::Forward));
  EXPECT_EQ(forward->buttonLabel->text(), "I");
  w.Picture("controls_3_remapped.png");
  // Held, the new key drives Forward; the old one no longer does.
  Key(SDL_SCANCODE_I, true);
  f.Frames(1);
  EXPECT_TRUE(f.manager->GetButton(InputType::Forward, false));
  Key(SDL_SCANCODE_I, false);
  Key(SDL_SCANCODE_W, true);
  f.Frames(1);
  EXPECT_FALSE(f.manager->GetButton(InputType::Forward, false));
  Key(SDL_SCANCODE_W, false);
  f.Frames(1);
  w.Click(w.Entry("Panel/Confirm"));
  ASSERT_NE(f.Current<MainMenu>(), nullptr);

  // Settings: a windowed mode of the display, then the master volume.
  w.Click(w.Entry("Panel/Settings"));
  auto* settings = f.Current<SettingsMenu>();
  ASSERT_NE(settings, nullptr);
  const auto rows = settings->RowsOf<ClResolutionButton>();
  ASSERT_FALSE(rows.empty()) << "the display offers its modes";
  EXPECT_EQ(rows.size() % 2, 0u);
  w.Picture("settings_1_menu.png");
  ClResolutionButton* windowed = rows[1];
  const int width = windowed->resolutionInfo->width, height = windowed->resolutionInfo->height;
  w.Click(*windowed->button);
  ASSERT_TRUE(f.RunUntil([&] {
    return f.app->window().width() == width && f.app->window().height() == height;
  })) << width
      << "x" << height;
  ASSERT_TRUE(f.RunUntil([&] {
    auto now = settings->RowsOf<ClResolutionButton>();
    return now.size() == rows.size() && !now[1]->button->interactable;
  })) << "the chosen mode's row is the current one";
  w.Click(*settings->masterVolumeField);
  w.Tap(SDL_SCANCODE_END);
  for (int i = 0; i < 4; ++i) w.Tap(SDL_SCANCODE_BACKSPACE);
  Type("0.8");
  f.Frames(3);
  EXPECT_EQ(settings->masterVolumeField->text(), "0.8");
  w.Picture("settings_2_volume_typed.png");
  w.Click(w.Entry("Panel/Confirm"));
  ASSERT_NE(f.Current<MainMenu>(), nullptr);
  EXPECT_FLOAT_EQ(f.manager->masterVolume, 0.8f);

  ASSERT_TRUE(w.Restart());
  EXPECT_EQ(f.manager->buttonInput[static_cast<size_t>(InputType::Forward)].button,
            static_cast<int>(engine::Key::I));
  EXPECT_FLOAT_EQ(f.manager->masterVolume, 0.8f);
  w.Click(w.Entry("Panel/Settings"));
  settings = f.Current<SettingsMenu>();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->masterVolumeField->text(), "0.8");
  w.Click(w.Entry("Panel/Back"));
  w.Click(w.Entry("Panel/Controls"));
  controls = f.Current<ControlsMenu>();
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(controls->RowsOf<ClControlButton>()
                .at(static_cast<size_t>(InputType::Forward))
                ->buttonLabel->text(),
            "I");
  w.Picture("controls_4_after_restart.png");
}

// The touch layout menu with the mouse: a button dragged to another place
// snaps to ten pixels, Save keeps it, and after a restart the menu shows it
// there; Default puts it back.
TEST(SettingsWindow, AButtonDraggedInTheTouchLayoutMenuIsKeptAfterARestart) {
  SettingsClient w;
  ASSERT_TRUE(w.Open());
  test::InterfaceFixture& f = w.f;
  w.Click(w.Entry("Panel/Customize"));
  auto* menu = f.Current<CustomizeMenu>();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->mobileInput);
  MobileButton* phone = &menu->mobileInput->Button(MobileInput::Phone);
  const engine::Vector2 home = phone->Position();
  w.Picture("touch_1_layout.png");
  // Press on the button and drag it by steps to (503, 147).
  MouseAt(home, SDL_MOUSEMOTION);
  f.Frames(1);
  MouseAt(home, SDL_MOUSEBUTTONDOWN);
  f.Frames(1);
  const engine::Vector2 to{503, 147};
  for (int i = 1; i <= 8; ++i) {
    MouseAt(home + (to - home) * (static_cast<float>(i) / 8), SDL_MOUSEMOTION);
    f.Frames(1);
  }
  MouseAt(to, SDL_MOUSEBUTTONUP);
  f.Frames(3);
  EXPECT_EQ(phone->Position(), (engine::Vector2{500, 150}));
  ASSERT_TRUE(menu->currentCustomizePanel) << "pressing the button opens its scale panel";
  w.Picture("touch_2_moved.png");
  w.Click(*menu->currentCustomizePanel->root->Find<ui::Button>("Close"));
  w.Click(w.Entry("Panel/Save"));
  ASSERT_NE(f.Current<MainMenu>(), nullptr);

  ASSERT_TRUE(w.Restart());
  w.Click(w.Entry("Panel/Customize"));
  menu = f.Current<CustomizeMenu>();
  ASSERT_NE(menu, nullptr);
  phone = &menu->mobileInput->Button(MobileInput::Phone);
  EXPECT_EQ(phone->Position(), (engine::Vector2{500, 150}));
  const engine::Picture moved = w.Picture("touch_3_after_restart.png");
  // Drawn there in the colour the other buttons have.
  const ui::Rect& map = menu->mobileInput->Button(MobileInput::Map).image->rect();
  const uint8_t* c =
      &moved.rgba[(static_cast<size_t>(map.y + map.height - 8) * static_cast<size_t>(moved.width) +
                   static_cast<size_t>(map.x + 8)) *
                  4];
  EXPECT_GT(Near(moved, phone->image->rect(), c[0], c[1], c[2]), 64 * 40)
      << "the button is drawn there";
  w.Click(w.Entry("Panel/Default"));
  phone = &menu->mobileInput->Button(MobileInput::Phone);
  EXPECT_EQ(phone->Position(), home);
}

}  // namespace
}  // namespace qw
