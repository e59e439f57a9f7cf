#include "client/interface/ServersMenu.h"

#include <algorithm>

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "engine/core/Scene.h"
#include "engine/io/Json.h"
#include "engine/io/OpenLink.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "engine/web/HttpClient.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

using engine::Log;

namespace {

constexpr float kPingWait = 0.3f;
constexpr size_t kPingsAtOnce = 3;  // more outstanding than this: wait once
constexpr double kPingDeadline = 1000 * 0.001;

ui::Label* Column(ui::Element& row, const char* name, float x, float width) {
  auto* l = row.Add<ui::Label>(name);
  l->anchorMin = {0, 0};
  l->anchorMax = {0, 1};
  l->pivot = {0, 0};
  l->anchoredPosition = {x, 6};
  l->sizeDelta = {width, -6};
  l->wrap = false;
  return l;
}

std::vector<ServerData> ReadList(const std::string& json) {
  std::vector<ServerData> list;
  engine::Json j;
  try {
    j = engine::ParseJson(json, "serverlist");
  } catch (const std::exception& e) {
    Log::Error("[REST] Error reading serverlist: {0}", e.what());
    return list;
  }
  if (!j.is_array()) {
    if (!j.is_null()) Log::Error("[REST] Error reading serverlist: not a list");
    return list;
  }
  for (const auto& record : j) {
    try {
      list.push_back(ServerData::FromJson(record));
    } catch (const std::exception& e) {
      // One bad record leaves the others listed.
      Log::Error("[REST] Error reading a server record: {0}", e.what());
    }
  }
  return list;
}

}  // namespace

// The browser.

void ServersMenu::BuildTemplate() {
  auto* panel = root->Add<ui::Element>("Panel");
  panel->SetStretch(40);
  panel->background = {0.06f, 0.08f, 0.11f, 0.93f};
  AddTitle(*panel, "Title", 10)->SetText("Servers");
  auto* views = panel->Add<ui::Element>("Views");
  views->SetFixed(16, 44, 3 * 124.0f, 30);
  views->layout.kind = ui::LayoutGroup::Kind::Horizontal;
  views->layout.padding = 0;
  const char* names[] = {"All", "Favorites", "History"};
  for (int i = 0; i < 3; ++i) {
    auto* b = views->Add<ui::Button>(names[i], names[i], [this, i] { Filter(i); });
    b->sizeDelta = {120, 0};
  }
  auto* direct =
      panel->Add<ui::Button>("DirectConnect", "Direct connect", [this] { DirectConnectMenu(); });
  direct->anchorMin = direct->anchorMax = {1, 0};
  direct->pivot = {1, 0};
  direct->anchoredPosition = {-16, 44};
  direct->sizeDelta = {150, 30};
  auto* refresh = panel->Add<ui::Button>("Refresh", "Refresh", [this] { Refresh(); });
  refresh->anchorMin = refresh->anchorMax = {1, 0};
  refresh->pivot = {1, 0};
  refresh->anchoredPosition = {-176, 44};
  refresh->sizeDelta = {100, 30};
  auto* header = panel->Add<ui::Element>("Header");
  header->anchorMin = {0, 0};
  header->anchorMax = {1, 0};
  header->pivot = {0, 0};
  header->anchoredPosition = {16, 82};
  header->sizeDelta = {-32, 24};
  const std::pair<const char*, float> heads[] = {
      {"", 8},        {"Name", 60},  {"Web page", 380}, {"Players", 560},
      {"Level", 640}, {"Ping", 710}, {"Checked", 770}};
  for (auto& [text, x] : heads) Column(*header, text, x, 120)->SetText(text);
  auto* scroll = panel->Add<ui::ScrollView>("List");
  scroll->SetStretch(16);
  scroll->anchoredPosition = {16, 108};
  scroll->sizeDelta = {-32, -164};
  scroll->background = {0, 0, 0, 0.25f};
  contentPanel = scroll;
  statusText = panel->Add<ui::Label>("Status");
  statusText->anchorMin = {0, 1};
  statusText->anchorMax = {1, 1};
  statusText->pivot = {0, 1};
  statusText->anchoredPosition = {16, -14};
  statusText->sizeDelta = {-200, 24};
  auto* back = panel->Add<ui::Button>("Back", "Back", [this] { ShowMainMenu(); });
  back->anchorMin = back->anchorMax = {1, 1};
  back->pivot = {1, 1};
  back->anchoredPosition = {-16, -10};
  back->sizeDelta = {120, 32};
}

ClButton* ServersMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClServerButton>();
}

void ServersMenu::FillButtons() {
  Fetch();
  ListMenu::FillButtons();
}

void ServersMenu::Filter(int index) {
  filterIndex = index;
  Refresh();
}

void ServersMenu::Refresh() {
  Stop();
  ClearButtons();
  FillButtons();
}

void ServersMenu::Stop() {
  requests_.clear();  // their answers find no guard and change nothing
  StopAllRoutines();
  serverPings.clear();
}

void ServersMenu::OnDestroy() {
  // The routines end with the component.
  requests_.clear();
  serverPings.clear();
  ListMenu::OnDestroy();
}

void ServersMenu::Fetch() {
  ShManager* sh = shManager();
  if (!sh) return;
  if (statusText) statusText->SetText("Fetching the server list...");
  auto guard = std::make_shared<RequestGuard>();
  requests_.push_back(guard);
  std::weak_ptr<RequestGuard> weak = guard;
  engine::HttpGet(Util::RandomURL(sh->ServerlistSourceURL()), {},
                  [this, weak](std::optional<std::string> body, const std::string& error) {
                    auto g = weak.lock();
                    if (!g) return;
                    std::erase(requests_, g);
                    if (!body) {
                      Log::Error("[REST] Error Fetching source: {0}", error);
                      if (statusText) statusText->SetText("The server list is not available");
                      return;
                    }
                    const std::string listURL(Util::Trim(*body));
                    auto next = std::make_shared<RequestGuard>();
                    requests_.push_back(next);
                    std::weak_ptr<RequestGuard> weakNext = next;
                    engine::HttpGetOptions options;
                    options.maxBody = 8 * 1024 * 1024;
                    engine::HttpGet(
                        Util::RandomURL(listURL), options,
                        [this, weakNext](std::optional<std::string> list, const std::string& e) {
                          auto n = weakNext.lock();
                          if (!n) return;
                          std::erase(requests_, n);
                          if (!list) {
                            Log::Error("[REST] Error Fetching serverlist: {0}", e);
                            if (statusText) statusText->SetText("The server list is not available");
                            return;
                          }
                          HandleList(std::string(Util::Trim(*list)));
                        });
                  });
}

void ServersMenu::HandleList(const std::string& json) {
  std::vector<ServerData> list = ReadList(json);
  if (statusText) statusText->SetText(list.empty() ? "No servers listed" : "");
  if (list.empty()) return;
  const PersistentSettings& s = clManager().persistentSettings;
  switch (filterIndex) {
    case 0:
      StartRoutine(PingServerlist(std::move(list)));
      break;
    case 1:
      DisplayList(list, s.favorites);
      break;
    case 2:
      DisplayList(list, s.history);
      break;
    default:
      break;
  }
}

engine::Routine ServersMenu::PingServerlist(std::vector<ServerData> servers) {
  const std::string version = shManager() ? shManager()->Version() : ShManager::kBuildVersion;
  for (ServerData& record : servers) {
    if (serverPings.size() > kPingsAtOnce) co_await engine::WaitSeconds{kPingWait};
    if (record.Version != version) continue;
    auto info = std::make_shared<ServerButtonInfo>();
    info->parent = contentPanel;
    info->serverData = std::move(record);
    StartRoutine(PingServer(info));
  }
}

engine::Routine ServersMenu::PingServer(std::shared_ptr<ServerButtonInfo> info) {
  serverPings.push_back(ui->pingProbe(info->serverData.IP, info->serverData.Port));
  engine::PingProbe* probe = serverPings.back().get();
  info->ping = ServerButtonInfo::kNoAnswer;
  const double deadline = engine::Time::Get().time() + kPingDeadline;
  while (engine::Time::Get().time() < deadline) {
    if (probe->isDone() && probe->time() >= 0) {
      info->ping = probe->time();
      break;
    }
    co_await engine::NextFrame{};
  }
  CreateButton(info);
  std::erase_if(serverPings, [probe](const auto& p) { return p.get() == probe; });
}

void ServersMenu::DisplayList(const std::vector<ServerData>& servers,
                              const std::vector<ServerAddress>& addresses) {
  for (auto it = addresses.rbegin(); it != addresses.rend(); ++it) {
    auto info = std::make_shared<ServerButtonInfo>();
    info->parent = contentPanel;
    auto found = std::find_if(servers.begin(), servers.end(), [&](const ServerData& d) {
      return d.IP == it->ip && d.Port == it->port;
    });
    if (found != servers.end()) {
      info->serverData = *found;
    } else {
      info->serverData.IP = it->ip;
      info->serverData.Port = it->port;
      info->serverData.Name = it->ip + ":" + std::to_string(it->port);
    }
    CreateButton(info);
  }
}

std::vector<ClServerButton*> ServersMenu::Buttons() const {
  std::vector<ClServerButton*> out;
  if (!contentPanel) return out;
  for (auto& child : contentPanel->children()) {
    if (child->destroyed()) continue;
    for (auto& h : buttonList)
      if (auto* b = dynamic_cast<ClServerButton*>(h.Get()); b && b->buttonTransform == child.get())
        out.push_back(b);
  }
  return out;
}

void ServersMenu::AddFavorite(const ServerData& data) {
  clManager().persistentSettings.AddFavorite(ServerAddress(data));
  clManager().WriteSettings();
  Refresh();
}

void ServersMenu::RemoveFavorite(const ServerData& data) {
  clManager().persistentSettings.RemoveFavorite(ServerAddress(data));
  clManager().WriteSettings();
  Refresh();
}

void ServersMenu::AddHistory(const ServerData& data) {
  clManager().persistentSettings.AddHistory(ServerAddress(data));
  clManager().WriteSettings();
}

std::string ServersMenu::DetailsText(const ServerData& d) {
  auto kb = [](int64_t bytes) { return std::to_string(bytes / 1024) + "KB"; };
  std::string s;
  s += "Location: " + d.Location + "\n";
  s += "URL: " + d.URL + "\n";
  s += "Map: " + d.Map.Name + "\n";
  s += "Size: " + kb(d.Map.Filesize) + "\n";
  s += "Hash: " + d.Map.Hash + "\n";
  s += "\n";
  s += "Plugins:\n";
  for (const PluginDetails& p : d.Plugins) s += p.Name + "\n" + p.Description + "\n\n";
  s += "Assets:\n";
  for (const FileDetails& a : d.AssetBundles)
    s += a.Name + "\n" + "Filesize: " + kb(a.Filesize) + "\n" + "Hash: " + a.Hash + "\n\n";
  return s;
}

void ServersMenu::ServerInfoPanel(const ServerButtonInfo& info) {
  if (currentServerDetailsPanel) return;  // one at a time
  auto* panel = host->ShowPanel<ServerDetailsPanel>(this, "ServerDetailsPanel");
  currentServerDetailsPanel = panel;
  panel->Initialize(info.serverData.Name, DetailsText(info.serverData));
}

void ServersMenu::DirectConnectMenu() { ui->ShowMenu<qw::DirectConnectMenu>("directConnectMenu"); }

// The details panel.

void ServerDetailsPanel::BuildTemplate() {
  root->anchorMin = root->anchorMax = {0.5f, 0.5f};
  root->sizeDelta = {460, 420};
  root->background = {0.1f, 0.12f, 0.16f, 0.98f};
  detailsTitle = root->Add<ui::Label>("Title");
  detailsTitle->SetFixed(14, 10, 380, 24);
  auto* scroll = root->Add<ui::ScrollView>("Scroll");
  scroll->SetStretch(14);
  scroll->anchoredPosition = {14, 40};
  scroll->sizeDelta = {-28, -54};
  detailsContent = scroll->Add<ui::Label>("Content");
  detailsContent->sizeDelta = {0, 1200};
  auto* close = root->Add<ui::Button>("Close", "X", [this] { Cancel(); });
  close->anchorMin = close->anchorMax = {1, 0};
  close->pivot = {1, 0};
  close->anchoredPosition = {-8, 8};
  close->sizeDelta = {28, 26};
}

void ServerDetailsPanel::Initialize(const std::string& title, const std::string& content) {
  detailsTitle->SetColorCoded(title);
  detailsContent->SetText(content);
}

// A server's button.

void ClServerButton::BuildTemplate(ui::Element& parent) {
  auto* row = parent.Add<ui::Element>("ServerButton");
  row->sizeDelta = {0, 30};
  buttonTransform = row;
  button = row->Add<ui::Button>("Button");
  button->SetStretch();
  button->onClick.push_back([this] { ShowActionMenu(); });
  statusImage = Column(*row, "Status", 8, 50);
  serverNameLabel = Column(*row, "Name", 60, 310);
  urlLabel = Column(*row, "URL", 380, 170);
  playersLabel = Column(*row, "Players", 560, 70);
  difficultyLabel = Column(*row, "Difficulty", 640, 60);
  pingLabel = Column(*row, "Ping", 710, 50);
  validationLabel = Column(*row, "Validation", 770, 100);
}

ServersMenu* ClServerButton::GetServersMenu() const {
  return ui ? dynamic_cast<ServersMenu*>(ui->currentMenu.Get()) : nullptr;
}

bool ClServerButton::Favorited() const {
  const auto& favorites = ui->clManager().persistentSettings.favorites;
  return std::find(favorites.begin(), favorites.end(), ServerAddress(serverInfo->serverData)) !=
         favorites.end();
}

void ClServerButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  serverInfo = std::static_pointer_cast<ServerButtonInfo>(info);
  serverInfo->favorited = Favorited();
  const ServerData& d = serverInfo->serverData;
  statusImage->SetText(serverInfo->favorited ? "Fav" : d.Whitelist ? "Lock" : "");
  statusImage->active = serverInfo->favorited || d.Whitelist;
  validationLabel->SetText(d.Validation);
  serverNameLabel->SetColorCoded(d.Name);
  urlLabel->SetText(d.URL);
  playersLabel->SetText(std::to_string(d.PlayerCount) + "/" + std::to_string(d.PlayerLimit));
  difficultyLabel->SetText(Util::ToPercent(d.Difficulty));
  pingLabel->SetText(
      serverInfo->ping == ServerButtonInfo::kNoAnswer ? "" : std::to_string(serverInfo->ping));
  ServersMenu* menu = GetServersMenu();
  if (!menu || menu->filterIndex != 0) return;
  // Favourites first, each group by ascending ping; a newcomer goes before
  // equal pings.
  const bool fav = serverInfo->favorited;
  const int ping = serverInfo->ping;
  for (auto& child : buttonTransform->parent()->children()) {
    if (child->destroyed()) continue;
    ClServerButton* x = nullptr;
    for (auto& h : menu->buttonList)
      if (auto* b = dynamic_cast<ClServerButton*>(h.Get()); b && b->buttonTransform == child.get())
        x = b;
    if (!x) continue;
    if (x == this) break;
    const bool xFav = x->serverInfo->favorited;
    const bool holds =
        fav ? (!xFav || x->serverInfo->ping >= ping) : (!xFav && x->serverInfo->ping >= ping);
    if (holds) {
      buttonTransform->SetSiblingIndex(child->SiblingIndex());
      break;
    }
  }
}

void ClServerButton::RefreshActions() {
  auto info = serverInfo;
  auto data = [info] { return info->serverData; };
  InterfaceManager* manager = ui;
  actions->emplace_back(ButtonIndex::ServerButton, MyCallbackReturnBool{},
                        MyCallback<>([this, data, manager] {
                          ServerData d = data();
                          if (ServersMenu* m = GetServersMenu()) m->AddHistory(d);
                          manager->DestroyCurrentMenu("");
                          if (ShManager* sh = ShManager::Current())
                            sh->InitializeClient(d.IP, d.Port);
                        }));
  actions->emplace_back(ButtonIndex::ServerButton, MyCallbackReturnBool{},
                        MyCallback<>([this, info] {
                          if (ServersMenu* m = GetServersMenu()) m->ServerInfoPanel(*info);
                        }));
  actions->emplace_back(ButtonIndex::ServerButton, MyCallbackReturnBool([info] {
                          return !Util::IsNullOrWhiteSpace(info->serverData.URL);
                        }),
                        MyCallback<>([info] { engine::OpenLink(info->serverData.URL); }));
  actions->emplace_back(ButtonIndex::ServerButton,
                        MyCallbackReturnBool([this] { return !Favorited(); }),
                        MyCallback<>([this, data] {
                          if (ServersMenu* m = GetServersMenu()) m->AddFavorite(data());
                        }));
  actions->emplace_back(ButtonIndex::ServerButton,
                        MyCallbackReturnBool([this] { return Favorited(); }),
                        MyCallback<>([this, data] {
                          if (ServersMenu* m = GetServersMenu()) m->RemoveFavorite(data());
                        }));
  actions->emplace_back(
      ButtonIndex::ServerButton, MyCallbackReturnBool{}, MyCallback<>([data] {
        const ServerData d = data();
        Util::CopyToClipboard("quenwick -connect " + d.IP + ":" + std::to_string(d.Port));
      }));
}

// Direct connection.

void DirectConnectMenu::BuildTemplate() {
  auto* panel = root->Add<ui::Element>("Panel");
  panel->anchorMin = panel->anchorMax = {0.5f, 0.5f};
  panel->sizeDelta = {420, 170};
  panel->background = {0.06f, 0.08f, 0.11f, 0.94f};
  AddTitle(*panel, "Title", 12)->SetText("Direct connect (IP:port)");
  addressInput = panel->Add<ui::TextField>("Address");
  addressInput->SetFixed(30, 52, 360, 28);
  addressInput->placeholder = "127.0.0.1:5557";
  auto* connect = panel->Add<ui::Button>("Connect", "Connect", [this] { Connect(); });
  connect->SetFixed(60, 110, 140, 34);
  panel->defaultButton = connect;
  auto* back = panel->Add<ui::Button>("Back", "Back", [this] { ShowMainMenu(); });
  back->SetFixed(220, 110, 140, 34);
}

void DirectConnectMenu::Connect() {
  const ServerAddress a = ServerAddress::Parse(addressInput->text());
  DestroyMenu(false);
  if (SceneManager* sm = SceneManager::Current()) sm->ShowLoadingWindow();
  if (ShManager* sh = ShManager::Current()) sh->InitializeClient(a.ip, a.port);
}

}  // namespace qw
