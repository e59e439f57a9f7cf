// The phone's screens and the call window. Every screen is drawn from what
// the server sent for it (its records as JSON, read here: an entry that
// misses a member or whose time does not read is logged and left out) and
// keeps nothing once the next screen replaces it; every control is one
// request. The entity is the device whose apps are used (0: the phone in
// the local player's hands). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ClientInterface.h"
#include "client/interface/GameMenu.h"
#include "client/interface/Panel.h"
#include "engine/io/Json.h"
#include "foundation/Enums.h"

namespace qw {

class ShPlayer;

// The records of the screens, times kept as the server wrote them (their
// offset is the clock they are shown on).
struct AppContact {
  std::string playerName, profileURL, lastSeen;
};
struct AppCall {
  std::string playerName, profileURL;
  bool status = false;
  std::string time;
};
struct AppInbox {
  std::string playerName, profileURL;
  int unreadCount = 0;
  std::string preview, time;
};
struct AppMessage {
  bool self = false;
  std::string time, message;
};
struct AppMessages {
  std::string playerName, profileURL;
  int unreadCount = 0;
  std::vector<AppMessage> messages;
};
struct AppTransaction {
  int amount = 0;
  std::string time;
};

std::vector<AppContact> ReadAppContacts(const engine::Json& list);
std::vector<AppCall> ReadAppCalls(const engine::Json& list);
std::vector<AppInbox> ReadAppInbox(const engine::Json& list);
std::vector<AppTransaction> ReadAppTransactions(const engine::Json& list);
// None when the record is not one.
std::optional<AppMessage> ReadAppMessage(const engine::Json& record);
AppMessages ReadAppMessages(const engine::Json& record);

// The request that asks for the screen of each app.
void SendAppRequest(ClManager& manager, AppIndex app, int32_t entityID);
// The name of an app as its button shows it.
const char* AppName(AppIndex app);

struct AppInfo : ButtonInfo {
  int32_t entityID = 0;
  AppIndex appIndex = AppIndex::Apps;
};
struct AppContactInfo : ButtonInfo {
  int32_t entityID = 0;
  AppContact appContact;
};
// Its contact carries the partner, the picture to show and, as lastSeen,
// the message's time as shown.
struct AppMessageInfo : AppContactInfo {
  bool self = false;
  std::string message;
};
struct AppCallInfo : ButtonInfo {
  int32_t entityID = 0;
  AppCall appCall;
};
struct AppInboxInfo : ButtonInfo {
  int32_t entityID = 0;
  AppInbox appInbox;
};
struct AppTransactionInfo : ButtonInfo {
  int32_t entityID = 0;
  AppTransaction transaction;
};
struct AppServiceInfo : ButtonInfo {
  uint8_t jobIndex = 0;
};

// A phone list row: a picture, a name and a second line.
class ClAppRow : public ClButton, public ClientReach {
 public:
  ui::Image* profileImage = nullptr;
  ui::Label* nameLabel = nullptr;
  ui::Label* lineLabel = nullptr;
  ui::Label* sideLabel = nullptr;

 protected:
  // The row with or without a picture; its click does `click`.
  void BuildRow(ui::Element& parent, const char* name, bool picture, std::function<void()> click);
  void LoadPicture(const std::string& url);
};

class ClAppButton : public ClAppRow {
 public:
  std::shared_ptr<AppInfo> appInfo;
  ui::Label* appLabel = nullptr;
  ui::Image* appImage = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void OpenApp();
};

class ClAppContactButton : public ClAppRow {
 public:
  std::shared_ptr<AppContactInfo> appContactInfo;
  // Contacts or Blocked: which of the actions the row offers.
  AppIndex appIndex = AppIndex::Contacts;
  ui::Label* lastSeen = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void RefreshActions() override;
  bool ContactsTest() const { return appIndex == AppIndex::Contacts; }
  bool BlockTest() const { return appIndex == AppIndex::Blocked; }
  void CallAction();
  void MessageAction();
  void BlockAction();
  void RemoveContactAction();
  void RemoveBlockAction();
};

class ClAppCallButton : public ClAppRow {
 public:
  std::shared_ptr<AppCallInfo> appCallInfo;
  ui::Label* time = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void Call();
};

class ClAppInboxButton : public ClAppRow {
 public:
  static constexpr size_t previewLimit = 32;
  std::shared_ptr<AppInboxInfo> appInboxInfo;
  ui::Label* unreadLabel = nullptr;
  ui::Label* timeLabel = nullptr;
  ui::Label* messageLabel = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  void OpenMessages();
  // The first previewLimit characters and ".." when the text is longer.
  static std::string Preview(const std::string& text);
};

class ClAppMessageButton : public ClAppRow {
 public:
  static constexpr float ownShade = 0.5f, partnerShade = 0.8f;
  std::shared_ptr<AppMessageInfo> appMessageInfo;
  ui::Label* timeLabel = nullptr;
  ui::Label* messageLabel = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
};

class ClAppServiceButton : public ClAppRow {
 public:
  std::shared_ptr<AppServiceInfo> appServiceInfo;
  ui::Label* appServiceLabel = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
  // Calls the job's players and closes the phone.
  void Call();
};

class ClAppTransactionButton : public ClAppRow {
 public:
  std::shared_ptr<AppTransactionInfo> appTransactionInfo;
  ui::Label* amountLabel = nullptr;
  ui::Label* timeLabel = nullptr;
  void BuildTemplate(ui::Element& parent) override;
  void Initialize(std::shared_ptr<ButtonInfo> info) override;
};

// The base of the screens: the phone's frame with its clock, the screen's
// title, a back control to backTarget and, for the screens that have one,
// a text field along the bottom whose Enter sends the screen's request.
class AppMenu : public GameListMenu {
 public:
  int32_t entityID = 0;
  ui::Label* timeText = nullptr;
  ui::Label* titleText = nullptr;
  ui::Element* frame = nullptr;
  AppIndex backTarget = AppIndex::Apps;

  void BuildTemplate() override;
  virtual void Initialize(const PhoneArgs& args);
  void Back();
  // The field's text when it is not blank (and the field emptied).
  std::optional<std::string> TakeInput();

 protected:
  // The screen's title, whether it has a back control and a field (with
  // its hint), and its own controls.
  virtual std::string Title() const = 0;
  virtual bool HasBack() const { return true; }
  virtual const char* FieldHint() const { return nullptr; }
  virtual void BuildControls() {}
  // Pixels the list leaves free at the bottom.
  virtual float ControlsHeight() const { return FieldHint() ? 44 : 0; }
  template <class Info>
  std::shared_ptr<Info> NewInfo() {
    auto info = std::make_shared<Info>();
    info->parent = contentPanel;
    return info;
  }
};

class AppsMenu : public AppMenu {
 public:
  void FillButtons() override;

 protected:
  std::string Title() const override { return "Apps"; }
  bool HasBack() const override { return false; }
  ClButton* MakeButton(engine::GameObject& object) override;
};

class AppContactsMenu : public AppMenu {
 public:
  std::vector<AppContact> appContacts;
  bool contactMenu = true;
  void Initialize(const PhoneArgs& args) override;
  void FillButtons() override;
  // Adds the typed name or ID to the contacts or the blocked list.
  void SubmitHandler() override;

 protected:
  std::string Title() const override { return contactMenu ? "Contacts" : "Blocked"; }
  const char* FieldHint() const override { return "Add name or ID"; }
  ClButton* MakeButton(engine::GameObject& object) override;
};

class AppBlockedMenu final : public AppContactsMenu {
 public:
  AppBlockedMenu() { contactMenu = false; }
};

class AppCallsMenu : public AppMenu {
 public:
  std::vector<AppCall> appCalls;
  void Initialize(const PhoneArgs& args) override;
  void FillButtons() override;
  void SubmitHandler() override;

 protected:
  std::string Title() const override { return "Calls"; }
  const char* FieldHint() const override { return "Call name"; }
  ClButton* MakeButton(engine::GameObject& object) override;
};

class AppInboxMenu : public AppMenu {
 public:
  std::vector<AppInbox> appInbox;
  void Initialize(const PhoneArgs& args) override;
  void FillButtons() override;
  // Starts or opens the conversation with the typed name.
  void SubmitHandler() override;
  void ReadAll();
  // A message of a conversation arrived: its entry goes to the end, its
  // unread count raised by one unless the player wrote it.
  void RefreshInbox(const std::string& sender, const std::string& profileURL,
                    const AppMessage& message);

 protected:
  std::string Title() const override { return "Inbox"; }
  const char* FieldHint() const override { return "Message name"; }
  float ControlsHeight() const override { return 84; }
  void BuildControls() override;
  ClButton* MakeButton(engine::GameObject& object) override;
};

class AppServicesMenu : public AppMenu {
 public:
  void FillButtons() override;

 protected:
  std::string Title() const override { return "Services"; }
  ClButton* MakeButton(engine::GameObject& object) override;
};

class AppBankingMenu : public AppMenu {
 public:
  ui::Label* bankBalanceText = nullptr;
  ui::Label* cashBalanceText = nullptr;
  int32_t bankBalance = 0;
  std::vector<AppTransaction> transactions;
  bool deposit = true;
  void Initialize(const PhoneArgs& args) override;
  void FillButtons() override;
  void UpdateBalance();
  void SubmitHandler() override { Transfer(); }
  // The typed amount (0 when it is not a number).
  void Transfer();
  // Deposit: the cash carried; withdraw: the balance shown.
  void TransferAll();

 protected:
  std::string Title() const override { return deposit ? "Deposit" : "Withdraw"; }
  const char* FieldHint() const override { return "Amount"; }
  float ControlsHeight() const override { return 124; }
  void BuildControls() override;
  ClButton* MakeButton(engine::GameObject& object) override;

 private:
  void SendAmount(int32_t amount);
};

class AppWithdrawMenu final : public AppBankingMenu {
 public:
  AppWithdrawMenu() { deposit = false; }
};

class AppMessageMenu : public AppMenu {
 public:
  AppMessages appMessages;
  void Initialize(const PhoneArgs& args) override;
  void FillButtons() override;
  void AppendMessage(const AppMessage& message);
  // Sends the typed message; it shows when the server sends it back.
  void SubmitHandler() override;

 protected:
  std::string Title() const override { return appMessages.playerName; }
  const char* FieldHint() const override { return "Message"; }
  ClButton* MakeButton(engine::GameObject& object) override;
};

// The call window: the other player's name (then "Active (push-to-talk)"),
// the seconds since it opened, accept (Insert) and reject (Delete). It
// stays until the server ends the call.
class CallPanel : public Panel {
 public:
  static constexpr const char* kActiveText = "Active (push-to-talk)";
  InterfaceManager* manager = nullptr;
  ui::Label* playerText = nullptr;
  ui::Label* timerText = nullptr;
  ui::Button* acceptButton = nullptr;
  ui::Button* rejectButton = nullptr;
  double startTime = 0;

  void BuildTemplate() override;
  // A player the client does not know shows as "Unknown"; the call can
  // still be answered or refused.
  void Initialize(InterfaceManager* ui, ShPlayer* otherPlayer, bool incoming);
  void Accept();
  void Reject();
  void Accepted();

 protected:
  void Update() override;
};

}  // namespace qw
