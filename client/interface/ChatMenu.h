// The one-line chat menus (global and local) and the chat history menu.
// A line is sent exactly as typed; a local line is shown at once, a global
// one only when the server sends it back. Main thread only.
#pragma once

#include <string>

#include "client/interface/GameMenu.h"

namespace qw {

class ChatMenu : public GameMenu {
 public:
  bool local = false;  // set by the template
  void BuildTemplate() override;
  void Initialize();
  bool CanDestroy(const std::string&) override { return false; }
  void SubmitHandler() override;
};

class LocalChatMenu : public ChatMenu {
 public:
  LocalChatMenu() { local = true; }
};

class ChatHistoryMenu : public GameMenu {
 public:
  ui::Label* infoText = nullptr;
  void BuildTemplate() override;
  void Initialize(const std::string& history);
};

}  // namespace qw
