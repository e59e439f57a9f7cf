// The menu framework: every full-screen menu is a Menu, a component on an
// object made from a menu template (MenuRegistry) that builds its elements
// in the interface tree. Its host (MenuHost) opens menus one at a time with
// typed arguments (MenuHost::ShowMenu); a menu closes by the player
// (manual), by another menu, by the server or by its own action, and its
// panels close with it. ListMenu adds list buttons (ClButton). Nothing here
// reaches the client manager, so the world builder's menus stand on it too;
// the game's menus, the server-opened dialog (SizedMenu) and the desktop
// and touch split (SpecializedMenu) add that reach in GameMenu.h. Main
// thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/interface/ui/Canvas.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "entities/core/ClActionable.h"

namespace qw {

class MenuHost;
class Panel;

class Menu : public engine::Component {
 public:
  // Set by the host when the template is made.
  MenuHost* host = nullptr;
  // The menu's own rectangle in the interface tree (the template's root).
  ui::Element* root = nullptr;
  // The screen size the grid routine last saw; 0 until it first runs.
  int width = 0, height = 0;
  // Grid layouts whose cells stay square.
  std::vector<ui::Element*> gridLayoutGroups;
  ui::Element* dynamicLayoutGroup = nullptr;
  ui::TextField* submitInput = nullptr;
  ui::ScrollView* bottomScrollRect = nullptr;
  // The panels that belong to the menu (MenuHost::ShowPanel); they close
  // with it.
  std::vector<engine::Handle<Panel>> panels;

  // Builds the template's elements under root (the creation hook).
  virtual void BuildTemplate() {}
  // Starts the layout routines and the submit hook; a menu's typed
  // Initialize reads its arguments first, then calls this.
  virtual void Initialize();
  virtual bool CanDestroy(const std::string& menuID);
  virtual void SubmitHandler();
  virtual void DestroyMenu(bool manual);
  virtual void CloseMenu(bool manual);
  // The close control.
  void CloseMenu() { CloseMenu(true); }
  // Back: the pause menu while a game runs, else the main menu.
  void ShowMainMenu();
  void ScrollBottom();
  void HandleSubmit();
  // Cancels every panel of the menu.
  void ClosePanels();

  ui::Canvas& canvas() const { return *canvas_; }

  // Keeps the canvas alive as long as the menu: its elements live there.
  void AttachCanvas(std::shared_ptr<ui::Canvas> canvas) { canvas_ = std::move(canvas); }

 protected:
  void OnDestroy() override;
  // Element helpers for templates.
  ui::Label* AddTitle(ui::Element& parent, const std::string& name, float y, float height = 30);
  ui::Button* AddButton(ui::Element& parent, const std::string& name, const std::string& text,
                        std::function<void()> click, float y, float height = 34);

 private:
  engine::Routine UpdateGrid();
  engine::Routine ResetLayout();
  engine::Routine ScrollBottomRoutine();
  std::shared_ptr<ui::Canvas> canvas_;
  int submitToken_ = 0;
};

// The record a list button is made from; each list adds what its button
// shows in a subclass.
struct ButtonInfo {
  virtual ~ButtonInfo() = default;
  ui::Element* parent = nullptr;
};

class ClButton : public ClActionable {
 public:
  ui::Button* button = nullptr;
  ui::Element* buttonTransform = nullptr;
  std::shared_ptr<ButtonInfo> buttonInfo;
  MenuHost* host = nullptr;

  // Makes the button's elements under parent (the button template).
  virtual void BuildTemplate(ui::Element& parent);
  virtual ClActionable* GetTargetActionable() { return this; }
  virtual void Initialize(std::shared_ptr<ButtonInfo> info);
  // Opens the context action menu for the target at the pointer.
  void ShowActionMenu();

 protected:
  void OnDestroy() override;
};

class ActionMenu;

// A list button that is only its action menu: it opens the menu at once
// and goes when that menu has gone (the minigames' option buttons).
class ClTempButton : public ClButton {
 public:
  engine::Handle<ActionMenu> actionMenu;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void DestroySelf();

 protected:
  void Update() override;
};

class ListMenu : public Menu {
 public:
  ui::Element* contentPanel = nullptr;
  std::vector<engine::Handle<ClButton>> buttonList;

  void Initialize() override;
  // The buttons go first: their elements go with the menu's at the end of
  // the draw, before the buttons' objects.
  void DestroyMenu(bool manual) override;
  virtual void ClearButtons();
  virtual void FillButtons();
  ClButton* CreateButton(std::shared_ptr<ButtonInfo> info);
  void Refill() {
    ClearButtons();
    FillButtons();
  }
  // The live rows of one kind, in the list's order.
  template <class B>
  std::vector<B*> RowsOf() const {
    std::vector<B*> rows;
    for (const auto& h : buttonList)
      if (auto* r = dynamic_cast<B*>(h.Get())) rows.push_back(r);
    return rows;
  }

 protected:
  // The list's button template: adds the button component to the new object.
  virtual ClButton* MakeButton(engine::GameObject& object) = 0;
};

}  // namespace qw
