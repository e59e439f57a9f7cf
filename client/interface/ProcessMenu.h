// The processing menu of a processor: one button per processing option, in
// option order, showing what the option takes (the tool to hold first) and
// what it gives; a button is usable only while the local player could run
// its option, and its one action asks the server to process. The shared
// player's code refills the open menu when the local player's items
// change. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "client/interface/GameMenu.h"
#include "engine/core/Object.h"
#include "foundation/InventoryStruct.h"

namespace qw {

class ShProcessor;

struct ProcessInfo : ButtonInfo {
  engine::Handle<ShProcessor> processor;
  int optionIndex = 0;
};

class ClProcessButton : public ClButton, public ClientReach {
 public:
  std::shared_ptr<ProcessInfo> processInfo;
  ui::Label* inputLabel = nullptr;
  ui::Label* outputLabel = nullptr;

  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void RefreshActions() override;
  void ProcessAction();
  // "Equip: tool" on a line first when a tool is named, then one
  // "countx name" line per item; names no template has are left out.
  static std::string GetInventoryText(const std::vector<InventoryStruct>& items,
                                      const std::string& equipableName);
};

class ProcessMenu : public GameListMenu {
 public:
  engine::Handle<ShProcessor> processor;
  ui::Label* title = nullptr;

  void BuildTemplate() override;
  void Initialize(ShProcessor* target);
  void FillButtons() override;

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
};

}  // namespace qw
