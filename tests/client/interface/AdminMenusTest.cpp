// The player list and the administrators' menus on a headless client: what
// each row offers for which permissions, the exact requests, the menus
// that close by themselves, the commands gated by permission, and the
// record lists' order, times and removals.
#include <gtest/gtest.h>

#include "client/interface/AdminMenus.h"
#include "engine/io/Clipboard.h"
#include "engine/log/Log.h"
#include "foundation/messages/ToClientAdmin.h"
#include "tests/client/interface/PhoneFixture.h"

namespace qw {
namespace {

using test::Wire;
using Sent = std::vector<std::vector<uint8_t>>;

// Opens the player list, the command menu and the join and ban records on a headless client, then
// checks what they show, what they offer and the exact bytes they send. PhoneFixture supplies the
// client: it adds and removes players, grants or withdraws permissions and hands in server
// messages. TakeSent returns the requests sent so far and empties the record, so it is called once
// before the step under test to drop earlier ones. Current gives the open menu as the wanted type.
// The labels below are the full offer on another player's row, in the order shown.
const std::vector<std::string> kAllActions = {
    "Vote Kick",  "Kick", "Ban",          "Restrain", "Teleport",      "Summon",
    "Remove Job", "Heal", "Clear Crimes", "Spectate", "Copy Username", "Copy ID"};

TEST(PlayerList, EachRowOffersWhatThePermissionsAllowAndTheOwnRowNeverTheActionsOnOthers) {
  test::PhoneFixture f;
  ShPlayer* me = f.AddPlayer(7, "alice", true);
  ShPlayer* bob = f.AddPlayer(9, "bob", false);
  ASSERT_TRUE(me && bob);
  f.GrantAll();
  f.ui().ShowPlayerList();
  auto* list = f.Current<PlayersMenu>();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->buttonList.size(), 2u);
  // Rows follow the order in which the players were added, so 0 is alice and 1 is bob.
  auto* own = dynamic_cast<ClPlayerButton*>(list->buttonList[0].Get());
  auto* other = dynamic_cast<ClPlayerButton*>(list->buttonList[1].Get());
  ASSERT_TRUE(own && other);
  ASSERT_EQ(own->player(), me);
  EXPECT_EQ(own->idLabel->text(), "7");
  EXPECT_EQ(own->nameLabel->text(), "alice");
  for (ui::Label* l : {own->idLabel, own->nameLabel}) {
    EXPECT_FLOAT_EQ(l->color.r, 1);
    // The yellow is 255, 235, 4 in byte values: 235 / 255 gives 0.92156863 and 4 / 255 gives
    // 0.015686275.
    EXPECT_FLOAT_EQ(l->color.g, 0.92156863f);
    EXPECT_FLOAT_EQ(l->color.b, 0.015686275f);
  }
  EXPECT_NE(other->nameLabel->color.b, kOwnRowColor.b) << "only the own row is yellow";

  const auto offeredOther = f.Offered(other);
  ASSERT_EQ(offeredOther.size(), 12u);
  EXPECT_EQ(offeredOther, kAllActions);
  // With every permission granted, five of the twelve actions are left on the own row; the others
  // make sense only against somebody else.
  EXPECT_EQ(f.Offered(own), (std::vector<std::string>{"Heal", "Clear Crimes", "Spectate",
                                                      "Copy Username", "Copy ID"}));

  // The rows are not rebuilt. The offer is worked out when it is asked for, so a changed
  // permission takes effect on a list that is already open.
  f.GrantNone();
  for (ClPlayerButton* row : {own, other})
    EXPECT_EQ(f.Offered(row), (std::vector<std::string>{"Copy Username", "Copy ID"}));
  // An empty table has no entry to look up, so every gated action must count as not allowed; the
  // two copy actions need no permission.
  f.manager->permissions.clear();
  EXPECT_EQ(f.Offered(other), (std::vector<std::string>{"Copy Username", "Copy ID"}))
      << "no permission table yet";
}

TEST(PlayerList, TheRowActionsSendTheirRequestsAndCopyNameAndID) {
  test::PhoneFixture f;
  f.AddPlayer(7, "alice", true);
  // Four different bytes make the byte order visible: 0x01020304 is sent as 4, 3, 2, 1, lowest
  // byte first.
  ShPlayer* bob = f.AddPlayer(0x01020304, "bob", false);
  ASSERT_TRUE(bob);
  f.GrantAll();
  f.ui().ShowPlayerList();
  auto* list = f.Current<PlayersMenu>();
  ASSERT_TRUE(list);
  ClActionable* row = list->buttonList[1].Get();
  f.TakeSent();
  const std::vector<uint8_t> id{4, 3, 2, 1};
  auto with = [&](SvPacket p) {
    std::vector<uint8_t> b{static_cast<uint8_t>(p)};
    b.insert(b.end(), id.begin(), id.end());
    return b;
  };
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
  };
  // A vote has an extra byte between the packet number and the id, so the helper above cannot
  // build it.
  std::vector<uint8_t> vote{static_cast<uint8_t>(SvPacket::StartVote), 1};
  vote.insert(vote.end(), id.begin(), id.end());
  const Case cases[] = {
      {"Vote Kick", vote},
      {"Restrain", with(SvPacket::Restrain)},
      {"Teleport", with(SvPacket::Teleport)},
      {"Summon", with(SvPacket::Summon)},
      {"Remove Job", with(SvPacket::RemoveJob)},
      {"Heal", with(SvPacket::Heal)},
      {"Clear Crimes", with(SvPacket::ClearCrimes)},
      {"Spectate", with(SvPacket::Spectate)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(f.Choose(row, c.label)) << c.label;
    EXPECT_EQ(f.TakeSent(), Sent{c.bytes}) << c.label;
    EXPECT_EQ(f.Current<PlayersMenu>(), list) << "the list stays open after " << c.label;
  }
  // The expected bytes come from the same enum as the code under test and would follow a
  // renumbering unnoticed; the two literal numbers would not.
  EXPECT_EQ(static_cast<int>(SvPacket::StartVote), 59);
  EXPECT_EQ(static_cast<int>(SvPacket::Heal), 95);

  ASSERT_TRUE(f.Choose(row, "Copy Username"));
  EXPECT_EQ(engine::Clipboard::GetText(), "bob");
  ASSERT_TRUE(f.Choose(row, "Copy ID"));
  EXPECT_EQ(engine::Clipboard::GetText(), std::to_string(0x01020304));
  // Copying happens on the client alone and asks nothing of the server.
  EXPECT_TRUE(f.TakeSent().empty());
}

TEST(PlayerList, APlayerWhoLeavesLosesOnlyHisRow) {
  test::PhoneFixture f;
  f.AddPlayer(7, "alice", true);
  f.AddPlayer(9, "bob", false);
  f.AddPlayer(11, "carol", false);
  f.ui().ShowPlayerList();
  auto* list = f.Current<PlayersMenu>();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->buttonList.size(), 3u);
  // The middle player leaves, so the check shows that carol's row survives and moves up to index
  // 1.
  f.Remove(9);
  ASSERT_EQ(list->buttonList.size(), 2u);
  EXPECT_EQ(dynamic_cast<ClPlayerButton*>(list->buttonList[1].Get())->nameLabel->text(), "carol");
  f.AddPlayer(13, "dave", false);
  // Two frames give the open list a chance to react before its rows are counted again.
  f.Frames(2);
  EXPECT_EQ(list->buttonList.size(), 2u) << "no row for a player joining while it is open";
}

TEST(PlayerList, TheKickMenuStaysUntilItsTargetIsGoneAndTheBanMenuClosesOnBan) {
  test::PhoneFixture f;
  f.AddPlayer(7, "alice", true);
  f.AddPlayer(9, "bob", false);
  f.GrantAll();
  f.ui().ShowPlayerList();
  ClActionable* row = f.Current<PlayersMenu>()->buttonList[1].Get();
  ASSERT_TRUE(f.Choose(row, "Kick"));
  auto* kick = f.Current<PlayerKickMenu>();
  ASSERT_TRUE(kick);
  EXPECT_EQ(kick->title->text(), "bob");
  kick->reasonInput->SetText("spam");
  f.TakeSent();
  kick->Kick();
  // The request is the packet number, the player's id and the reason typed.
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::Kick).Int(9).Str("spam").b});
  f.Frames(2);
  // Sending the request does not close this menu, so the reason stays at hand until the target has
  // really left.
  EXPECT_EQ(f.Current<PlayerKickMenu>(), kick) << "open until the player is gone";
  f.Remove(9);
  EXPECT_FALSE(f.ui().currentMenu) << "closed by itself";

  f.AddPlayer(10, "carl", false);
  // The list is opened again because an open one gets no row for a player who joins later.
  f.ui().ShowPlayerList();
  ASSERT_TRUE(f.Choose(f.Current<PlayersMenu>()->buttonList[1].Get(), "Ban"));
  auto* ban = f.Current<PlayerBanMenu>();
  ASSERT_TRUE(ban);
  f.TakeSent();
  // Unlike the kick menu, this one closes as soon as it has sent its request.
  ban->Ban();
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::Ban).Int(10).Str("").b}) << "an empty reason goes";
  EXPECT_FALSE(f.ui().currentMenu);
}

TEST(CommandsMenus, EachGatedCommandNeedsItsPermissionAndSendsThenCloses) {
  test::PhoneFixture f;
  f.GrantNone();
  // The table is indexed by PermEnum, and 1 grants the permission. Both entries are set before the
  // menu opens, as its buttons are checked straight after.
  f.manager->permissions[static_cast<size_t>(PermEnum::Save)] = 1;
  f.manager->permissions[static_cast<size_t>(PermEnum::GodMode)] = 1;
  f.ui().ShowMenu<Menu>("commandsMenu");
  auto* menu = f.Current<CommandsMenu>();
  ASSERT_TRUE(menu);
  // Help and a plain ping need no permission and stay usable with none granted.
  EXPECT_TRUE(menu->helpButton->interactable);
  EXPECT_TRUE(menu->pingButton->interactable);
  EXPECT_FALSE(menu->pingAllButton->interactable);
  EXPECT_TRUE(menu->saveAllButton->interactable);
  EXPECT_FALSE(menu->timeScaleButton->interactable);
  EXPECT_FALSE(menu->playerRecordsButton->interactable);
  EXPECT_FALSE(menu->banRecordsButton->interactable);
  EXPECT_FALSE(menu->stopServerButton->interactable);
  EXPECT_TRUE(menu->godModeButton->interactable);

  f.GrantAll();
  struct Case {
    void (CommandsMenu::*op)();
    SvPacket sent;
    int id;
  };
  // TimeScaleMenu is not among these, because it opens another menu in place of sending a request;
  // the next test covers it.
  const Case cases[] = {
      {&CommandsMenu::Help, SvPacket::Help, 85},
      {&CommandsMenu::Ping, SvPacket::Ping, 138},
      {&CommandsMenu::PingAll, SvPacket::PingAll, 139},
      {&CommandsMenu::SaveAll, SvPacket::SaveAll, 86},
      {&CommandsMenu::PlayerRecordsMenu, SvPacket::PlayerRecords, 89},
      {&CommandsMenu::BanRecordsMenu, SvPacket::BanRecords, 90},
      {&CommandsMenu::StopServer, SvPacket::StopServer, 74},
      {&CommandsMenu::GodMode, SvPacket::GodMode, 75},
  };
  for (const Case& c : cases) {
    // Every command closes the menu, so each case opens a new one.
    f.ui().ShowMenu<Menu>("commandsMenu");
    auto* m = f.Current<CommandsMenu>();
    ASSERT_TRUE(m);
    f.TakeSent();
    (m->*c.op)();
    // These requests are the packet number alone, with nothing after it.
    EXPECT_EQ(f.TakeSent(), Sent{Wire(c.sent).b}) << c.id;
    // Pins the number itself, which the comparison above takes from the enum on both sides.
    EXPECT_EQ(static_cast<int>(c.sent), c.id);
    EXPECT_FALSE(f.ui().currentMenu) << c.id;
  }
}

TEST(CommandsMenus, TheTimeScaleMenuSendsTheTypedNumberOrZero) {
  test::PhoneFixture f;
  f.GrantAll();
  // Text that is no number, or no text at all, is sent as 0 and not held back.
  for (auto [typed, sent] : {std::pair{"2.5", 2.5f}, std::pair{"abc", 0.0f}, std::pair{"", 0.0f}}) {
    f.ui().ShowMenu<Menu>("commandsMenu");
    f.TakeSent();
    // Opens the input menu in place of the command menu; a request goes out only when the number
    // is sent.
    f.Current<CommandsMenu>()->TimeScaleMenu();
    auto* ts = f.Current<TimeScaleMenu>();
    ASSERT_TRUE(ts);
    EXPECT_TRUE(f.TakeSent().empty()) << "opening it sends nothing";
    ts->inputField->SetText(typed);
    ts->SendTimeScale();
    EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::TimeScale).Float(sent).b}) << typed;
    EXPECT_FALSE(f.ui().currentMenu);
  }
}

TEST(AdminRecords, JoinRecordsShowTheirTimeInTheirOwnOffsetAndBanAnAccount) {
  test::PhoneFixture f;
  engine::LogCapture log;
  // The first two records are whole. The third has no time and the fourth a time that is no date,
  // so both are skipped and each leaves a log line.
  const std::string joins =
      R"([{"username":"bob","IP":"127.0.0.5","time":"2024-03-05T09:07:00.000+00:00"},
                         {"username":"eve","IP":"127.0.0.6","time":"2024-12-31T23:30:00+02:00"},
                         {"username":"odd","IP":"127.0.0.7"},
                         {"username":"late","IP":"127.0.0.8","time":"yesterday"}])";
  f.Receive(msg::cl::PlayerRecords{joins});
  auto* menu = f.Current<PlayerRecordsMenu>();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->buttonList.size(), 2u) << "the records that do not read are left out";
  auto* first = dynamic_cast<ClPlayerRecordButton*>(menu->buttonList[0].Get());
  auto* second = dynamic_cast<ClPlayerRecordButton*>(menu->buttonList[1].Get());
  EXPECT_EQ(first->nameLabel->text(), "bob");
  EXPECT_EQ(first->ipLabel->text(), "127.0.0.5");
  // Day, month and two-digit year, without leading zeros in the date but with them in the time.
  EXPECT_EQ(first->timeLabel->text(), "5/3/24 09:07");
  // In UTC this moment would read 21:30.
  EXPECT_EQ(second->timeLabel->text(), "31/12/24 23:30") << "its own offset, not UTC";
  size_t skipped = 0;
  for (const std::string& l : log.Lines())
    if (l.find("A player record does not read") != std::string::npos) ++skipped;
  EXPECT_EQ(skipped, 2u);

  f.GrantNone();
  EXPECT_TRUE(f.Offered(first).empty());
  // One permission is enough to offer the ban, on the row that offered nothing just before.
  f.manager->permissions[static_cast<size_t>(PermEnum::BanAccount)] = 1;
  ASSERT_TRUE(f.Choose(first, "Ban"));
  auto* ban = f.Current<PlayerBanRecordMenu>();
  ASSERT_TRUE(ban);
  EXPECT_EQ(ban->title->text(), "bob");
  ban->reasonInput->SetText("cheat");
  f.TakeSent();
  ban->BanAccount();
  // The request names the account where the player list sends an id, as a join record holds no
  // player id.
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::BanAccount).Str("bob").Str("cheat").b});
  EXPECT_FALSE(f.ui().currentMenu);
}

TEST(AdminRecords, BansAreListedNewestFirstAndAnUnbannedAddressLosesItsRows) {
  test::PhoneFixture f;
  // The bans arrive out of order, and two of them, a and c, share an address.
  const std::string bans =
      R"([{"IP":"127.0.0.1","Username":"a","Reason":"r","Time":"2024-03-05T10:00:00+00:00"},
                         {"IP":"127.0.0.2","Username":"b","Reason":"r","Time":"2024-03-05T12:00:00+00:00"},
                         {"IP":"127.0.0.1","Username":"c","Reason":"r","Time":"2024-03-05T11:00:00+00:00"},
                         {"IP":"127.0.0.3","Username":"d","Reason":"r","Time":"2024-03-05T13:00:00+03:00"}])";
  f.Receive(msg::cl::BanRecords{bans});
  auto* menu = f.Current<BanRecordsMenu>();
  ASSERT_TRUE(menu);
  // The four times all differ as shown, so the time label is enough to tell which ban a row stands
  // for.
  auto rows = [&] {
    std::vector<std::string> out;
    for (auto& h : menu->buttonList)
      out.push_back(dynamic_cast<ClBanRecordButton*>(h.Get())->timeLabel->text());
    return out;
  };
  // 13:00+03:00 is 10:00 UTC, as old as the first: it keeps its place after it.
  EXPECT_EQ(rows(), (std::vector<std::string>{"5/3/24 12:00", "5/3/24 11:00", "5/3/24 10:00",
                                              "5/3/24 13:00"}));

  f.GrantAll();
  // After sorting, index 1 is the ban of 11:00, one of the two with the shared address.
  ClActionable* row = menu->buttonList[1].Get();
  f.TakeSent();
  ASSERT_TRUE(f.Choose(row, "Unban"));
  EXPECT_EQ(f.TakeSent(), Sent{Wire(SvPacket::UnbanIP).Str("127.0.0.1").b});
  // The request alone removes nothing; the rows go when the server's answer arrives.
  EXPECT_EQ(menu->buttonList.size(), 4u) << "until the server answers";
  // False means that the address is no longer banned. Both its rows go, 11:00 and 10:00, although
  // only one was chosen, and the other two keep their order.
  f.Receive(test::PhoneFixture::FromServer(ClPacket::BanState).Str("127.0.0.1").Bool(false).b);
  EXPECT_EQ(rows(), (std::vector<std::string>{"5/3/24 12:00", "5/3/24 13:00"}));
  EXPECT_EQ(f.Current<BanRecordsMenu>(), menu);
}

}  // namespace
}  // namespace qw
