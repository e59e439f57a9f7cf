// Context action menus: a column of action buttons for a list button at the
// pointer (ButtonActionMenu) or for the entity the player looks at and the
// player's own actions (EntityActionMenu). A menu follows the selection,
// runs the selected action on a Use press, and removes itself when the
// selection leaves it, its target goes or an action was chosen. Main
// thread only.
#pragma once

#include <string>

#include "client/interface/ui/Canvas.h"
#include "engine/core/Component.h"
#include "entities/core/ActionInfo.h"
#include "entities/core/ClActionable.h"

namespace qw {

class InterfaceManager;

class ActionButton {
 public:
  static constexpr float mobileScale = 1.5f;
  ui::Button* button = nullptr;
  // The action runs first, then the cancel action (closing the menu).
  void Initialize(std::function<void()> action, std::function<void()> cancelAction,
                  const std::string& actionName);
};

class ActionMenu : public engine::Component {
 public:
  ui::Element* containerT = nullptr;
  engine::Handle<ClActionable> target;
  bool hasTarget = false;
  ui::Element* selected = nullptr;
  InterfaceManager* clManager = nullptr;
  // The pointer is freed for it: false for an entity's menu opened by
  // looking at the entity, which the Use keys drive.
  bool wantsPointer = true;
  // Counts as a Use press on every menu (the Use keys themselves are read
  // by the menu).
  static bool useInput;

  virtual void BuildTemplate(ui::Element& parent);
  virtual void FillAllActions();
  virtual void DestroyActionMenu();
  virtual bool TargetValid() const { return target.Get() != nullptr; }
  void InitializeActionMenu(InterfaceManager* manager);
  void CreateAction(const ActionInfo& info);
  // An action with a fixed label and no test.
  void CreateAction(const std::string& label, std::function<void()> action);
  int ButtonCount() const;

 protected:
  void Update() override;
  void OnDestroy() override;
  engine::Routine CheckTargetActions();

 private:
  int64_t openedFrame_ = -1;
};

class ButtonActionMenu : public ActionMenu {
 public:
  void InitializeButtonActionMenu(InterfaceManager* manager, ClActionable* t, float x, float y);
};

class EntityActionMenu : public ActionMenu {
 public:
  ui::ScrollView* scrollRect = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void InitializeEntityActionMenu(InterfaceManager* manager, ClActionable* t);
  void FillAllActions() override;
  void DestroyActionMenu() override;
  bool TargetValid() const override;
};

}  // namespace qw
