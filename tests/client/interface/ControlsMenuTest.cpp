// The controls menu on a headless client whose window double delivers the
// keys: the rows and their key names, capturing a key (Escape included),
// restoring one default or all of them, and what reaches the stored
// preferences file and when.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "client/interface/ActionMenu.h"
#include "client/interface/ControlsMenu.h"
#include "client/interface/FrontMenus.h"
#include "client/interface/SettingsMenu.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

using engine::Key;

// Drives the controls menu through real frames of a headless client. ControlsFixture starts the
// client with this window, runs two frames and opens the controls menu from the main menu. Key
// input is a callback left in `next`; the following PollEvents runs it once, so Frames() has to
// run before a test can see the effect. Results are read in three places: the binding in the
// manager, the label in the menu's row, and the stored number, either in memory through `prefs` or
// on disk through OnDisk. Comparing the last two shows when the file is written.
class ScriptedWindow final : public engine::Window {
 public:
  std::function<void(engine::InputState&)> next;
  int width() const override { return 640; }
  int height() const override { return 480; }
  bool hasGraphics() const override { return false; }
  void PollEvents(engine::InputState& input) override {
    input.BeginFrame();
    // The callback is taken out before it runs, so one script plays for one poll and is not
    // repeated by later frames.
    if (auto events = std::exchange(next, nullptr)) events(input);
  }
  void SwapBuffers() override {}
  void SetTitle(const std::string&) override {}
};

struct ControlsFixture : test::InterfaceFixture {
  ScriptedWindow* window = nullptr;
  ControlsMenu* menu = nullptr;
  ControlsFixture() {
    ActionInfo::LoadButtons(std::string(QW_RUNTIME_DIR) + "/translations.json");
    auto owned = std::make_unique<ScriptedWindow>();
    // The raw pointer has to be taken before the move below, which leaves `owned` empty; from then
    // on the window belongs to the client.
    window = owned.get();
    manager = &Start(std::move(owned));
    Frames(2);
    f().Controls();
    menu = Current<ControlsMenu>();
  }
  // Dereferences without a check, so the main menu has to be the current menu when this is called.
  MainMenu& f() { return *Current<MainMenu>(); }
  // Presses the keys in one frame, then lets them go.
  void Press(std::vector<Key> keys) {
    // The keys are captured by value because the callback runs later, inside Frames().
    window->next = [keys](engine::InputState& in) {
      for (Key k : keys) in.SetKey(k, true);
    };
    Frames();
    window->next = [keys](engine::InputState& in) {
      for (Key k : keys) in.SetKey(k, false);
    };
    Frames();
  }
  ClControlButton& Row(InputType t) {
    // Rows stand in InputType order, so the enumerator is the index. They are looked up again on
    // each call because Defaults replaces them, and a kept pointer would then be stale.
    return *menu->RowsOf<ClControlButton>().at(static_cast<size_t>(t));
  }
  const InputButton& Binding(InputType t) { return manager->buttonInput[static_cast<size_t>(t)]; }
  std::vector<std::string> ActionLabels() {
    std::vector<std::string> labels;
    if (ActionMenu* a = ui().currentActionMenu.Get())
      for (auto& c : a->containerT->children())
        labels.push_back(static_cast<ui::Button*>(c.get())->text);
    return labels;
  }
  void ChooseAction(size_t i) {
    // Entry 0 is Remap and entry 1 is Default. The child is cast unchecked, so the action menu has
    // to be open and hold only buttons.
    static_cast<ui::Button*>(ui().currentActionMenu->containerT->children().at(i).get())->Click();
  }
  // The number the preferences file on disk holds for a binding, or -1.
  int OnDisk(InputType t) {
    // A new Prefs object reads the files again, so it sees what was saved and not what `prefs`
    // holds in memory. With Forward just remapped to Escape, `prefs` gives 60 while this still
    // gives 37.
    engine::Prefs disk(dir.path / "user" / "prefs.json", dir.path / "user" / "credentials.json");
    const std::string& key = Binding(t).preferenceString;
    return disk.HasKey(key) ? disk.GetInt(key) : -1;
  }
  // Opens the capture panel from the row's first action.
  void StartRemap(InputType t) {
    Row(t).button->Click();
    ChooseAction(0);
    Frames();
  }
};

TEST(KeyNames, TheEnumerationsNamesAndTheMouseButtons) {
  // The low end (0, -1) and the first number past F12 (106) give "None". The numbers matter beyond
  // the names, since bindings are stored as numbers: Forward is saved as 37, and a shifted
  // enumeration would turn a player's saved W into another key.
  const std::pair<int, std::string_view> keys[] = {
      {37, "W"},       {51, "LeftShift"}, {41, "Digit1"}, {50, "Digit0"}, {60, "Escape"},
      {84, "Numpad0"}, {105, "F12"},      {0, "None"},    {106, "None"},  {-1, "None"}};
  for (auto [n, name] : keys) EXPECT_EQ(engine::KeyName(n), name) << n;
  // Mouse buttons count from 1, leaving 0 for none. Their numbers overlap those of keys: Fire and
  // Jump both store 1 by default, and only the binding's `mouse` flag tells them apart.
  const std::pair<int, std::string_view> mouse[] = {
      {0, "None"}, {1, "Left"}, {2, "Right"}, {3, "Middle"}, {4, "None"}};
  for (auto [n, name] : mouse) EXPECT_EQ(engine::MouseButtonName(n), name) << n;
}

TEST(ControlsMenu, ListsEveryBindingWithItsKeyAndTheMouseRowsCannotBeOpened) {
  ControlsFixture f;
  ASSERT_NE(f.menu, nullptr);
  auto rows = f.menu->RowsOf<ClControlButton>();
  ASSERT_EQ(rows.size(), 43u);
  const std::tuple<InputType, std::string, std::string> shown[] = {
      {InputType::Fire, "Fire", "Left"},
      {InputType::Zoom, "Zoom", "Right"},
      {InputType::Use1, "Use 1", "Middle"},
      {InputType::Forward, "Forward", "W"},
      {InputType::Fast, "Fast / High Throttle", "LeftShift"},
      {InputType::Equipment1, "Equipment 1", "Digit1"},
      {InputType::Cancel, "Cancel", "Escape"},
  };
  for (const auto& [t, function, key] : shown) {
    EXPECT_EQ(f.Row(t).functionLabel->text(), function);
    EXPECT_EQ(f.Row(t).buttonLabel->text(), key) << function;
  }
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(rows[i]->button->interactable, !f.manager->buttonInput[i].mouse) << i;
  // Zoom is bound to the mouse, so its button is not interactable and the click must open no
  // action menu.
  f.Row(InputType::Zoom).button->Click();
  EXPECT_FALSE(f.ui().currentActionMenu);
  f.Row(InputType::Forward).button->Click();
  EXPECT_EQ(f.ActionLabels(), (std::vector<std::string>{"Remap", "Default"}));
}

TEST(ControlsMenu, EscapeIsCapturedLikeAnyKeyAndClosesOnlyThePanel) {
  ControlsFixture f;
  f.StartRemap(InputType::Forward);
  ASSERT_TRUE(f.menu->currentRemapPanel);
  // A second request while the panel is open opens nothing more.
  f.menu->RemapPanel(InputType::Jump);
  f.Frames();
  EXPECT_EQ(f.menu->currentRemapPanel->buttonInput, InputType::Forward);
  EXPECT_EQ(f.menu->panels.size(), 1u);

  // Escape is also the default key of Cancel, so the capture has to take it before it can close
  // the menu.
  f.Press({Key::Escape});
  EXPECT_FALSE(f.menu->currentRemapPanel);
  EXPECT_EQ(f.Current<ControlsMenu>(), f.menu) << "the menu stays open";
  EXPECT_EQ(f.Binding(InputType::Forward).button, 60);
  EXPECT_EQ(f.Row(InputType::Forward).buttonLabel->text(), "Escape");
  EXPECT_EQ(f.prefs.GetInt("ButtonMap: Forward"), 60);
  // 37 is the default W: the file already holds a number for this binding before any capture.
  EXPECT_EQ(f.OnDisk(InputType::Forward), 37) << "only Confirm and Defaults write the file";
  // Once the panel is gone another capture can start.
  f.StartRemap(InputType::Jump);
  EXPECT_TRUE(f.menu->currentRemapPanel);
}

TEST(ControlsMenu, KeysOfOneFrameAreBoundInTurnSoTheLastInKeyOrderStays) {
  ControlsFixture f;
  f.StartRemap(InputType::Jump);
  // All three go down in one frame, so the order of this list does not count. Digits follow
  // letters in the enumeration (W is 37, Digit1 is 41), so Digit5 is bound last and overwrites the
  // other two.
  f.Press({Key::Z, Key::A, Key::Digit5});
  EXPECT_EQ(f.Binding(InputType::Jump).button, static_cast<int>(Key::Digit5));
  // The cancel control leaves the binding as it was.
  f.StartRemap(InputType::Jump);
  f.menu->currentRemapPanel->root->Find<ui::Button>("Cancel")->Click();
  f.Frames();
  EXPECT_FALSE(f.menu->currentRemapPanel);
  EXPECT_EQ(f.Binding(InputType::Jump).button, static_cast<int>(Key::Digit5));
}

TEST(ControlsMenu, ARemappedKeyDrivesItsFunctionAtOnce) {
  ControlsFixture f;
  f.StartRemap(InputType::Forward);
  f.Press({Key::I});
  // Press would let the key go again, and GetButton has to be asked while it is still down.
  f.window->next = [](engine::InputState& in) { in.SetKey(Key::I, true); };
  f.Frames();
  EXPECT_TRUE(f.manager->GetButton(InputType::Forward, false));
  f.window->next = [](engine::InputState& in) {
    in.SetKey(Key::I, false);
    in.SetKey(Key::W, true);
  };
  f.Frames();
  EXPECT_FALSE(f.manager->GetButton(InputType::Forward, false));
}

TEST(ControlsMenu, ARowsDefaultAndDefaultsForAllIncludingTheMouseRows) {
  ControlsFixture f;
  // Set directly because a mouse row cannot be opened; 3 is the middle button and the default is
  // 1.
  f.manager->buttonInput[static_cast<size_t>(InputType::Fire)].SetKey(3);
  f.StartRemap(InputType::Forward);
  f.Press({Key::I});
  f.StartRemap(InputType::Backward);
  f.Press({Key::K});
  // One row's default.
  f.Row(InputType::Forward).button->Click();
  f.ChooseAction(1);
  f.Frames();
  EXPECT_EQ(f.Binding(InputType::Forward).button, 37);
  EXPECT_EQ(f.Row(InputType::Forward).buttonLabel->text(), "W");
  // Backward keeps K, which shows that the row's Default touched one binding only.
  EXPECT_EQ(f.Binding(InputType::Backward).button, static_cast<int>(Key::K));
  // Every default, the mouse rows' too; the menu stays with new rows.
  f.menu->root->Find<ui::Button>("Panel/Defaults")->Click();
  f.Frames();
  EXPECT_EQ(f.Current<ControlsMenu>(), f.menu);
  ASSERT_EQ(f.menu->RowsOf<ClControlButton>().size(), 43u);
  for (const InputButton& b : f.manager->buttonInput)
    EXPECT_EQ(b.button, InputButton::DefaultFor(b.index)) << b.functionName;
  EXPECT_EQ(f.Row(InputType::Fire).buttonLabel->text(), "Left");
  EXPECT_EQ(f.Row(InputType::Backward).buttonLabel->text(), "S");
  // Confirm was not clicked, so these numbers reached the disk through Defaults itself.
  EXPECT_EQ(f.OnDisk(InputType::Fire), 1);
  EXPECT_EQ(f.OnDisk(InputType::Backward), 33);
}

TEST(ControlsMenu, ConfirmWritesTheFileAndGoesBack) {
  ControlsFixture f;
  f.StartRemap(InputType::Jump);
  f.Press({Key::J});
  // 1 is Jump's default, still on disk because the capture changed only the binding and the
  // preferences in memory.
  EXPECT_EQ(f.OnDisk(InputType::Jump), 1);
  f.menu->root->Find<ui::Button>("Panel/Confirm")->Click();
  f.Frames();
  EXPECT_EQ(f.OnDisk(InputType::Jump), static_cast<int>(Key::J));
  EXPECT_NE(f.Current<MainMenu>(), nullptr);
}

TEST(ControlsMenu, FromThePauseMenuConfirmGoesBackToIt) {
  ControlsFixture f;
  ShManager::gameStarted = true;
  f.ui().ShowPauseMenu();
  f.Current<PauseMenu>()->root->Find<ui::Button>("Panel/Controls")->Click();
  // This is a new menu opened from the pause menu, so it is fetched again and not taken from
  // `f.menu`.
  auto* controls = f.Current<ControlsMenu>();
  ASSERT_NE(controls, nullptr);
  controls->Confirm();
  EXPECT_NE(f.Current<PauseMenu>(), nullptr);
  f.Current<PauseMenu>()->root->Find<ui::Button>("Panel/Settings")->Click();
  EXPECT_NE(f.Current<SettingsMenu>(), nullptr);
  // The flag is static and outlives the fixture, so it is put back for the tests that follow.
  ShManager::gameStarted = false;
}

}  // namespace
}  // namespace qw
