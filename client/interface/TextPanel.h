// The text panel a server keeps beside the game: its text, and numbered
// choices in a dropdown that Backspace opens and closes and F1-F12 pick;
// each change of the choice answers TextPanelButton. Not a menu: only its
// own server messages replace or remove it. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "client/interface/Panel.h"
#include "client/interface/ui/Canvas.h"
#include "foundation/LabelID.h"

namespace qw {

class InterfaceManager;

class TextPanel : public Panel {
 public:
  static constexpr int kMaxFunctionKeys = 12;
  ui::Label* text = nullptr;
  ui::Dropdown* dropdown = nullptr;
  InterfaceManager* clManager = nullptr;
  std::string menuID;
  std::vector<LabelID> optionData;
  std::string optionsString;
  // The keys of this frame, read from the keyboard (or set by a test).
  bool backspacePressed = false;
  int functionKeyPressed = 0;  // 1..12, 0 none

  void BuildTemplate() override;
  void Initialize(InterfaceManager* manager, const std::string& id, const std::string& text,
                  const std::string& options);
  void UpdateText(const std::string& value);
  void SendTextPanelInput();

 protected:
  engine::Routine CheckKeys();
  void ReadKeys();
};

}  // namespace qw
