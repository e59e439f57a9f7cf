// The operations of the client interface that no interface part implements
// yet, in one list. Each logs "[CLIENT] Not built yet: ..." the first time
// it is asked (as the server does for its missing parts) and gives the
// neutral answer, so a missing menu is heard of instead of doing nothing.
// A part that builds one takes its line out of this list and overrides it
// in InterfaceManager; when the list is empty, this class goes. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/ClientInterface.h"

namespace qw {

// Logs "[CLIENT] Not built yet: <what>" once per what in the process.
void NotBuiltYet(const char* what);
// Forgets what was logged (a fresh process).
void ForgetNotBuiltYet();

class UnbuiltInterface : public ClientInterface {
 public:
  void RefreshInventory() override { NotBuiltYet("the inventory menu"); }
  void ShowInventoryMenu(InventoryView) override { NotBuiltYet("the inventory menu"); }
  InventoryMenuView* CurrentInventoryMenu() override {
    NotBuiltYet("the inventory menu");
    return nullptr;
  }
  bool UpdateWeightText() override {
    NotBuiltYet("the inventory menu");
    return false;
  }
  void SetTradeButtons(bool) override { NotBuiltYet("the trade menu"); }
  void ShowFurnitureMenu() override { NotBuiltYet("the furniture menu"); }
  void ShowEquipmentMenu() override { NotBuiltYet("the equipment menu"); }
  void ShowHackingMenu(const MinigameArgs&) override { NotBuiltYet("the hacking menu"); }
  void HackingProbe(engine::Vector2, float, bool, uint8_t) override {
    NotBuiltYet("the hacking menu");
  }
  void HackingMark(engine::Vector2, const std::vector<uint8_t>&) override {
    NotBuiltYet("the hacking menu");
  }
  void ShowCrackingMenu(const MinigameArgs&) override { NotBuiltYet("the cracking menu"); }
  void CrackingAttempt(float, float) override { NotBuiltYet("the cracking menu"); }
  void MinigameOver(bool) override { NotBuiltYet("the minigame menus"); }
};

}  // namespace qw
