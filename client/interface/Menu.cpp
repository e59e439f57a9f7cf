/*
 * Manages the life of interface menus and of the buttons in list menus. Initialize starts the
 * layout work that the elements present call for; DestroyMenu releases the listener, panels, host
 * state and routines before the element tree and the game object go. Tree and object are separate,
 * so both need destroying. A list button has the same two halves, and its element pointers are
 * cleared once the element is destroyed, so that a later OnDestroy does nothing more.
 */
#include "client/interface/Menu.h"

#include <algorithm>

#include "client/interface/ActionMenu.h"
#include "client/interface/MenuHost.h"
#include "client/interface/Panel.h"
#include "engine/core/Scene.h"
#include "engine/time/Routine.h"

namespace qw {

void Menu::Initialize() {
  if (!gridLayoutGroups.empty()) StartRoutine(UpdateGrid());
  if (dynamicLayoutGroup) StartRoutine(ResetLayout());
  // The listener captures this menu, so its token is kept for removal before the menu goes.
  if (submitInput) submitToken_ = canvas().AddSubmitListener([this] { HandleSubmit(); }, root);
  if (bottomScrollRect) ScrollBottom();
}

bool Menu::CanDestroy(const std::string&) { return true; }

void Menu::SubmitHandler() {
  if (submitInput) submitInput->SetText("");
}

void Menu::HandleSubmit() {
  // The field is tested again after the handler, which may have closed the menu or destroyed the
  // field.
  SubmitHandler();
  // The field keeps the keyboard.
  if (submitInput && !submitInput->destroyed()) canvas().SetSelected(submitInput);
}

void Menu::ClosePanels() {
  // The list is moved out first, so a Cancel that changes panels cannot disturb the loop.
  auto open = std::move(panels);
  panels.clear();
  for (auto& p : open)
    if (Panel* panel = p.Get()) panel->Cancel();
}

void Menu::DestroyMenu(bool) {
  if (submitToken_) {
    canvas().RemoveSubmitListener(submitToken_);
    // Zeroed so that OnDestroy does not remove the listener a second time.
    submitToken_ = 0;
  }
  ClosePanels();
  if (host) {
    host->clientCursor = false;
    // Another menu may already be current; its entry is then left alone.
    if (host->currentMenu.Get() == this) host->currentMenu.Reset();
  }
  // The routines use the elements below, so they stop before the tree is destroyed.
  StopAllRoutines();
  if (root) {
    root->Destroy();
    root = nullptr;
    submitInput = nullptr;
    bottomScrollRect = nullptr;
    dynamicLayoutGroup = nullptr;
    gridLayoutGroups.clear();
  }
  gameObject()->scene()->Destroy(gameObject());
}

void Menu::CloseMenu(bool manual) { DestroyMenu(manual); }

void Menu::ShowMainMenu() {
  if (host) host->ShowBackMenu();
}

void Menu::ScrollBottom() { StartRoutine(ScrollBottomRoutine()); }

void Menu::OnDestroy() {
  // Its panels' objects are under its own and go with it.
  if (submitToken_ && canvas_) canvas_->RemoveSubmitListener(submitToken_);
  // Covers a menu destroyed without DestroyMenu; after DestroyMenu the root is already null.
  if (root) root->Destroy();
  root = nullptr;
}

engine::Routine Menu::UpdateGrid() {
  while (true) {
    const int w = static_cast<int>(canvas().width()), h = static_cast<int>(canvas().height());
    // Cells are computed again when the canvas size in whole units changes, not each frame.
    if (w != width || h != height) {
      width = w;
      height = h;
      canvas().Layout();
      for (ui::Element* g : gridLayoutGroups) {
        // Square cells: a width of 400 with 4 columns and spacing 5 gives 95. A constraint count
        // of 0 is treated as 1.
        const float edge =
            g->rect().width / static_cast<float>(std::max(1, g->layout.constraintCount)) -
            g->layout.spacing;
        g->layout.cellSize = {edge, edge};
      }
    }
    co_await engine::NextFrame{};
  }
}

engine::Routine Menu::ResetLayout() {
  while (dynamicLayoutGroup && !dynamicLayoutGroup->destroyed()) {
    canvas().Layout();
    co_await engine::NextFrame{};
  }
}

engine::Routine Menu::ScrollBottomRoutine() {
  // The list's layout settles first.
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  // Position 0 is the bottom; the pointer is tested here because the element may have gone during
  // the wait.
  if (bottomScrollRect) bottomScrollRect->SetVerticalNormalizedPosition(0);
}

ui::Label* Menu::AddTitle(ui::Element& parent, const std::string& name, float y, float height) {
  auto* l = parent.Add<ui::Label>(name);
  l->anchorMin = {0, 0};
  l->anchorMax = {1, 0};
  l->pivot = {0.5f, 0};
  l->anchoredPosition = {0, y};
  // The width is relative to the parent's because the anchors span it: a parent 300 wide gives a
  // title of 276.
  l->sizeDelta = {-24, height};
  l->centered = true;
  return l;
}

ui::Button* Menu::AddButton(ui::Element& parent, const std::string& name, const std::string& text,
                            std::function<void()> click, float y, float height) {
  auto* b = parent.Add<ui::Button>(name, text, std::move(click));
  b->anchorMin = {0, 0};
  b->anchorMax = {1, 0};
  b->pivot = {0.5f, 0};
  b->anchoredPosition = {0, y};
  b->sizeDelta = {-40, height};
  return b;
}

// List buttons.

void ClButton::BuildTemplate(ui::Element& parent) {
  button = parent.Add<ui::Button>("Button");
  button->sizeDelta = {0, 30};
  buttonTransform = button;
  button->onClick.push_back([this] { ShowActionMenu(); });
}

void ClButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  // Stored first so that the base initialization can already use it.
  buttonInfo = std::move(info);
  ClActionable::Initialize();
}

void ClButton::ShowActionMenu() {
  if (host) host->ButtonActionMenu(GetTargetActionable());
}

void ClButton::OnDestroy() {
  if (buttonTransform) buttonTransform->Destroy();
  buttonTransform = nullptr;
  button = nullptr;
}

void ClTempButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(std::move(info));
  ShowActionMenu();
  // Remembers the menu this button opened, which Update compares against.
  if (host) actionMenu = host->CurrentActionMenu();
}

void ClTempButton::Update() {
  ActionMenu* open = host ? host->CurrentActionMenu() : nullptr;
  // The button lives as long as its own action menu: closing it, opening another or having no host
  // removes the button.
  if (!open || open != actionMenu.Get()) DestroySelf();
}

void ClTempButton::DestroySelf() {
  if (buttonTransform) buttonTransform->Destroy();
  buttonTransform = nullptr;
  button = nullptr;
  gameObject()->scene()->Destroy(gameObject());
}

void ListMenu::Initialize() {
  Menu::Initialize();
  FillButtons();
}

ClButton* ListMenu::CreateButton(std::shared_ptr<ButtonInfo> info) {
  engine::GameObject* o = gameObject()->scene()->CreateObject("Button", transform());
  ClButton* b = MakeButton(*o);
  b->host = host;
  if (host) host->Adopt(*b);
  // The info must not be null; its parent is read here, before the pointer is moved into
  // Initialize.
  b->BuildTemplate(*(info->parent ? info->parent : contentPanel));
  buttonList.emplace_back(b);
  b->Initialize(std::move(info));
  return b;
}

void ListMenu::DestroyMenu(bool manual) {
  // Buttons go first, while the menu's object and elements still exist.
  ClearButtons();
  Menu::DestroyMenu(manual);
}

void ListMenu::ClearButtons() {
  for (auto& h : buttonList)
    if (ClButton* b = h.Get()) {
      // Buttons already destroyed are skipped through their handles.
      if (b->buttonTransform) b->buttonTransform->Destroy();
      b->buttonTransform = nullptr;
      b->button = nullptr;
      gameObject()->scene()->Destroy(b->gameObject());
    }
  buttonList.clear();
}

void ListMenu::FillButtons() {
  // The scroll waits two frames, so buttons added in the same frame as this call are counted.
  if (bottomScrollRect) ScrollBottom();
}

}  // namespace qw
