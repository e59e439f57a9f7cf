/*
 * Provides the chat entry line and a scrollable view of past chat. ChatMenu sends its line as a
 * local or global message when submitted and then closes; ChatHistoryMenu only displays the text
 * it is given.
 */
#include "client/interface/ChatMenu.h"

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/MobileInput.h"
#include "foundation/Util.h"

namespace qw {

void ChatMenu::BuildTemplate() {
  auto* bar = root->Add<ui::Element>("Bar");
  bar->anchorMin = {0, 1};
  bar->anchorMax = {0.6f, 1};
  bar->pivot = {0, 1};
  bar->anchoredPosition = {12, -60};
  bar->sizeDelta = {0, 40};
  bar->background = {0.05f, 0.06f, 0.08f, 0.85f};
  // The local flag must be set before the template is built, since the label is chosen only here;
  // SubmitHandler reads the same flag again.
  auto* label = bar->Add<ui::Label>("Label", local ? "Local:" : "Chat:");
  label->SetFixed(8, 10, 60, 20);
  submitInput = bar->Add<ui::TextField>("Line");
  submitInput->anchorMin = {0, 0};
  submitInput->anchorMax = {1, 0};
  submitInput->pivot = {0, 0};
  submitInput->anchoredPosition = {70, 6};
  // Relative to the bar's width: a bar of 600 gives a field of 520, from x = 70 to 590, leaving 10
  // free.
  submitInput->sizeDelta = {-80, 28};
}

void ChatMenu::Initialize() {
  Menu::Initialize();
  // A desktop client has a keyboard: no on-screen keyboard to watch. The
  // touch sticks go home while the line is typed.
  if (MobileInput* touch = ui->mobileInput.Get()) touch->StopDragging();
  canvas().SetSelected(submitInput);
}

// A blank line just closes the menu. A local message is also shown to the sender at once, while a
// global one is only sent.
void ChatMenu::SubmitHandler() {
  const std::string line = submitInput ? submitInput->text() : std::string();
  if (!Util::IsNullOrWhiteSpace(line)) {
    if (local) {
      clManager().ShowGameMessage(line);
      clManager().Send(Channel::Reliable, msg::sv::LocalMessage{line});
    } else {
      clManager().Send(Channel::Reliable, msg::sv::GlobalMessage{line});
    }
  }
  DestroyMenu(false);
}

void ChatHistoryMenu::BuildTemplate() {
  auto* panel = root->Add<ui::Element>("Panel");
  panel->SetStretch(60);
  panel->background = {0.05f, 0.06f, 0.08f, 0.92f};
  auto* scroll = panel->Add<ui::ScrollView>("Scroll");
  scroll->SetStretch(14);
  // Must follow SetStretch, whose size it replaces: 28 is the two side margins of 14.
  scroll->sizeDelta = {-28, -70};
  bottomScrollRect = scroll;
  infoText = scroll->Add<ui::Label>("Info");
  auto* close = panel->Add<ui::Button>("Close", "Close", [this] { CloseMenu(); });
  close->anchorMin = close->anchorMax = {0.5f, 1};
  close->pivot = {0.5f, 1};
  close->anchoredPosition = {0, -10};
  close->sizeDelta = {140, 34};
}

void ChatHistoryMenu::Initialize(const std::string& history) {
  infoText->SetRichText(history);
  // Lines of about 20 pixels: the label is as tall as its text.
  size_t lines = 1;
  // Counts line breaks on top of the initial one: two breaks give 3 lines and 60 pixels, and an
  // empty history gives 20. The size is set before the base Initialize runs.
  for (char c : history)
    if (c == '\n') ++lines;
  infoText->sizeDelta = {0, 20.0f * static_cast<float>(lines)};
  Menu::Initialize();
}

}  // namespace qw
