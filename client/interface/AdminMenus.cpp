/*
 * Shows player, join record and ban record rows with their menus, and turns clicks into reliable
 * messages to the server. A list menu's FillButtons wraps each player or record in a shared info
 * object and passes it to CreateButton; the row's Initialize casts that info back to its own type
 * and fills the labels. RefreshActions then supplies the row's action menu with pairs of a test
 * and an action. Actions that need a reason open a second menu, whose confirm button sends the
 * message. Players are held by handle and resolved again at each use, so an action on a player who
 * is gone sends nothing.
 */
#include "client/interface/AdminMenus.h"

#include <algorithm>

#include "client/ClManager.h"
#include "client/ClPlayer.h"
#include "client/interface/InterfaceManager.h"
#include "client/interface/MenuFrames.h"
#include "client/interface/RecordTime.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/Util.h"
#include "foundation/messages/ToServerAdmin.h"
#include "foundation/messages/ToServerVotes.h"

namespace qw {

namespace {

// The vote kind of a kick vote.
constexpr uint8_t kKickVote = 1;

// The message is dropped when the row has no interface, because clManager() is reached only after
// that test. The parameter is generic so that one helper serves each message type.
void Send(ClientReach& reach, const auto& message) {
  if (reach.ui) reach.clManager().Send(Channel::Reliable, message);
}

}  // namespace

// Records.

std::vector<JoinRecord> ReadJoinRecords(const engine::Json& list) {
  // Anything but an array, such as a null value before a list has arrived, gives an empty result.
  // A bad entry costs only itself: three entries with an unreadable second one give two records,
  // in their received order.
  std::vector<JoinRecord> out;
  if (!list.is_array()) return out;
  for (const engine::Json& e : list) {
    auto name = RecordString(e, "username"), ip = RecordString(e, "IP"),
         time = RecordString(e, "time");
    // The missing-member tests come first because the time is dereferenced in the last one.
    // Testing the format here means that rows built from these records have a time they can show.
    if (!name || !ip || !time || !FormatRecordTime(*time)) {
      engine::Log::Error("[CLIENT] A player record does not read: {0}", e.dump());
      continue;
    }
    out.push_back({*name, *ip, *time});
  }
  return out;
}

// Works like ReadJoinRecords, but the keys are spelled differently: "Username" and "Time" here,
// "username" and "time" there. JSON keys are case-sensitive, so the two sets can't be swapped.
std::vector<BanRecord> ReadBanRecords(const engine::Json& list) {
  std::vector<BanRecord> out;
  if (!list.is_array()) return out;
  for (const engine::Json& e : list) {
    auto ip = RecordString(e, "IP"), name = RecordString(e, "Username"),
         reason = RecordString(e, "Reason"), time = RecordString(e, "Time");
    if (!ip || !name || !reason || !time || !FormatRecordTime(*time)) {
      engine::Log::Error("[CLIENT] A ban record does not read: {0}", e.dump());
      continue;
    }
    out.push_back({*ip, *name, *reason, *time});
  }
  return out;
}

// Player rows.

void ClPlayerButton::BuildTemplate(ui::Element& parent) {
  // The row is 44 high and the picture 36, centred on the left edge, which leaves 4 above and
  // below. The picture ends at x = 42; on a row 600 wide the ID column starts at 0.08 * 600 = 48,
  // just past it.
  buttonTransform = frames::Row(parent, "PlayerButton", 44, button);
  button->onClick.push_back([this] { ShowActionMenu(); });
  profileImage = buttonTransform->Add<ui::Image>("Profile", ui::Color{0.2f, 0.22f, 0.26f, 1});
  profileImage->anchorMin = profileImage->anchorMax = {0, 0.5f};
  profileImage->pivot = {0, 0.5f};
  profileImage->anchoredPosition = {6, 0};
  profileImage->sizeDelta = {36, 36};
  // Keeps the picture from taking the pointer, so a click on it still reaches the row's button.
  profileImage->raycastTarget = false;
  idLabel = frames::Column(*buttonTransform, "ID", 0.08f, 0.2f);
  nameLabel = frames::Column(*buttonTransform, "Name", 0.2f, 0.62f);
  jobLabel = frames::Column(*buttonTransform, "Job", 0.62f, 1);
}

// Null before Initialize and again once the handle no longer resolves, so callers test the result
// each time instead of storing it.
ShPlayer* ClPlayerButton::player() const { return playerInfo ? playerInfo->player.Get() : nullptr; }

void ClPlayerButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  // The cast is unchecked: these rows must be given a PlayerInfo, which is what
  // PlayersMenu::FillButtons creates.
  playerInfo = std::static_pointer_cast<PlayerInfo>(info);
  ShPlayer* p = player();
  // A player already gone leaves the labels as built; PlayersMenu::Update then removes the row.
  if (!p) return;
  idLabel->SetText(std::to_string(p->ID));
  nameLabel->SetText(p->displayName);
  if (ui) {
    ClManager& m = clManager();
    const auto* cl = dynamic_cast<ClPlayer*>(p->clEntity);
    // Stays -1 when the entity has no ClPlayer behind it. The name and the colour are each set
    // only if their lookup succeeds, otherwise the label keeps its template look.
    const int job = cl ? cl->jobIndex : -1;
    if (const engine::Json* j = m.Job(job))
      if (auto name = RecordString(*j, "jobName")) jobLabel->SetText(*name);
    if (engine::Color c; m.JobColor(job, 1, c)) jobLabel->color = {c.r, c.g, c.b, c.a};
    m.GetProfileImage(profileImage, p->profile);
  }
  if (Self()) idLabel->color = nameLabel->color = kOwnRowColor;
}

// False without an interface or a player, so such a row is never treated as the local player's
// own.
bool ClPlayerButton::Self() const {
  return ui && player() && clManager().myPlayer.Get() == player();
}

// With notSelf set, the permission alone is not enough on the own row. For example, KickTest
// passes true and fails there, while HealTest passes false and lets a permitted player heal
// themselves.
bool ClPlayerButton::Allowed(PermEnum p, bool notSelf) const {
  return ui && clManager().HasPermissionClient(p) && !(notSelf && Self());
}

// The template argument picks the message, which must be constructible from the player's ID alone.
// The player is resolved at the moment of the click, not when the action menu was opened.
template <class M>
void ClPlayerButton::SendAbout() {
  if (ShPlayer* p = player()) Send(*this, M{p->ID});
}

// Only appends to the actions and clears nothing itself. The callbacks capture this row, so they
// may run only while it exists.
void ClPlayerButton::RefreshActions() {
  using B = ButtonIndex;
  // A null test leaves the callback default-constructed, meaning that the action has no condition;
  // the two copy actions use this. The member pointer is captured by value because this helper's
  // locals are gone when the test runs.
  auto add = [this](bool (ClPlayerButton::*test)() const, std::function<void()> action) {
    MyCallbackReturnBool t;
    if (test) t = MyCallbackReturnBool([this, test] { return (this->*test)(); });
    actions->emplace_back(B::PlayerButton, t, MyCallback<>(std::move(action)));
  };
  add(&ClPlayerButton::VoteKickTest, [this] { VoteKickAction(); });
  add(&ClPlayerButton::KickTest, [this] { KickAction(); });
  add(&ClPlayerButton::BanTest, [this] { BanAction(); });
  add(&ClPlayerButton::RestrainTest, [this] { SendAbout<msg::sv::Restrain>(); });
  add(&ClPlayerButton::TeleportTest, [this] { SendAbout<msg::sv::Teleport>(); });
  add(&ClPlayerButton::SummonTest, [this] { SendAbout<msg::sv::Summon>(); });
  add(&ClPlayerButton::RemoveJobTest, [this] { SendAbout<msg::sv::RemoveJob>(); });
  add(&ClPlayerButton::HealTest, [this] { SendAbout<msg::sv::Heal>(); });
  add(&ClPlayerButton::ClearCrimesTest, [this] { SendAbout<msg::sv::ClearCrimes>(); });
  add(&ClPlayerButton::SpectateTest, [this] { SendAbout<msg::sv::Spectate>(); });
  add(nullptr, [this] { CopyUsernameAction(); });
  add(nullptr, [this] { CopyIDAction(); });
}

void ClPlayerButton::VoteKickAction() {
  if (ShPlayer* p = player()) Send(*this, msg::sv::StartVote{kKickVote, p->ID});
}

void ClPlayerButton::KickAction() {
  // Nothing is sent yet: the kick needs a reason, so the player is handed to a menu that asks for
  // it.
  if (ui && player()) ui->ShowMenu<PlayerKickMenu>("playerKickMenu", player());
}

void ClPlayerButton::BanAction() {
  if (ui && player()) ui->ShowMenu<PlayerBanMenu>("playerBanMenu", player());
}

void ClPlayerButton::CopyUsernameAction() {
  // This is the account name, which can differ from the displayName the row shows.
  if (ShPlayer* p = player()) Util::CopyToClipboard(p->username);
}

void ClPlayerButton::CopyIDAction() {
  if (ShPlayer* p = player()) Util::CopyToClipboard(std::to_string(p->ID));
}

// The player list.

void PlayersMenu::BuildTemplate() {
  ui::Label* title = nullptr;
  contentPanel = frames::List(*frames::Frame(*this, "Players", 620, 480, title));
}

ClButton* PlayersMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClPlayerButton>();
}

// Each row gets its own info object, and contentPanel must already exist as the parent. The base
// fill runs last, when the rows have been created.
void PlayersMenu::FillButtons() {
  for (ShPlayer* p : EntityCollections::Humans()) {
    auto info = std::make_shared<PlayerInfo>();
    info->parent = contentPanel;
    info->player = p;
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

// Walks from the last entry down, so an erase shifts only entries already visited: with matches at
// 1 and 2, entry 2 goes first and index 1 still names the same row. Entries that no longer resolve
// to a player row are erased as well.
void PlayersMenu::ClearButtons(ShPlayer& player) {
  for (size_t i = buttonList.size(); i-- > 0;) {
    auto* row = dynamic_cast<ClPlayerButton*>(buttonList[i].Get());
    if (row && row->player() != &player) continue;
    if (row) {
      // The row's visible element is destroyed separately from its game object. Clearing both
      // pointers leaves the row without a reference into the destroyed element for as long as it
      // still exists.
      if (row->buttonTransform) row->buttonTransform->Destroy();
      row->buttonTransform = nullptr;
      row->button = nullptr;
      gameObject()->scene()->Destroy(row->gameObject());
    }
    buttonList.erase(buttonList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Does the same removal as ClearButtons, but for rows whose player handle no longer resolves, so
// the list needs no notice that a player left. Rows with a living player are kept.
void PlayersMenu::Update() {
  for (size_t i = buttonList.size(); i-- > 0;) {
    auto* row = dynamic_cast<ClPlayerButton*>(buttonList[i].Get());
    if (row && row->player()) continue;
    if (row) {
      if (row->buttonTransform) row->buttonTransform->Destroy();
      row->buttonTransform = nullptr;
      row->button = nullptr;
      gameObject()->scene()->Destroy(row->gameObject());
    }
    buttonList.erase(buttonList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Kick and ban menus.

void PlayerMenu::BuildTemplate() {
  // The title starts empty because the name is known only in Initialize. The confirm button ends
  // at 278 + 130 = 408, in line with the reason field's right edge at 12 + 396.
  ui::Element* frame = frames::Frame(*this, "", 420, 150, title);
  auto* hint = frame->Add<ui::Label>("Hint", "Reason");
  hint->SetFixed(12, 44, 396, 20);
  hint->color = {0.7f, 0.7f, 0.7f, 1};
  reasonInput = frame->Add<ui::TextField>("Reason");
  reasonInput->SetFixed(12, 66, 396, 30);
  // ConfirmText and Confirm are virtual, so this one layout serves both kicking and banning. The
  // derived class supplies the label now and the action at the click.
  auto* confirm = frame->Add<ui::Button>("Confirm", ConfirmText(), [this] { Confirm(); });
  confirm->SetFixed(278, 106, 130, 32);
  reasonInput->defaultButton = confirm;
}

// Needs the title and the field from BuildTemplate. A null target leaves the title empty, and
// Update then closes the menu.
void PlayerMenu::Initialize(ShPlayer* target) {
  Menu::Initialize();
  targetPlayer = target;
  if (target) title->SetText(target->username);
  canvas().SetSelected(reasonInput);
}

void PlayerMenu::Update() {
  // The root test limits the closing to a menu that still has its elements, so a further update
  // after the closing does nothing.
  if (!targetPlayer.Get() && root) DestroyMenu(false);
}

// Doesn't close the menu itself; PlayerMenu::Update does so when the target handle stops
// resolving. An empty reason is sent as it is.
void PlayerKickMenu::Kick() {
  if (ShPlayer* p = targetPlayer.Get()) {
    const std::string reason = reasonInput->text();
    clManager().Send(Channel::Reliable, msg::sv::Kick{p->ID, reason});
  }
}

void PlayerBanMenu::Ban() {
  if (ShPlayer* p = targetPlayer.Get()) {
    const std::string reason = reasonInput->text();
    clManager().Send(Channel::Reliable, msg::sv::Ban{p->ID, reason});
  }
  // Outside the condition, so the menu closes at once even if the player left before the click and
  // nothing was sent.
  DestroyMenu(false);
}

// Commands.

void CommandsMenu::BuildTemplate() {
  ui::Label* title = nullptr;
  ui::Element* frame = frames::Frame(*this, "Commands", 320, 440, title);
  float y = 46;
  // Each call places a button and moves y down by 42, so the order of the calls is the order on
  // screen. The ninth button lands at 46 + 8 * 42 = 382 in a frame 440 high; a tenth would start
  // at 424. The click handler copies op, since it outlives this function.
  auto add = [&](const char* name, const char* text, void (CommandsMenu::*op)()) {
    auto* b = AddButton(
        *frame, name, text, [this, op] { (this->*op)(); }, y);
    y += 42;
    return b;
  };
  helpButton = add("Help", "Help", &CommandsMenu::Help);
  pingButton = add("Ping", "Ping", &CommandsMenu::Ping);
  pingAllButton = add("PingAll", "Ping all", &CommandsMenu::PingAll);
  saveAllButton = add("SaveAll", "Save all", &CommandsMenu::SaveAll);
  timeScaleButton = add("TimeScale", "Time scale", &CommandsMenu::TimeScaleMenu);
  playerRecordsButton = add("PlayerRecords", "Player records", &CommandsMenu::PlayerRecordsMenu);
  banRecordsButton = add("BanRecords", "Ban records", &CommandsMenu::BanRecordsMenu);
  stopServerButton = add("StopServer", "Stop server", &CommandsMenu::StopServer);
  godModeButton = add("GodMode", "God mode", &CommandsMenu::GodMode);
}

// Buttons without permission are disabled rather than hidden, which keeps the layout fixed. Help
// and Ping are not touched, so they need no permission here. The permissions are read once, at
// opening.
void CommandsMenu::Initialize() {
  Menu::Initialize();
  const ClManager& m = clManager();
  pingAllButton->interactable = m.HasPermissionClient(PermEnum::PingAll);
  saveAllButton->interactable = m.HasPermissionClient(PermEnum::Save);
  timeScaleButton->interactable = m.HasPermissionClient(PermEnum::TimeScale);
  playerRecordsButton->interactable = m.HasPermissionClient(PermEnum::PlayerRecords);
  banRecordsButton->interactable = m.HasPermissionClient(PermEnum::BanRecords);
  stopServerButton->interactable = m.HasPermissionClient(PermEnum::StopServer);
  godModeButton->interactable = m.HasPermissionClient(PermEnum::GodMode);
}

// Serves commands without arguments: M must be constructible from empty braces. The message goes
// out before the menu is torn down.
template <class M>
void CommandsMenu::SendAndClose() {
  clManager().Send(Channel::Reliable, M{});
  DestroyMenu(false);
}

void CommandsMenu::Help() { SendAndClose<msg::sv::Help>(); }
void CommandsMenu::Ping() { SendAndClose<msg::sv::Ping>(); }
void CommandsMenu::PingAll() { SendAndClose<msg::sv::PingAll>(); }
void CommandsMenu::SaveAll() { SendAndClose<msg::sv::SaveAll>(); }
// The qw:: prefix is required: inside this class the plain name TimeScaleMenu means the member
// function, which hides the class. Unlike its neighbours, this command sends nothing yet, as the
// value is still to be typed.
void CommandsMenu::TimeScaleMenu() { ui->ShowMenu<qw::TimeScaleMenu>("timeScaleMenu"); }
// Only requests the list from the server. The menu class of the same name is not opened here; it
// reads its rows from the client manager's playerRecords when it is filled. BanRecordsMenu below
// follows the same pattern with banRecords.
void CommandsMenu::PlayerRecordsMenu() { SendAndClose<msg::sv::PlayerRecords>(); }
void CommandsMenu::BanRecordsMenu() { SendAndClose<msg::sv::BanRecords>(); }
void CommandsMenu::StopServer() { SendAndClose<msg::sv::StopServer>(); }
void CommandsMenu::GodMode() { SendAndClose<msg::sv::GodMode>(); }

void TimeScaleMenu::BuildTemplate() {
  ui::Label* title = nullptr;
  ui::Element* frame = frames::Frame(*this, "Time scale", 360, 130, title);
  inputField = frame->Add<ui::TextField>("Input");
  inputField->SetFixed(12, 48, 336, 30);
  inputField->contentType = ui::TextField::DecimalNumber;
  // Names the field as the menu's submit input. SubmitHandler and the Set button both end in
  // SendTimeScale, so the two ways of confirming behave alike.
  submitInput = inputField;
  auto* set = frame->Add<ui::Button>("Set", "Set", [this] { SendTimeScale(); });
  set->SetFixed(218, 88, 130, 32);
}

void TimeScaleMenu::Initialize() {
  Menu::Initialize();
  canvas().SetSelected(inputField);
}

void TimeScaleMenu::SendTimeScale() {
  // The text is read before DestroyMenu because the field belongs to the menu being closed.
  clManager().Send(Channel::Reliable, msg::sv::TimeScale{Util::TryParseFloat(inputField->text())});
  DestroyMenu(false);
}

// Join records.

void ClPlayerRecordButton::BuildTemplate(ui::Element& parent) {
  buttonTransform = frames::Row(parent, "PlayerRecordButton", 34, button);
  button->onClick.push_back([this] { ShowActionMenu(); });
  // Each column starts where the previous one ends (0.4, then 0.7), so a change to one boundary
  // has to be made in both neighbours.
  nameLabel = frames::Column(*buttonTransform, "Name", 0, 0.4f);
  ipLabel = frames::Column(*buttonTransform, "IP", 0.4f, 0.7f);
  timeLabel = frames::Column(*buttonTransform, "Time", 0.7f, 1);
}

void ClPlayerRecordButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  // Unchecked cast: the info must be a PlayerRecordInfo, as made by
  // PlayerRecordsMenu::FillButtons. Holding the shared pointer keeps the record alive for the
  // later ban action.
  recordInfo = std::static_pointer_cast<PlayerRecordInfo>(info);
  const JoinRecord& r = recordInfo->playerRecord;
  nameLabel->SetText(r.username);
  ipLabel->SetText(r.IP);
  timeLabel->SetText(FormatRecordTime(r.time).value_or(""));
}

bool ClPlayerRecordButton::BanRecordTest() const {
  return ui && clManager().HasPermissionClient(PermEnum::BanAccount);
}

// The test and the action both read the row when called, so the permission is the one held at that
// moment, not the one held when the entry was added.
void ClPlayerRecordButton::RefreshActions() {
  actions->emplace_back(ButtonIndex::PlayerRecord,
                        MyCallbackReturnBool([this] { return BanRecordTest(); }),
                        MyCallback<>([this] { BanRecordAction(); }));
}

void ClPlayerRecordButton::BanRecordAction() {
  if (ui) ui->ShowMenu<PlayerBanRecordMenu>("playerBanRecordMenu", recordInfo->playerRecord);
}

void PlayerRecordsMenu::BuildTemplate() {
  ui::Label* title = nullptr;
  contentPanel = frames::List(*frames::Frame(*this, "Player records", 620, 480, title));
}

ClButton* PlayerRecordsMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClPlayerRecordButton>();
}

void PlayerRecordsMenu::FillButtons() {
  // Parses the client manager's stored list anew at each fill. The records are temporary copies,
  // so moving them into the infos leaves the stored list unchanged.
  for (JoinRecord& r : ReadJoinRecords(clManager().playerRecords)) {
    auto info = std::make_shared<PlayerRecordInfo>();
    info->parent = contentPanel;
    info->playerRecord = std::move(r);
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

void PlayerBanRecordMenu::BuildTemplate() {
  ui::Element* frame = frames::Frame(*this, "", 420, 150, title);
  auto* hint = frame->Add<ui::Label>("Hint", "Reason");
  hint->SetFixed(12, 44, 396, 20);
  hint->color = {0.7f, 0.7f, 0.7f, 1};
  reasonInput = frame->Add<ui::TextField>("Reason");
  reasonInput->SetFixed(12, 66, 396, 30);
  auto* confirm = frame->Add<ui::Button>("Confirm", "Ban account", [this] { BanAccount(); });
  confirm->SetFixed(258, 106, 150, 32);
  reasonInput->defaultButton = confirm;
}

// The target is kept as an account name and not as a player handle, because a join record may
// belong to someone who is no longer connected. The name is copied, so the menu doesn't depend on
// the row that opened it.
void PlayerBanRecordMenu::Initialize(const JoinRecord& record) {
  Menu::Initialize();
  targetAccount = record.username;
  title->SetText(targetAccount);
  canvas().SetSelected(reasonInput);
}

// Has no target to resolve, so it sends and closes unconditionally, with an empty reason if none
// was typed.
void PlayerBanRecordMenu::BanAccount() {
  const std::string reason = reasonInput->text();
  clManager().Send(Channel::Reliable, msg::sv::BanAccount{targetAccount, reason});
  DestroyMenu(false);
}

// Bans.

void ClBanRecordButton::BuildTemplate(ui::Element& parent) {
  buttonTransform = frames::Row(parent, "BanRecordButton", 34, button);
  button->onClick.push_back([this] { ShowActionMenu(); });
  ipLabel = frames::Column(*buttonTransform, "IP", 0, 0.24f);
  nameLabel = frames::Column(*buttonTransform, "Name", 0.24f, 0.48f);
  reasonLabel = frames::Column(*buttonTransform, "Reason", 0.48f, 0.76f);
  timeLabel = frames::Column(*buttonTransform, "Time", 0.76f, 1);
}

void ClBanRecordButton::Initialize(std::shared_ptr<ButtonInfo> info) {
  ClButton::Initialize(info);
  // Unchecked cast to the type that BanRecordsMenu::FillButtons creates. The row keeps the whole
  // record because UnbanAction and ClearButtons need its address later.
  recordInfo = std::static_pointer_cast<BanRecordInfo>(info);
  const BanRecord& r = recordInfo->banRecord;
  ipLabel->SetText(r.IP);
  nameLabel->SetText(r.Username);
  reasonLabel->SetText(r.Reason);
  timeLabel->SetText(FormatRecordTime(r.Time).value_or(""));
}

bool ClBanRecordButton::UnbanTest() const {
  return ui && clManager().HasPermissionClient(PermEnum::UnbanIP);
}

void ClBanRecordButton::RefreshActions() {
  actions->emplace_back(ButtonIndex::BanRecord,
                        MyCallbackReturnBool([this] { return UnbanTest(); }),
                        MyCallback<>([this] { UnbanAction(); }));
}

void ClBanRecordButton::UnbanAction() {
  // Only the address identifies the ban to lift. The row is left alone here; ClearButtons with the
  // same address is what takes it out of the list.
  if (ui) clManager().Send(Channel::Reliable, msg::sv::UnbanIP{recordInfo->banRecord.IP});
}

void BanRecordsMenu::BuildTemplate() {
  ui::Label* title = nullptr;
  contentPanel = frames::List(*frames::Frame(*this, "Ban records", 680, 480, title));
}

ClButton* BanRecordsMenu::MakeButton(engine::GameObject& object) {
  return object.AddComponent<ClBanRecordButton>();
}

void BanRecordsMenu::FillButtons() {
  std::vector<BanRecord> bans = ReadBanRecords(clManager().banRecords);
  // Compares milliseconds, not the time text. Times of 3000, 5000 and 3000 come out as 5000, then
  // the two 3000s in received order. The comparison must stay strict: with >=, equal times would
  // break the ordering the sort requires.
  std::stable_sort(bans.begin(), bans.end(), [](const BanRecord& a, const BanRecord& b) {
    return RecordTimeMilliseconds(a.Time).value_or(0) > RecordTimeMilliseconds(b.Time).value_or(0);
  });
  for (BanRecord& r : bans) {
    auto info = std::make_shared<BanRecordInfo>();
    info->parent = contentPanel;
    // The move comes after sorting, when the local vector is no longer needed for comparisons.
    info->banRecord = std::move(r);
    CreateButton(info);
  }
  ListMenu::FillButtons();
}

// Removes every row whose address text matches exactly, so several bans on one address go
// together. Unlike the player list's version, entries that don't resolve to a ban row are skipped
// and stay in the list. Going backwards keeps the unvisited indexes valid across an erase.
void BanRecordsMenu::ClearButtons(const std::string& ip) {
  for (size_t i = buttonList.size(); i-- > 0;) {
    auto* row = dynamic_cast<ClBanRecordButton*>(buttonList[i].Get());
    if (!row || row->recordInfo->banRecord.IP != ip) continue;
    if (row->buttonTransform) row->buttonTransform->Destroy();
    row->buttonTransform = nullptr;
    row->button = nullptr;
    gameObject()->scene()->Destroy(row->gameObject());
    buttonList.erase(buttonList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace qw
