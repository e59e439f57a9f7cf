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

namespace qw {

using engine::Log;

namespace {

MyReader& R() { return Buffers::reader; }

// JSON of the expected kind (an array, or an object), else the empty one.
engine::Json Decode(const std::string& text, bool array, const char* what) {
  try {
    engine::Json j = engine::ParseJson(text, what);
    if (array ? j.is_array() : j.is_object()) return j;
    Log::Error("[CLIENT] {0} is not a {1}", what, array ? "list" : "record");
  } catch (const std::exception& e) {
    Log::Error("[CLIENT] {0} does not parse: {1}", what, e.what());
  }
  return array ? engine::Json::array() : engine::Json::object();
}

bool Flag(const engine::Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void ClManager::PlayerRecordsHandler() {
  playerRecords = Decode(R().ReadString(), true, "Player records");
  if (ui) ui->ShowPlayerRecordsMenu();
}

void ClManager::BanRecordsHandler() {
  banRecords = Decode(R().ReadString(), true, "Ban records");
  if (ui) ui->ShowBanRecordsMenu();
}

void ClManager::BanStateHandler() {
  const std::string ip = R().ReadString();
  const bool banned = R().ReadBoolean();
  if (!banned && ui && ui->CurrentMenu() == OpenMenu::BanRecords) ui->ClearBanRecords(ip);
  ShowGameMessage("IP: " + ip + " Ban State: " + (banned ? "True" : "False"));
}

void ClManager::PermissionsHandler() {
  msg::cl::Permissions m;
  msg::Read(R(), m);
  if (!m.granted.valid()) return;
  permissions = m.granted.vector();
}

void ClManager::PhoneScreenHandler(PhoneScreen screen, bool list, bool balance) {
  PhoneArgs a;
  a.entityID = R().ReadInt32();
  a.time = R().ReadString();
  if (balance) a.balance = R().ReadInt32();
  if (list) {
    const bool array = screen != PhoneScreen::Message;
    a.records = Decode(R().ReadString(), array, "Phone records").dump();
  }
  if (ui) ui->ShowPhoneScreen(screen, a);
}

void ClManager::AppsHandler() { PhoneScreenHandler(PhoneScreen::Apps, false, false); }
void ClManager::AppContactsHandler() { PhoneScreenHandler(PhoneScreen::Contacts, true, false); }
void ClManager::AppBlockedHandler() { PhoneScreenHandler(PhoneScreen::Blocked, true, false); }
void ClManager::AppCallsHandler() { PhoneScreenHandler(PhoneScreen::Calls, true, false); }
void ClManager::AppInboxHandler() { PhoneScreenHandler(PhoneScreen::Inbox, true, false); }
void ClManager::AppServicesHandler() { PhoneScreenHandler(PhoneScreen::Services, false, false); }
void ClManager::AppDepositHandler() { PhoneScreenHandler(PhoneScreen::Deposit, true, true); }
void ClManager::AppWithdrawHandler() { PhoneScreenHandler(PhoneScreen::Withdraw, true, true); }
void ClManager::AppMessageHandler() { PhoneScreenHandler(PhoneScreen::Message, true, false); }

void ClManager::AppAddMessageHandler() {
  const std::string chatName = R().ReadString();
  const int32_t senderID = R().ReadInt32();
  const int32_t unread = R().ReadInt32();
  const engine::Json message = Decode(R().ReadString(), false, "Phone message");
  const std::string text = message.dump();
  const bool self = Flag(message, "self");
  const OpenMenu open = ui ? ui->CurrentMenu() : OpenMenu::None;
  if (open == OpenMenu::AppMessage && ui->OpenConversation() == chatName) {
    if (!self)
      SendToServer(Channel::Reliable, SvPacket::ReadMessage, ui->OpenPhoneEntity(), chatName);
    ui->AppendPhoneMessage(text);
    return;
  }
  if (open == OpenMenu::AppInbox) {
    ShPlayer* sender = EntityCollections::Humans().TryGetValue(senderID);
    ui->RefreshInbox(chatName, sender ? sender->profile : std::string(), text);
  }
  if (self) return;
  ShowGameMessage("Message received from " + chatName);
  if (ui) ui->UpdateMessages(unread, true);
}

void ClManager::CallHandler() {
  ShPlayer* other = EntityCollections::FindByID<ShPlayer>(R().ReadInt32());
  const bool incoming = R().ReadBoolean();
  if (ui) ui->ShowCallPanel(other, incoming);
}

void ClManager::CallAcceptedHandler() {
  if (ui && ui->HasCallPanel()) ui->CallAccepted();
}

void ClManager::CallCanceledHandler() {
  if (ui && ui->HasCallPanel()) ui->CallCanceled();
}

void ClManager::UnreadMessagesHandler() {
  const int32_t count = R().ReadInt32();
  if (ui) ui->UpdateMessages(count, true);
}

void ClManager::AddDynamicActionHandler() {
  ShEntity* e = EntityCollections::FindByID(R().ReadInt32());
  if (!e) return;
  std::string event = R().ReadString();
  e->dynamicActions[event] = R().ReadString();
}

void ClManager::RemoveDynamicActionHandler() {
  ShEntity* e = EntityCollections::FindByID(R().ReadInt32());
  if (e) e->dynamicActions.erase(R().ReadString());
}

void ClManager::AddSelfActionHandler() {
  std::string event = R().ReadString();
  std::string label = R().ReadString();
  for (auto& [name, shown] : selfActions)
    if (name == event) {
      shown = std::move(label);
      return;
    }
  selfActions.emplace_back(std::move(event), std::move(label));
}

void ClManager::RemoveSelfActionHandler() {
  const std::string event = R().ReadString();
  std::erase_if(selfActions, [&](const auto& a) { return a.first == event; });
}

void ClManager::AddTypeActionHandler() {
  std::string event = R().ReadString();
  std::string type = R().ReadString();
  std::string label = R().ReadString();
  typeActions[std::move(event)] = {std::move(type), std::move(label)};
}

void ClManager::RemoveTypeActionHandler() { typeActions.erase(R().ReadString()); }

std::vector<EntityClientService::TypeAction> ClManager::TypeActions() const {
  std::vector<TypeAction> out;
  for (const auto& [event, action] : typeActions)
    // A type action without a type name fits no entity.
    if (!action.first.empty()) out.push_back({event, action.first, action.second});
  return out;
}

}  // namespace qw
