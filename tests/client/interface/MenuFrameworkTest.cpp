// The menu framework and the server-opened dialogs on a headless client:
// who closes a menu with which report, the dialogs' answers byte for byte,
// the text panel, the timer and the counter.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/interface/ActionMenu.h"
#include "client/interface/ChatMenu.h"
#include "client/interface/Dialogs.h"
#include "client/interface/FrontMenus.h"
#include "client/interface/Indicators.h"
#include "client/interface/TextPanel.h"
#include "engine/time/Time.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShMountable.h"
#include "entities/core/ShPlayer.h"
#include "foundation/SvPacket.h"
#include "foundation/Util.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

// Drives menus, dialogs, panels and action menus in a headless client and compares what it sends
// with packets built by hand. A test usually starts the interface, connects, feeds in a server
// message or clicks a control, and then takes the sent packets, which also empties the record of
// them. Wire builds the expected bytes, starting with the packet id and writing a bool as one
// byte. Closing reports depend on the shared gameStarted flag, so the tests that look for them set
// it first. The last tests use a list menu of their own to check layout, refilling and temporary
// buttons.
struct Wire : test::ByteBuilder<Wire> {
  explicit Wire(SvPacket id) { Byte(static_cast<uint8_t>(id)); }
  Wire& Bool(bool v) { return Byte(v ? 1 : 0); }
};

// A dialog over the middle half of the screen. Its text starts with a colour code, which
// VisibleText leaves out: "&aWelcome" reads as "Welcome".
msg::cl::TextMenu TextDialog(const char* id) {
  msg::cl::TextMenu m;
  m.xMin = m.yMin = 0.25f;
  m.xMax = m.yMax = 0.75f;
  m.menuID = id;
  m.title = "Notice";
  m.text = "&aWelcome";
  return m;
}

TEST(MenuFramework, OpeningAMenuOverADialogReportsItsClosingFirst) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.Connect();
  // Without this flag the client sends no closing report, and the comparison below would find
  // nothing.
  ShManager::gameStarted = true;
  f.Receive(TextDialog("quest"));
  auto* dialog = f.Current<TextMenu>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title->VisibleText(), "Notice");
  EXPECT_EQ(dialog->text->VisibleText(), "Welcome");
  // The server's fractions count from the bottom: (0.25, 0.25)-(0.75, 0.75).
  EXPECT_FLOAT_EQ(dialog->rectT->anchorMin.y, 0.25f);
  // The main menu takes the dialog's place. The player did not close the dialog himself, so its
  // report carries false.
  f.ui().ShowMainMenu();
  EXPECT_NE(f.Current<MainMenu>(), nullptr);
  EXPECT_EQ(
      f.TakeSent(),
      (std::vector<std::vector<uint8_t>>{Wire(SvPacket::MenuClosed).Str("quest").Bool(false).b}));
}

TEST(MenuFramework, TheCancelKeyClosesManuallyThenOpensThePauseMenu) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.Connect();
  ShManager::gameStarted = true;
  f.Receive(TextDialog("quest"));
  // The first press finds the dialog open and only closes it, reported as manual with true. The
  // second finds no menu and opens the pause menu.
  f.ui().CancelKey();
  EXPECT_EQ(f.ui().currentMenu.Get(), nullptr);
  EXPECT_EQ(
      f.TakeSent(),
      (std::vector<std::vector<uint8_t>>{Wire(SvPacket::MenuClosed).Str("quest").Bool(true).b}));
  f.ui().CancelKey();
  EXPECT_NE(f.Current<PauseMenu>(), nullptr);
}

TEST(MenuFramework, WhichIdentifiersTheServerMayCloseAMenuWith) {
  // The main menu closes whatever the identifier, a dialog for its own or the empty one, and the
  // chat for neither of those tried here.
  struct Case {
    const char* menu;
    const char* id;
    bool closes;
  } cases[] = {
      {"main", "", true},        {"main", "other", true},    {"dialog", "", true},
      {"dialog", "quest", true}, {"dialog", "other", false}, {"chat", "", false},
      {"chat", "quest", false},
  };
  for (const Case& c : cases) {
    test::InterfaceFixture f;
    f.StartInterface();
    f.Connect();
    ShManager::gameStarted = true;
    const std::string kind = c.menu;
    if (kind == "main") f.ui().ShowMainMenu();
    if (kind == "dialog") f.Receive(TextDialog("quest"));
    if (kind == "chat") f.ui().ShowChatGlobalMenu();
    ASSERT_NE(f.ui().currentMenu.Get(), nullptr);
    // Drops whatever opening the menu sent, so that the comparison below sees the closing alone.
    f.TakeSent();
    // Static, so the text outlives the loop pass in which the message is built from it.
    static std::string id;
    id = c.id;
    f.Receive(msg::cl::DestroyMenu{id});
    EXPECT_EQ(f.ui().currentMenu.Get() == nullptr, c.closes) << c.menu << " " << c.id;
    // A closed dialog reports it, not manual.
    if (kind == "dialog" && c.closes) {
      EXPECT_EQ(f.TakeSent(), (std::vector<std::vector<uint8_t>>{
                                  Wire(SvPacket::MenuClosed).Str("quest").Bool(false).b}));
    }
  }
}

TEST(MenuFramework, NoClosingReportForABlankIdentifierOrBeforeTheGame) {
  // Each pass has one reason for silence: first a usable identifier before the game has started,
  // then three spaces after it has.
  for (bool started : {false, true}) {
    test::InterfaceFixture f;
    f.StartInterface();
    f.Connect();
    ShManager::gameStarted = started;
    f.Receive(TextDialog(started ? "   " : "quest"));
    f.ui().CancelKey();
    EXPECT_TRUE(f.TakeSent().empty()) << started;
  }
}

TEST(ServerDialogs, AnOptionActionNamesTargetDialogEntryAndActionAndKeepsTheDialog) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.Connect();
  // The identifiers differ from the labels, so the packet below shows which of the two is sent.
  // The first label also carries a colour code, which the button's text must not show.
  static std::string options = R"([{"label":"&cA","ID":"a"},{"label":"B","ID":"b"}])";
  static std::string actions = R"([{"label":"Buy","ID":"buy"},{"label":"Sell","ID":"sell"}])";
  msg::cl::OptionMenu m;
  m.xMax = m.yMax = 1;
  m.menuID = "shop";
  m.title = "Shop";
  m.targetID = 7;
  m.options = options;
  m.actions = actions;
  f.Receive(m);
  auto* dialog = f.Current<OptionMenu>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->buttonList.size(), 2u);
  auto* entryB = static_cast<ClOptionMenuButton*>(dialog->buttonList[1].Get());
  EXPECT_EQ(static_cast<ClOptionMenuButton*>(dialog->buttonList[0].Get())->button->text, "A");
  // Clicking an entry sends nothing yet. It opens an action menu with one button for each of the
  // dialog's actions.
  entryB->button->Click();
  ActionMenu* actionsMenu = f.ui().currentActionMenu.Get();
  ASSERT_NE(actionsMenu, nullptr);
  ASSERT_EQ(actionsMenu->ButtonCount(), 2);
  auto* sell = static_cast<ui::Button*>(actionsMenu->containerT->children()[1].get());
  EXPECT_EQ(sell->text, "Sell");
  sell->Click();
  // The order on the wire is target, dialog, entry, action. Comparing the whole list also proves
  // that neither click sent anything else.
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{
                Wire(SvPacket::OptionAction).Int(7).Str("shop").Str("b").Str("sell").b}));
  // Choosing an action closes the action menu only; the dialog is still the same object, ready for
  // another choice.
  EXPECT_EQ(f.ui().currentActionMenu.Get(), nullptr);
  EXPECT_EQ(f.Current<OptionMenu>(), dialog);
}

TEST(ServerDialogs, AnOptionListThatDoesNotReadShowsNoEntries) {
  test::InterfaceFixture f;
  f.StartInterface();
  // The options break off inside an object while the actions are a valid empty list, so only the
  // options can be the cause of the empty dialog.
  static std::string bad = "{not json", actions = "[]";
  msg::cl::OptionMenu m;
  m.xMax = m.yMax = 1;
  m.menuID = "x";
  m.options = bad;
  m.actions = actions;
  f.Receive(m);
  ASSERT_NE(f.Current<OptionMenu>(), nullptr);
  EXPECT_TRUE(f.Current<OptionMenu>()->buttonList.empty());
}

TEST(ServerDialogs, AnInputLineSendsItsTextAndAPasswordOnlyItsHash) {
  // Content type 0 sends the text as typed, even when it is empty. Type 7 sends the decimal form
  // of the same hash that looks up prefabs, so the typed word itself does not appear in the
  // packet.
  struct Case {
    int contentType;
    std::string typed, sent;
  } cases[] = {
      {0, "hello", "hello"},
      {0, "", ""},
      {7, "secret", std::to_string(Util::GetPrefabIndex("secret"))},
  };
  for (const Case& c : cases) {
    test::InterfaceFixture f;
    f.StartInterface();
    f.Connect();
    msg::cl::InputMenu m;
    m.xMax = m.yMax = 1;
    m.menuID = "ask";
    m.title = "Say";
    m.targetID = 3;
    m.contentType = c.contentType;
    f.Receive(m);
    auto* dialog = f.Current<InputMenu>();
    ASSERT_NE(dialog, nullptr);
    // The input line is selected as the dialog opens, so Enter reaches it without a click first.
    EXPECT_EQ(f.ui().canvas().selected(), dialog->submitInput);
    dialog->submitInput->SetText(c.typed);
    f.ui().canvas().Submit();  // the Enter key
    EXPECT_EQ(f.TakeSent(), (std::vector<std::vector<uint8_t>>{
                                Wire(SvPacket::SubmitInput).Int(3).Str("ask").Str(c.sent).b}))
        << c.typed;
    // Submitting also closes the dialog, unlike an option action, which keeps it open.
    EXPECT_EQ(f.ui().currentMenu.Get(), nullptr);
  }
}

TEST(ServerDialogs, TheTextPanelKeepsItsChoiceForTheSameOptionsAndAnswersTheFKeys) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.Connect();
  // Builds 14 entries, C1 with id c1 up to C14 with id c14, two more than there are function keys.
  std::string options = "[";
  for (int i = 1; i <= 14; ++i)
    options += std::string(i > 1 ? "," : "") + R"({"label":"C)" + std::to_string(i) +
               R"(","ID":"c)" + std::to_string(i) + "\"}";
  options += "]";
  f.ui().ShowTextPanel("panel", "Pick one", options);
  TextPanel* panel = f.ui().currentPanel.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->dropdown->options[0], "F1: C1");
  EXPECT_EQ(panel->text->VisibleText(), "Pick one\n\nBACKSPACE for options");
  // The key number counts from 1, so 3 picks the third entry and sends c3. The dropdown counts
  // from 0 and then stands at 2.
  panel->functionKeyPressed = 3;
  f.Frames(2);
  EXPECT_EQ(f.TakeSent(), (std::vector<std::vector<uint8_t>>{
                              Wire(SvPacket::TextPanelButton).Str("panel").Str("c3").b}));
  panel->functionKeyPressed = 13;  // beyond F12: the dropdown alone reaches it
  f.Frames(2);
  EXPECT_TRUE(f.TakeSent().empty());
  // Stands in for the Backspace key that the panel's text mentions; it opens the dropdown.
  panel->backspacePressed = true;
  f.Frames(2);
  EXPECT_TRUE(panel->dropdown->expanded());
  // The text changed but the options did not, so the same panel stays with its choice at 2.
  // Different options below bring a new panel, which starts at 0.
  f.ui().ShowTextPanel("panel", "Changed", options);
  EXPECT_EQ(f.ui().currentPanel.Get(), panel);
  EXPECT_EQ(panel->dropdown->value(), 2);
  f.ui().ShowTextPanel("panel", "Other", R"([{"label":"X","ID":"x"}])");
  EXPECT_NE(f.ui().currentPanel.Get(), panel);
  EXPECT_EQ(f.ui().currentPanel->dropdown->value(), 0);
  // Another panel's identifier leaves this one alone, while the empty one removes it whatever it
  // is called.
  f.ui().DestroyTextPanel("someone else's");
  EXPECT_TRUE(f.ui().currentPanel);
  f.ui().DestroyTextPanel("");
  EXPECT_FALSE(f.ui().currentPanel);
}

TEST(ServerDialogs, TheTimerShowsWholeSecondsRoundedUp) {
  test::InterfaceFixture f;
  f.StartInterface();
  // The clock stands still: a slow frame would count the timer down.
  auto clock = std::make_shared<engine::SimulatedClock>(engine::Time::Get().RealtimeNow());
  // The simulated clock starts at the present real time, so the change of clock makes no jump.
  engine::Time::Get().UseClock(clock);
  // Declared after the fixture and so destroyed before it. The steady clock comes back even when
  // an assertion leaves the test early.
  struct Restore {
    ~Restore() { engine::Time::Get().UseClock(std::make_shared<engine::SteadyClock>()); }
  } restore;
  f.Frames(1);
  f.Receive(msg::cl::ShowTimer{65.2f});
  f.Frames(1);
  ASSERT_TRUE(f.ui().timer);
  // 65.2 s rounds up to 66 s, which is 1 minute and 6 seconds.
  EXPECT_EQ(f.ui().timer->timerText->text(), "01:06");
  f.Receive(msg::cl::DestroyTimer{});
  f.Frames(1);
  EXPECT_FALSE(f.ui().timer);
}

TEST(ServerDialogs, AStoppedCounterMakesRoomForANewOne) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.Receive(msg::cl::Counter{5});
  CounterDisplay* first = f.ui().counter.Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->counterText->text(), "5");
  f.Receive(msg::cl::StopCounter{});
  // Stopping clears the text but leaves the object readable. Its play count is then 2, after one
  // start and one stop.
  EXPECT_EQ(first->counterText->text(), "");
  EXPECT_EQ(first->plays, 2);
  f.Receive(msg::cl::Counter{3});
  // The next counter is a new object; the stopped one is not used again.
  ASSERT_NE(f.ui().counter.Get(), first);
  EXPECT_EQ(f.ui().counter->counterText->text(), "3");
}

TEST(ServerDialogs, AProgressBarOfNoDurationIsFull) {
  // Built directly, without a client, since the fraction depends only on the two fields and the
  // time passed in.
  ProgressBar bar;
  bar.startTime = 10;
  bar.duration = 0;
  // With no duration there is nothing to divide by, and the bar counts as full. With 4 s, one
  // second gives 1 / 4 = 0.25, and ten seconds give 2.5, capped at 1.
  EXPECT_EQ(bar.Fraction(10), 1);
  bar.duration = 4;
  EXPECT_EQ(bar.Fraction(11), 0.25f);
  EXPECT_EQ(bar.Fraction(20), 1);
}

TEST(ServerDialogs, OnlyWebLinksOpen) {
  test::InterfaceFixture f;
  f.StartInterface();
  // The menu opens even for a link it will not follow and shows the address in full. The refusal
  // comes only when the player chooses to open it.
  f.ui().ShowOpenURLMenu({"file:///etc/passwd", "&cLook"});
  auto* menu = f.Current<OpenURLMenu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->urlText->text(), "file:///etc/passwd");
  menu->Open();
  EXPECT_EQ(f.manager->gameMessage, "Only http and https links can be opened");
  // The refusal closes the menu as well, leaving only the message.
  EXPECT_EQ(f.ui().currentMenu.Get(), nullptr);
}

TEST(ActionMenus, AButtonMenuOfFailingActionsGoesOnItsFirstFrame) {
  test::InterfaceFixture f;
  f.StartInterface();
  // Offers a single action whose condition always fails, so the menu has no entry it could show.
  struct Target : ClActionable {
    void RefreshActions() override {
      actions->emplace_back("Never", MyCallbackReturnBool([] { return false; }), MyCallback<>());
    }
  };
  auto* o = f.app->scene().CreateObject("Target");
  auto* t = o->AddComponent<Target>();
  f.ui().ButtonActionMenu(t);
  // The menu does exist right after opening. It is the first frame that finds it without entries
  // and removes it.
  ASSERT_TRUE(f.ui().currentActionMenu);
  f.Frames(1);
  EXPECT_FALSE(f.ui().currentActionMenu);
}

TEST(ActionMenus, ASelfActionSendsItsEventName) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.Connect();
  // The first text is the event name that is sent, the second the label on the button.
  f.manager->selfActions = {{"WaveHello", "Wave"}};
  ActionMenu* menu = f.ui().EntityActionMenu();
  // No player has been added, so the own actions are missing and the self action is the only
  // entry.
  ASSERT_EQ(menu->ButtonCount(), 1);
  auto* wave = static_cast<ui::Button*>(menu->containerT->children()[0].get());
  EXPECT_EQ(wave->text, "Wave");
  wave->Click();
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{Wire(SvPacket::SelfAction).Str("WaveHello").b}));
}

// Looking at nothing, the local player is offered his own actions around
// the server's self actions: dismount first while he sits on something,
// then equipment, crimes and health.
TEST(ActionMenus, TheOwnPlayersActionsSurroundTheSelfActions) {
  test::InterfaceFixture f;
  // The shipped labels, so the order is seen in them.
  std::filesystem::copy_file(std::filesystem::path(QW_RUNTIME_DIR) / "translations.json",
                             f.dir.path / "translations.json");
  f.StartInterface();
  f.Connect();
  // The counterpart of Wire for the other direction: it begins with the id of a packet to the
  // client.
  struct FromServer : test::ByteBuilder<FromServer> {
    explicit FromServer(ClPacket id) : ByteBuilder(id) {}
    FromServer& Bool(bool v) { return Byte(v ? 1 : 0); }
  };
  f.Receive(FromServer(ClPacket::AddEntity)
                .Int(Util::GetPrefabIndex("Citizen"))
                .Int(7)
                .Str("{}")
                .Bool(true)
                .Bool(true)
                .Str("me")
                .Str("me")
                .Byte(0)
                .Str("")
                .b);
  ShPlayer* me = f.manager->myPlayer.Get();
  ASSERT_NE(me, nullptr);
  // The own actions are looked up by their constants below, so the table must hold all of them.
  ASSERT_EQ(f.manager->actions.size(), static_cast<size_t>(ClManager::kOwnActions));
  f.TakeSent();
  f.manager->selfActions = {{"WaveHello", "Wave"}};
  auto labels = [&](ActionMenu* menu) {
    std::vector<std::string> out;
    for (const auto& c : menu->containerT->children())
      out.push_back(static_cast<ui::Button*>(c.get())->text);
    return out;
  };
  const auto& own = f.manager->actions;
  // Expected labels come from the client's own table, so the test checks the order and does not
  // depend on the wording.
  auto label = [&](int i) { return own[static_cast<size_t>(i)].translation.Text(); };
  for (int i :
       {ClManager::kEquipment, ClManager::kCrimes, ClManager::kHealth, ClManager::kDismount})
    ASSERT_FALSE(label(i).empty()) << i;
  // If these two labels were equal, a swapped order would go unnoticed.
  EXPECT_NE(label(ClManager::kCrimes), label(ClManager::kHealth));
  EXPECT_EQ(labels(f.ui().EntityActionMenu()),
            (std::vector<std::string>{"Wave", label(ClManager::kEquipment),
                                      label(ClManager::kCrimes), label(ClManager::kHealth)}));

  auto* seat = f.app->scene().CreateObject("Seat")->AddComponent<ShMountable>();
  // The mount is set directly, without a server message, so only the menu's own reading of it is
  // tested.
  me->curMount = engine::Handle<ShMountable>(seat);
  ActionMenu* mounted = f.ui().EntityActionMenu();
  // Dismount joins the four entries from before. The size is asserted first because the next line
  // reads the first element.
  ASSERT_EQ(labels(mounted).size(), 5u);
  EXPECT_EQ(labels(mounted)[0], label(ClManager::kDismount));
  static_cast<ui::Button*>(mounted->containerT->children()[0].get())->Click();
  EXPECT_EQ(f.TakeSent(), (std::vector<std::vector<uint8_t>>{Wire(SvPacket::Dismount).b}));
  me->curMount.Reset();
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

// A list menu with a square grid and a bottom scroll view, and temporary
// buttons, as a template of the test's own.
struct GridMenu : ListMenu {
  ui::Element* grid = nullptr;
  // Counts the calls of FillButtons, which tells the tests whether a refresh reached this menu.
  int fills = 0;
  void BuildTemplate() override {
    grid = root->Add<ui::Element>("Grid");
    grid->SetStretch();
    grid->anchorMax = {0.5f, 1};
    grid->layout.kind = ui::LayoutGroup::Kind::Grid;
    grid->layout.constraintCount = 4;
    grid->layout.spacing = 10;
    // Entering the grid in this list hands it to the list menu, which then computes the cell size
    // from the width of the screen.
    gridLayoutGroups.push_back(grid);
    auto* scroll = root->Add<ui::ScrollView>("Scroll");
    scroll->SetFixed(0, 0, 100, 100);
    // The same scroll view serves as the list's content and as the view that is kept at its end.
    bottomScrollRect = scroll;
    contentPanel = scroll;
  }
  void Initialize() { ListMenu::Initialize(); }
  void FillButtons() override {
    ++fills;
    ListMenu::FillButtons();
  }
  // Every button of this menu is a ClTempButton, which the cast in the last test relies on.
  ClButton* MakeButton(engine::GameObject& o) override { return o.AddComponent<ClTempButton>(); }
};

TEST(MenuFramework, GridCellsFollowTheScreenAndTheListScrollsToItsEnd) {
  test::InterfaceFixture f;
  f.StartInterface();
  // The template must be registered under its name before ShowMenu asks for it.
  f.ui().templates().Register<GridMenu>("gridMenu");
  auto* menu = f.ui().ShowMenu<GridMenu>("gridMenu");
  ASSERT_NE(menu, nullptr);
  f.Frames(3);
  // Half of 640 px in 4 columns, less the spacing.
  EXPECT_FLOAT_EQ(menu->grid->layout.cellSize.x, 640 / 2 / 4 - 10);
  EXPECT_EQ(menu->width, 640);
  EXPECT_FLOAT_EQ(menu->bottomScrollRect->verticalNormalizedPosition(), 0);
  // Moves away from the end, where 0 is the bottom and 1 the top. Otherwise the 0 expected after
  // the refill would prove nothing.
  menu->bottomScrollRect->SetVerticalNormalizedPosition(1);
  menu->Refill();
  // One fill came from opening the menu and one from Refill.
  EXPECT_EQ(menu->fills, 2);
  f.Frames(3);
  EXPECT_FLOAT_EQ(menu->bottomScrollRect->verticalNormalizedPosition(), 0);
  EXPECT_EQ(menu->width, 640);
}

TEST(MenuFramework, RefreshingAnotherKindOfListLeavesTheMenuAlone) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.ui().templates().Register<GridMenu>("gridMenu");
  auto* menu = f.ui().ShowMenu<GridMenu>("gridMenu");
  // The open menu is not an OptionMenu, so the count stays at 1 from its opening.
  f.ui().RefreshListMenu<OptionMenu>();
  EXPECT_EQ(menu->fills, 1);
  f.ui().RefreshListMenu<GridMenu>();
  EXPECT_EQ(menu->fills, 2);
}

TEST(MenuFramework, ATemporaryButtonGoesWithItsActionMenu) {
  test::InterfaceFixture f;
  f.StartInterface();
  f.ui().templates().Register<GridMenu>("gridMenu");
  auto* menu = f.ui().ShowMenu<GridMenu>("gridMenu");
  auto info = std::make_shared<ButtonInfo>();
  info->parent = menu->contentPanel;
  auto* temp = static_cast<ClTempButton*>(menu->CreateButton(info));
  // Its actions are none: the empty action menu goes on the first frame,
  // and the button after it.
  EXPECT_TRUE(temp->actionMenu);
  f.Frames(3);
  // The list keeps its slot, but the handle in it reads as empty once the button is destroyed.
  EXPECT_FALSE(menu->buttonList[0]);
}

}  // namespace
}  // namespace qw
