// The window's focus on a headless client with the interface: a window
// double delivers the keys and the focus events as the platform window
// would, and a lost focus leaves no key held and asks for the pointer.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/gfx/Window.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "tests/support/ScriptedWindow.h"
#include "world/SceneManager.h"

namespace qw {
namespace {

using test::ScriptedWindow;

TEST(WindowFocus, ALostFocusReleasesEveryKeyAndAsksForThePointer) {
  test::InterfaceFixture f;
  auto owned = std::make_unique<ScriptedWindow>();
  ScriptedWindow* window = owned.get();
  ClManager& m = f.Start(std::move(owned));
  f.manager = &m;
  f.ui().CloseCurrentMenu(true);
  f.Frames();
  const auto key = [&](InputType t) {
    return static_cast<engine::Key>(m.buttonInput[static_cast<size_t>(t)].button);
  };
  const int fire = m.buttonInput[static_cast<size_t>(InputType::Fire)].button;
  window->next = [&](engine::InputState& in) {
    in.SetKey(key(InputType::Forward), true);
    in.SetKey(key(InputType::Slow), true);
    in.SetMouseButton(fire, true);
  };
  f.Frames();
  ASSERT_TRUE(m.GetButton(InputType::Forward, false));
  ASSERT_TRUE(m.GetButton(InputType::Fire, false));
  EXPECT_FALSE(f.ui().clientCursor);

  // The window loses the focus; the key releases go to another window.
  window->next = [](engine::InputState& in) { in.SetFocus(false); };
  f.Frames();
  EXPECT_FALSE(m.GetButton(InputType::Forward, false)) << "no key stays held";
  EXPECT_FALSE(m.GetButton(InputType::Slow, false));
  EXPECT_FALSE(m.GetButton(InputType::Fire, false)) << "nor a mouse button";
  EXPECT_TRUE(f.ui().clientCursor) << "the pointer is shown";
  f.Frames(2);
  EXPECT_FALSE(m.GetButton(InputType::Forward, false)) << "and none comes back by itself";

  EXPECT_TRUE(SceneManager::Current()->ClientCursor());

  // Back in focus with no menu open: a desktop client captures the pointer
  // for the look again.
  f.ui().clientCursor = false;
  window->next = [](engine::InputState& in) { in.SetFocus(true); };
  f.Frames();
  EXPECT_FALSE(SceneManager::Current()->ClientCursor());
  EXPECT_FALSE(f.ui().clientCursor);
}

TEST(WindowFocus, ADedicatedServerIgnoresIt) {
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  engine::InputState keys;
  engine::InputState* before = ClManager::platform().input;
  ClManager::platform().input = &keys;
  const auto forward =
      static_cast<engine::Key>(m.buttonInput[static_cast<size_t>(InputType::Forward)].button);
  keys.SetKey(forward, true);
  m.startAsServer = true;
  m.OnFocusChanged(false);
  EXPECT_TRUE(keys.GetKey(forward));
  m.startAsServer = false;
  m.OnFocusChanged(false);
  EXPECT_FALSE(keys.GetKey(forward));
  ClManager::platform().input = before;
}

}  // namespace
}  // namespace qw
