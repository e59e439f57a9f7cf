// The server browser: the game's web service names the server list, the
// list (a JSON array of server records) is downloaded and each server of
// the client's version pinged and listed, favourites first, then by ping;
// the favourite and history views list the player's own addresses. Each
// server button offers join, details, web page, favourite and link actions.
// A list that fails or does not read is logged with "[REST]" and the
// browser stays usable. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/interface/FrontMenus.h"
#include "client/interface/GameMenu.h"
#include "client/interface/Panel.h"
#include "engine/net/PingProbe.h"
#include "foundation/ServerAddress.h"
#include "foundation/ServerData.h"

namespace qw {

class ServersMenu;

struct ServerButtonInfo : ButtonInfo {
  static constexpr int kNoAnswer = 1000;
  ServerData serverData;
  bool favorited = false;
  int ping = kNoAnswer;
};

class ClServerButton : public ClButton, public ClientReach {
 public:
  ui::Label* statusImage = nullptr;
  ui::Label* validationLabel = nullptr;
  ui::Label* serverNameLabel = nullptr;
  ui::Label* urlLabel = nullptr;
  ui::Label* playersLabel = nullptr;
  ui::Label* difficultyLabel = nullptr;
  ui::Label* pingLabel = nullptr;
  std::shared_ptr<ServerButtonInfo> serverInfo;

  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void RefreshActions() override;
  bool Favorited() const;
  ServersMenu* GetServersMenu() const;
};

// The details panel: one at a time, over the browser it belongs to, closed
// by its own control or with the browser.
class ServerDetailsPanel : public Panel {
 public:
  ui::Label* detailsTitle = nullptr;
  ui::Label* detailsContent = nullptr;
  void BuildTemplate() override;
  void Initialize(const std::string& title, const std::string& content);
};

class ServersMenu : public GameListMenu {
 public:
  static constexpr size_t maxHistoryCount = 32;
  engine::Handle<ServerDetailsPanel> currentServerDetailsPanel;
  std::vector<std::unique_ptr<engine::PingProbe>> serverPings;
  int filterIndex = 0;
  ui::Label* statusText = nullptr;

  void BuildTemplate() override;
  void Initialize() { ListMenu::Initialize(); }
  void FillButtons() override;
  void Filter(int index);
  void Refresh();
  void Stop();
  void AddFavorite(const ServerData& data);
  void RemoveFavorite(const ServerData& data);
  void AddHistory(const ServerData& data);
  void ServerInfoPanel(const ServerButtonInfo& info);
  void DirectConnectMenu();
  // The list's text (from the web service, or a test).
  void HandleList(const std::string& json);
  // The details panel's text of a record.
  static std::string DetailsText(const ServerData& data);
  // The buttons in their shown order.
  std::vector<ClServerButton*> Buttons() const;
  int PendingRequests() const { return static_cast<int>(requests_.size()); }

 protected:
  ClButton* MakeButton(engine::GameObject& object) override;
  void OnDestroy() override;

 private:
  void Fetch();
  void DisplayList(const std::vector<ServerData>& servers,
                   const std::vector<ServerAddress>& addresses);
  engine::Routine PingServerlist(std::vector<ServerData> servers);
  engine::Routine PingServer(std::shared_ptr<ServerButtonInfo> info);
  std::vector<std::shared_ptr<RequestGuard>> requests_;
};

class DirectConnectMenu : public GameMenu {
 public:
  ui::TextField* addressInput = nullptr;
  void BuildTemplate() override;
  void Initialize() { Menu::Initialize(); }
  void Connect();
};

}  // namespace qw
