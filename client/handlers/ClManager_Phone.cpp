// The handlers of the server messages that feed the phone, the
// administrators' player and ban records, the permission table and the
// three lists of custom actions. JSON from the server is decoded and
// checked here: what does not decode, or is not of the expected shape, is
// logged and replaced by an empty list (an empty object for one message),
// so the screens still open.
#include "client/ClManager.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEntity.h"
#include "entities/core/ShPlayer.h"
#include "foundation/messages/ToServerPhone.h"

namespace qw {

using engine::Log;

namespace {

// JSON of the expected kind (an array, or an object), else the empty one.
engine::Json Decode(const std::string& text, bool array, const char* what) {
  // Parse errors and wrong shapes both end at the last return, so a caller gets a value of the
  // kind it asked for. The text {"a":1} asked for as an array is logged as "not a list" and comes
  // back as [].
  try {
    engine::Json j = engine::ParseJson(text, what);
    if (array ? j.is_array() : j.is_object()) return j;
    Log::Error("[CLIENT] {0} is not a {1}", what, array ? "list" : "record");
  } catch (const std::exception& e) {
    Log::Error("[CLIENT] {0} does not parse: {1}", what, e.what());
  }
  return array ? engine::Json::array() : engine::Json::object();
}

// Needs an object, which Decode(text, false, ...) provides. A missing key and a value of another
// type, such as 1 or "true", both count as false; the type is tested before the value is read.
bool Flag(const engine::Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void ClManager::PlayerRecordsHandler(const msg::cl::PlayerRecords& m) {
  // The menu call takes no data, so the list must be in playerRecords before the screen opens. It
  // is kept even when there is no interface to show it.
  playerRecords = Decode(m.records.str(), true, "Player records");
  if (ui) ui->ShowPlayerRecordsMenu();
}

void ClManager::BanRecordsHandler(const msg::cl::BanRecords& m) {
  // Same order as for the player records: store first, then open the screen.
  banRecords = Decode(m.records.str(), true, "Ban records");
  if (ui) ui->ShowBanRecordsMenu();
}

void ClManager::BanStateHandler(const msg::cl::BanState& m) {
  const std::string ip = m.IP.str();
  // Only a lifted ban takes an entry out, and only while the ban screen is the open menu. The chat
  // line below is shown for both states and whatever menu is open.
  if (!m.banned && ui && ui->CurrentMenu() == OpenMenu::BanRecords) ui->ClearBanRecords(ip);
  ShowGameMessage("IP: " + ip + " Ban State: " + (m.banned ? "True" : "False"));
}

void ClManager::PermissionsHandler(const msg::cl::Permissions& m) {
  // An invalid blob leaves the earlier permissions in force; a valid one replaces the whole table
  // and is not merged into it.
  if (!m.granted.valid()) return;
  permissions = m.granted.vector();
}

void ClManager::ShowPhone(PhoneScreen screen, const PhoneArgs& a) {
  if (ui) ui->ShowPhoneScreen(screen, a);
}

namespace {

// Fits any message that has entityID and time. Records and balance keep their defaults unless
// ListArgs or BankArgs fills them.
template <class M>
PhoneArgs ScreenArgs(const M& m) {
  PhoneArgs a;
  a.entityID = m.entityID;
  a.time = m.time.str();
  return a;
}
template <class M>
PhoneArgs ListArgs(const M& m, PhoneScreen screen) {
  PhoneArgs a = ScreenArgs(m);
  // A conversation is the one screen whose JSON is an object; the others carry an array. The
  // screen passed here must therefore be the one later given to ShowPhone, or good data would be
  // refused as the wrong shape.
  const bool array = screen != PhoneScreen::Message;
  // The checked JSON is turned back into text, so the interface gets text that parses: a broken
  // list arrives as "[]", a broken conversation as "{}".
  a.records = Decode(m.json.str(), array, "Phone records").dump();
  return a;
}
// Builds on ListArgs, which builds on ScreenArgs: entity and time first, then the records, then
// the balance.
template <class M>
PhoneArgs BankArgs(const M& m, PhoneScreen screen) {
  PhoneArgs a = ListArgs(m, screen);
  a.balance = m.balance;
  return a;
}

}  // namespace

void ClManager::AppsHandler(const msg::cl::Apps& m) { ShowPhone(PhoneScreen::Apps, ScreenArgs(m)); }
void ClManager::AppContactsHandler(const msg::cl::AppContacts& m) {
  ShowPhone(PhoneScreen::Contacts, ListArgs(m, PhoneScreen::Contacts));
}
void ClManager::AppBlockedHandler(const msg::cl::AppBlocked& m) {
  ShowPhone(PhoneScreen::Blocked, ListArgs(m, PhoneScreen::Blocked));
}
void ClManager::AppCallsHandler(const msg::cl::AppCalls& m) {
  ShowPhone(PhoneScreen::Calls, ListArgs(m, PhoneScreen::Calls));
}
void ClManager::AppInboxHandler(const msg::cl::AppInbox& m) {
  ShowPhone(PhoneScreen::Inbox, ListArgs(m, PhoneScreen::Inbox));
}
// Like the apps screen, this one has no JSON to decode, hence ScreenArgs alone.
void ClManager::AppServicesHandler(const msg::cl::AppServices& m) {
  ShowPhone(PhoneScreen::Services, ScreenArgs(m));
}
void ClManager::AppDepositHandler(const msg::cl::AppDeposit& m) {
  ShowPhone(PhoneScreen::Deposit, BankArgs(m, PhoneScreen::Deposit));
}
void ClManager::AppWithdrawHandler(const msg::cl::AppWithdraw& m) {
  ShowPhone(PhoneScreen::Withdraw, BankArgs(m, PhoneScreen::Withdraw));
}
void ClManager::AppMessageHandler(const msg::cl::AppMessage& m) {
  ShowPhone(PhoneScreen::Message, ListArgs(m, PhoneScreen::Message));
}

// One of three things happens. If the conversation with this partner is open, the message is
// appended there and nothing else is shown. If the inbox is open, its row is refreshed and the
// notice still follows. Otherwise there is only the notice. The player's own messages give no
// notice.
void ClManager::AppAddMessageHandler(const msg::cl::AppAddMessage& m) {
  const std::string chatName = m.partner.str();
  const engine::Json message = Decode(m.json.str(), false, "Phone message");
  // A message that does not decode goes on as "{}", and self is then false, so it is treated as
  // one from the partner.
  const std::string text = message.dump();
  const bool self = Flag(message, "self");
  // With no interface this is None, so the branches below that use ui without testing it are not
  // entered.
  const OpenMenu open = ui ? ui->CurrentMenu() : OpenMenu::None;
  if (open == OpenMenu::AppMessage && ui->OpenConversation() == chatName) {
    // Only a partner's message is reported as read; the player's own is just appended.
    if (!self) Send(Channel::Reliable, msg::sv::ReadMessage{ui->OpenPhoneEntity(), chatName});
    ui->AppendPhoneMessage(text);
    return;
  }
  // There is no return here: an own message updates the inbox and stops at the self test below,
  // while a partner's goes on to the notice and the unread count.
  if (open == OpenMenu::AppInbox) {
    // An author who is not among the known humans has no profile to show, so the inbox gets an
    // empty one.
    ShPlayer* sender = EntityCollections::Humans().TryGetValue(m.authorID);
    ui->RefreshInbox(chatName, sender ? sender->profile : std::string(), text);
  }
  if (self) return;
  ShowGameMessage("Message received from " + chatName);
  if (ui) ui->UpdateMessages(m.unread, true);
}

void ClManager::CallHandler(const msg::cl::Call& m) {
  // The panel is shown even when the lookup finds no player, so ShowCallPanel can receive null.
  ShPlayer* other = EntityCollections::FindByID<ShPlayer>(m.otherID);
  if (ui) ui->ShowCallPanel(other, m.incoming);
}

void ClManager::CallAcceptedHandler(const msg::cl::CallAccepted&) {
  // An answer that arrives with no call panel up is dropped; the cancel handler below does the
  // same.
  if (ui && ui->HasCallPanel()) ui->CallAccepted();
}

void ClManager::CallCanceledHandler(const msg::cl::CallCanceled&) {
  if (ui && ui->HasCallPanel()) ui->CallCanceled();
}

void ClManager::UnreadMessagesHandler(const msg::cl::UnreadMessages& m) {
  if (ui) ui->UpdateMessages(m.count, true);
}

// An entity's action list is made once and kept; a change of the actions
// it is made from makes it anew the next time a menu asks.
void ClManager::ForgetActions(ShEntity* only) {
  // Entities without a client half hold no list and are passed over.
  auto forget = [](ShEntity* e) {
    if (e && e->clEntity) e->clEntity->actions.reset();
  };
  if (only) {
    forget(only);
    return;
  }
  for (ShEntity* e : EntityCollections::Entities()) forget(e);
}

void ClManager::AddDynamicActionHandler(const msg::cl::AddDynamicAction& m) {
  if (ShEntity* e = EntityCollections::FindByID(m.entityID)) {
    // One label per event: a second message with the same event name replaces the label. The made
    // list must be forgotten afterwards, or the menu would go on offering the old one.
    e->dynamicActions[m.eventName.str()] = m.label.str();
    ForgetActions(e);
  }
}

void ClManager::RemoveDynamicActionHandler(const msg::cl::RemoveDynamicAction& m) {
  if (ShEntity* e = EntityCollections::FindByID(m.entityID)) {
    e->dynamicActions.erase(m.eventName.str());
    ForgetActions(e);
  }
}

void ClManager::AddSelfActionHandler(const msg::cl::AddSelfAction& m) {
  std::string event = m.eventName.str();
  std::string label = m.label.str();
  // The list keeps its order. With events a, b, sending a again changes its label and leaves it
  // first; an event not yet listed goes to the end.
  for (auto& [name, shown] : selfActions)
    if (name == event) {
      shown = std::move(label);
      return;
    }
  selfActions.emplace_back(std::move(event), std::move(label));
}

void ClManager::RemoveSelfActionHandler(const msg::cl::RemoveSelfAction& m) {
  const std::string event = m.eventName.str();
  std::erase_if(selfActions, [&](const auto& a) { return a.first == event; });
}

void ClManager::AddTypeActionHandler(const msg::cl::AddTypeAction& m) {
  // Keyed by the event alone, so sending an event again with another type moves it to that type.
  // Which entities the type fits is not worked out here, so the lists of all of them are
  // forgotten.
  typeActions[m.eventName.str()] = {m.type.str(), m.label.str()};
  ForgetActions(nullptr);
}

void ClManager::RemoveTypeActionHandler(const msg::cl::RemoveTypeAction& m) {
  typeActions.erase(m.eventName.str());
  ForgetActions(nullptr);
}

// Returns a fresh copy, so the caller's list is not touched by later messages.
std::vector<EntityClientService::TypeAction> ClManager::TypeActions() const {
  std::vector<TypeAction> out;
  for (const auto& [event, action] : typeActions)
    // A type action without a type name fits no entity.
    if (!action.first.empty()) out.push_back({event, action.first, action.second});
  return out;
}

}  // namespace qw
