/*
 * Shows a vertical list of action buttons, keeps track of the selected one and runs it on a use
 * press. BuildTemplate must come first, since the initializers add buttons to the container it
 * makes. The two derived initializers set the target before they call InitializeActionMenu, which
 * fills the list, starts the watch on the target and selects the first button. From then on Update
 * and CheckTargetActions decide when the menu closes, and closing is requested through the
 * InterfaceManager.
 */
#include "client/interface/ActionMenu.h"

#include <cmath>

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"

namespace qw {

// While this is true, Update acts on the selection without waiting for a key press. It is static,
// so it applies to every menu.
bool ActionMenu::useInput = false;

void ActionButton::Initialize(std::function<void()> action, std::function<void()> cancelAction,
                              const std::string& actionName) {
  // An entry without an action gets only the cancel callback, so clicking it just closes the menu.
  if (action) button->onClick.push_back(std::move(action));
  button->onClick.push_back(std::move(cancelAction));
  button->text = actionName;
  // The touch scale is for touch screens; a desktop client keeps its size.
}

void ActionMenu::BuildTemplate(ui::Element& parent) {
  containerT = parent.Add<ui::Element>("ActionMenu");
  containerT->layer = ui::layers::ActionMenu;
  containerT->SetFixed(0, 0, 200, 0);
  containerT->layout.kind = ui::LayoutGroup::Kind::Vertical;
  containerT->layout.padding = 4;
  containerT->background = {0.05f, 0.06f, 0.08f, 0.95f};
}

// Destroyed children can still be in the list, so they are skipped; counting them would make the
// container too tall and hide that the menu is empty.
int ActionMenu::ButtonCount() const {
  int n = 0;
  if (containerT)
    for (auto& c : containerT->children())
      if (!c->destroyed()) ++n;
  return n;
}

void ActionMenu::CreateAction(const std::string& label, std::function<void()> action) {
  ActionButton b;
  b.button = containerT->Add<ui::Button>("ActionButton");
  b.button->sizeDelta = {0, 30};
  // Copied to a local so that the callback holds the manager pointer and not this menu.
  InterfaceManager* manager = clManager;
  b.Initialize(
      std::move(action), [manager] { manager->DestroyActionMenu(); }, label);
  // The new button is already in the container and is counted: three buttons give 3 * 34 + 8 =
  // 110.
  containerT->sizeDelta.y = static_cast<float>(ButtonCount()) * 34 + 8;
}

void ActionMenu::CreateAction(const ActionInfo& info) {
  std::function<void()> action;
  if (info.ActionMethod) {
    // The method is copied into the callback, which therefore does not depend on info staying
    // alive.
    auto method = info.ActionMethod;
    action = [method] { method(); };
  }
  CreateAction(info.translation.Text(), std::move(action));
}

void ActionMenu::FillAllActions() {
  ClActionable* t = target.Get();
  if (!t) return;
  for (const ActionInfo& a : t->Actions())
    if (a.Shown()) CreateAction(a);
}

void ActionMenu::DestroyActionMenu() { clManager->DestroyActionMenu(); }

void ActionMenu::InitializeActionMenu(InterfaceManager* manager) {
  clManager = manager;
  // Update compares against this frame, so it has to be stored when the menu opens.
  openedFrame_ = engine::Time::Get().frameCount();
  FillAllActions();
  if (ButtonCount() == 0) return;  // nothing selected: gone on the first frame
  // A menu opened without a target gets no watch, as there is nothing whose loss should close it.
  if (hasTarget) StartRoutine(CheckTargetActions());
  for (auto& c : containerT->children())
    if (!c->destroyed()) {
      selected = c.get();
      break;
    }
  manager->canvas().SetSelected(selected);
}

engine::Routine ActionMenu::CheckTargetActions() {
  while (true) {
    // The wait comes before the check, so a target is never judged while the menu is still being
    // set up.
    co_await engine::NextFrame{};
    if (!TargetValid()) {
      DestroyActionMenu();
      co_return;
    }
  }
}

void ActionMenu::Update() {
  if (!clManager) return;
  if (!selected || !containerT) {
    clManager->DestroyActionMenu();
    return;
  }
  ui::Element* now = clManager->canvas().selected();
  if (!selected->IsChildOf(containerT) || selected->destroyed()) {
    clManager->DestroyActionMenu();
    return;
  }
  // The press that opened the menu is not yet its own.
  const bool use = useInput || (engine::Time::Get().frameCount() != openedFrame_ &&
                                (clManager->clManager().GetButton(InputType::Use1, true) ||
                                 clManager->clManager().GetButton(InputType::Use2, true)));
  if (!use) {
    // The menu follows the player's selection; a selection outside it ends
    // it on the next frame.
    if (now) selected = now;
    return;
  }
  if (auto* b = dynamic_cast<ui::Button*>(selected)) b->Click();
  // Also reached when the selected element is not a button, so a use press closes the menu either
  // way.
  clManager->DestroyActionMenu();
}

void ActionMenu::OnDestroy() {
  // The pointers are cleared along with the container, so ButtonCount gives 0 and Update no longer
  // touches removed elements.
  selected = nullptr;
  if (containerT) containerT->Destroy();
  containerT = nullptr;
}

void ButtonActionMenu::InitializeButtonActionMenu(InterfaceManager* manager, ClActionable* t,
                                                  float x, float y) {
  target = t;
  // Kept apart from target, which can become null later: this flag tells a menu that never had a
  // target from one that lost it.
  hasTarget = t != nullptr;
  containerT->anchoredPosition = {x, y};
  InitializeActionMenu(manager);
}

void EntityActionMenu::BuildTemplate(ui::Element& parent) {
  ActionMenu::BuildTemplate(parent);
  containerT->anchorMin = containerT->anchorMax = {0.5f, 0.5f};
  containerT->pivot = {0, 0.5f};
  containerT->anchoredPosition = {40, 0};
}

void EntityActionMenu::InitializeEntityActionMenu(InterfaceManager* manager, ClActionable* t) {
  target = t;
  hasTarget = t != nullptr;
  InitializeActionMenu(manager);
  // Runs after the buttons have been added, so the layout includes them.
  manager->canvas().Layout();
}

void EntityActionMenu::FillAllActions() {
  ClManager& cl = clManager->clManager();
  const ShPlayer* me = cl.myPlayer.Get();
  // An index beyond the end of the manager's action list adds no button.
  auto own = [&](int index) {
    if (index < static_cast<int>(cl.actions.size())) CreateAction(cl.actions[index]);
  };
  // A restrained player gets neither entry. Being mounted takes precedence, so a mounted player
  // with a deployable is offered only the dismount.
  if (me && !me->IsRestrained()) {
    if (me->curMount)
      own(ClManager::kDismount);
    else if (me->GetDeployable())
      own(ClManager::kDeploy);
  }
  // The order of these calls is the order of the buttons, and the first one created becomes the
  // initial selection.
  ActionMenu::FillAllActions();
  if (me && me->InOwnApartment()) own(ClManager::kFurniture);
  for (const auto& [eventName, label] : cl.selfActions) {
    // Copied because the callback may run after this loop has ended; it must not refer to the
    // loop's own entry.
    std::string name = eventName;
    InterfaceManager* m = clManager;
    CreateAction(label,
                 [m, name] { m->clManager().Send(Channel::Reliable, msg::sv::SelfAction{name}); });
  }
  if (me) {
    own(ClManager::kEquipment);
    own(ClManager::kCrimes);
    own(ClManager::kHealth);
  }
}

void EntityActionMenu::DestroyActionMenu() { clManager->ClearHighlightEntity(); }

// A target that is gone, disabled or on an inactive object counts as lost, and CheckTargetActions
// then closes the menu.
bool EntityActionMenu::TargetValid() const {
  ClActionable* t = target.Get();
  return t && t->enabled() && t->gameObject()->activeInHierarchy();
}

}  // namespace qw
