// The chat command registry: splitting, lookup by name and word count,
// permissions, strict conversion and the usage texts.
#include <gtest/gtest.h>

#include <deque>

#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ServerPlayerService.h"
#include "entities/core/ShPlayer.h"
#include "entities/core/SvEntity.h"
#include "server/plugin/CommandHandler.h"
#include "server/plugin/GameSourceHandler.h"
#include "server/plugin/Group.h"
#include "tests/support/PlayerLink.h"

namespace qw {
namespace {

using Type = CommandParameter::Type;

using Messages = test::PlayerLink;

// Feeds chat lines from fake players to the command registry and compares the handler calls and
// the replies with what is expected. A test registers commands, creates players through Player,
// and passes lines to CommandHandler::OnEvent; replies collect in each player's own link and are
// read back with Said. The registry, the groups and the entity collections are static and shared
// by all tests, so they are emptied after each one.
class Commands : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the collections let go of the players
  // while the scene that holds them still exists.
  void TearDown() override {
    CommandHandler::Clear();
    GroupManager::Groups.clear();
    GameSourceHandler::Clear();
    EntityCollections::ClearAll();
  }
  ShPlayer& Player(const std::string& name, int32_t id) {
    engine::GameObject* o = scene.CreateObject(name);
    auto* p = o->AddComponent<ShPlayer>();
    p->svEntity = o->AddComponent<SvEntity>();
    p->svEntity->playerService = &links.emplace_back();
    p->username = name;
    p->ID = id;
    p->isHuman = true;
    EntityCollections::AddEntity(p);
    EntityCollections::AddPlayer(p);
    return *p;
  }
  // The cast is valid only for players made by Player, which gives each one a PlayerLink. Replies
  // add up over the whole test.
  std::vector<std::string>& Said(ShPlayer& p) {
    return static_cast<Messages*>(p.svEntity->playerService)->said;
  }
  // For tests that are not about permissions: a command registered without an explicit permission
  // would otherwise answer "No Permission".
  void AllowEverything() {
    Group g(GroupType::AccountID, "all");
    g.Members = {"*"};
    g.Permissions = {"*"};
    GroupManager::Set(std::move(g));
  }
  engine::Scene scene{"Game", 0};
  // A deque, because players keep pointers to their links and emplace_back on a deque leaves
  // existing elements where they are.
  std::deque<Messages> links;
};

TEST_F(Commands, SplittingKeepsQuotedStretchesWhole) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // A quote ends the word before it and its closing quote ends the quoted one, so /a"b c"d gives
  // three words. An empty pair of quotes still counts as a word, while repeated spaces add none.
  const Case cases[] = {
      {R"(/give "Big Box" 2)", {"/give", "Big Box", "2"}},
      {R"(/say "")", {"/say", ""}},
      {"/kick  bob   now ", {"/kick", "bob", "now"}},
      {"/", {"/"}},
      {R"(/a"b c"d)", {"/a", "b c", "d"}},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandHandler::Split(c.line), c.words) << c.line;
}

TEST_F(Commands, SurplusWordsJoinTheLastParameterAndTooFewGetTheUsage) {
  AllowEverything();
  std::vector<std::pair<ShPlayer*, std::string>> calls;
  ASSERT_TRUE(CommandHandler::RegisterCommand(
      "kick", {CommandParameter::Caller(), {"target", Type::Player}, {"reason", Type::Text}},
      BindCommand<ShPlayer*, std::string>(
          [&](ShPlayer&, ShPlayer* target, const std::string& reason) {
            calls.emplace_back(target, reason);
          })));
  ShPlayer& admin = Player("admin", 1);
  ShPlayer& bob = Player("bob", 2);
  EXPECT_TRUE(CommandHandler::OnEvent(admin, "/KiCk bob you are out"));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, &bob);
  EXPECT_EQ(calls[0].second, "you are out");
  CommandHandler::OnEvent(admin, "/kick bob");
  CommandHandler::OnEvent(admin, "/kick 77 why");  // no such ID nor account
  CommandHandler::OnEvent(admin, "/");
  CommandHandler::OnEvent(admin, "/nothing here");
  // "/kick bob" lacks a word and gets the usage alone. "/kick 77 why" has enough words but fails
  // to convert, so the reason comes before the usage. The last two lines name no registered
  // command.
  EXPECT_EQ(Said(admin), (std::vector<std::string>{
                             "&7Usage: &c/kick &ftarget &freason",
                             "A player with the ID or Name '77' was not found",
                             "&7Usage: &c/kick &ftarget &freason",
                             "Command Not Found",
                             "Command Not Found",
                         }));
  EXPECT_FALSE(CommandHandler::OnEvent(admin, "kick bob"));
}

TEST_F(Commands, AWordThatDoesNotConvertWholeGetsItsMessageAndTheUsage) {
  AllowEverything();
  std::vector<int> amounts;
  ASSERT_TRUE(CommandHandler::RegisterCommand(
      "x", {CommandParameter::Caller(), {"amount", Type::Int, CommandValue(1)}},
      BindCommand<int>([&](ShPlayer&, int amount) { amounts.push_back(amount); })));
  ShPlayer& p = Player("p", 1);
  // The default 1 fills in for "/x". In "/x 5 6" the surplus word joins the only parameter, making
  // "5 6", which is no whole number; 99999999999 does not fit in an int. Each of the three refused
  // lines gets two replies.
  for (const char* line : {"/x", "/x 5", "/x 5 6", "/x 99999999999", "/x 5x", "/x -3"})
    CommandHandler::OnEvent(p, line);
  EXPECT_EQ(amounts, (std::vector<int>{1, 5, -3}));
  EXPECT_EQ(Said(p), (std::vector<std::string>{
                         "'5 6' is not a whole number", "&7Usage: &c/x &7amount",
                         "'99999999999' is not a whole number", "&7Usage: &c/x &7amount",
                         "'5x' is not a whole number", "&7Usage: &c/x &7amount"}));
}

TEST_F(Commands, ConversionByType) {
  // The gap between 0 and 4 lets "1" stand for a number that belongs to no value.
  static const CommandEnum colours{"Colour", {{"Red", 0}, {"Green", 4}}};
  struct Case {
    CommandParameter parameter;
    const char* word;
    CommandValue value;  // monostate: fails with `failure`
    const char* failure;
  };
  const Case cases[] = {
      {{"c", Type::Enum, {}, "", &colours}, "green", CommandValue(4), ""},
      {{"c", Type::Enum, {}, "", &colours}, "4", CommandValue(4), ""},
      {{"c", Type::Enum, {}, "", &colours},
       "1",
       {},
       "No value named '1' inside the Colour enum has been found"},
      {{"f", Type::Float}, "0.5", CommandValue(0.5f), ""},
      {{"f", Type::Float}, "0.5.1", {}, "'0.5.1' is not a number"},
      {{"b", Type::Bool}, "TRUE", CommandValue(true), ""},
      {{"b", Type::Bool}, "yes", {}, "'yes' is neither True nor False"},
      {{"t", Type::Text}, "any thing", CommandValue(std::string("any thing")), ""},
      {{"e", Type::Entity},
       "Nothing",
       {},
       "An entity template with the Name 'Nothing' was not found"},
  };
  for (const Case& c : cases) {
    auto out = Command::ConvertType(c.parameter, c.word);
    // A bare string in the result means failure. Converted text is a CommandValue that holds a
    // string, so the two cannot be confused.
    if (std::holds_alternative<std::monostate>(c.value)) {
      ASSERT_TRUE(std::holds_alternative<std::string>(out)) << c.word;
      EXPECT_EQ(std::get<std::string>(out), c.failure);
    } else {
      ASSERT_TRUE(std::holds_alternative<CommandValue>(out)) << c.word;
      EXPECT_EQ(std::get<CommandValue>(out), c.value) << c.word;
    }
  }
}

TEST_F(Commands, APlayerArgumentIsAnIDOrElseAnAccountName) {
  AllowEverything();
  ShPlayer* found = nullptr;
  CommandHandler::RegisterCommand(
      "heal", {CommandParameter::Caller(), {"target", Type::Player}},
      BindCommand<ShPlayer*>([&](ShPlayer&, ShPlayer* t) { found = t; }));
  ShPlayer& caller = Player("caller", 1);
  // Its ID is 2, so "2" can match by ID and "42" only by name.
  ShPlayer& named = Player("42", 2);  // an account named like a number
  CommandHandler::OnEvent(caller, "/heal 2");
  EXPECT_EQ(found, &named);
  CommandHandler::OnEvent(caller, "/heal 42");
  EXPECT_EQ(found, &named);
  CommandHandler::OnEvent(caller, "/heal caller");
  EXPECT_EQ(found, &caller);
}

TEST_F(Commands, PermissionsNoneMeansTheNameAndEmptyMeansEveryone) {
  int runs = 0;
  auto count = BindCommand<>([&](ShPlayer&) { ++runs; });
  CommandHandler::RegisterCommand(PermEnum::Kick, {CommandParameter::Caller()}, count);
  CommandHandler::RegisterCommand("Help", {CommandParameter::Caller()}, count, nullptr, "");
  CommandHandler::RegisterCommand("Sky", {CommandParameter::Caller()}, count, nullptr,
                                  "environment");
  // With nullopt the command's own name becomes the permission, here under the given prefix:
  // "myplugin.Own".
  CommandHandler::RegisterCommand("Own", {CommandParameter::Caller()}, count, nullptr, std::nullopt,
                                  "myplugin");
  CommandHandler::RegisterCommand(
      "Tested", {CommandParameter::Caller()}, count,
      [](ShPlayer& p, const Command&) { return p.username == "admin"; }, "");
  Group admins(GroupType::AccountID, "admins");
  admins.Members = {"admin"};
  admins.Permissions = {"qw.Kick", "qw.environment", "myplugin.Own"};
  GroupManager::Set(std::move(admins));
  ShPlayer& admin = Player("admin", 1);
  ShPlayer& user = Player("user", 2);
  for (const char* line : {"/kick", "/help", "/sky", "/own", "/tested"}) {
    CommandHandler::OnEvent(admin, line);
    CommandHandler::OnEvent(user, line);
  }
  // The admin runs all five. The user runs only Help, is refused Kick, Sky and Own for lack of
  // permission, and fails the test function of Tested, which answers "Unable".
  EXPECT_EQ(runs, 5 + 1);
  EXPECT_EQ(Said(admin), std::vector<std::string>{});
  EXPECT_EQ(Said(user), (std::vector<std::string>{"No Permission", "No Permission", "No Permission",
                                                  "Unable"}));
  // The key is the lower-case name with the parameter count, and the caller counts as one.
  EXPECT_EQ(CommandHandler::Commands().at({"kick", 1}).PermissionText(), "qw.Kick");
}

TEST_F(Commands, RegistrationRefusesATakenCountAndTheUsageFollowsTheLast) {
  auto nothing = BindCommand<>([](ShPlayer&) {});
  engine::LogCapture log;
  EXPECT_FALSE(CommandHandler::RegisterCommand("bad", {{"x", Type::Int}}, nothing));
  EXPECT_TRUE(log.Contains("[CMD] First 'bad' argument must be of type ShPlayer"));
  EXPECT_TRUE(CommandHandler::RegisterCommand("go", {CommandParameter::Caller()}, nothing));
  EXPECT_FALSE(CommandHandler::RegisterCommand("Go", {CommandParameter::Caller()}, nothing));
  EXPECT_TRUE(log.Contains("[CMD] Command with the name 'Go' and 1 arguments was already found!"));
  EXPECT_TRUE(CommandHandler::RegisterCommand(
      "GO", {CommandParameter::Caller(), {"where", Type::Text}}, nothing));
  // Count 0 is not a real overload here: it yields the command registered last under the name,
  // whose spelling and parameters the usage shows.
  EXPECT_EQ(CommandHandler::Commands().at({"go", 0}).GetUsage(), "&7Usage: &c/GO &fwhere");
  EXPECT_EQ(CommandHandler::Commands().at({"go", 1}).Name, "go");
  // With no names there is nothing to register, so even the missing caller parameter is not
  // refused.
  EXPECT_TRUE(CommandHandler::RegisterCommand(std::vector<std::string>{}, {}, nothing));
  // Names are taken in order and the first refusal stops the rest: "a" stays registered, "go" is
  // taken, and "b" is not reached.
  EXPECT_FALSE(
      CommandHandler::RegisterCommand({"a", "go", "b"}, {CommandParameter::Caller()}, nothing));
  EXPECT_TRUE(CommandHandler::Commands().contains({"a", 1}));
  EXPECT_FALSE(CommandHandler::Commands().contains({"b", 1}));
}

}  // namespace
}  // namespace qw
