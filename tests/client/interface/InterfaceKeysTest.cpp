// The keyboard reaching the interface on a headless client: a window double
// delivers the keys as the platform window would, and the Use keys and the
// text panel's Backspace and F1-F12 act through the program's own input.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "client/interface/ActionMenu.h"
#include "client/interface/TextPanel.h"
#include "engine/gfx/Window.h"
#include "entities/core/ShPlayer.h"
#include "foundation/SvPacket.h"
#include "foundation/Util.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/ScriptedWindow.h"

namespace qw {
namespace {

using test::ScriptedWindow;

struct Wire : test::ByteBuilder<Wire> {
  explicit Wire(SvPacket id) { Byte(static_cast<uint8_t>(id)); }
};

struct KeysFixture : test::InterfaceFixture {
  ScriptedWindow* window = nullptr;
  KeysFixture() {
    auto owned = std::make_unique<ScriptedWindow>();
    window = owned.get();
    manager = &Start(std::move(owned));
    Connect();
  }
  // Presses the binding's key or button for one frame and lets it go.
  void Press(InputType t) {
    const InputButton& b = manager->buttonInput[static_cast<size_t>(t)];
    window->next = [b](engine::InputState& in) {
      if (b.mouse)
        in.SetMouseButton(b.button, true);
      else
        in.SetKey(static_cast<engine::Key>(b.button), true);
    };
    Frames();
    window->next = [b](engine::InputState& in) {
      if (b.mouse)
        in.SetMouseButton(b.button, false);
      else
        in.SetKey(static_cast<engine::Key>(b.button), false);
    };
    Frames();
  }
  void PressKey(engine::Key k) {
    window->next = [k](engine::InputState& in) { in.SetKey(k, true); };
    Frames();
    window->next = [k](engine::InputState& in) { in.SetKey(k, false); };
    Frames();
  }
  ShPlayer* AddMe() {
    struct FromServer : test::ByteBuilder<FromServer> {
      explicit FromServer(ClPacket id) : ByteBuilder(id) {}
      FromServer& Bool(bool v) { return Byte(v ? 1 : 0); }
    };
    Receive(FromServer(ClPacket::AddEntity)
                .Int(Util::GetPrefabIndex("Citizen"))
                .Int(7)
                .Str("{}")
                .Bool(true)
                .Bool(true)
                .Str("me")
                .Str("me")
                .Byte(0)
                .Str("")
                .b);
    return manager->myPlayer.Get();
  }
  std::vector<std::vector<uint8_t>> Sent(SvPacket id) {
    std::vector<std::vector<uint8_t>> out;
    for (auto& p : TakeSent())
      if (!p.empty() && p[0] == static_cast<uint8_t>(id)) out.push_back(p);
    return out;
  }
};

// Looking at nothing, Use opens the player's own actions with the first
// selected; the next Use press runs it and closes the menu.
TEST(InterfaceKeys, UseOpensTheOwnActionsAndTheNextUseRunsTheSelectedOne) {
  KeysFixture f;
  ShPlayer* me = f.AddMe();
  ASSERT_NE(me, nullptr);
  ASSERT_TRUE(me->IsUp());
  f.manager->selfActions = {{"WaveHello", "Wave"}};
  f.ui().CloseCurrentMenu(true);
  f.Frames(2);
  ASSERT_FALSE(f.manager->highlightEntity);
  f.TakeSent();

  f.Press(InputType::Use1);
  ASSERT_TRUE(f.ui().currentActionMenu) << "the menu opens without a target";
  ActionMenu* menu = f.ui().currentActionMenu.Get();
  ASSERT_GE(menu->ButtonCount(), 1);
  EXPECT_EQ(static_cast<ui::Button*>(menu->containerT->children()[0].get())->text, "Wave");
  EXPECT_TRUE(f.Sent(SvPacket::SelfAction).empty()) << "the opening press runs nothing";
  f.Frames(3);
  EXPECT_TRUE(f.ui().currentActionMenu);

  f.Press(InputType::Use2);
  EXPECT_EQ(f.Sent(SvPacket::SelfAction),
            (std::vector<std::vector<uint8_t>>{Wire(SvPacket::SelfAction).Str("WaveHello").b}));
  EXPECT_FALSE(f.ui().currentActionMenu);
}

// The keyboard's F-keys pick a choice once each, beyond the twelfth only
// the dropdown reaches; Backspace opens and closes the list.
TEST(InterfaceKeys, TheTextPanelAnswersTheKeyboardsFunctionKeysAndBackspace) {
  KeysFixture f;
  std::string options = "[";
  for (int i = 1; i <= 14; ++i)
    options += std::string(i > 1 ? "," : "") + R"({"label":"C)" + std::to_string(i) +
               R"(","ID":"c)" + std::to_string(i) + "\"}";
  options += "]";
  f.ui().ShowTextPanel("panel", "Pick one", options);
  TextPanel* panel = f.ui().currentPanel.Get();
  ASSERT_NE(panel, nullptr);
  f.Frames();
  f.TakeSent();
  ASSERT_FALSE(panel->dropdown->expanded());
  f.PressKey(engine::Key::F3);
  f.Frames();
  EXPECT_EQ(f.Sent(SvPacket::TextPanelButton),
            (std::vector<std::vector<uint8_t>>{
                Wire(SvPacket::TextPanelButton).Str("panel").Str("c3").b}));
  EXPECT_EQ(panel->dropdown->value(), 2);
  EXPECT_FALSE(panel->dropdown->expanded());
  f.PressKey(engine::Key::F12);
  EXPECT_EQ(f.Sent(SvPacket::TextPanelButton),
            (std::vector<std::vector<uint8_t>>{
                Wire(SvPacket::TextPanelButton).Str("panel").Str("c12").b}));
  EXPECT_FALSE(panel->dropdown->expanded());
  f.PressKey(engine::Key::Backspace);
  EXPECT_TRUE(panel->dropdown->expanded());
  f.PressKey(engine::Key::Backspace);
  EXPECT_FALSE(panel->dropdown->expanded()) << "and closes again";
}

}  // namespace
}  // namespace qw
