/*
 * Draws the phone's screens and the call window, and turns clicks and typed text into messages to
 * the server. AppMenu::BuildTemplate makes the elements first; a screen's Initialize then reads
 * the JSON records of its arguments into plain structs and hands on to AppMenu::Initialize.
 * FillButtons wraps each struct in an info object, which the row type picked by MakeButton reads
 * back in its own Initialize. The entityID of the arguments is copied into the rows whose requests
 * name it. CallPanel stands apart: it is no list, and works through the InterfaceManager it is
 * given.
 */
#include "client/interface/PhoneMenus.h"

#include <cmath>

#include "client/ClManager.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/MenuFrames.h"
#include "client/interface/RecordTime.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShEquipable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerItems.h"
#include "foundation/messages/ToServerPhone.h"

namespace qw {

namespace {

constexpr ui::Color kPhone{0.05f, 0.06f, 0.08f, 0.97f};
constexpr ui::Color kGrey{0.7f, 0.7f, 0.7f, 1};

void Skipped(const char* what, const engine::Json& e) {
  engine::Log::Error("[CLIENT] A phone {0} does not read: {1}", what, e.dump());
}

// A time that does not format becomes blank text, so a label never shows the raw string.
std::string Shown(const std::string& time) { return FormatRecordTime(time).value_or(""); }

// False both for a missing field and for one that does not format. The readers below drop such
// records, so the rows made from them have a time that Shown can print.
bool IsTime(const std::optional<std::string>& t) { return t && FormatRecordTime(*t); }

// The screen's records (already checked by the client core; an empty list
// or record when there are none or they do not read).
engine::Json ParseRecords(const std::string& text, bool array) {
  // Every failure ends in the neutral value of the kind asked for. Empty text and JSON of the
  // wrong kind fall through without a log; text that throws while parsing is logged. With array
  // true, "{}" gives [] and so a screen without records. Callers can rely on the kind of the
  // result.
  try {
    if (!text.empty()) {
      engine::Json j = engine::ParseJson(text, "phone records");
      if (array ? j.is_array() : j.is_object()) return j;
    }
  } catch (const std::exception& e) {
    engine::Log::Error("[CLIENT] Phone records do not parse: {0}", e.what());
  }
  return array ? engine::Json::array() : engine::Json::object();
}

// An empty string has no such character either, so it counts as blank too.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

}  // namespace

// Records.

std::vector<AppContact> ReadAppContacts(const engine::Json& list) {
  // One bad entry costs only its own row: it is logged and skipped, and the others keep their
  // order. The optionals are all tested before push_back dereferences them. lastSeen is not held
  // to IsTime; the contact row shows it as it stands.
  std::vector<AppContact> out;
  if (!list.is_array()) return out;
  for (const engine::Json& e : list) {
    auto name = RecordString(e, "playerName"), url = RecordString(e, "profileURL"),
         seen = RecordString(e, "lastSeen");
    if (!name || !url || !seen) {
      Skipped("contact", e);
      continue;
    }
    out.push_back({*name, *url, *seen});
  }
  return out;
}

std::vector<AppCall> ReadAppCalls(const engine::Json& list) {
  std::vector<AppCall> out;
  if (!list.is_array()) return out;
  for (const engine::Json& e : list) {
    auto name = RecordString(e, "playerName"), url = RecordString(e, "profileURL"),
         time = RecordString(e, "time");
    auto status = RecordBool(e, "status");
    // !status asks whether the field is there, not what it holds: a call with status false is kept
    // and drawn red. The tests of unreadCount and amount in the next readers work the same way, so
    // a zero passes.
    if (!name || !url || !status || !IsTime(time)) {
      Skipped("call", e);
      continue;
    }
    out.push_back({*name, *url, *status, *time});
  }
  return out;
}

std::vector<AppInbox> ReadAppInbox(const engine::Json& list) {
  std::vector<AppInbox> out;
  if (!list.is_array()) return out;
  for (const engine::Json& e : list) {
    auto name = RecordString(e, "playerName"), url = RecordString(e, "profileURL"),
         preview = RecordString(e, "preview"), time = RecordString(e, "time");
    auto unread = RecordInt(e, "unreadCount");
    if (!name || !url || !preview || !unread || !IsTime(time)) {
      Skipped("conversation", e);
      continue;
    }
    out.push_back({*name, *url, *unread, *preview, *time});
  }
  return out;
}

std::vector<AppTransaction> ReadAppTransactions(const engine::Json& list) {
  std::vector<AppTransaction> out;
  if (!list.is_array()) return out;
  for (const engine::Json& e : list) {
    auto amount = RecordInt(e, "amount");
    auto time = RecordString(e, "time");
    if (!amount || !IsTime(time)) {
      Skipped("transaction", e);
      continue;
    }
    out.push_back({*amount, *time});
  }
  return out;
}

std::optional<AppMessage> ReadAppMessage(const engine::Json& record) {
  auto self = RecordBool(record, "self");
  auto time = RecordString(record, "time"), text = RecordString(record, "message");
  // Nothing is logged here; ReadAppMessages reports a message that comes back empty, with its
  // JSON.
  if (!self || !text || !IsTime(time)) return std::nullopt;
  return AppMessage{*self, *time, *text};
}

AppMessages ReadAppMessages(const engine::Json& record) {
  AppMessages out;
  auto name = RecordString(record, "playerName"), url = RecordString(record, "profileURL");
  auto unread = RecordInt(record, "unreadCount");
  // The header is all or nothing: without a name, a URL and an unread count the conversation comes
  // back with no messages at all. Below it each message stands alone, so a bad one is skipped and
  // the rest are kept. A header without a messages array is an empty conversation, not an error.
  if (!name || !url || !unread) {
    Skipped("conversation", record);
    return out;
  }
  out.playerName = *name;
  out.profileURL = *url;
  out.unreadCount = *unread;
  if (auto it = record.find("messages"); it != record.end() && it->is_array())
    for (const engine::Json& m : *it) {
      if (auto message = ReadAppMessage(m))
        out.messages.push_back(std::move(*message));
      else
        Skipped("message", m);
    }
  return out;
}

void SendAppRequest(ClManager& m, AppIndex app, int32_t entityID) {
  namespace sv = msg::sv;
  // There is no default case, so a value outside the enumerators sends nothing. A new app needs a
  // case here and in AppName, which otherwise answers with an empty name.
  switch (app) {
    case AppIndex::Apps:
      return m.Send(Channel::Reliable, sv::Apps{entityID});
    case AppIndex::Contacts:
      return m.Send(Channel::Reliable, sv::AppContacts{entityID});
    case AppIndex::Blocked:
      return m.Send(Channel::Reliable, sv::AppBlocked{entityID});
    case AppIndex::Calls:
      return m.Send(Channel::Reliable, sv::AppCalls{entityID});
    case AppIndex::Inbox:
      return m.Send(Channel::Reliable, sv::AppInbox{entityID});
    case AppIndex::Services:
      return m.Send(Channel::Reliable, sv::AppServices{entityID});
    case AppIndex::Deposit:
      return m.Send(Channel::Reliable, sv::AppDeposit{entityID});
    case AppIndex::Withdraw:
      return m.Send(Channel::Reliable, sv::AppWithdraw{entityID});
  }
}

const char* AppName(AppIndex app) {
  switch (app) {
    case AppIndex::Apps:
      return "Apps";
    case AppIndex::Contacts:
      return "Contacts";
    case AppIndex::Blocked:
      return "Blocked";
    case AppIndex::Calls:
      return "Calls";
    case AppIndex::Inbox:
      return "Inbox";
    case AppIndex::Services:
      return "Services";
    case AppIndex::Deposit:
      return "Deposit";
    case AppIndex::Withdraw:
      return "Withdraw";
  }
  return "";
}

// Rows.

void ClAppRow::BuildRow(ui::Element& parent, const char* name, bool picture,
                        std::function<void()> click) {
  // Row comes first because it sets button, which the next line uses. The message and transaction
  // rows pass an empty click; it is not added, since calling an empty std::function throws.
  buttonTransform = frames::Row(parent, name, 52, button);
  if (click) button->onClick.push_back(std::move(click));
  const float left = picture ? 0.16f : 0;
  if (picture) {
    profileImage = buttonTransform->Add<ui::Image>("Profile", ui::Color{0.2f, 0.22f, 0.26f, 1});
    profileImage->anchorMin = profileImage->anchorMax = {0, 0.5f};
    profileImage->pivot = {0, 0.5f};
    profileImage->anchoredPosition = {6, 0};
    profileImage->sizeDelta = {40, 40};
    profileImage->raycastTarget = false;
  }
  nameLabel = frames::Column(*buttonTransform, "Name", left, 0.7f);
  nameLabel->sizeDelta = {-12, -28};
  // The second line starts 26 down, half of the row's height of 52. With a picture the texts begin
  // at 16 percent of the width instead of 0, to leave room for the image.
  lineLabel = frames::Column(*buttonTransform, "Line", left, 1);
  lineLabel->anchoredPosition = {8, 26};
  lineLabel->sizeDelta = {-12, -30};
  lineLabel->color = kGrey;
  sideLabel = frames::Column(*buttonTransform, "Side", 0.62f, 1);
  sideLabel->sizeDelta = {-12, -28};
}

void ClAppRow::LoadPicture(const std::string& url) {
  // BuildRow makes profileImage only when asked for a picture, so the test lets this be called on
  // a row without one.
  if (ui && profileImage) clManager().GetProfileImage(profileImage, url);
}

void ClAppButton::BuildTemplate(ui::Element& parent) {
  BuildRow(parent, "AppButton", false, [this] { OpenApp(); });
  appLabel = nameLabel;
  // Moves the name right of the app's image, which is 36 wide and starts at 8; BuildRow was told
  // there is no picture and put the name at the left edge.
  appLabel->anchorMin = {0.18f, 0};
  appLabel->anchoredPosition = {8, 14};
  appImage = buttonTransform->Add<ui::Image>("AppImage");
  appImage->anchorMin = appImage->anchorMax = {0, 0.5f};
  appImage->pivot = {0, 0.5f};
  appImage->anchoredPosition = {8, 0};
  appImage->sizeDelta = {36, 36};
  appImage->raycastTarget = false;
}

void ClAppButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  // The cast is unchecked: the row relies on its menu for the right info type, as AppsMenu pairs
  // ClAppButton in MakeButton with AppInfo in FillButtons. The other rows follow the same rule, so
  // those two methods of a menu must be changed together.
  appInfo = std::static_pointer_cast<AppInfo>(info);
  appLabel->SetText(AppName(appInfo->appIndex));
  // One colour per app stands for its picture.
  static constexpr ui::Color kAppColors[] = {
      {0.5f, 0.5f, 0.5f, 1},   {0.2f, 0.6f, 0.95f, 1}, {0.85f, 0.25f, 0.25f, 1},
      {0.25f, 0.8f, 0.35f, 1}, {0.95f, 0.7f, 0.2f, 1}, {0.6f, 0.4f, 0.9f, 1},
      {0.2f, 0.75f, 0.7f, 1},  {0.9f, 0.45f, 0.2f, 1},
  };
  const auto i = static_cast<size_t>(appInfo->appIndex);
  // The table is indexed by the app's enum value, so its order has to follow the enumerators. An
  // app past the eighth entry keeps the image's own colour instead of reading beyond the array.
  if (i < std::size(kAppColors)) appImage->color = kAppColors[i];
}

void ClAppButton::OpenApp() {
  if (ui && appInfo) SendAppRequest(clManager(), appInfo->appIndex, appInfo->entityID);
}

void ClAppContactButton::BuildTemplate(ui::Element& parent) {
  BuildRow(parent, "AppContactButton", true, [this] { ShowActionMenu(); });
  lastSeen = lineLabel;
}

void ClAppContactButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  appContactInfo = std::static_pointer_cast<AppContactInfo>(info);
  nameLabel->SetText(appContactInfo->appContact.playerName);
  lastSeen->SetText(appContactInfo->appContact.lastSeen);
  LoadPicture(appContactInfo->appContact.profileURL);
}

void ClAppContactButton::RefreshActions() {
  auto add = [this](bool (ClAppContactButton::*test)() const, void (ClAppContactButton::*act)()) {
    // test and act are parameters that are gone once add returns, so the stored callbacks copy
    // them. The row itself is held as a plain pointer: the callbacks must not be called after it
    // is destroyed.
    actions->emplace_back(ButtonIndex::AppContactButton,
                          MyCallbackReturnBool([this, test] { return (this->*test)(); }),
                          MyCallback<>([this, act] { (this->*act)(); }));
  };
  add(&ClAppContactButton::ContactsTest, &ClAppContactButton::CallAction);
  add(&ClAppContactButton::ContactsTest, &ClAppContactButton::MessageAction);
  add(&ClAppContactButton::ContactsTest, &ClAppContactButton::BlockAction);
  add(&ClAppContactButton::ContactsTest, &ClAppContactButton::RemoveContactAction);
  add(&ClAppContactButton::BlockTest, &ClAppContactButton::RemoveBlockAction);
}

void ClAppContactButton::CallAction() {
  // Needs Initialize to have run, as the actions dereference appContactInfo without a test. The
  // other player is identified by name, because the contact record holds no id; entityID is the
  // one the screen was opened with.
  const AppContactInfo& c = *appContactInfo;
  clManager().Send(Channel::Reliable, msg::sv::Call{c.entityID, c.appContact.playerName});
}
void ClAppContactButton::MessageAction() {
  const AppContactInfo& c = *appContactInfo;
  clManager().Send(Channel::Reliable, msg::sv::AppMessage{c.entityID, c.appContact.playerName});
}
void ClAppContactButton::BlockAction() {
  const AppContactInfo& c = *appContactInfo;
  clManager().Send(Channel::Reliable, msg::sv::AppAddBlocked{c.entityID, c.appContact.playerName});
}
void ClAppContactButton::RemoveContactAction() {
  const AppContactInfo& c = *appContactInfo;
  clManager().Send(Channel::Reliable,
                   msg::sv::AppRemoveContact{c.entityID, c.appContact.playerName});
}
void ClAppContactButton::RemoveBlockAction() {
  const AppContactInfo& c = *appContactInfo;
  clManager().Send(Channel::Reliable,
                   msg::sv::AppRemoveBlocked{c.entityID, c.appContact.playerName});
}

void ClAppCallButton::BuildTemplate(ui::Element& parent) {
  BuildRow(parent, "AppCallButton", true, [this] { Call(); });
  time = lineLabel;
}

void ClAppCallButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  appCallInfo = std::static_pointer_cast<AppCallInfo>(info);
  const AppCall& c = appCallInfo->appCall;
  nameLabel->SetText(c.playerName);
  time->SetText(Shown(c.time));
  time->color = c.status ? frames::kGreen : frames::kRed;
  LoadPicture(c.profileURL);
}

void ClAppCallButton::Call() {
  if (!ui || !appCallInfo) return;
  clManager().Send(Channel::Reliable,
                   msg::sv::Call{appCallInfo->entityID, appCallInfo->appCall.playerName});
}

std::string ClAppInboxButton::Preview(const std::string& text) {
  // Characters, not bytes: a cut never splits a letter.
  size_t count = 0, at = 0;
  // at moves from one lead byte to the next, with the step read from the lead's value: 1 below
  // 0x80, 2 below 0xE0, 3 below 0xF0, else 4. A letter stored as C3 A9 thus counts once and moves
  // at by 2. The limit is tested only while text remains: were it 3, "abcd" would give "abc.." and
  // "abc" would stay whole.
  for (; at < text.size(); ++count) {
    if (count == previewLimit) return text.substr(0, at) + "..";
    const auto lead = static_cast<unsigned char>(text[at]);
    at += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  }
  return text;
}

void ClAppInboxButton::BuildTemplate(ui::Element& parent) {
  BuildRow(parent, "AppInboxButton", true, [this] { OpenMessages(); });
  messageLabel = lineLabel;
  timeLabel = sideLabel;
  timeLabel->color = kGrey;
  // The same column as the time, moved down to the second line.
  unreadLabel = frames::Column(*buttonTransform, "Unread", 0.62f, 1);
  unreadLabel->anchoredPosition = {8, 26};
  unreadLabel->sizeDelta = {-12, -30};
  unreadLabel->color = {0.95f, 0.75f, 0.2f, 1};
}

void ClAppInboxButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  appInboxInfo = std::static_pointer_cast<AppInboxInfo>(info);
  const AppInbox& e = appInboxInfo->appInbox;
  nameLabel->SetText(e.playerName);
  // At zero the label keeps the blank text it was built with, so the row shows no count.
  if (e.unreadCount > 0) unreadLabel->SetText(std::to_string(e.unreadCount) + " new");
  timeLabel->SetText(Shown(e.time));
  messageLabel->SetText(Preview(e.preview));
  // The preview shares the line with the unread count.
  messageLabel->anchorMax = {0.62f, 1};
  LoadPicture(e.profileURL);
}

void ClAppInboxButton::OpenMessages() {
  if (!ui || !appInboxInfo) return;
  clManager().Send(Channel::Reliable,
                   msg::sv::AppMessage{appInboxInfo->entityID, appInboxInfo->appInbox.playerName});
}

void ClAppMessageButton::BuildTemplate(ui::Element& parent) {
  BuildRow(parent, "AppMessageButton", true, {});
  // A message row shows no name: its first line carries the time and its second the text, which
  // gets white in place of BuildRow's grey.
  timeLabel = nameLabel;
  timeLabel->color = kGrey;
  messageLabel = lineLabel;
  messageLabel->color = {1, 1, 1, 1};
}

void ClAppMessageButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  appMessageInfo = std::static_pointer_cast<AppMessageInfo>(info);
  // For a message lastSeen carries the time it was sent, already formatted by AppendMessage, so it
  // does not go through Shown again.
  timeLabel->SetText(appMessageInfo->appContact.lastSeen);
  messageLabel->SetText(appMessageInfo->message);
  const float shade = appMessageInfo->self ? ownShade : partnerShade;
  button->colorMultiplier = {shade, shade, shade, 1};
  LoadPicture(appMessageInfo->appContact.profileURL);
}

void ClAppServiceButton::BuildTemplate(ui::Element& parent) {
  BuildRow(parent, "AppServiceButton", false, [this] { Call(); });
  appServiceLabel = nameLabel;
  appServiceLabel->anchoredPosition = {8, 14};
}

void ClAppServiceButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  appServiceInfo = std::static_pointer_cast<AppServiceInfo>(info);
  if (!ui) return;
  // An index without a job leaves the label as it was built; a job without a readable jobName
  // gives a blank one.
  if (const engine::Json* job = clManager().Job(appServiceInfo->jobIndex))
    appServiceLabel->SetText(RecordString(*job, "jobName").value_or(""));
}

void ClAppServiceButton::Call() {
  if (!ui || !appServiceInfo) return;
  clManager().Send(Channel::Reliable, msg::sv::ServiceCall{appServiceInfo->jobIndex});
  // The request is sent before this, and nothing of the row is used after it: closing the menu may
  // take the row along.
  ui->DestroyCurrentMenu("");
}

void ClAppTransactionButton::BuildTemplate(ui::Element& parent) {
  BuildRow(parent, "AppTransactionButton", false, {});
  amountLabel = nameLabel;
  timeLabel = lineLabel;
}

void ClAppTransactionButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  appTransactionInfo = std::static_pointer_cast<AppTransactionInfo>(info);
  const AppTransaction& t = appTransactionInfo->transaction;
  amountLabel->SetText(std::to_string(t.amount));
  // Zero is drawn green like a gain; only a negative amount is red.
  amountLabel->color = t.amount < 0 ? frames::kRed : frames::kGreen;
  timeLabel->SetText(Shown(t.time));
}

// Screens.

void AppMenu::BuildTemplate() {
  // The subclass hooks HasBack, Title, ControlsHeight, FieldHint and BuildControls are called from
  // here, before Initialize has seen the arguments. Their answers must not depend on the records.
  frame = root->Add<ui::Element>("Phone");
  frame->anchorMin = frame->anchorMax = {0.5f, 0.5f};
  frame->sizeDelta = {380, 620};
  frame->background = kPhone;
  timeText = frame->Add<ui::Label>("Clock");
  timeText->SetFixed(14, 8, 240, 20);
  timeText->color = kGrey;
  auto* close = frame->Add<ui::Button>("Close", "X", [this] { CloseMenu(); });
  close->SetFixed(340, 6, 28, 24);
  if (HasBack()) {
    auto* back = frame->Add<ui::Button>("Back", "<", [this] { Back(); });
    back->SetFixed(10, 36, 40, 28);
  }
  titleText = frame->Add<ui::Label>("Title", Title());
  titleText->SetFixed(60, 38, 260, 24);
  titleText->centered = true;
  auto* scroll = frame->Add<ui::ScrollView>("Scroll");
  scroll->SetStretch(12);
  scroll->anchoredPosition = {12, 72};
  // The list leaves 12 at each side, 72 above it and 12 below it, plus what the controls take.
  // With controls 40 high it would be 620 - 84 - 40 = 496 high.
  scroll->sizeDelta = {-24, -84 - ControlsHeight()};
  contentPanel = scroll;
  if (const char* hint = FieldHint()) {
    submitInput = frames::BottomField(*frame);
    submitInput->placeholder = hint;
  }
  // Comes last because the subclasses build on what is made above: the inbox uses contentPanel,
  // and the banking screen changes submitInput, so it needs a FieldHint that is not null.
  BuildControls();
}

void AppMenu::Initialize(const PhoneArgs& args) {
  entityID = args.entityID;
  timeText->SetText(args.time);
  // Asked a second time because subclasses read their records before they call this, so a title
  // that depends on them is right only now.
  titleText->SetText(Title());
  // Comes after entityID is set, since FillButtons copies it into the rows.
  ListMenu::Initialize();
}

void AppMenu::Back() {
  // Going back asks the server for the earlier screen again; no old screen is kept here.
  // backTarget says which one, and AppMessageMenu sets it to the inbox.
  if (ui) SendAppRequest(clManager(), backTarget, entityID);
}

std::optional<std::string> AppMenu::TakeInput() {
  if (!submitInput) return std::nullopt;
  std::string text = submitInput->text();
  // Blank text stays in the field and the caller sends nothing. Other text is returned untrimmed
  // and the field is emptied, so submitting twice does not send it twice.
  if (Blank(text)) return std::nullopt;
  submitInput->SetText("");
  return text;
}

ClButton* AppsMenu::MakeButton(engine::GameObject& o) { return o.AddComponent<ClAppButton>(); }

void AppsMenu::FillButtons() {
  const ShEntity* phone = nullptr;
  // An id of 0 stands for the phone in the local player's hand, any other for the entity with that
  // id. Either lookup can come back null, and the screen then lists no apps. The rows get the id
  // as it came, 0 included.
  if (entityID != 0)
    phone = EntityCollections::FindByID(entityID);
  else if (const ShPlayer* me = ui ? clManager().myPlayer.Get() : nullptr)
    phone = me->curEquipable.Get();
  if (phone)
    for (AppIndex app : phone->availableApps) {
      // The list of apps does not offer itself.
      if (app == AppIndex::Apps) continue;
      auto info = NewInfo<AppInfo>();
      info->entityID = entityID;
      info->appIndex = app;
      CreateButton(info);
    }
  ListMenu::FillButtons();
}

ClButton* AppContactsMenu::MakeButton(engine::GameObject& o) {
  auto* b = o.AddComponent<ClAppContactButton>();
  // One row type serves both the contacts and the blocked screen, so each row is told which list
  // it stands in.
  b->appIndex = contactMenu ? AppIndex::Contacts : AppIndex::Blocked;
  return b;
}

void AppContactsMenu::Initialize(const PhoneArgs& args) {
  // FillButtons reads appContacts, so the list is filled before control passes to the base
  // Initialize. The other screens with records keep the same order.
  appContacts = ReadAppContacts(ParseRecords(args.records, true));
  AppMenu::Initialize(args);
}

void AppContactsMenu::FillButtons() {
  for (const AppContact& c : appContacts) {
    auto info = NewInfo<AppContactInfo>();
    info->entityID = entityID;
    info->appContact = c;
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

void AppContactsMenu::SubmitHandler() {
  auto text = TakeInput();
  if (!text) return;
  if (contactMenu)
    clManager().Send(Channel::Reliable, msg::sv::AppAddContact{entityID, *text});
  else
    clManager().Send(Channel::Reliable, msg::sv::AppAddBlocked{entityID, *text});
}

ClButton* AppCallsMenu::MakeButton(engine::GameObject& o) {
  return o.AddComponent<ClAppCallButton>();
}

void AppCallsMenu::Initialize(const PhoneArgs& args) {
  appCalls = ReadAppCalls(ParseRecords(args.records, true));
  AppMenu::Initialize(args);
}

void AppCallsMenu::FillButtons() {
  for (const AppCall& c : appCalls) {
    auto info = NewInfo<AppCallInfo>();
    info->entityID = entityID;
    info->appCall = c;
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

void AppCallsMenu::SubmitHandler() {
  if (auto text = TakeInput()) clManager().Send(Channel::Reliable, msg::sv::Call{entityID, *text});
}

ClButton* AppInboxMenu::MakeButton(engine::GameObject& o) {
  return o.AddComponent<ClAppInboxButton>();
}

void AppInboxMenu::BuildControls() {
  // The cast holds because AppMenu::BuildTemplate stores its ScrollView in contentPanel before it
  // calls BuildControls.
  bottomScrollRect = static_cast<ui::ScrollView*>(contentPanel);
  auto* readAll = frame->Add<ui::Button>("ReadAll", "Read all", [this] { ReadAll(); });
  readAll->anchorMin = readAll->anchorMax = {1, 1};
  readAll->pivot = {1, 1};
  // Measured up from the frame's bottom right corner: the button takes the strip from 50 to 80
  // above the bottom edge.
  readAll->anchoredPosition = {-12, -50};
  readAll->sizeDelta = {120, 30};
}

void AppInboxMenu::Initialize(const PhoneArgs& args) {
  appInbox = ReadAppInbox(ParseRecords(args.records, true));
  AppMenu::Initialize(args);
}

void AppInboxMenu::FillButtons() {
  for (const AppInbox& e : appInbox) {
    auto info = NewInfo<AppInboxInfo>();
    info->entityID = entityID;
    info->appInbox = e;
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

void AppInboxMenu::SubmitHandler() {
  if (auto text = TakeInput())
    clManager().Send(Channel::Reliable, msg::sv::AppMessage{entityID, *text});
}

void AppInboxMenu::ReadAll() {
  clManager().Send(Channel::Reliable, msg::sv::ReadAll{entityID});
  // Sets the unread count to zero at once, without waiting for an answer from the server.
  ui->UpdateMessages(0, false);
}

void AppInboxMenu::RefreshInbox(const std::string& sender, const std::string& profileURL,
                                const AppMessage& message) {
  // A message from the other side adds one unread, an own message none. The sender's old entry is
  // removed and its count carried over: with 3 unread, an incoming message makes a new entry with
  // 4. A sender not yet in the list starts at 1 or 0.
  int unread = message.self ? 0 : 1;
  for (size_t i = 0; i < appInbox.size(); ++i) {
    if (appInbox[i].playerName != sender) continue;
    unread += appInbox[i].unreadCount;
    appInbox.erase(appInbox.begin() + static_cast<std::ptrdiff_t>(i));
    // The same index serves both lists, so appInbox and buttonList must stay in the same order.
    // The test covers a record that has no button.
    if (i < buttonList.size()) {
      if (ClButton* b = buttonList[i].Get()) {
        // The row's element and its object are destroyed separately. The pointers are cleared in
        // between so that the component no longer refers to a destroyed element.
        if (b->buttonTransform) b->buttonTransform->Destroy();
        b->buttonTransform = nullptr;
        b->button = nullptr;
        gameObject()->scene()->Destroy(b->gameObject());
      }
      buttonList.erase(buttonList.begin() + static_cast<std::ptrdiff_t>(i));
    }
    break;
  }
  // The conversation moves to the end of the list, and the view is scrolled down to it.
  appInbox.push_back({sender, profileURL, unread, message.message, message.time});
  auto info = NewInfo<AppInboxInfo>();
  info->entityID = entityID;
  info->appInbox = appInbox.back();
  CreateButton(info);
  ScrollBottom();
}

ClButton* AppServicesMenu::MakeButton(engine::GameObject& o) {
  return o.AddComponent<ClAppServiceButton>();
}

void AppServicesMenu::FillButtons() {
  const engine::Json& jobs = clManager().jobs;
  // The first two jobs are no service.
  for (size_t i = 2; jobs.is_array() && i < jobs.size() && i <= 255; ++i) {
    auto info = NewInfo<AppServiceInfo>();
    info->jobIndex = static_cast<uint8_t>(i);
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

ClButton* AppBankingMenu::MakeButton(engine::GameObject& o) {
  return o.AddComponent<ClAppTransactionButton>();
}

void AppBankingMenu::BuildControls() {
  auto line = [this](const char* name, const char* caption, float y) {
    auto* l = frame->Add<ui::Label>(std::string(name) + "Caption", caption);
    l->anchorMin = l->anchorMax = {0, 1};
    l->pivot = {0, 1};
    l->anchoredPosition = {14, y};
    l->sizeDelta = {120, 24};
    l->color = kGrey;
    auto* v = frame->Add<ui::Label>(name);
    v->anchorMin = v->anchorMax = {0, 1};
    v->pivot = {0, 1};
    v->anchoredPosition = {130, y};
    v->sizeDelta = {200, 24};
    return v;
  };
  // Both offsets count up from the bottom edge, so Bank at 92 stands above Cash at 64; with a
  // height of 24 that leaves 4 between them.
  bankBalanceText = line("BankBalance", "Bank", -92);
  cashBalanceText = line("CashBalance", "Cash", -64);
  // The extra 180 makes room for the two buttons below, which span 12 to 92 and 98 to 178 from the
  // right edge.
  submitInput->sizeDelta = {-24 - 180, 30};
  submitInput->contentType = ui::TextField::IntegerNumber;
  auto* transfer = frame->Add<ui::Button>("Transfer", Title(), [this] { Transfer(); });
  auto* all = frame->Add<ui::Button>("TransferAll", "All", [this] { TransferAll(); });
  for (auto [b, x] : {std::pair{transfer, -98.0f}, std::pair{all, -12.0f}}) {
    b->anchorMin = b->anchorMax = {1, 1};
    b->pivot = {1, 1};
    b->anchoredPosition = {x, -12};
    b->sizeDelta = {80, 30};
  }
}

void AppBankingMenu::Initialize(const PhoneArgs& args) {
  bankBalance = args.balance;
  transactions = ReadAppTransactions(ParseRecords(args.records, true));
  AppMenu::Initialize(args);
  UpdateBalance();
}

void AppBankingMenu::FillButtons() {
  for (const AppTransaction& t : transactions) {
    auto info = NewInfo<AppTransactionInfo>();
    info->entityID = entityID;
    info->transaction = t;
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

void AppBankingMenu::UpdateBalance() {
  // The bank figure is the one stored from the arguments, while the cash is read from the local
  // player at each call. Without a local player the cash shows as $0.
  bankBalanceText->SetText("$" + std::to_string(bankBalance));
  const ShPlayer* me = ui ? clManager().myPlayer.Get() : nullptr;
  cashBalanceText->SetText("$" + std::to_string(me ? me->MyMoneyCount() : 0));
}

void AppBankingMenu::SendAmount(int32_t amount) {
  if (deposit)
    clManager().Send(Channel::Reliable, msg::sv::Deposit{entityID, amount});
  else
    clManager().Send(Channel::Reliable, msg::sv::Withdraw{entityID, amount});
}

void AppBankingMenu::Transfer() {
  if (auto text = TakeInput()) SendAmount(Util::TryParseInt(*text));
}

void AppBankingMenu::TransferAll() {
  const ShPlayer* me = clManager().myPlayer.Get();
  // A deposit sends all the cash the player holds now, a withdrawal the bank balance this screen
  // was given. With 300 in cash and 1200 in the bank, that is 300 or 1200.
  SendAmount(deposit ? (me ? me->MyMoneyCount() : 0) : bankBalance);
}

ClButton* AppMessageMenu::MakeButton(engine::GameObject& o) {
  return o.AddComponent<ClAppMessageButton>();
}

void AppMessageMenu::Initialize(const PhoneArgs& args) {
  backTarget = AppIndex::Inbox;
  bottomScrollRect = static_cast<ui::ScrollView*>(contentPanel);
  appMessages = ReadAppMessages(ParseRecords(args.records, false));
  // Passes on the unread count that came with this conversation's record; a record that does not
  // read passes the default count.
  if (ui) ui->UpdateMessages(appMessages.unreadCount, false);
  AppMenu::Initialize(args);
}

void AppMessageMenu::FillButtons() {
  // Stored messages take the same path as a single appended one, so both get the same time format
  // and picture.
  for (const AppMessage& m : appMessages.messages) AppendMessage(m);
  ListMenu::FillButtons();
}

void AppMessageMenu::AppendMessage(const AppMessage& message) {
  const ShPlayer* me = ui ? clManager().myPlayer.Get() : nullptr;
  auto info = NewInfo<AppMessageInfo>();
  info->entityID = entityID;
  // The contact is put together for the row: the name is the partner's even for an own message,
  // the picture is the local player's for an own message and the partner's otherwise, and lastSeen
  // holds the formatted time. With no local player an own message gets an empty URL.
  info->appContact = {appMessages.playerName,
                      message.self ? (me ? me->profile : std::string()) : appMessages.profileURL,
                      Shown(message.time)};
  info->self = message.self;
  info->message = message.message;
  CreateButton(info);
  ScrollBottom();
}

void AppMessageMenu::SubmitHandler() {
  // The message is only sent; no row is added for it here.
  if (auto text = TakeInput())
    clManager().Send(Channel::Reliable,
                     msg::sv::AppAddMessage{entityID, appMessages.playerName, *text});
}

// The call window.

void CallPanel::BuildTemplate() {
  root->anchorMin = root->anchorMax = {1, 0.5f};
  root->pivot = {1, 0.5f};
  root->anchoredPosition = {-16, 0};
  root->sizeDelta = {260, 140};
  root->background = kPhone;
  playerText = root->Add<ui::Label>("Player");
  playerText->SetFixed(12, 12, 236, 24);
  playerText->centered = true;
  timerText = root->Add<ui::Label>("Timer", "0");
  timerText->SetFixed(12, 42, 236, 24);
  timerText->centered = true;
  timerText->color = kGrey;
  acceptButton = root->Add<ui::Button>("Accept", "Accept", [this] { Accept(); });
  acceptButton->SetFixed(12, 90, 112, 36);
  acceptButton->colorMultiplier = {0.6f, 1, 0.6f, 1};
  rejectButton = root->Add<ui::Button>("Reject", "Reject", [this] { Reject(); });
  rejectButton->SetFixed(136, 90, 112, 36);
  rejectButton->colorMultiplier = {1, 0.6f, 0.6f, 1};
}

void CallPanel::Initialize(InterfaceManager* ui, ShPlayer* otherPlayer, bool incoming) {
  manager = ui;
  playerText->SetText(otherPlayer ? otherPlayer->username : std::string("Unknown"));
  // The timer counts from here, whether or not the call has been accepted; Accepted does not
  // restart it.
  startTime = engine::Time::Get().RealtimeNow();
  // The caller has nothing to accept, and this also turns off the Insert key in Update.
  if (!incoming) acceptButton->interactable = false;
}

void CallPanel::Accept() {
  if (!manager || !acceptButton->interactable) return;
  manager->clManager().Send(Channel::Reliable, msg::sv::CallAccept{});
  // Disabled once sent, so a second click or key press sends nothing. Reject stays available, to
  // end the call after it was accepted.
  acceptButton->interactable = false;
}

void CallPanel::Reject() {
  if (!manager || !rejectButton->interactable) return;
  manager->clManager().Send(Channel::Reliable, msg::sv::CallReject{});
  // A rejected call can be neither accepted nor rejected again. The panel stays open; this only
  // sends the answer.
  acceptButton->interactable = false;
  rejectButton->interactable = false;
}

void CallPanel::Accepted() {
  // The status text takes the place of the player's name.
  playerText->SetText(kActiveText);
  acceptButton->interactable = false;
}

void CallPanel::Update() {
  if (!manager || !root) return;
  // Never below zero, even if the clock reads earlier than startTime. Whole seconds are shown
  // rounded down, so 12.9 reads "12".
  const double seconds = std::max(0.0, engine::Time::Get().RealtimeNow() - startTime);
  timerText->SetText(std::to_string(static_cast<long long>(std::floor(seconds))));
  const engine::InputState* in = manager->input();
  if (!in) return;
  // Testing interactable here, and not just inside Accept, lets Delete through when Insert is
  // pressed in the same frame on a call that cannot be accepted. When both are possible, accepting
  // wins.
  if (in->GetKeyDown(engine::Key::Insert) && acceptButton->interactable)
    Accept();
  else if (in->GetKeyDown(engine::Key::Delete) && rejectButton->interactable)
    Reject();
}

}  // namespace qw
