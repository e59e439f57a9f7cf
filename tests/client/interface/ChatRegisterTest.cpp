// Chat input and history, and registration and login, on a headless
// client: what is sent byte for byte, what is refused before sending, and
// what is kept.
#include <gtest/gtest.h>

#include "client/interface/ChatMenu.h"
#include "client/interface/RegisterMenu.h"
#include "foundation/PrefsKey.h"
#include "foundation/SvPacket.h"
#include "foundation/Util.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "world/Template.h"

namespace qw {
namespace {

struct Wire : test::ByteBuilder<Wire> {
  explicit Wire(SvPacket id) { Byte(static_cast<uint8_t>(id)); }
};

TEST(Chat, TheHistoryKeepsTheLast100LinesOldestFirst) {
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  for (int i = 1; i <= 101; ++i) m.ShowGameMessage("line " + std::to_string(i));
  ASSERT_EQ(m.chatHistory.size(), 100u);
  EXPECT_EQ(m.chatHistory.front(), "line 2");
  EXPECT_EQ(m.chatHistory.back(), "line 101");
  const std::string text = m.GetChatHistory();
  EXPECT_TRUE(text.starts_with("line 2\nline 3\n"));
  EXPECT_TRUE(text.ends_with("line 101\n"));
  f.ui().ShowChatHistoryMenu();
  auto* menu = f.Current<ChatHistoryMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->infoText->VisibleText(), text);
  // Six lines stay on the screen.
  int shown = 0;
  for (auto& c : f.ui().gameMessageBox->children())
    if (!c->destroyed()) ++shown;
  EXPECT_EQ(shown, 6);
}

TEST(Chat, LinesAreSentAsTypedAndOnlyALocalLineShowsAtOnce) {
  struct Case {
    bool local;
    std::string typed;
    std::vector<std::vector<uint8_t>> sent;
    bool shown;
  } cases[] = {
      {false, "/help me", {Wire(SvPacket::GlobalMessage).Str("/help me").b}, false},
      {true, "hi <b>all</b>", {Wire(SvPacket::LocalMessage).Str("hi <b>all</b>").b}, true},
      {false, "   ", {}, false},
      {true, "", {}, false},
  };
  for (const Case& c : cases) {
    test::InterfaceFixture f;
    ClManager& m = f.StartInterface();
    f.Connect();
    if (c.local)
      f.ui().ShowChatLocalMenu();
    else
      f.ui().ShowChatGlobalMenu();
    auto* chat = f.Current<ChatMenu>();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->local, c.local);
    EXPECT_TRUE(f.ui().IsTextFieldSelected());
    chat->submitInput->SetText(c.typed);
    f.ui().canvas().Submit();
    EXPECT_EQ(f.TakeSent(), c.sent) << c.typed;
    EXPECT_EQ(f.ui().currentMenu.Get(), nullptr);
    EXPECT_EQ(m.chatHistory.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(VisibleText(m.chatHistory.back()), c.typed);
    }
  }
}

TEST(Chat, AChatLineShowsItsSpeakerAndItsTagsAsText) {
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  m.ShowChatMessage("Ann", "&cnot red <color=#00ff00>nor green</color>");
  const std::string line = "Ann: &cnot red <color=#00ff00>nor green</color>";
  EXPECT_EQ(VisibleText(m.chatHistory.back()), line);
  auto& box = f.ui().gameMessageBox->children();
  auto* label = dynamic_cast<ui::Label*>(box.back().get());
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->rich());
  EXPECT_EQ(label->text(), line);
}

// The registration menu as the server's RegisterMenu message opens it.
RegisterMenu* OpenRegister(test::InterfaceFixture& f) {
  f.Receive(msg::cl::RegisterMenu{});
  return f.Current<RegisterMenu>();
}

TEST(Register, CredentialsAreCleanedAndCheckedBeforeAnythingIsSent) {
  struct Case {
    std::string user, password, message;
  } cases[] = {
      {"ab/", "secret", "Invalid username (min: 3, max: 16)"},
      {"ab", "secret", "Invalid username (min: 3, max: 16)"},
      {"abcdefghijklmnopq", "secret", "Invalid username (min: 3, max: 16)"},
      {"alice", "&&&&&", "Invalid password (min: 3, max: 16)"},
      {"alice", "<a", "Invalid password (min: 3, max: 16)"},
  };
  for (const Case& c : cases) {
    test::InterfaceFixture f;
    ClManager& m = f.StartInterface();
    f.Connect();
    RegisterMenu* menu = OpenRegister(f);
    ASSERT_NE(menu, nullptr);
    menu->OpenLoginMenu();
    menu->usernameField->SetText(c.user);
    menu->passwordField->SetText(c.password);
    menu->goButton->Click();
    EXPECT_TRUE(f.TakeSent().empty()) << c.user;
    EXPECT_EQ(m.gameMessage, c.message) << c.user;
    EXPECT_TRUE(menu->goButton->interactable);
    if (c.user == "ab/") {
      EXPECT_EQ(menu->usernameField->text(), "ab");
    }
  }
}

TEST(Register, AValidLoginSendsTheCleanedNameAndThePasswordHash) {
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  f.Connect();
  ClManager::language = 2;
  m.profileURL = "https://example.org/me";
  RegisterMenu* menu = OpenRegister(f);
  ASSERT_NE(menu, nullptr);
  menu->OpenLoginMenu();
  menu->usernameField->SetText("  alice ");
  menu->passwordField->SetText("hunter2");
  menu->goButton->Click();
  const std::string device = RegisterMenu::DeviceID(m);
  EXPECT_EQ(device.size(), 32u);
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{Wire(SvPacket::Login)
                                                   .Str("alice")
                                                   .Int(Util::GetPrefabIndex("hunter2"))
                                                   .Byte(2)
                                                   .Str(device)
                                                   .Str("https://example.org/me")
                                                   .b}));
  EXPECT_FALSE(menu->goButton->interactable);
  EXPECT_FALSE(menu->backButton->interactable);
  static std::string reason = "Wrong password";
  f.Receive(msg::cl::RegisterFail{reason});
  EXPECT_EQ(m.gameMessage, "Wrong password");
  EXPECT_TRUE(menu->goButton->interactable);
  EXPECT_EQ(menu->usernameField->text(), "alice");
  ClManager::language = 0;
}

TEST(Register, TheUserNameIsRememberedAndThePasswordNever) {
  test::InterfaceFixture f;
  f.StartInterface();
  RegisterMenu* menu = OpenRegister(f);
  menu->usernameField->SetText("bob");
  menu->passwordField->SetText("pw-typed");
  f.ui().ShowMainMenu();  // another menu closes it
  EXPECT_EQ(f.prefs.GetString(PrefsKey::username), "bob");
  menu = OpenRegister(f);
  EXPECT_EQ(menu->usernameField->text(), "bob");
  EXPECT_EQ(menu->passwordField->text(), "");
}

TEST(Register, RegisteringWithoutAnOfferedSkinSendsNothing) {
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  f.Connect();
  RegisterMenu* menu = OpenRegister(f);
  menu->OpenRegisterMenu();
  EXPECT_EQ(menu->skinDropdown->value(), -1);
  menu->usernameField->SetText("carol");
  menu->passwordField->SetText("secret");
  menu->Go();
  EXPECT_TRUE(f.TakeSent().empty());
  EXPECT_EQ(m.gameMessage, "The server offers no skin to register with");
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

TEST(Register, RegisteringSendsTheSkinAndOneByteForEveryWearableChoice) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.Connect();
  auto skin = Template::ParseText(R"({"name": "Citizen", "sh": {"class": "ShPlayer",
      "properties": {"wearableOptions": [{"wearableNames": ["NullHead"]},
                                         {"wearableNames": ["NullHands", "NullFeet"]}]}}})",
                                  "test");
  ShManager::Current()->skinPrefabs = {skin};
  f.ui().ShowRegisterMenu();
  auto* menu = f.Current<RegisterMenu>();
  ASSERT_NE(menu, nullptr);
  menu->OpenRegisterMenu();
  EXPECT_EQ(menu->skinDropdown->value(), 0);
  ASSERT_EQ(menu->wearableDropdowns[1]->options.size(), 2u);
  menu->wearableDropdowns[1]->SetValue(1);
  menu->usernameField->SetText("dave");
  menu->passwordField->SetText("secret");
  menu->Go();
  std::vector<uint8_t> wear(RegisterMenu::kWearableDropdowns, 0);
  wear[1] = 1;
  Wire expected(SvPacket::Register);
  expected.Str("dave")
      .Int(Util::GetPrefabIndex("secret"))
      .Byte(0)
      .Int(static_cast<int32_t>(wear.size()));
  for (uint8_t w : wear) expected.Byte(w);
  expected.Byte(0).Str(RegisterMenu::DeviceID(*f.manager)).Str("");
  EXPECT_EQ(f.TakeSent(), (std::vector<std::vector<uint8_t>>{expected.b}));
}

}  // namespace
}  // namespace qw
