/*
 * Closes on either button, and on leaving then runs the callback that Initialize stored.
 */
#include "builder/ExitPrompt.h"

namespace qw::builder {

void ExitPrompt::BuildTemplate() {
  message = mTransform->Add<ui::Label>(
      "Message", "The map has changes that were not saved. Leave the World Builder anyway?");
  message->SetFixed(0, 0, 520, 60);
  exitButton = mTransform->Add<ui::Button>("Leave", "Leave without saving", [this] {
    // Copied to the stack before Close, which may end this panel and onExit_ with it; the call
    // then touches no member.
    auto leave = onExit_;
    Close();
    if (leave) leave();
  });
  exitButton->SetFixed(0, 80, 220, 34);
  stayButton = mTransform->Add<ui::Button>("Stay", "Stay", [this] { Close(); });
  stayButton->SetFixed(236, 80, 120, 34);
}

void ExitPrompt::Initialize(std::function<void()> onExit) {
  onExit_ = std::move(onExit);
  SetWindowTitle("Exit World Builder");
}

}  // namespace qw::builder
