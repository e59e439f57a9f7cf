#include "client/interface/Menu.h"

#include <cmath>

#include "client/ClManager.h"
#include "client/interface/ActionMenu.h"
#include "client/interface/InterfaceManager.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/time/Routine.h"
#include "foundation/Util.h"
#include "world/ShManager.h"

namespace qw {

ClManager& Menu::clManager() const { return ui->clManager(); }
ShManager* Menu::shManager() const { return ShManager::Current(); }

void Menu::Initialize() {
  if (!gridLayoutGroups.empty()) StartRoutine(UpdateGrid());
  if (dynamicLayoutGroup) StartRoutine(ResetLayout());
  if (submitInput) submitToken_ = canvas().AddSubmitListener([this] { HandleSubmit(); }, root);
  if (bottomScrollRect) ScrollBottom();
}

bool Menu::CanDestroy(const std::string&) { return true; }

void Menu::SubmitHandler() {
  if (submitInput) submitInput->SetText("");
}

void Menu::HandleSubmit() {
  SubmitHandler();
  // The field keeps the keyboard.
  if (submitInput && !submitInput->destroyed()) canvas().SetSelected(submitInput);
}

void Menu::DestroyMenu(bool) {
  if (submitToken_) {
    canvas().RemoveSubmitListener(submitToken_);
    submitToken_ = 0;
  }
  ui->clientCursor = false;
  if (ui->currentMenu.Get() == this) ui->currentMenu.Reset();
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
  if (ShManager::gameStarted)
    ui->ShowPauseMenu();
  else
    ui->ShowMainMenu();
}

void Menu::ScrollBottom() { StartRoutine(ScrollBottomRoutine()); }

void Menu::OnDestroy() {
  if (submitToken_ && canvas_) canvas_->RemoveSubmitListener(submitToken_);
  if (root) root->Destroy();
  root = nullptr;
}

engine::Routine Menu::UpdateGrid() {
  while (true) {
    const int w = static_cast<int>(canvas().width()), h = static_cast<int>(canvas().height());
    if (w != width || h != height) {
      width = w;
      height = h;
      canvas().Layout();
      for (ui::Element* g : gridLayoutGroups) {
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
  if (bottomScrollRect) bottomScrollRect->SetVerticalNormalizedPosition(0);
}

ui::Label* Menu::AddTitle(ui::Element& parent, const std::string& name, float y, float height) {
  auto* l = parent.Add<ui::Label>(name);
  l->anchorMin = {0, 0};
  l->anchorMax = {1, 0};
  l->pivot = {0.5f, 0};
  l->anchoredPosition = {0, y};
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
  buttonInfo = std::move(info);
  ClActionable::Initialize();
}

void ClButton::ShowActionMenu() {
  if (ui) ui->ButtonActionMenu(GetTargetActionable());
}

void ClButton::OnDestroy() {
  if (buttonTransform) buttonTransform->Destroy();
  buttonTransform = nullptr;
  button = nullptr;
}

void ClTempButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(std::move(info));
  ShowActionMenu();
  if (ui) actionMenu = ui->currentActionMenu;
}

void ClTempButton::Update() {
  if (!ui || !ui->currentActionMenu || ui->currentActionMenu.Get() != actionMenu.Get())
    DestroySelf();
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
  b->ui = ui;
  b->BuildTemplate(*(info->parent ? info->parent : contentPanel));
  buttonList.emplace_back(b);
  b->Initialize(std::move(info));
  return b;
}

void ListMenu::ClearButtons() {
  for (auto& h : buttonList)
    if (ClButton* b = h.Get()) {
      if (b->buttonTransform) b->buttonTransform->Destroy();
      b->buttonTransform = nullptr;
      b->button = nullptr;
      gameObject()->scene()->Destroy(b->gameObject());
    }
  buttonList.clear();
}

void ListMenu::FillButtons() {
  if (bottomScrollRect) ScrollBottom();
}

void SizedMenu::InitializeSized(const SizedMenuArgs& args) {
  if (rectT) {
    SizedMenuArgs place = args;
    if (!std::isfinite(args.xMin) || !std::isfinite(args.yMin) || !std::isfinite(args.xMax) ||
        !std::isfinite(args.yMax)) {
      // No number is no place: the middle of the screen instead.
      engine::Log::Warn("[CLIENT] A dialog placed at no number is shown in the middle");
      place.xMin = place.yMin = 0.25f;
      place.xMax = place.yMax = 0.75f;
    }
    // The server's fractions count up from the bottom; the tree's y runs down.
    rectT->anchorMin = {place.xMin, 1 - place.yMax};
    rectT->anchorMax = {place.xMax, 1 - place.yMin};
    rectT->pivot = {0.5f, 0.5f};
    rectT->anchoredPosition = {0, 0};
    rectT->sizeDelta = {0, 0};
  }
  menuID = args.menuID;
  ListMenu::Initialize();
}

bool SizedMenu::CanDestroy(const std::string& id) { return id.empty() || id == menuID; }

void SizedMenu::DestroyMenu(bool manual) {
  if (ShManager::gameStarted && !Util::IsNullOrWhiteSpace(menuID))
    clManager().Send(Channel::Reliable, msg::sv::MenuClosed{menuID, manual});
  ListMenu::DestroyMenu(manual);
}

ClButton* SizedMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClButton>();
}

void SpecializedMenu::Initialize() {
  Menu::Initialize();
  // A desktop client: the touch-only objects go.
  for (ui::Element* e : mobileObjects) e->Destroy();
  standaloneObjects.clear();
  mobileObjects.clear();
}

}  // namespace qw
