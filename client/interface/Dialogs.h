// The dialogs a server opens: a text dialog, an option list whose entries
// each offer the dialog's actions in a context action menu (answered with
// OptionAction), a one-line input (SubmitInput; a password line sends only
// its hash), and the prompt to open a web link. Their anchors, identifier
// and closing report are SizedMenu's. Every text but the link is shown
// with its colour codes and its own tags as text. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "client/ClientInterface.h"
#include "client/interface/GameMenu.h"
#include "foundation/LabelID.h"

namespace qw {

// A JSON array of {"label", "ID"}; anything else gives an empty list, with
// a log line.
std::vector<LabelID> ParseLabelIDs(const std::string& json, const char* what);

class TextMenu : public SizedMenu {
 public:
  ui::Label* title = nullptr;
  ui::Label* text = nullptr;
  void BuildTemplate() override;
  void Initialize(const TextMenuArgs& args);
};

struct OptionInfo : ButtonInfo {
  int32_t targetID = 0;
  std::string menuID, optionID, label;
  std::vector<LabelID> actionData;
};

class ClOptionMenuButton : public ClButton, public ClientReach {
 public:
  std::shared_ptr<OptionInfo> optionInfo;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void RefreshActions() override;
  void SendAction(const std::string& actionID);
};

class OptionMenu : public SizedMenu {
 public:
  ui::Label* title = nullptr;
  int32_t targetID = 0;
  std::vector<LabelID> optionData, actionData;
  void BuildTemplate() override;
  void Initialize(const OptionMenuArgs& args);
  void FillButtons() override;

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
};

class InputMenu : public SizedMenu {
 public:
  ui::Label* title = nullptr;
  int32_t targetID = 0;
  void BuildTemplate() override;
  void Initialize(const InputMenuArgs& args);
  void SubmitHandler() override;
  // The password line's text on the wire: the decimal text of its hash.
  static std::string PasswordText(const std::string& typed);
};

class OpenURLMenu : public GameMenu {
 public:
  ui::Label* urlText = nullptr;
  ui::Label* titleText = nullptr;
  void BuildTemplate() override;
  void Initialize(const OpenURLMenuArgs& args);
  // Opens the link (http and https only; anything else is refused with a
  // game message), then closes.
  void Open();
};

}  // namespace qw
