/*
 * Builds the front-end menus and carries out their entries. Each BuildTemplate lays out a centred
 * column of buttons whose handlers call the menu's own methods, and those open other menus, send a
 * message to the server or start a scene change. MainMenu also requests version and news from the
 * web, with guard_ telling a late answer whether the menu still exists. OfflineMenu ends by
 * handing a routine to the client manager, because the menu itself is destroyed before the
 * connection starts.
 */
#include "client/interface/FrontMenus.h"

#include <filesystem>

#include "client/ClManager.h"
#include "client/ClientScenes.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/ServersMenu.h"
#include "client/interface/workshop/UploadMenu.h"
#include "client/interface/workshop/WorkshopMenu.h"
#include "engine/io/OpenLink.h"
#include "engine/log/Log.h"
#include "engine/web/HttpClient.h"
#include "foundation/PrefsKey.h"
#include "foundation/Util.h"
#include "world/SceneManager.h"
#include "world/ShManager.h"

namespace qw {

namespace {

constexpr ui::Color kPanel{0.06f, 0.08f, 0.11f, 0.92f};

// A centred column of the given size.
ui::Element* Column(ui::Element& root, float width, float height) {
  auto* c = root.Add<ui::Element>("Panel");
  c->anchorMin = c->anchorMax = {0.5f, 0.5f};
  c->sizeDelta = {width, height};
  c->background = kPanel;
  return c;
}

// The maker's pages: addresses on the game's web host.
std::string MakerPage(const std::string& site) {
  // Before a ShManager exists the host falls back to localhost, so the page string is still well
  // formed.
  const ShManager* sh = ShManager::Current();
  return "https://" + (sh ? sh->webHost : std::string("localhost")) + "/" + site;
}

}  // namespace

// Main menu.

void MainMenu::BuildTemplate() {
  auto* title = AddTitle(*root, "Title", 40, 40);
  title->SetText("QUENWICK");
  auto* panel = Column(*root, 300, 430);
  // One row of the main menu: the element's name, its caption, the method a click runs and whether
  // the button can be used.
  struct Entry {
    const char* name;
    const char* text;
    void (MainMenu::*op)();
    bool on;
  };
  InterfaceManager& m = *ui;
  // Read once while building, so the workshop buttons keep this state. Workshop and Upload ask the
  // service again when clicked.
  const WorkshopMain* service = WorkshopMain::Main();
  const bool workshop = service && service->initialized();
  // Entries whose target is not registered stay visible but disabled: "Builder" needs a maker for
  // scene 1, "Settings" needs its template.
  const Entry entries[] = {
      {"Online", "Servers", &MainMenu::Online, true},
      {"Offline", "Single player", &MainMenu::Offline, true},
      {"Controls", "Controls", &MainMenu::Controls, m.templates().Has("controlsMenu")},
      {"Customize", "Touch layout", &MainMenu::Customize, m.templates().Has("customizeMenu")},
      {"Settings", "Settings", &MainMenu::Settings, m.templates().Has("settingsMenu")},
      {"Builder", "World builder", &MainMenu::Builder, ClientSceneMakers().contains(1)},
      {"Workshop", "Workshop", &MainMenu::Workshop, workshop},
      {"Upload", "Upload", &MainMenu::Upload, workshop},
      {"Credits", "Credits", &MainMenu::Credits, true},
      {"Quit", "Quit", &MainMenu::Quit, true},
  };
  // Rows are 40 apart, so the ten entries start at 16, 56 and so on to 376 inside the 430 high
  // panel. Another entry needs a taller panel.
  float y = 16;
  for (const Entry& e : entries) {
    // The handler runs long after this local table is gone, so it captures a copy of the method
    // pointer and not the entry.
    auto op = e.op;
    auto* b = AddButton(
        *panel, e.name, e.text,
        op ? std::function<void()>([this, op] { (this->*op)(); }) : std::function<void()>{}, y);
    b->interactable = e.on;
    y += 40;
  }
  auto* social = root->Add<ui::Element>("Social");
  social->anchorMin = social->anchorMax = {0.5f, 1};
  social->pivot = {0.5f, 1};
  social->anchoredPosition = {0, -40};
  // Six buttons 100 wide with 4 more allowed for each, 624 in all; another site changes the factor
  // 6.
  social->sizeDelta = {6 * 104.0f, 30};
  social->layout.kind = ui::LayoutGroup::Kind::Horizontal;
  social->layout.padding = 0;
  for (const char* site : {"Discord", "Facebook", "Twitter", "Instagram", "YouTube", "Reddit"}) {
    // Built now and copied into the handler, so a later change of the web host does not reach
    // these buttons.
    std::string page = MakerPage(site);
    auto* b = social->Add<ui::Button>(std::string("Open") + site, site,
                                      [page] { engine::OpenLink(page); });
    b->sizeDelta = {100, 0};
  }
  // Stays empty until HandleVersion fills it, and the news label likewise until HandleNews does.
  versionText = root->Add<ui::Label>("Version");
  versionText->anchorMin = versionText->anchorMax = {1, 1};
  versionText->pivot = {1, 1};
  versionText->anchoredPosition = {-12, -8};
  versionText->sizeDelta = {160, 20};
  newsText = root->Add<ui::Label>("News");
  newsText->anchorMin = newsText->anchorMax = {1, 0.5f};
  newsText->pivot = {1, 0.5f};
  newsText->anchoredPosition = {-16, 0};
  newsText->sizeDelta = {280, 300};
}

void MainMenu::Initialize() {
  SpecializedMenu::Initialize();
  ShManager* sh = shManager();
  // Without the manager there are no URLs to ask, and the two labels stay empty.
  if (!sh) return;
  // The requests hold the guard weakly, so they do not keep it alive. OnDestroy drops the one
  // strong reference, after which expired() is true and the handlers return before they touch
  // this.
  std::weak_ptr<RequestGuard> guard = guard_;
  engine::HttpGet(Util::RandomURL(sh->VersionURL()), {},
                  [this, guard](std::optional<std::string> body, const std::string&) {
                    if (guard.expired() || !body) return;  // gone, or failed: nothing changes
                    HandleVersion(*body);
                  });
  engine::HttpGet(Util::RandomURL(sh->NewsURL()), {},
                  [this, guard](std::optional<std::string> body, const std::string&) {
                    if (guard.expired() || !body) return;
                    HandleNews(*body);
                  });
}

void MainMenu::HandleVersion(const std::string& response) {
  // An answer that arrived but is blank is reported and leaves the label as it was; a failed
  // request never gets this far.
  if (Util::IsNullOrWhiteSpace(response)) {
    clManager().ShowGameMessage("Unable to fetch version");
    return;
  }
  // Trimmed so that a trailing newline does not count as a different version: "1.5\n" becomes
  // "1.5".
  const std::string latest(Util::Trim(response));
  if (versionText) versionText->SetText(latest);
  const std::string own = shManager() ? shManager()->Version() : ShManager::kBuildVersion;
  // Plain text inequality, not an order: a build newer than the published version is marked red
  // and reported just like an older one.
  if (latest != own) {
    if (versionText) versionText->color = {1, 0, 0, 1};
    clManager().ShowGameMessage("Your Version: " + own + " Latest Version: " + latest);
  }
}

void MainMenu::HandleNews(const std::string& response) {
  if (newsText) newsText->SetColorCoded(response);
}

void MainMenu::OnDestroy() {
  // Dropped before the base class tears down, so the guard is already expired while the rest of
  // the menu goes.
  guard_.reset();
  SpecializedMenu::OnDestroy();
}

void MainMenu::Online() { ui->ShowMenu<ServersMenu>("serversMenu"); }
void MainMenu::Offline() { ui->ShowMenu<OfflineMenu>("offlineMenu"); }
// The world builder is scene 1, when the program has it.
void MainMenu::Builder() {
  // The loader is a callable that may be unset, in which case the click does nothing.
  if (auto& load = SceneManager::SceneLoader()) load(1);
}
// The workshop menus open only while the workshop service runs.
void MainMenu::Workshop() {
  if (const WorkshopMain* s = WorkshopMain::Main(); s && s->initialized())
    ui->ShowMenu<WorkshopMenu>("workshopMenu");
}
void MainMenu::Upload() {
  if (const WorkshopMain* s = WorkshopMain::Main(); s && s->initialized())
    ui->ShowMenu<UploadMenu>("uploadMenu");
}
void MainMenu::Controls() { ui->ShowControlsMenu(); }
void MainMenu::Settings() { ui->ShowSettingsMenu(); }
void MainMenu::Customize() { ui->ShowCustomizeMenu(); }
void MainMenu::Credits() { ui->ShowMenu<CreditsMenu>("creditsMenu"); }
// Only raises a flag on the client manager; nothing is closed here.
void MainMenu::Quit() { clManager().quitRequested = true; }

void CreditsMenu::BuildTemplate() {
  auto* panel = Column(*root, 420, 200);
  auto* text = panel->Add<ui::Label>("Text", "Quenwick\n\nMade by its developers.");
  text->SetStretch(20);
  text->centered = true;
  AddButton(
      *panel, "Back", "Back", [this] { ShowMainMenu(); }, 150);
}

// Pause menu.

void PauseMenu::BuildTemplate() {
  auto* panel = Column(*root, 300, 400);
  // One row of the pause menu. A null "needs" means the entry depends on no template and is always
  // enabled.
  struct Entry {
    const char* name;
    const char* text;
    void (PauseMenu::*op)();
    const char* needs;  // the template the entry opens, when it opens one
  };
  const Entry entries[] = {
      {"Disconnect", "Disconnect", &PauseMenu::Disconnect, nullptr},
      {"Suicide", "Suicide", &PauseMenu::Suicide, nullptr},
      {"Players", "Players", &PauseMenu::Players, "playersMenu"},
      {"ChatHistory", "Chat history", &PauseMenu::ChatHistory, "chatHistoryMenu"},
      {"Commands", "Commands", &PauseMenu::Commands, "commandsMenu"},
      {"Missions", "Missions", &PauseMenu::Missions, "missionsMenu"},
      {"ServerInfo", "Server info", &PauseMenu::ServerInfo, nullptr},
      {"Controls", "Controls", &PauseMenu::Controls, "controlsMenu"},
      {"Settings", "Settings", &PauseMenu::Settings, "settingsMenu"},
  };
  float y = 16;
  for (const Entry& e : entries) {
    auto op = e.op;
    auto* b = AddButton(
        *panel, e.name, e.text, [this, op] { (this->*op)(); }, y);
    // Checked against the registered templates at build time, so a template registered later does
    // not enable a button already made.
    b->interactable = !e.needs || ui->templates().Has(e.needs);
    y += 40;
  }
}

void PauseMenu::Disconnect() {
  // Leaves through the scene manager and not by closing this menu; without a scene manager nothing
  // happens.
  if (SceneManager* sm = SceneManager::Current()) sm->ReloadGame(0);
}

void PauseMenu::Suicide() {
  // The message goes out first, while the menu still has its way to the client manager. The false
  // passed to DestroyMenu marks the closing as not manual.
  clManager().Send(Channel::Reliable, msg::sv::KillSelf{});
  DestroyMenu(false);
}

void PauseMenu::ServerInfo() {
  clManager().Send(Channel::Reliable, msg::sv::RequestServerInfo{});
  DestroyMenu(false);
}

void PauseMenu::ChatHistory() { ui->ShowChatHistoryMenu(); }
// These menus come with their own Parts; their entries stay disabled
// until their templates are registered.
void PauseMenu::Players() { ui->ShowMenu<Menu>("playersMenu"); }
void PauseMenu::Commands() { ui->ShowMenu<Menu>("commandsMenu"); }
void PauseMenu::Missions() { ui->ShowMenu<Menu>("missionsMenu"); }
void PauseMenu::Controls() { ui->ShowControlsMenu(); }
void PauseMenu::Settings() { ui->ShowSettingsMenu(); }

// Feedback prompt.

void FeedbackMenu::BuildTemplate() {
  // Three full-size pages share this panel and at most one should be active. The question page
  // starts visible, the store and feedback pages start hidden, and Store or Feedback swaps one of
  // them in. No button leads back to the question.
  auto* panel = Column(*root, 460, 200);
  rateObject = panel->Add<ui::Element>("Rate");
  rateObject->SetStretch();
  AddTitle(*rateObject, "Question", 20)->SetText("Do you enjoy Quenwick?");
  AddButton(
      *rateObject, "Yes", "Yes", [this] { Store(); }, 70);
  AddButton(
      *rateObject, "No", "Not really", [this] { Feedback(); }, 110);
  AddButton(
      *rateObject, "DontAsk", "Don't ask again", [this] { DontAsk(); }, 150);
  storeObject = panel->Add<ui::Element>("Store");
  storeObject->SetStretch();
  storeObject->active = false;
  AddTitle(*storeObject, "Text", 20)->SetText("Would you rate it in the store?");
  AddButton(
      *storeObject, "StoreLink", "Rate", [this] { StoreLink(); }, 80);
  AddButton(
      *storeObject, "Later", "Later", [this] { ShowMainMenu(); }, 120);
  feedbackObject = panel->Add<ui::Element>("Feedback");
  feedbackObject->SetStretch();
  feedbackObject->active = false;
  AddTitle(*feedbackObject, "Text", 20)->SetText("Would you tell us what to improve?");
  AddButton(
      *feedbackObject, "FeedbackLink", "Send feedback", [this] { FeedbackLink(); }, 80);
  AddButton(
      *feedbackObject, "Later", "Later", [this] { ShowMainMenu(); }, 120);
}

void FeedbackMenu::Store() {
  rateObject->active = false;
  storeObject->active = true;
}

void FeedbackMenu::Feedback() {
  rateObject->active = false;
  feedbackObject->active = true;
}

void FeedbackMenu::SetDontAsk() {
  // Saved at once, so the choice does not depend on a later save. The "Later" buttons skip this
  // and leave the preference as it was.
  clManager().Prefs().SetInt(PrefsKey::dontAsk, 1);
  clManager().Prefs().Save();
}

void FeedbackMenu::StoreLink() {
  // Following the link counts as an answer, so the prompt is switched off before the page opens,
  // whatever the player then does there.
  SetDontAsk();
  engine::OpenLink(MakerPage("store"));
  ShowMainMenu();
}

void FeedbackMenu::FeedbackLink() {
  SetDontAsk();
  engine::OpenLink(MakerPage("feedback"));
  ShowMainMenu();
}

void FeedbackMenu::DontAsk() {
  SetDontAsk();
  ShowMainMenu();
}

// Single player.

void OfflineMenu::BuildTemplate() {
  auto* panel = Column(*root, 360, 200);
  AddTitle(*panel, "Title", 16)->SetText("Single player");
  mapsDropdown = panel->Add<ui::Dropdown>("Maps");
  mapsDropdown->SetFixed(30, 60, 300, 28);
  AddButton(
      *panel, "Go", "Play", [this] { Go(); }, 110);
  AddButton(
      *panel, "Back", "Back", [this] { ShowMainMenu(); }, 152);
}

void OfflineMenu::Initialize() {
  Menu::Initialize();
  engine::Prefs& prefs = clManager().Prefs();
  // The map that Go stored at the last start; empty when none was stored, which then preselects
  // nothing.
  const std::string last =
      prefs.HasKey(PrefsKey::map) ? prefs.GetString(PrefsKey::map) : std::string();
  mapsDropdown->ClearOptions();
  int selected = -1;
  if (ShManager* sh = shManager())
    for (const std::string& path : sh->MapFileArray()) {
      // Options carry the file name without folder and extension, the same form Go stores, so the
      // comparison with the last map works.
      std::string name = std::filesystem::path(path).stem().string();
      mapsDropdown->AddOption(name);
      // The option was just added, so its index is the size minus one: a match on the second map
      // selects 1. If two files share a stem, the later one wins.
      if (!last.empty() && name == last)
        selected = static_cast<int>(mapsDropdown->options.size()) - 1;
    }
  // Without a match the dropdown is left as clearing and filling made it.
  if (selected >= 0) mapsDropdown->SetValue(selected, false);
}

void OfflineMenu::Go() {
  const int v = mapsDropdown->value();
  // Covers both an empty list and a value outside it, before the value is used as an index.
  if (v < 0 || v >= static_cast<int>(mapsDropdown->options.size())) {
    clManager().ShowGameMessage("No map to play: put a map file into the Maps folder");
    return;
  }
  // Copied, because the option list goes away with the menu while the routine below still needs
  // the name.
  const std::string map = mapsDropdown->options[v];
  clManager().Prefs().SetString(PrefsKey::map, map);
  clManager().Prefs().Save();
  // Taken before DestroyMenu, since clManager() reaches the manager through this menu's ui
  // pointer.
  ClManager& cl = clManager();
  DestroyMenu(false);
  if (SceneManager* sm = SceneManager::Current()) sm->ShowLoadingWindow();
  // On the client manager, so that it outlives this menu.
  cl.StartRoutine(cl.ConnectOfflineModeDelay(map));
}

}  // namespace qw
