// The builder's toolbar, template browser and file dialogs in a real window
// under Xvfb with Mesa's software OpenGL, driven by SDL events pushed into
// the client's own event pump: opened from the main menu, a template
// placed from the browser at the camera's look, snapping switched off and
// on, the placement undone and redone with the toolbar's buttons, the map
// saved through the file dialog under a typed name, a new map, and the
// saved one loaded back by a click on its row. Pictures of the steps go to
// test-output/.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "builder/TemplateBrowser.h"
#include "builder/Toolbar.h"
#include "builder/inspect/InspectorPanel.h"
#include "client/interface/FileDialog.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "tests/builder/BuilderFixture.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

namespace fs = std::filesystem;
using engine::Vector2;
using engine::Vector3;

constexpr int kWidth = 1100, kHeight = 640;

void Push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

void Mouse(Vector2 at, Uint32 type) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = static_cast<int>(at.x);
    e.motion.y = static_cast<int>(at.y);
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(at.x);
    e.button.y = static_cast<int>(at.y);
  }
  Push(e);
}

void Type(const std::string& text) {
  for (size_t i = 0; i < text.size(); i += 8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text.substr(i, 8).c_str(), sizeof e.text.text - 1);
    Push(e);
  }
}

struct Display {
  test::Xvfb x;
};

struct Window : Display, test::BuilderFixture {
  bool Open() { return x.running() && StartInWindow(kWidth, kHeight); }
  void Hover(const ui::Element& e) {
    const ui::Rect& r = e.rect();
    Mouse({r.x + r.width / 2, r.y + r.height / 2}, SDL_MOUSEMOTION);
    Frames(2);
  }
  void Click(const ui::Element& e) {
    const ui::Rect& r = e.rect();
    const Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
    Mouse(at, SDL_MOUSEMOTION);
    Frames(1);
    Mouse(at, SDL_MOUSEBUTTONDOWN);
    Frames(2);
    Mouse(at, SDL_MOUSEBUTTONUP);
    Frames(2);
  }
  builder::Toolbar& toolbar() const { return *builder::Toolbar::Current(); }
  ui::Element& Control(const char* name) const {
    ui::Element* e = toolbar().row()->Find(name);
    EXPECT_NE(e, nullptr) << name;
    return *e;
  }
  builder::TemplateBrowser& browser() const {
    std::vector<builder::TemplateBrowser*> all;
    host().uiObject()->GetComponentsInChildren<builder::TemplateBrowser>(all, true);
    return *all.front();
  }
  InterfaceRoot& host() const {
    return static_cast<builder::BuilderView*>(app->otherScene())->ui();
  }
  FileDialog* Dialog() const {
    std::vector<FileDialog*> all;
    host().uiObject()->GetComponentsInChildren<FileDialog>(all, true);
    for (FileDialog* d : all)
      if (!d->destroyed() && !d->gameObject()->destroyed()) return d;
    return nullptr;
  }
  builder::TemplateBrowserItemButton* Item(const std::string& name) const {
    for (const auto& i : browser().Items())
      if (i->asset.name == name) return i.get();
    return nullptr;
  }
  size_t Placed() const { return MapPlacement::ActivePlacedObjects(map()).size(); }
  engine::Picture Shot(const std::string& name) {
    test::DrawAtNoon();
    app->Frame();
    engine::Window& w = app->window();
    engine::Picture frame = engine::ReadFrame(w.width(), w.height());
    w.SwapBuffers();
    EXPECT_TRUE(test::SavePicture(frame, name));
    return frame;
  }
};

// Bright pixels (text) in a rectangle of the frame (y down).
int Lit(const engine::Picture& p, const ui::Rect& r) {
  int n = 0;
  for (int y = std::max(0, static_cast<int>(r.y));
       y < std::min(p.height, static_cast<int>(r.y + r.height)); ++y)
    for (int x = std::max(0, static_cast<int>(r.x));
         x < std::min(p.width, static_cast<int>(r.x + r.width)); ++x) {
      const uint8_t* px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
      if (px[0] + px[1] + px[2] > 360) ++n;
    }
  return n;
}

TEST(BuilderToolsWindow, PlaceFromTheBrowserUndoRedoSaveAndLoadThroughTheToolbar) {
  Window f;
  ASSERT_TRUE(f.Open());
  auto* menu = f.Current<MainMenu>();
  ASSERT_NE(menu, nullptr);
  auto* entry = menu->root->Find<ui::Button>("Panel/Builder");
  ASSERT_NE(entry, nullptr);
  f.Click(*entry);
  ASSERT_NE(f.app->otherScene(), nullptr);
  ASSERT_TRUE(f.RunUntil([] { return builder::Toolbar::Current() != nullptr; }));
  // The shipped thumbnails (the test's program folder has none).
  SceneManager::Current()->OpenSnapshots(fs::path(QW_RUNTIME_DIR) / "snapshots.db");
  f.browser().FillBrowser("", false);

  // The browser fills; a click on a folder opens it.
  ASSERT_TRUE(f.RunUntil([&] { return !f.browser().Loading() && f.Item("MapObjects"); }));
  f.Click(*f.Item("MapObjects")->button);
  EXPECT_EQ(f.browser().currentPath, "MapObjects");
  ASSERT_TRUE(f.RunUntil([&] { return !f.browser().Loading(); }));
  ASSERT_NE(f.Item("Barrier"), nullptr);
  // The undo button's tooltip, disabled at start.
  auto& undo = static_cast<ui::Button&>(f.Control("Undo"));
  auto& redo = static_cast<ui::Button&>(f.Control("Redo"));
  EXPECT_FALSE(undo.interactable);
  f.Hover(undo);
  ASSERT_NE(undo.Find("Tooltip"), nullptr);
  const engine::Picture browser = f.Shot("buildertools-01-browser.png");
  EXPECT_GT(Lit(browser, undo.Find("Tooltip")->rect()), 20) << "the tooltip's text shows";

  // The camera looks down at the ground; a click on a template places it
  // there, on the centimetre grid, selected.
  f.camera().transform()->SetPositionAndRotation({3.14159f, 14, 2.5f},
                                                 engine::Quaternion::Euler(90, 0, 0));
  f.camera().ResetPivot();
  f.Frames(1);
  f.Click(*f.Item("Barrier")->button);
  ASSERT_EQ(f.Placed(), 1u);
  engine::GameObject* barrier = MapPlacement::ActivePlacedObjects(f.map())[0];
  EXPECT_NEAR(barrier->transform()->position().x, 3.14f, 1e-4f);
  EXPECT_NEAR(barrier->transform()->position().z, 2.5f, 1e-4f);
  EXPECT_EQ(f.editor().ActiveSceneObject(), barrier);
  EXPECT_TRUE(undo.interactable);
  f.Shot("buildertools-02-placed.png");

  // The overdraw view: every mesh in one dim colour added up over black
  // (the inspector panel, which covers the corner looked at, set aside).
  builder::inspect::InspectorPanel::Of(f.host().canvas().root())->Show(false);
  f.Click(f.Control("Overdraw"));
  const engine::Picture overdraw = f.Shot("buildertools-02b-overdraw.png");
  const uint8_t* corner =
      &overdraw.rgba[(static_cast<size_t>(kHeight / 2) * kWidth + kWidth - 40) * 4];
  EXPECT_LT(corner[0] + corner[1] + corner[2], 30) << "black where nothing is drawn";
  f.Click(f.Control("Overdraw"));
  builder::inspect::InspectorPanel::Of(f.host().canvas().root())->Show(true);

  // Snapping off and on again with its toggle.
  f.Click(f.Control("Snapping"));
  EXPECT_FALSE(f.editor().snapping);
  f.Click(f.Control("Snapping"));
  EXPECT_TRUE(f.editor().snapping);

  // Undo takes the placement back, redo does it again.
  f.Click(undo);
  EXPECT_EQ(f.Placed(), 0u);
  EXPECT_TRUE(redo.interactable);
  f.Click(redo);
  EXPECT_EQ(f.Placed(), 1u);

  // Save through the dialog under a typed name: ".qwm" is added.
  const fs::path folder = f.dir.path / "MyMaps";
  fs::create_directories(folder / "Towns");
  f.Click(f.Control("Save"));
  FileDialog* save = f.Dialog();
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->modalWindow.Get()->windowTitle->text(), "Save Scene (*.qwm)");
  f.Click(*save->fileInputField);
  Type((folder / "Harbour").string());
  f.Frames(3);
  EXPECT_EQ(save->fileInputField->text(), (folder / "Harbour").string());
  f.Shot("buildertools-03-save-dialog.png");
  f.Click(*save->selectButton);
  f.Frames(1);
  ASSERT_TRUE(fs::exists(folder / "Harbour.qwm"));
  EXPECT_FALSE(f.toolbar().unsavedChanges);

  // A new map, then the saved one loaded back by a click on its row.
  f.Click(f.Control("New"));
  f.Frames(1);
  EXPECT_EQ(f.Placed(), 0u);
  f.Click(f.Control("Load"));
  FileDialog* load = f.Dialog();
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->modalWindow.Get()->windowTitle->text(), "Load Scene (*.qwm)");
  load->SetDirectory(folder.string());
  f.Frames(2);
  EXPECT_EQ(load->Rows(), (std::vector<std::string>{"Towns/", "Harbour.qwm"}));
  ui::Element* row = load->scrollContent->children()[1].get();
  f.Click(*row);
  EXPECT_EQ(load->fileInputField->text(), "Harbour.qwm");
  f.Shot("buildertools-04-load-dialog.png");
  f.Click(*load->selectButton);
  ASSERT_TRUE(f.RunUntil([&] { return f.Placed() == 1; }));
  f.Frames(2);
  const Vector3 back = MapPlacement::ActivePlacedObjects(f.map())[0]->transform()->position();
  EXPECT_NEAR(back.x, 3.14f, 1e-4f);
  EXPECT_NEAR(back.z, 2.5f, 1e-4f);
  f.Shot("buildertools-05-loaded.png");
}

}  // namespace
}  // namespace qw
