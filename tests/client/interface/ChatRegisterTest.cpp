// Chat input and history, and registration and login, on a headless
// client: what is sent byte for byte, what is refused before sending, and
// what is kept.
#include <gtest/gtest.h>

#include "client/interface/ChatMenu.h"
#include "client/interface/MainCamera.h"
#include "client/interface/RegisterMenu.h"
#include "engine/core/Scene.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "entities/core/ShPlayer.h"
#include "foundation/PrefsKey.h"
#include "foundation/SvPacket.h"
#include "foundation/Util.h"
#include "tests/client/interface/InterfaceFixture.h"
#include "world/Template.h"

namespace qw {
namespace {

// Drives the client's menus as a player would, by setting field text and clicking or submitting,
// then compares what the fixture collected as sent with packets built by hand. Wire starts such an
// expected packet with its id byte; chained Str, Int and Byte calls append the payload, and b
// holds the bytes. Every test makes its own InterfaceFixture and calls StartInterface before it
// uses a menu; Connect comes first wherever sent packets are checked. OpenRegister opens the
// registration menu through a received message, while the tests that need skins fill skinPrefabs
// and then open it directly.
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
  // The line breaks are part of the check: they prove the order and that every line, the last
  // included, ends with one.
  EXPECT_TRUE(text.starts_with("line 2\nline 3\n"));
  EXPECT_TRUE(text.ends_with("line 101\n"));
  f.ui().ShowChatHistoryMenu();
  auto* menu = f.Current<ChatHistoryMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->infoText->VisibleText(), text);
  // Six lines stay on the screen.
  int shown = 0;
  // The box can still list labels already marked destroyed, so those are skipped rather than
  // trusting the size of the list.
  for (auto& c : f.ui().gameMessageBox->children())
    if (!c->destroyed()) ++shown;
  EXPECT_EQ(shown, 6);
}

TEST(Chat, LinesAreSentAsTypedAndOnlyALocalLineShowsAtOnce) {
  struct Case {
    bool local;
    std::string typed;
    // The packets expected, in order; an empty list means that submitting sends nothing at all.
    std::vector<std::vector<uint8_t>> sent;
    // Whether the line enters the history without any answer from the server. Nothing is received
    // in this test, so a global line leaves the history empty.
    bool shown;
  } cases[] = {
      {false, "/help me", {Wire(SvPacket::GlobalMessage).Str("/help me").b}, false},
      {true, "hi <b>all</b>", {Wire(SvPacket::LocalMessage).Str("hi <b>all</b>").b}, true},
      {false, "   ", {}, false},
      {true, "", {}, false},
  };
  // A new fixture for each case keeps history and sent packets from carrying over into the next
  // one.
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
    // The menu closes on submit even when the text was blank and nothing was sent.
    EXPECT_EQ(f.ui().currentMenu.Get(), nullptr);
    EXPECT_EQ(m.chatHistory.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      // VisibleText drops markup that takes effect. Getting "hi <b>all</b>" back whole shows that
      // the typed tags were stored as plain text.
      EXPECT_EQ(VisibleText(m.chatHistory.back()), c.typed);
    }
  }
}

TEST(Chat, AChatLineShowsItsSpeakerAndItsTagsAsText) {
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  // Both arguments carry a colour code, but they are treated differently: "&b" in the name is
  // consumed and colours it, while "&c" and the color tag in the message must survive as typed.
  m.ShowChatMessage("&bAnn", "&cnot red <color=#00ff00>nor green</color>");
  const std::string line = "Ann: &cnot red <color=#00ff00>nor green</color>";
  EXPECT_EQ(VisibleText(m.chatHistory.back()), line);
  auto& box = f.ui().gameMessageBox->children();
  auto* label = dynamic_cast<ui::Label*>(box.back().get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->VisibleText(), line);
  // Only the speaker's display name is coloured.
  const auto runs = ParseRichText(m.chatHistory.back());
  // One run for "Ann" and one for all the rest. Had a tag inside the message been interpreted, the
  // text would have split into further runs.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(runs[0].colored);
  EXPECT_EQ(runs[0].text, "Ann");
  EXPECT_FALSE(runs[1].colored);
}

// The registration menu as the server's RegisterMenu message opens it.
RegisterMenu* OpenRegister(test::InterfaceFixture& f) {
  f.Receive(msg::cl::RegisterMenu{});
  return f.Current<RegisterMenu>();
}

TEST(Register, CredentialsAreCleanedAndCheckedBeforeAnythingIsSent) {
  // The length limits apply to the cleaned text. "ab/" has three characters but cleans to "ab",
  // which is too short; "&&&&&" is long enough as typed and is refused only because cleaning
  // shortens it. The 17-letter name is one over the maximum.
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
    // A refused attempt leaves the button usable, unlike a sent login, which disables it until the
    // server answers.
    EXPECT_TRUE(menu->goButton->interactable);
    // The cleaned name is written back into the field, so the player sees what was actually
    // checked.
    if (c.user == "ab/") {
      EXPECT_EQ(menu->usernameField->text(), "ab");
    }
  }
}

TEST(Register, AValidLoginSendsTheCleanedNameAndThePasswordHash) {
  test::InterfaceFixture f;
  ClManager& m = f.StartInterface();
  f.Connect();
  // The language is static and outlives this fixture, so the test sets it back to 0 at its end.
  // The 2 must turn up as the single byte after the password hash.
  ClManager::language = 2;
  m.profileURL = "https://example.org/me";
  RegisterMenu* menu = OpenRegister(f);
  ASSERT_NE(menu, nullptr);
  menu->OpenLoginMenu();
  menu->usernameField->SetText("  alice ");
  menu->passwordField->SetText("hunter2");
  menu->goButton->Click();
  const std::string device = RegisterMenu::DeviceID(m);
  // The expected packet takes its device id from the same function the menu's code offers, so the
  // length is the only independent check on it here.
  EXPECT_EQ(device.size(), 32u);
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{Wire(SvPacket::Login)
                                                   .Str("alice")
                                                   .Int(Util::GetPrefabIndex("hunter2"))
                                                   .Byte(2)
                                                   .Str(device)
                                                   .Str("https://example.org/me")
                                                   .b}));
  // Both buttons stay locked while the login is pending, and the failure message below unlocks the
  // go button. The name field then holds the trimmed "alice", not the text with spaces.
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
  // Go was never pressed, so the name must be stored by the closing of the menu and not by a
  // login.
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
  // With no skins offered the dropdown has no selection, shown as -1. The name and password below
  // are valid, so the missing skin is the only reason left to refuse.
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
  // The skin list has to be in place before the menu opens, since the first skin is then
  // preselected as value 0.
  ShManager::Current()->skinPrefabs = {skin};
  f.ui().ShowRegisterMenu();
  auto* menu = f.Current<RegisterMenu>();
  ASSERT_NE(menu, nullptr);
  menu->OpenRegisterMenu();
  EXPECT_EQ(menu->skinDropdown->value(), 0);
  // Dropdown 1 belongs to the second wearableOptions entry, the one with two names; choosing value
  // 1 picks "NullFeet".
  ASSERT_EQ(menu->wearableDropdowns[1]->options.size(), 2u);
  menu->wearableDropdowns[1]->SetValue(1);
  menu->usernameField->SetText("dave");
  menu->passwordField->SetText("secret");
  menu->Go();
  // The packet carries one byte for each dropdown the menu has, not for each option group of the
  // skin, so dropdowns without choices still send 0.
  std::vector<uint8_t> wear(RegisterMenu::kWearableDropdowns, 0);
  wear[1] = 1;
  Wire expected(SvPacket::Register);
  // The order is name, password hash, skin index, wearable count as an int, the wearable bytes,
  // then language, device id and an empty profile URL.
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

namespace qw {
namespace {

// The registration screen turns the chosen skin and its wearables in front
// of the main camera, which the window then shows; the preview is rebuilt
// on every skin choice and goes with Back and with the menu.
TEST(Register, ThePreviewTurnsTheChosenSkinAndItsWearablesBeforeTheCamera) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.Connect();
  SceneManager* sm = SceneManager::Current();
  // The vest is registered so that it can be found by name. "No Such Hat" is deliberately left
  // out, to exercise a wearable without a template.
  sm->AddToCollections(Template::ParseText(
      R"({"name": "Preview Vest", "sh": {"class": "ShWearable", "properties": {"itemName": "Vest"}},
          "cl": {"class": "ClWearable"}, "visual": {"mesh": "box", "color": "#2f3a2f"}})",
      "test"));
  auto skin = Template::ParseText(R"({"name": "Walker", "layer": 9,
      "sh": {"class": "ShPlayer", "properties": {"capsule": "Body",
        "wearableOptions": [{"wearableNames": ["Preview Vest"]},
                            {"wearableNames": ["No Such Hat"]}]}},
      "cl": {"class": "ClPlayer"}, "rigidbody": {"mass": 80},
      "children": [{"name": "Body", "colliders": [{"shape": "capsule", "radius": 0.5,
                                                   "height": 1.8, "axis": 1}]}]})",
                                  "test");
  ShManager::Current()->skinPrefabs = {skin};
  f.ui().ShowRegisterMenu();
  auto* menu = f.Current<RegisterMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(f.ui().ViewCamera(), nullptr) << "no preview on the first screen";

  // The capture must exist before the menu builds the preview, because the missing wearable is
  // logged during that step.
  engine::LogCapture log;
  menu->OpenRegisterMenu();
  ShPlayer* model = menu->playerModel.Get();
  ASSERT_NE(model, nullptr);
  MainCamera* cam = f.ui().mainCamera();
  ASSERT_NE(cam, nullptr) << "made for the preview, before any local player";
  EXPECT_EQ(model->MainT()->parent(), cam->worldCameraT.Get());
  EXPECT_EQ(f.ui().ViewCamera(), cam->worldCamera.Get()) << "the window shows the preview";
  EXPECT_TRUE(log.Contains("[CLIENT] Missing wearable prefab: No Such Hat"));
  ASSERT_EQ(menu->wearables.size(), 1u) << "the one wearable that has a template";
  EXPECT_EQ(menu->wearables[0]->transform()->parent(), model->MainT());
  EXPECT_EQ(menu->wearableDropdowns[0]->options, (std::vector<std::string>{"Vest"}));

  // It faces the camera and turns about its own vertical axis, in place.
  const engine::Vector3 toCamera = -cam->worldCameraT->forward();
  // The camera looks along its forward, so a model facing it points the opposite way. A dot
  // product above 0.999 allows under 3 degrees of error.
  EXPECT_GT(engine::Vector3::Dot(model->MainT()->forward(), toCamera), 0.999f);
  const engine::Quaternion before = model->MainT()->localRotation();
  double turned = 0;
  for (int i = 0; i < 20; ++i) {
    f.Frames(1);
    // Summing each frame's real delta time makes the expected angle independent of how long the
    // frames took.
    turned += engine::Time::Get().deltaTime() * RegisterMenu::kPreviewTurnSpeed;
  }
  EXPECT_NEAR(engine::Quaternion::Angle(before, model->MainT()->localRotation()), turned, 0.5);
  EXPECT_GT(turned, 0);
  EXPECT_LT((model->MainT()->localPosition() - RegisterMenu::kPreviewPosition).Magnitude(), 1e-4f)
      << "it does not fall";
  // A turn about the vertical axis leaves the up vector unchanged, so any tilt would bring y below
  // 1.
  EXPECT_NEAR((model->MainT()->localRotation() * engine::Vector3::Up()).y, 1, 1e-4f)
      << "upright before the camera";

  // A wearable choice swaps only the wearables.
  const engine::Handle<engine::GameObject> vest = menu->wearables[0];
  menu->RefreshWearable();
  EXPECT_EQ(menu->playerModel.Get(), model);
  ASSERT_EQ(menu->wearables.size(), 1u);
  EXPECT_NE(menu->wearables[0].Get(), vest.Get());
  f.Frames(1);
  EXPECT_EQ(vest.Get(), nullptr);

  // Back drops it and the window returns to its own view; opening again
  // builds a new one, and the menu takes it when it goes.
  const engine::Handle<ShPlayer> first = menu->playerModel;
  menu->OpenBaseMenu();
  f.Frames(1);
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(f.ui().ViewCamera(), nullptr);
  menu->OpenRegisterMenu();
  const engine::Handle<ShPlayer> second = menu->playerModel;
  ASSERT_NE(second.Get(), nullptr);
  // Opening another menu closes the registration menu, so from here on only the handle and the
  // camera are examined, not the menu pointer.
  f.ui().ShowMainMenu();
  f.Frames(1);
  EXPECT_EQ(second.Get(), nullptr);
  EXPECT_EQ(f.ui().mainCamera(), cam) << "one main camera, kept for the player";
}

}  // namespace
}  // namespace qw
