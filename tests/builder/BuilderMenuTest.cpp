// The menu framework in a scene without a client manager, as the world
// builder uses it: a host of its own (InterfaceRoot), a menu from its
// template driven by pointer frames, its panels, and a modal dialog that
// takes the pointer and Tab from the menu below it.
#include <gtest/gtest.h>

#include "client/interface/GameMenu.h"
#include "client/interface/MenuHost.h"
#include "client/interface/Panel.h"
#include "engine/core/Scene.h"

namespace qw {
namespace {

struct ToolMenu : Menu {
  ui::Button* apply = nullptr;
  ui::TextField* nameField = nullptr;
  int applied = 0, submitted = 0, size = 0;
  void BuildTemplate() override {
    apply = root->Add<ui::Button>("Apply", "Apply", [this] { ++applied; });
    apply->SetFixed(20, 20, 200, 40);
    nameField = root->Add<ui::TextField>("Name");
    nameField->SetFixed(20, 80, 200, 28);
    submitInput = nameField;
  }
  void Initialize(int s) {
    size = s;
    Menu::Initialize();
  }
  void SubmitHandler() override {
    ++submitted;
    Menu::SubmitHandler();
  }
};

struct Inspector : Panel {
  void BuildTemplate() override {
    root->SetFixed(600, 0, 200, 300);
    root->background = {0.1f, 0.1f, 0.1f, 1};
  }
};

struct LayersDialog : ModalPanel {
  ui::Toggle* roads = nullptr;
  ui::Button* done = nullptr;
  void BuildTemplate() override {
    roads = mTransform->Add<ui::Toggle>("Roads", "Roads");
    roads->SetFixed(0, 0, 200, 26);
    done = mTransform->Add<ui::Button>("Done", "Done", [this] { Close(); });
    done->SetFixed(0, 40, 100, 30);
  }
};

engine::Vector2 Centre(const ui::Element& e) {
  const ui::Rect& r = e.rect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

struct Editor {
  engine::Scene scene{"Builder", 1};
  InterfaceRoot* host = nullptr;
  Editor() {
    host = scene.CreateObject("Editor")->AddComponent<InterfaceRoot>();
    host->templates().Register<ToolMenu>("toolMenu");
    host->canvas().SetSize(1000, 700);
  }
  // One frame: the scene, then the pointer as the window would feed it.
  void Frame(engine::Vector2 at = {-1, -1}, bool left = false) {
    scene.Update();
    ui::Canvas& c = host->canvas();
    c.Layout();
    const bool down[3] = {left, false, false};
    c.Pointer(at, down, 0);
    c.RunEvents();
    c.Collect();
    scene.EndFrame();
  }
  void Click(const ui::Element& e) {
    const engine::Vector2 at = Centre(e);
    Frame(at);
    Frame(at, true);
    Frame(at);
  }
};

TEST(BuilderMenu, AMenuOpensAndClosesWithNoClientManager) {
  Editor ed;
  auto* menu = ed.host->ShowMenu<ToolMenu>("toolMenu", 7);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(dynamic_cast<ClientReach*>(menu), nullptr) << "no reach to a client manager";
  EXPECT_EQ(ed.host->currentMenu.Get(), menu);
  EXPECT_EQ(menu->size, 7);
  EXPECT_TRUE(ed.host->clientCursor);
  ed.Frame();
  ed.Click(*menu->apply);
  EXPECT_EQ(menu->applied, 1);
  // Enter in the field goes to the menu's submit handler.
  ed.Click(*menu->nameField);
  EXPECT_EQ(ed.host->canvas().selected(), menu->nameField);
  ed.host->canvas().Submit();
  EXPECT_EQ(menu->submitted, 1);
  // Without a game the back step leaves the menu as it is.
  menu->ShowMainMenu();
  EXPECT_EQ(ed.host->currentMenu.Get(), menu);
  // An unknown template leaves the open menu.
  EXPECT_EQ(ed.host->ShowMenu<ToolMenu>("noSuchMenu", 1), nullptr);
  EXPECT_EQ(ed.host->currentMenu.Get(), menu);

  // A panel beside it belongs to it and goes when another menu opens.
  auto* inspector = ed.host->ShowPanel<Inspector>(menu, "Inspector");
  engine::Handle<Inspector> kept(inspector);
  EXPECT_EQ(inspector->root->layer, ui::layers::Panel);
  EXPECT_TRUE(ed.host->PanelOpen());
  auto* next = ed.host->ShowMenu<ToolMenu>("toolMenu", 8);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(ed.host->PanelOpen());
  ed.Frame();
  EXPECT_EQ(kept.Get(), nullptr) << "the panel went with its menu";
  ed.host->CloseCurrentMenu(true);
  EXPECT_EQ(ed.host->currentMenu.Get(), nullptr);
  EXPECT_FALSE(ed.host->clientCursor);
  ed.Frame();
  EXPECT_TRUE(ed.host->canvas().root().children().size() == 0u) << "nothing left in the tree";
}

TEST(BuilderMenu, AModalPanelTakesTheClickOverTheMenuBelowIt) {
  Editor ed;
  auto* menu = ed.host->ShowMenu<ToolMenu>("toolMenu", 1);
  ASSERT_NE(menu, nullptr);
  ed.Frame();
  const engine::Vector2 applyAt = Centre(*menu->apply);

  auto* dialog = ed.host->ShowModalPanel<LayersDialog>(menu, "LayersDialog");
  ModalWindow* window = dialog->modalWindow.Get();
  ASSERT_NE(window, nullptr) << "made without a parent, it has a window of its own";
  dialog->SetWindowTitle("Visible Layers");
  EXPECT_EQ(window->windowTitle->text(), "Visible Layers");
  EXPECT_TRUE(dialog->mTransform->IsChildOf(window->contentT));
  EXPECT_EQ(window->root->layer, ui::layers::Modal);
  ed.Frame();
  // The menu's button below the window gets neither the pointer nor Tab.
  EXPECT_NE(ed.host->canvas().HitAt(applyAt.x, applyAt.y), menu->apply);
  ed.Click(*menu->apply);
  EXPECT_EQ(menu->applied, 0) << "the modal window took the click";
  ed.host->canvas().MoveFocus();
  EXPECT_TRUE(ed.host->canvas().selected() &&
              ed.host->canvas().selected()->IsChildOf(window->root));
  ed.Click(*dialog->roads);
  EXPECT_TRUE(dialog->roads->isOn());
  // Its own control closes the window with the dialog in it; the menu has
  // the pointer again.
  engine::Handle<LayersDialog> keptDialog(dialog);
  ed.Click(*dialog->done);
  ed.Frame();
  EXPECT_EQ(keptDialog.Get(), nullptr);
  EXPECT_FALSE(ed.host->PanelOpen());
  ed.Click(*menu->apply);
  EXPECT_EQ(menu->applied, 1);

  // Closing the menu closes a dialog over it.
  dialog = ed.host->ShowModalPanel<LayersDialog>(menu, "LayersDialog");
  keptDialog = engine::Handle<LayersDialog>(dialog);
  engine::Handle<ModalWindow> keptWindow(dialog->modalWindow.Get());
  ed.Frame();
  menu->CloseMenu();
  ed.Frame();
  EXPECT_EQ(keptDialog.Get(), nullptr);
  EXPECT_EQ(keptWindow.Get(), nullptr);
  EXPECT_EQ(ed.host->canvas().HitAt(applyAt.x, applyAt.y), nullptr) << "nothing blocks any more";

  // Under a parent element it is part of that screen: no window.
  menu = ed.host->ShowMenu<ToolMenu>("toolMenu", 2);
  auto* embedded = ed.host->ShowModalPanel<LayersDialog>(menu, "Embedded", menu->root);
  EXPECT_EQ(embedded->modalWindow.Get(), nullptr);
  EXPECT_EQ(embedded->mTransform->parent(), menu->root);
  ed.Frame();
  ed.Click(*menu->apply);
  EXPECT_EQ(menu->applied, 1);
}

}  // namespace
}  // namespace qw
