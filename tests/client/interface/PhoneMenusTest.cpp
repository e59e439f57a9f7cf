// The phone's screens and the call window on a headless client, opened by
// the server's messages: what each row shows, the exact requests of every
// control, the inbox's reordering and counts, the banking amounts, and a
// call window's keys.
#include <gtest/gtest.h>

#include "client/interface/PhoneMenus.h"
#include "engine/log/Log.h"
#include "entities/core/ShEquipable.h"
#include "foundation/messages/ToClientPhone.h"
#include "tests/client/interface/PhoneFixture.h"

namespace qw {
namespace {

using test::Wire;
using Sent = std::vector<std::vector<uint8_t>>;

// A record time at that hour and minute of 5 March 2024 (UTC).
std::string At(int hour, int minute) {
  // The text takes 29 characters and a terminator, so it fits the buffer for two-digit values. The
  // zero padding keeps the fixed width of the timestamp: At(9, 7) gives
  // 2024-03-05T09:07:00.000+00:00, which the screens below show as 5/3/24 09:07.
  char t[40];
  std::snprintf(t, sizeof t, "2024-03-05T%02d:%02d:00.000+00:00", hour, minute);
  return t;
}

// The app list comes from the equipable in the player's hands, not from the message, which carries
// just the phone entity and the clock text. The same message is therefore sent twice, first with
// empty hands and then with a phone held.
TEST(PhoneScreens, TheHeldPhonesAppsAreListedWithoutTheAppListItself) {
  test::PhoneFixture f;
  ShPlayer* me = f.AddPlayer(7, "alice", true);
  ASSERT_TRUE(me);
  f.Receive(msg::cl::Apps{0, "12:00"});
  auto* menu = f.Current<AppsMenu>();
  ASSERT_TRUE(menu) << "no phone in the hands: an empty list";
  EXPECT_TRUE(menu->buttonList.empty());

  auto* phone = f.app->scene().CreateObject("Phone")->AddComponent<ShEquipable>();
  // Apps is listed first on purpose: it is the screen being shown, so it gets no button, and the
  // rows start at Contacts. Four apps give three rows.
  phone->availableApps = {AppIndex::Apps, AppIndex::Contacts, AppIndex::Inbox, AppIndex::Deposit};
  me->curEquipable = engine::Handle<ShEquipable>(phone);
  f.Receive(msg::cl::Apps{0, "12:01"});
  menu = f.Current<AppsMenu>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->timeText->text(), "12:01");
  std::vector<std::string> names;
  for (auto& h : menu->buttonList)
    names.push_back(dynamic_cast<ClAppButton*>(h.Get())->appLabel->text());
  EXPECT_EQ(names, (std::vector<std::string>{"Contacts", "Inbox", "Deposit"}));
  // TakeSent empties the record of sent packets, so the comparison after the click sees what the
  // click sent and nothing from the setup.
  f.TakeSent();
  // Row 1 is Inbox, because the skipped Apps entry does not take up a row.
  dynamic_cast<ClAppButton*>(menu->buttonList[1].Get())->OpenApp();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::AppInbox).Int(0).b});
  // Wire builds the expected bytes from the same enum as the client, so a renumbered enum would
  // still compare equal above. This line pins the number that goes over the wire.
  EXPECT_EQ(static_cast<int>(SvPacket::AppInbox), 117);
  me->curEquipable.Reset();
}

TEST(PhoneScreens, ContactRowsOfferTheirFourActionsAndBlockedRowsOnlyTheUnblock) {
  test::PhoneFixture f;
  // The second record has no profileURL or lastSeen, so it must be dropped with a log line while
  // bob's row survives. Both the contacts and the blocked screens are fed this same list.
  const std::string list =
      R"([{"playerName":"bob","profileURL":"","lastSeen":"Online"},{"playerName":"x"}])";
  // The capture has to exist before the message arrives, since the list is read and the complaint
  // logged while the message is handled.
  engine::LogCapture log;
  f.Receive(msg::cl::AppContacts{3, "12:00", list});
  auto* contacts = f.Current<AppContactsMenu>();
  ASSERT_TRUE(contacts);
  ASSERT_EQ(contacts->buttonList.size(), 1u) << "a record missing members is left out";
  EXPECT_TRUE(log.Contains("A phone contact does not read"));
  auto* row = dynamic_cast<ClAppContactButton*>(contacts->buttonList[0].Get());
  EXPECT_EQ(row->nameLabel->text(), "bob");
  EXPECT_EQ(row->lastSeen->text(), "Online");
  // Offered opens the row's action menu, reads the labels and destroys the menu again, so the
  // Choose calls below start from a closed menu.
  EXPECT_EQ(f.Offered(row),
            (std::vector<std::string>{"Call", "Message", "Block", "Remove Contact"}));
  f.TakeSent();
  const std::pair<const char*, SvPacket> actions[] = {
      {"Call", SvPacket::Call},
      {"Message", SvPacket::AppMessage},
      {"Block", SvPacket::AppAddBlocked},
      {"Remove Contact", SvPacket::AppRemoveContact}};
  // Choose opens the action menu afresh for each label and clicks it. The 3 that came with
  // AppContacts goes back in each request as the phone entity, followed by the name of the row.
  for (auto [label, packet] : actions) {
    ASSERT_TRUE(f.Choose(row, label));
    EXPECT_EQ(f.TakeSent(), Sent{Wire(packet).Int(3).Str("bob").b}) << label;
  }
  // The field adds to the list; blank text sends nothing.
  contacts->submitInput->SetText("   ");
  contacts->SubmitHandler();
  EXPECT_TRUE(f.TakeSent().empty());
  contacts->submitInput->SetText("carol");
  contacts->SubmitHandler();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::AppAddContact).Int(3).Str("carol").b});
  // A sent name empties the field, so submitting again would not repeat the request.
  EXPECT_EQ(contacts->submitInput->text(), "");

  // The blocked list uses the same menu class as the contacts. contactMenu is what tells them
  // apart, and it decides both the actions of a row and the packet the field sends.
  f.Receive(msg::cl::AppBlocked{3, "12:00", list});
  auto* blocked = f.Current<AppContactsMenu>();
  ASSERT_TRUE(blocked && !blocked->contactMenu);
  auto* brow = blocked->buttonList[0].Get();
  EXPECT_EQ(f.Offered(brow), (std::vector<std::string>{"Unblock"}));
  ASSERT_TRUE(f.Choose(brow, "Unblock"));
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::AppRemoveBlocked).Int(3).Str("bob").b});
  // A number typed in the field travels as the string "7"; the client does not turn it into an
  // entity id.
  blocked->submitInput->SetText("7");
  blocked->SubmitHandler();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::AppAddBlocked).Int(3).Str("7").b});
  f.TakeSent();
  // Back asks the server for the app list, naming the same phone entity 3.
  blocked->Back();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::Apps).Int(3).b});
}

TEST(PhoneScreens, CallsShowAnsweredInGreenAndMissedInRedAndCallBack) {
  test::PhoneFixture f;
  // One call is answered and one missed, so both values of status are covered. The second time
  // carries its own offset of -01:00 and no fraction of a second, unlike what At writes.
  const std::string calls =
      "[{\"playerName\":\"bob\",\"profileURL\":\"\",\"status\":true,\"time\":\"" + At(9, 7) +
      "\"},{\"playerName\":\"eve\",\"profileURL\":\"\",\"status\":false,\"time\":\"2024-03-05T23:"
      "59:00-01:00\"}]";
  f.Receive(msg::cl::AppCalls{0, "12:00", calls});
  auto* menu = f.Current<AppCallsMenu>();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->buttonList.size(), 2u);
  auto* answered = dynamic_cast<ClAppCallButton*>(menu->buttonList[0].Get());
  auto* missed = dynamic_cast<ClAppCallButton*>(menu->buttonList[1].Get());
  EXPECT_EQ(answered->time->text(), "5/3/24 09:07");
  // 23:59 at -01:00 is 00:59 on 6 March in UTC. The expected 5/3/24 23:59 therefore shows that the
  // clock time is displayed as written in the record and not converted to UTC.
  EXPECT_EQ(missed->time->text(), "5/3/24 23:59") << "its own offset";
  // Red and green are both checked, since a white or yellow label would pass a test of one channel
  // alone.
  EXPECT_EQ(answered->time->color.g, 1);
  EXPECT_EQ(answered->time->color.r, 0);
  EXPECT_EQ(missed->time->color.r, 1);
  EXPECT_EQ(missed->time->color.g, 0);
  f.TakeSent();
  // Calling back from a row and calling a typed name send the same packet; they differ in where
  // the name comes from.
  missed->Call();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::Call).Int(0).Str("eve").b});
  menu->submitInput->SetText("dan");
  menu->SubmitHandler();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::Call).Int(0).Str("dan").b});
}

TEST(PhoneScreens, TheInboxCutsPreviewsAndMovesAConversationWithANewMessageToTheEnd) {
  test::PhoneFixture f;
  // These two sit on either side of the preview limit: 32 characters are shown whole, while 33 are
  // cut to the first 32 with two dots added.
  const std::string exact(32, 'a'), longer = std::string(32, 'b') + "c";
  auto entry = [](const std::string& name, int unread, const std::string& preview,
                  const std::string& time) {
    return engine::Json{{"playerName", name},
                        {"profileURL", ""},
                        {"unreadCount", unread},
                        {"preview", preview},
                        {"time", time}};
  };
  const engine::Json inbox =
      engine::Json::array({entry("bob", 2, exact, At(9, 7)), entry("eve", 0, longer, At(10, 0)),
                           entry("dan", 1, "hi", At(11, 0))});
  const std::string inboxText = inbox.dump();
  f.Receive(msg::cl::AppInbox{0, "12:00", inboxText});
  auto* menu = f.Current<AppInboxMenu>();
  ASSERT_TRUE(menu);
  // The row is looked up in buttonList on each call, so after a new message reorders the list this
  // gives the current button, not one kept from before.
  auto row = [&](size_t i) { return dynamic_cast<ClAppInboxButton*>(menu->buttonList[i].Get()); };
  ASSERT_EQ(menu->buttonList.size(), 3u);
  EXPECT_EQ(row(0)->messageLabel->text(), exact);
  EXPECT_EQ(row(1)->messageLabel->text(), std::string(32, 'b') + "..");
  EXPECT_EQ(row(0)->unreadLabel->text(), "2 new");
  EXPECT_EQ(row(1)->unreadLabel->text(), "") << "no count for none unread";
  EXPECT_EQ(row(0)->timeLabel->text(), "5/3/24 09:07");

  // A message from bob: his entry goes to the end with one more unread.
  const engine::Json fromBob{{"self", false}, {"time", At(12, 5)}, {"message", "hello"}};
  const std::string fromBobText = fromBob.dump();
  // The order goes from bob, eve, dan to eve, dan, bob. Bob's unread count rises from 2 to 3 and
  // his preview becomes the new text. The entries and the buttons are both checked, as they must
  // stay in step.
  f.Receive(msg::cl::AppAddMessage{"bob", 0, 3, fromBobText});
  ASSERT_EQ(menu->appInbox.size(), 3u);
  EXPECT_EQ(menu->appInbox[2].playerName, "bob");
  EXPECT_EQ(menu->appInbox[2].unreadCount, 3);
  ASSERT_EQ(menu->buttonList.size(), 3u);
  EXPECT_EQ(row(2)->nameLabel->text(), "bob");
  EXPECT_EQ(row(2)->messageLabel->text(), "hello");
  EXPECT_EQ(row(2)->unreadLabel->text(), "3 new");
  EXPECT_EQ(row(0)->nameLabel->text(), "eve");

  // The player's own message echoed back: eve's entry moves, her count stays.
  const engine::Json toEve{{"self", true}, {"time", At(12, 6)}, {"message", "yo"}};
  const std::string toEveText = toEve.dump();
  // The order goes from eve, dan, bob to dan, bob, eve. With self true the entry still moves to
  // the end, but the count stays 0 and its label stays empty.
  f.Receive(msg::cl::AppAddMessage{"eve", 7, 3, toEveText});
  EXPECT_EQ(menu->appInbox[2].playerName, "eve");
  EXPECT_EQ(menu->appInbox[2].unreadCount, 0);
  EXPECT_EQ(row(2)->unreadLabel->text(), "");
  EXPECT_EQ(row(0)->nameLabel->text(), "dan");

  f.TakeSent();
  // Dan began as the last row and is first after the two moves, so this also checks that a moved
  // row opens its own conversation.
  row(0)->OpenMessages();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::AppMessage).Int(0).Str("dan").b});
  menu->ReadAll();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::ReadAll).Int(0).b});
}

TEST(PhoneScreens, AConversationShadesOwnMessagesAndReadsThePartnersAtOnce) {
  test::PhoneFixture f;
  ShPlayer* me = f.AddPlayer(7, "alice", true, "https://127.0.0.1/me.png");
  ASSERT_TRUE(me);
  // The third message has no time and is left out, which is why two rows are expected.
  const engine::Json conversation{
      {"playerName", "bob"},
      {"profileURL", "https://127.0.0.1/bob.png"},
      {"unreadCount", 0},
      {"messages", engine::Json::array({{{"self", true}, {"time", At(9, 7)}, {"message", "hi"}},
                                        {{"self", false}, {"time", At(9, 8)}, {"message", "yo"}},
                                        {{"self", false}, {"message", "no time"}}})}};
  const std::string conversationText = conversation.dump();
  f.Receive(msg::cl::AppMessage{5, "12:00", conversationText});
  auto* menu = f.Current<AppMessageMenu>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->titleText->text(), "bob");
  EXPECT_EQ(f.ui().OpenConversation(), "bob");
  EXPECT_EQ(f.ui().OpenPhoneEntity(), 5);
  ASSERT_EQ(menu->buttonList.size(), 2u);
  auto row = [&](size_t i) { return dynamic_cast<ClAppMessageButton*>(menu->buttonList[i].Get()); };
  // Own messages are shaded darker, at 0.5, than the partner's at 0.8.
  EXPECT_EQ(row(0)->button->colorMultiplier.r, 0.5f);
  EXPECT_EQ(row(1)->button->colorMultiplier.r, 0.8f);
  // The conversation carries the partner's picture only. The picture beside an own message comes
  // from the local player's profile, which is why alice is added with one.
  EXPECT_EQ(row(0)->appMessageInfo->appContact.profileURL, "https://127.0.0.1/me.png");
  EXPECT_EQ(row(1)->appMessageInfo->appContact.profileURL, "https://127.0.0.1/bob.png");
  EXPECT_EQ(row(0)->timeLabel->text(), "5/3/24 09:07");
  EXPECT_EQ(row(1)->messageLabel->text(), "yo");

  f.TakeSent();
  menu->submitInput->SetText("see you");
  menu->SubmitHandler();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::AppAddMessage).Int(5).Str("bob").Str("see you").b});
  EXPECT_EQ(menu->buttonList.size(), 2u) << "shown when the server sends it back";
  const engine::Json fromBob{{"self", false}, {"time", At(9, 9)}, {"message", "ok"}};
  const std::string fromBobText = fromBob.dump();
  // The message belongs to the open conversation, so a row is added and the client reports it read
  // without any click. That report names phone entity 5, the one the conversation was opened with.
  f.Receive(msg::cl::AppAddMessage{"bob", 0, 0, fromBobText});
  ASSERT_EQ(menu->buttonList.size(), 3u);
  EXPECT_EQ(row(2)->messageLabel->text(), "ok");
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::ReadMessage).Int(5).Str("bob").b});
}

TEST(PhoneScreens, BankingShowsBothBalancesAndTransfersTheTypedOrTheWholeAmount) {
  test::PhoneFixture f;
  ShPlayer* me = f.AddPlayer(7, "alice", true);
  ASSERT_TRUE(me);
  // The cash of 75 differs from the bank balance of 120, so the amounts sent below show which of
  // the two each screen uses.
  me->AddToMyItems(me->MoneyIndex(), 75, false);
  const std::string history = "[{\"amount\":-20,\"time\":\"" + At(9, 7) +
                              "\"},{\"amount\":50,\"time\":\"" + At(9, 8) +
                              "\"},{\"amount\":\"x\"}]";
  f.Receive(msg::cl::AppDeposit{0, "12:00", 120, history});
  auto* deposit = f.Current<AppBankingMenu>();
  ASSERT_TRUE(deposit && deposit->deposit);
  EXPECT_EQ(deposit->bankBalanceText->text(), "$120");
  EXPECT_EQ(deposit->cashBalanceText->text(), "$75");
  ASSERT_EQ(deposit->buttonList.size(), 2u);
  auto* spent = dynamic_cast<ClAppTransactionButton*>(deposit->buttonList[0].Get());
  auto* got = dynamic_cast<ClAppTransactionButton*>(deposit->buttonList[1].Get());
  EXPECT_EQ(spent->amountLabel->text(), "-20");
  EXPECT_EQ(spent->amountLabel->color.r, 1);
  EXPECT_EQ(got->amountLabel->color.g, 1);
  EXPECT_EQ(got->timeLabel->text(), "5/3/24 09:08");
  f.TakeSent();
  // A deposit can move at most what is carried, so the whole amount is the cash, 75. On the
  // withdraw screen further down it is the bank balance, 120.
  deposit->TransferAll();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::Deposit).Int(0).Int(75).b}) << "the cash carried";
  // Text that is not a number still sends a request, with amount 0. The field is emptied after
  // each transfer, which the Transfer call after the loop relies on to find nothing typed.
  for (auto [typed, amount] : {std::pair{"30", 30}, std::pair{"-", 0}}) {
    deposit->submitInput->SetText(typed);
    deposit->Transfer();
    EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::Deposit).Int(0).Int(amount).b}) << typed;
  }
  deposit->Transfer();
  EXPECT_TRUE(f.TakeSent().empty()) << "an empty field sends nothing";

  f.Receive(msg::cl::AppWithdraw{0, "12:00", 120, "[]"});
  auto* withdraw = f.Current<AppBankingMenu>();
  ASSERT_TRUE(withdraw && !withdraw->deposit);
  withdraw->TransferAll();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::Withdraw).Int(0).Int(120).b}) << "the balance shown";
  // The deposits above were requests and left the local cash at 75, so 5 more makes 80. The open
  // screen shows it once UpdateBankBalance has run.
  me->AddToMyItems(me->MoneyIndex(), 5, false);
  f.ui().UpdateBankBalance();
  EXPECT_EQ(withdraw->cashBalanceText->text(), "$80");
}

TEST(PhoneScreens, ServicesListTheJobsFromTheThirdOnAndCallOneThenClose) {
  test::PhoneFixture f;
  // The jobs must be in place before the message arrives, because the rows are made from them when
  // the screen opens. The first two entries get no row, so row 0 is job 2.
  f.manager->jobs = engine::Json::array({{{"jobName", "Citizen"}},
                                         {{"jobName", "Prisoner"}},
                                         {{"jobName", "Police"}},
                                         {{"jobName", "Paramedic"}}});
  f.Receive(msg::cl::AppServices{0, "12:00"});
  auto* menu = f.Current<AppServicesMenu>();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->buttonList.size(), 2u);
  auto* medic = dynamic_cast<ClAppServiceButton*>(menu->buttonList[1].Get());
  EXPECT_EQ(medic->appServiceLabel->text(), "Paramedic");
  f.TakeSent();
  medic->Call();
  // The byte is the index in the whole job list, not the row: Paramedic is row 1 but job 3. This
  // request carries no phone entity.
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::ServiceCall).Byte(3).b});
  EXPECT_FALSE(f.ui().currentMenu);
}

TEST(PhoneScreens, AListThatDoesNotParseOpensAnEmptyScreen) {
  test::PhoneFixture f;
  engine::LogCapture log;
  // The text breaks off inside a record, so the list as a whole is unreadable. The screen still
  // opens, with no rows, and the failure goes to the log.
  f.Receive(msg::cl::AppCalls{0, "12:00", "[{\"playerName\":"});
  auto* menu = f.Current<AppCallsMenu>();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->buttonList.empty());
  EXPECT_TRUE(log.Contains("does not parse"));
}

TEST(CallWindow, AnOutgoingCallCannotBeAcceptedByButtonOrKeyAndDeleteRejects) {
  test::PhoneFixture f;
  f.AddPlayer(7, "alice", true);
  f.AddPlayer(9, "bob", false);
  // The message gives the other player's id and whether the call is incoming. The name in the
  // window is found through that id, so bob has to be added first.
  f.Receive(msg::cl::Call{9, false});
  CallPanel* call = f.ui().callPanel.Get();
  ASSERT_TRUE(call);
  EXPECT_EQ(call->playerText->text(), "bob");
  EXPECT_FALSE(call->acceptButton->interactable);
  f.TakeSent();
  // The button and the Insert key are two ways to the same answer, and both must respect that the
  // button is disabled.
  call->acceptButton->Click();
  f.PressKey(engine::Key::Insert);
  EXPECT_TRUE(f.TakeSent().empty());
  f.PressKey(engine::Key::Delete);
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::CallReject).b});
  // Rejecting disables the button at once, and this is what keeps the second Delete from sending
  // another packet while the window waits for the server.
  EXPECT_FALSE(call->rejectButton->interactable);
  f.PressKey(engine::Key::Delete);
  EXPECT_TRUE(f.TakeSent().empty()) << "once";
  EXPECT_EQ(f.ui().callPanel.Get(), call) << "until the server ends it";
  f.Receive(msg::cl::CallCanceled{});
  // The frames let the removal of the window take effect before the handle is read.
  f.Frames(2);
  EXPECT_FALSE(f.ui().callPanel);
  EXPECT_FALSE(f.ui().PanelOpen());
}

TEST(CallWindow, InsertAnswersAnIncomingCallWhichThenShowsItIsActive) {
  test::PhoneFixture f;
  f.AddPlayer(7, "alice", true);
  f.AddPlayer(9, "bob", false);
  f.Receive(msg::cl::Call{9, true});
  CallPanel* call = f.ui().callPanel.Get();
  ASSERT_TRUE(call);
  EXPECT_TRUE(call->acceptButton->interactable);
  f.TakeSent();
  f.PressKey(engine::Key::Insert);
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::CallAccept).b});
  EXPECT_FALSE(call->acceptButton->interactable);
  // Reject stays available after the answer, so an active call can still be ended.
  EXPECT_TRUE(call->rejectButton->interactable);
  // The server's confirmation changes the same window: the status text replaces the caller's name
  // and the timer starts to show.
  f.Receive(msg::cl::CallAccepted{});
  EXPECT_EQ(call->playerText->text(), "Active (push-to-talk)");
  EXPECT_FALSE(call->timerText->text().empty());

  // A call from a player the client does not know can still be refused.
  f.Receive(msg::cl::Call{99, true});
  CallPanel* unknown = f.ui().callPanel.Get();
  ASSERT_TRUE(unknown);
  EXPECT_NE(unknown, call) << "a new call replaces the window";
  EXPECT_EQ(unknown->playerText->text(), "Unknown");
  // Refusing needs no known caller, since CallReject carries neither an id nor a name.
  unknown->Reject();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::CallReject).b});
}

}  // namespace
}  // namespace qw
