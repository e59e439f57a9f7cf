// The interface manager's openers of the player list, the administrators'
// menus, the phone's screens and the call window.
#include "client/ClManager.h"
#include "client/interface/AdminMenus.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/PhoneMenus.h"
#include "engine/io/Json.h"
#include "engine/log/Log.h"

namespace qw {

// Opens the player list, the administrators' menus and the phone's screens by template name, and
// feeds later updates to whichever menu is current. The names registered here are the ones the
// openers pass to ShowMenu, so a name must change in both places. Updates find their target by a
// dynamic_cast of the current menu and do nothing when another kind, or none, is open. The call
// window is held apart from the current menu, in the callPanel handle.
void InterfaceManager::RegisterPhoneTemplates() {
  templates_.Register<PlayersMenu>("playersMenu");
  templates_.Register<PlayerKickMenu>("playerKickMenu");
  templates_.Register<PlayerBanMenu>("playerBanMenu");
  templates_.Register<CommandsMenu>("commandsMenu");
  templates_.Register<TimeScaleMenu>("timeScaleMenu");
  templates_.Register<PlayerRecordsMenu>("playerRecordsMenu");
  templates_.Register<PlayerBanRecordMenu>("playerBanRecordMenu");
  templates_.Register<BanRecordsMenu>("banRecordsMenu");
  templates_.Register<AppsMenu>("appsMenu");
  templates_.Register<AppContactsMenu>("appContactsMenu");
  templates_.Register<AppBlockedMenu>("appBlockedMenu");
  templates_.Register<AppCallsMenu>("appCallsMenu");
  templates_.Register<AppInboxMenu>("appInboxMenu");
  templates_.Register<AppServicesMenu>("appServicesMenu");
  templates_.Register<AppBankingMenu>("appDepositMenu");
  templates_.Register<AppWithdrawMenu>("appWithdrawMenu");
  templates_.Register<AppMessageMenu>("appMessageMenu");
}

// A null menu fails all three casts and yields Other, as does a menu of another kind.
OpenMenu InterfaceManager::PhoneMenuKind(Menu* m) const {
  if (dynamic_cast<BanRecordsMenu*>(m)) return OpenMenu::BanRecords;
  if (dynamic_cast<AppMessageMenu*>(m)) return OpenMenu::AppMessage;
  if (dynamic_cast<AppInboxMenu*>(m)) return OpenMenu::AppInbox;
  return OpenMenu::Other;
}

void InterfaceManager::ShowPlayerList() { ShowMenu<PlayersMenu>("playersMenu"); }

void InterfaceManager::ShowPlayerRecordsMenu() { ShowMenu<PlayerRecordsMenu>("playerRecordsMenu"); }

void InterfaceManager::ShowBanRecordsMenu() { ShowMenu<BanRecordsMenu>("banRecordsMenu"); }

void InterfaceManager::ClearBanRecords(const std::string& ip) {
  if (auto* m = dynamic_cast<BanRecordsMenu*>(currentMenu.Get())) m->ClearButtons(ip);
}

void InterfaceManager::ShowPhoneScreen(PhoneScreen screen, const PhoneArgs& args) {
  // Indexed by the numeric value of PhoneScreen, so the order here must follow the enumerators:
  // value 4 opens appInboxMenu. A new screen needs its name at the matching position and a
  // registered template.
  static constexpr const char* kTemplates[] = {
      "appsMenu",        "appContactsMenu", "appBlockedMenu",  "appCallsMenu",   "appInboxMenu",
      "appServicesMenu", "appDepositMenu",  "appWithdrawMenu", "appMessageMenu",
  };
  // As an unsigned index, a negative value would turn into a huge one, so the single upper bound
  // below rejects it too. With nine names, 8 is the last that opens a menu; 9 is ignored.
  const auto i = static_cast<size_t>(screen);
  if (i < std::size(kTemplates)) ShowMenu<AppMenu>(kTemplates[i], args);
}

std::string InterfaceManager::OpenConversation() const {
  auto* m = dynamic_cast<AppMessageMenu*>(currentMenu.Get());
  return m ? m->appMessages.playerName : std::string();
}

// Returns 0 when the current menu is not one of the phone's.
int32_t InterfaceManager::OpenPhoneEntity() const {
  auto* m = dynamic_cast<AppMenu*>(currentMenu.Get());
  return m ? m->entityID : 0;
}

namespace {

// Text that fails to parse throws, while JSON that is no message gives an empty result; both end
// at the log line and return nullopt, so callers need only one check.
std::optional<AppMessage> MessageOf(const std::string& json) {
  try {
    if (auto m = ReadAppMessage(engine::ParseJson(json, "phone message"))) return m;
  } catch (const std::exception&) {
  }
  engine::Log::Error("[CLIENT] A phone message does not read: {0}", json);
  return std::nullopt;
}

}  // namespace

void InterfaceManager::AppendPhoneMessage(const std::string& messageJson) {
  auto* m = dynamic_cast<AppMessageMenu*>(currentMenu.Get());
  // Checked before parsing, so a message that arrives with no conversation open is neither read
  // nor logged.
  if (!m) return;
  if (auto message = MessageOf(messageJson)) m->AppendMessage(*message);
}

void InterfaceManager::RefreshInbox(const std::string& chatName, const std::string& profileURL,
                                    const std::string& messageJson) {
  auto* m = dynamic_cast<AppInboxMenu*>(currentMenu.Get());
  if (!m) return;
  if (auto message = MessageOf(messageJson)) m->RefreshInbox(chatName, profileURL, *message);
}

void InterfaceManager::UpdateBankBalance() {
  if (auto* m = dynamic_cast<AppBankingMenu*>(currentMenu.Get())) m->UpdateBalance();
}

void InterfaceManager::ShowCallPanel(ShPlayer* other, bool incoming) {
  // The old window is cancelled while the handle still points to it; after the assignment below it
  // could no longer be reached from here.
  if (CallPanel* old = callPanel.Get()) old->Cancel();
  auto* panel = ShowPanel<CallPanel>(nullptr, "CallPanel");
  callPanel = panel;
  panel->Initialize(this, other, incoming);
}

bool InterfaceManager::HasCallPanel() const { return callPanel.Get() != nullptr; }

void InterfaceManager::CallAccepted() {
  if (CallPanel* p = callPanel.Get()) p->Accepted();
}

void InterfaceManager::CallCanceled() {
  if (CallPanel* p = callPanel.Get()) p->Cancel();
  // Clearing the handle makes HasCallPanel false at once, whatever Cancel leaves of the window.
  callPanel.Reset();
}

}  // namespace qw
