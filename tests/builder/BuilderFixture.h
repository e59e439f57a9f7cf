// A headless client with the world builder installed, opened from the
// main menu's entry: the builder's scene with the shipped templates, and
// input that a test sets itself.
#pragma once

#include <gtest/gtest.h>

#include "builder/BuilderFrame.h"
#include "builder/BuilderScene.h"
#include "builder/EditorManager.h"
#include "builder/SceneCamera.h"
#include "builder/SelectionHandle.h"
#include "client/ClientScenes.h"
#include "client/interface/DebugLines.h"
#include "client/interface/FrontMenus.h"
#include "engine/gfx/Window.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "world/MapPlacement.h"
#include "world/SceneManager.h"
#include "world/SceneMap.h"

namespace qw::test {

// Templates of the shipped default map: a flat square pad (a box mesh).
inline constexpr int32_t kPadTemplate = 1563560308;

struct BuilderFixture : InterfaceFixture {
  BuilderFixture() { builder::InstallWorldBuilder(); }
  ~BuilderFixture() {
    app.reset();
    ClientSceneMakers().clear();
    DebugLines::lines().clear();
    builder::BuilderFrame::input = nullptr;
    builder::BuilderFrame::pointerOverInterface = builder::BuilderFrame::typing = false;
  }

  // A real window of that size (under the test's X server) with the
  // program started in it, at its main menu.
  bool StartInWindow(int width, int height) {
    std::string error;
    engine::WindowOptions options;
    options.width = width;
    options.height = height;
    auto window = engine::OpenWindow(options, error);
    EXPECT_TRUE(window) << error;
    if (!window) return false;
    manager = &Start(std::move(window));
    Frames(3);
    return true;
  }
  // The main menu's "World builder" entry, clicked.
  void OpenFromMainMenu(std::unique_ptr<engine::Window> window = nullptr) {
    manager = &Start(std::move(window));
    Frames(2);
    auto* menu = Current<MainMenu>();
    ASSERT_NE(menu, nullptr);
    auto* entry = dynamic_cast<ui::Button*>(menu->root->Find("Panel/Builder"));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->interactable);
    entry->Click();
    Frames(2);
    ASSERT_NE(app->otherScene(), nullptr);
  }
  builder::EditorManager& editor() const { return *builder::EditorManager::Current(); }
  builder::SceneCamera& camera() const { return *builder::SceneCamera::Current(); }
  builder::SelectionHandle& handle() const { return *builder::SelectionHandle::Current(); }
  MapScene& map() const { return SceneMap::Of(*SceneManager::Current()); }

  engine::GameObject* Pad(engine::Vector3 at) {
    engine::GameObject* o =
        MapPlacement::Instantiate(map(), kPadTemplate, 0, at, engine::Quaternion::Identity());
    if (o) MapPlacement::InitializeObject(map(), o);
    return o;
  }
  // Input the builder reads from here on (frames of the app replace it).
  void UseInput() { builder::BuilderFrame::input = &input; }

  engine::InputState input;
};

}  // namespace qw::test
