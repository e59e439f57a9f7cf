// The question the builder asks before it is left with changes that were
// not saved: leave anyway, or stay. A modal panel in a window of its own.
// Main thread only.
#pragma once

#include <functional>

#include "client/interface/Panel.h"

namespace qw::builder {

class ExitPrompt : public ModalPanel {
 public:
  ui::Label* message = nullptr;
  ui::Button *exitButton = nullptr, *stayButton = nullptr;
  void BuildTemplate() override;
  // onExit runs when the player chooses to leave.
  void Initialize(std::function<void()> onExit);

 private:
  std::function<void()> onExit_;
};

}  // namespace qw::builder
