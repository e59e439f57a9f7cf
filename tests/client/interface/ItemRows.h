// The rows of an open inventory menu and the entries of the open action
// menu, found the way a player finds them on the screen: the item button
// under a pane, the entry with a label. Main thread only; the inventory
// window tests use them.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "client/interface/ActionMenu.h"
#include "client/interface/inventory/InventoryMenu.h"
#include "tests/support/WindowGame.h"

namespace qw::test {

// The open action menu's entry with that label, or null.
inline ui::Button* ActionEntry(InterfaceFixture& f, const std::string& label) {
  ActionMenu* a = f.ui().currentActionMenu.Get();
  if (!a || !a->containerT) return nullptr;
  std::vector<const ui::Element*> open{a->containerT};
  while (!open.empty()) {
    const ui::Element* e = open.back();
    open.pop_back();
    if (auto* b = dynamic_cast<const ui::Button*>(e); b && !b->destroyed() && b->text == label)
      return const_cast<ui::Button*>(b);
    for (const auto& c : e->children()) open.push_back(c.get());
  }
  return nullptr;
}

// Clicks the open action menu's entry with that label.
inline ::testing::AssertionResult ClickEntry(InterfaceFixture& f, const std::string& label) {
  ui::Button* entry = ActionEntry(f, label);
  if (!entry) return ::testing::AssertionFailure() << "no entry " << label;
  ClickOn(f, *entry);
  return ::testing::AssertionSuccess();
}

// Clicks the element, waits for its action menu's entry and clicks that,
// by the pointer alone.
inline ::testing::AssertionResult PickAction(InterfaceFixture& f, const ui::Element* element,
                                             const std::string& label) {
  using namespace std::chrono_literals;
  if (!element) return ::testing::AssertionFailure() << "nothing to click for " << label;
  ClickOn(f, *element);
  if (!f.RunUntil([&] { return ActionEntry(f, label) != nullptr; }, 20s))
    return ::testing::AssertionFailure() << "no entry " << label;
  return ClickEntry(f, label);
}

// The item button of that template index under a pane of the menu.
inline ClItemButton* ItemRow(InventoryMenu& menu, const ui::Element* pane, int32_t index) {
  for (auto& h : menu.buttonList)
    if (auto* b = dynamic_cast<ClItemButton*>(h.Get());
        b && b->buttonTransform && !b->buttonTransform->destroyed() &&
        b->buttonTransform->parent() == pane && b->ItemIndex() == index)
      return b;
  return nullptr;
}

inline ::testing::AssertionResult PickItem(InterfaceFixture& f, InventoryMenu& menu,
                                           const ui::Element* pane, int32_t index,
                                           const std::string& label) {
  ClItemButton* row = ItemRow(menu, pane, index);
  if (!row || !row->button) return ::testing::AssertionFailure() << "no row of " << index;
  return PickAction(f, row->button, label);
}

}  // namespace qw::test
