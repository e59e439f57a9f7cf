// The client's front-end menus: the main menu (with the version check and
// the news of the game's web service), the pause menu, the feedback prompt
// and the single-player menu. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "client/interface/GameMenu.h"

namespace qw {

// The state a web request's answer needs; the menu clears it when it goes,
// so a late answer touches nothing.
struct RequestGuard {
  bool alive = true;
};

class MainMenu : public SpecializedMenu {
 public:
  ui::Label* newsText = nullptr;
  ui::Label* versionText = nullptr;
  void BuildTemplate() override;
  void Initialize();
  // The version answer (from the web service, or a test).
  void HandleVersion(const std::string& response);
  void HandleNews(const std::string& response);

  void Online();
  void Offline();
  void Builder();
  void Workshop();
  void Upload();
  void Controls();
  void Settings();
  void Customize();
  void Credits();
  void Quit();

 protected:
  void OnDestroy() override;

 private:
  std::shared_ptr<RequestGuard> guard_ = std::make_shared<RequestGuard>();
};

class CreditsMenu : public GameMenu {
 public:
  void BuildTemplate() override;
  void Initialize() { Menu::Initialize(); }
};

class PauseMenu : public SpecializedMenu {
 public:
  void BuildTemplate() override;
  void Initialize() { SpecializedMenu::Initialize(); }
  void Disconnect();
  void Suicide();
  void Players();
  void ChatHistory();
  void Commands();
  void Missions();
  void ServerInfo();
  void Controls();
  void Settings();
};

class FeedbackMenu : public GameMenu {
 public:
  ui::Element* rateObject = nullptr;
  ui::Element* storeObject = nullptr;
  ui::Element* feedbackObject = nullptr;
  void BuildTemplate() override;
  void Initialize() { Menu::Initialize(); }
  void Store();
  void Feedback();
  void StoreLink();
  void FeedbackLink();
  void DontAsk();
  void SetDontAsk();
};

class OfflineMenu : public GameMenu {
 public:
  ui::Dropdown* mapsDropdown = nullptr;
  void BuildTemplate() override;
  void Initialize();
  // Starts single player on the selected map; with no map nothing starts
  // (a game message says so).
  void Go();
};

}  // namespace qw
