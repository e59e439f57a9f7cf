/*
 * Turns a server's option string into a dropdown and reports picks back to the server. When there
 * are options, Initialize starts CheckKeys, which each frame lets ReadKeys note the keys in two
 * members, acts on them and clears them. Keys and mouse share one path, through the dropdown's
 * change callback to SendTextPanelInput.
 */
#include "client/interface/TextPanel.h"

#include "client/ClManager.h"
#include "client/interface/Dialogs.h"
#include "client/interface/InterfaceManager.h"
#include "engine/gfx/Input.h"
#include "world/SceneManager.h"

namespace qw {

void TextPanel::BuildTemplate() {
  root->anchorMin = root->anchorMax = {1, 0.5f};
  root->pivot = {1, 0.5f};
  root->anchoredPosition = {-12, 0};
  root->sizeDelta = {320, 300};
  root->background = {0.05f, 0.06f, 0.08f, 0.85f};
  dropdown = root->Add<ui::Dropdown>("Dropdown");
  dropdown->anchorMin = {0, 0};
  dropdown->anchorMax = {1, 0};
  dropdown->pivot = {0, 0};
  dropdown->anchoredPosition = {8, 8};
  dropdown->sizeDelta = {-16, 26};
  text = root->Add<ui::Label>("Text");
  text->SetStretch(8);
  // The dropdown ends at 8 + 26 = 34, so the text starts at 42; the 50 taken off its height is
  // that plus 8 below.
  text->anchoredPosition = {8, 42};
  text->sizeDelta = {-16, -50};
}

void TextPanel::Initialize(InterfaceManager* manager, const std::string& id,
                           const std::string& value, const std::string& options) {
  clManager = manager;
  menuID = id;
  optionsString = options;
  optionData = ParseLabelIDs(options, "text panel options");
  if (!optionData.empty()) {
    // Option 0 is labelled F1, matching the - 1 in CheckKeys. Options past the twelfth can only be
    // picked in the dropdown.
    for (size_t i = 0; i < optionData.size(); ++i)
      dropdown->AddOption("F" + std::to_string(i + 1) + ": " +
                          VisibleText(ColorCoded(optionData[i].label)));
    dropdown->onValueChanged = [this](int) { SendTextPanelInput(); };
    StartRoutine(CheckKeys());
  } else {
    dropdown->Destroy();
    // Null marks a panel without choices, which SendTextPanelInput tests.
    dropdown = nullptr;
    text->anchoredPosition = {8, 8};
    text->sizeDelta = {-16, -16};
  }
  UpdateText(value);
}

void TextPanel::UpdateText(const std::string& value) {
  std::string shown = value;
  if (!optionData.empty()) shown += "\n\n&7BACKSPACE for options";
  text->SetColorCoded(shown);
}

void TextPanel::SendTextPanelInput() {
  if (!dropdown) return;
  const int v = dropdown->value();
  if (v < 0 || v >= static_cast<int>(optionData.size())) return;
  clManager->clManager().Send(Channel::Reliable,
                              msg::sv::TextPanelButton{menuID, optionData[v].ID});
}

void TextPanel::ReadKeys() {
  const engine::InputState* in = ClManager::platform().input;
  if (!in) return;
  // A line being typed elsewhere keeps its own Backspace and keys.
  if (SceneManager* sm = SceneManager::Current(); sm && sm->IsTyping()) return;
  if (in->GetKeyDown(engine::Key::Backspace)) backspacePressed = true;
  // The lowest key wins, and a number already set is kept. Relies on consecutive key codes: n = 3
  // reads F1 + 2.
  for (int n = 1; n <= kMaxFunctionKeys && functionKeyPressed == 0; ++n)
    if (in->GetKeyDown(static_cast<engine::Key>(static_cast<int>(engine::Key::F1) + n - 1)))
      functionKeyPressed = n;
}

engine::Routine TextPanel::CheckKeys() {
  while (dropdown) {
    ReadKeys();
    if (backspacePressed) {
      if (dropdown->expanded())
        dropdown->Hide();
      else
        dropdown->Show();
    }
    // With three options F4 is ignored.
    const int choices = std::min(static_cast<int>(optionData.size()), kMaxFunctionKeys);
    if (functionKeyPressed >= 1 && functionKeyPressed <= choices) {
      dropdown->Hide();
      dropdown->SetValue(functionKeyPressed - 1);
    }
    // Cleared every frame, or one press would act again on the next.
    backspacePressed = false;
    functionKeyPressed = 0;
    co_await engine::NextFrame{};
  }
}

}  // namespace qw
