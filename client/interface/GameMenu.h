// The game's menus on the menu framework: what they reach beyond it, the
// client manager and the game's interface (ClientReach, given by the
// InterfaceManager when it makes a menu, panel or button that has it), the
// server-opened dialog base with its anchors, identifier and closing report
// (SizedMenu), and the main and pause menus' desktop and touch split
// (SpecializedMenu). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "client/interface/Menu.h"

namespace qw {

class ClManager;
class InterfaceManager;
class ShManager;

class ClientReach {
 public:
  virtual ~ClientReach() = default;
  InterfaceManager* ui = nullptr;
  ClManager& clManager() const;
  ShManager* shManager() const;
};

class GameMenu : public Menu, public ClientReach {};

class GameListMenu : public ListMenu, public ClientReach {};

class SizedMenu : public GameListMenu {
 public:
  // The rectangle the server positions.
  ui::Element* rectT = nullptr;
  std::string menuID;

  void InitializeSized(const struct SizedMenuArgs& args);
  bool CanDestroy(const std::string& id) override;
  void DestroyMenu(bool manual) override;

 protected:
  // Most dialogs list nothing.
  ClButton* MakeButton(engine::GameObject& object) override;
};

// The main and pause menus: objects that belong only to desktop or only to
// touch clients. A desktop client keeps the desktop objects and removes the
// touch ones.
class SpecializedMenu : public GameMenu {
 public:
  std::vector<ui::Element*> standaloneObjects, mobileObjects;
  void Initialize() override;
};

}  // namespace qw
