// The minigame menus on a headless client with the interface, opened by the
// server's messages through the client's dispatch: the counters of the
// local game record, the titles and their colours, the moves a press on the
// board sends, the answers drawn, and the end with the lost game's bugs.
#include <gtest/gtest.h>

#include <cmath>

#include "client/interface/ActionMenu.h"
#include "client/interface/inventory/MinigameMenus.h"
#include "foundation/messages/ToClient.h"
#include "tests/client/interface/InterfaceFixture.h"

namespace qw {
namespace {

// Opens the hacking and cracking menus by server messages, presses their boards, and checks the
// packets sent and the shapes drawn. A test usually opens a menu, clicks start, presses a board
// point and chooses an entry of the action menu that the press opens. Before the start and after
// the end a press opens nothing. The client keeps its own record of the game, which the server's
// answers change and from which the title is written. Req builds raw bytes, both for expected
// packets and for an incoming one with an irregular tail.
struct Req : test::ByteBuilder<Req> {};

struct MinigameMenus : ::testing::Test {
  test::InterfaceFixture f;
  ClManager* m = nullptr;
  void SetUp() override {
    // The labels are put in place before the interface starts, since Choose finds an entry by its
    // shown text.
    std::filesystem::copy_file(std::filesystem::path(QW_RUNTIME_DIR) / "translations.json",
                               f.dir.path / "translations.json");
    m = &f.StartInterface();
    f.Connect();
  }
  // Gives null when the message did not make a hacking menu the current one, so callers assert the
  // result.
  HackingMenu* OpenHacking(float difficulty) {
    f.Receive(msg::cl::HackingMenu{"Hack the door", 7, "door", "open", difficulty});
    return f.Current<HackingMenu>();
  }
  CrackingMenu* OpenCracking(float difficulty) {
    f.Receive(msg::cl::CrackingMenu{"Crack the safe", 7, "safe", "open", difficulty});
    return f.Current<CrackingMenu>();
  }
  // A left press on the board at a board point (y up), as the canvas
  // raises it.
  void Press(MinigameMenu& menu, engine::Vector2 normal) {
    // Without a frame first, the board might have no size yet, and the point could not be placed
    // on it.
    f.Frames(1);  // laid out
    const ui::Rect& r = menu.minigamePanel.backgroundT->rect();
    const engine::Vector2 local = menu.NormalToLocal(normal);
    ui::PointerEvent e;
    e.type = ui::PointerEvent::Type::Down;
    // The local point counts from the board's corner, while the event wants a canvas position, so
    // the corner is added.
    e.position = {r.x + local.x, r.y + local.y};
    // Calls the handler directly, with no hit test, so nothing lying over the board, such as the
    // start panel, can take the press.
    menu.minigamePanel.backgroundT->onPointer(e);
  }
  // Runs the open action menu's entry by label.
  bool Choose(const std::string& label) {
    ActionMenu* a = f.ui().currentActionMenu.Get();
    ClActionable* t = a ? a->target.Get() : nullptr;
    if (!t) return false;
    for (ActionInfo& info : t->Actions())
      if (info.translation.Text() == label) {
        // Runs the action without asking for its condition, and returns at once, so the loop never
        // goes on over a list that the action may have changed.
        info.ActionMethod();
        return true;
      }
    return false;
  }
};

TEST_F(MinigameMenus, TheDifficultyGivesTheHackingCountersAndTheTitleTurnsRedAtFiveProbes) {
  struct Case {
    // At 0.5 the bugs lie halfway between 4 and 30, at 17. Halfway between 14 and 105 probes is
    // 59.5, which shows as 60.
    float difficulty;
    int bugs, probes;
  };
  for (const Case c : {Case{0, 4, 14}, Case{0.5f, 17, 60}, Case{1, 30, 105}}) {
    HackingMenu* menu = OpenHacking(c.difficulty);
    ASSERT_TRUE(menu);
    EXPECT_EQ(m->ui->CurrentMenu(), OpenMenu::Hacking);
    EXPECT_EQ(menu->minigamePanel.title->text(), "Hack the door");
    menu->minigamePanel.startButton->Click();
    EXPECT_EQ(menu->minigamePanel.title->text(),
              std::to_string(c.bugs) + " Bugs Left - " + std::to_string(c.probes) + " Probes Left")
        << c.difficulty;
  }
  HackingMenu* menu = f.Current<HackingMenu>();
  // Writes the record directly to stand one above the limit; the title follows only when it is
  // updated. The probe received next takes the count to 5.
  menu->hackingGame->probesLeft = 6;
  menu->UpdateTitleText();
  EXPECT_EQ(menu->minigamePanel.title->color.g, 1);
  f.Receive(msg::cl::HackingProbe{{0.5f, 0.5f}, 0.1f, false, 1});
  EXPECT_EQ(menu->hackingGame->probesLeft, 5);
  EXPECT_EQ(menu->minigamePanel.title->color.g, 0) << "red at 5 probes left";
}

TEST_F(MinigameMenus, HackingMovesAreSentAndAnswersDrawn) {
  HackingMenu* menu = OpenHacking(0);
  ASSERT_TRUE(menu);
  f.TakeSent();
  Press(*menu, {0.25f, 0.75f});
  EXPECT_FALSE(f.ui().ActionMenuOpen()) << "no move before the start";
  menu->minigamePanel.startButton->Click();
  f.Frames(1);
  Press(*menu, {0.25f, 0.75f});
  ASSERT_TRUE(f.ui().ActionMenuOpen());
  ASSERT_TRUE(Choose("Probe"));
  Press(*menu, {0.5f, 0.125f});
  ASSERT_TRUE(Choose("Mark"));
  const auto sent = f.TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  Req probe, mark;
  // The packet carries the board point itself, x before y, not the pixel position of the press.
  // These coordinates are exact in binary, which suits a comparison byte for byte.
  probe.Byte(static_cast<uint8_t>(SvPacket::HackingProbe)).Float(0.25f).Float(0.75f);
  mark.Byte(static_cast<uint8_t>(SvPacket::HackingMark)).Float(0.5f).Float(0.125f);
  EXPECT_EQ(sent[0], probe.b);
  EXPECT_EQ(sent[1], mark.b);

  // A probe whose bug is already found is a filled disc at once; a mark
  // clears the probes it revealed.
  f.Receive(msg::cl::HackingProbe{{0.25f, 0.75f}, 0.2f, false, 1});
  f.Receive(msg::cl::HackingProbe{{0.5f, 0.5f}, 0.1f, true, 2});
  // A cleared probe stays in this list; only its parent element shows whether it is still open.
  ASSERT_EQ(menu->probeCircles.size(), 2u);
  EXPECT_EQ((*menu->probeCircles[0])->parent(), menu->probesT);
  EXPECT_EQ((*menu->probeCircles[1])->parent(), menu->clearedT);
  EXPECT_TRUE((*menu->probeCircles[1])->filled);
  EXPECT_FLOAT_EQ((*menu->probeCircles[1])->color.b, 0.3f);
  const std::vector<uint8_t> revealed{1};
  // The list names probe 1, the first one received, so its circle moves over to the cleared ones.
  f.Receive(msg::cl::HackingMark{{0.3f, 0.7f}, msg::Bytes(revealed)});
  EXPECT_EQ((*menu->probeCircles[0])->parent(), menu->clearedT);
  EXPECT_EQ(menu->bugMarks.size(), 1u);
  // The game began with 4 bugs and 14 probes. Two probes and one mark have been answered since.
  EXPECT_EQ(menu->minigamePanel.title->text(), "3 Bugs Left - 12 Probes Left");

  // The circles grow to twice their size on the board within half a second.
  ASSERT_TRUE(f.RunUntil([&] {
    // The first probe had radius 0.2, so its circle ends at 0.4 of the board, converted to the
    // screen, plus 1.
    return std::abs((*menu->probeCircles[0])->radius - menu->NormaltoScreen(0.4f) - 1) < 0.01f;
  }));
}

TEST_F(MinigameMenus, ALostHackingGameShowsItsBugsAndReadsOnlyWholePoints) {
  HackingMenu* menu = OpenHacking(0);
  ASSERT_TRUE(menu);
  menu->minigamePanel.startButton->Click();
  // Written by hand because the list of points is uneven: 16 bytes make two points of two floats
  // each, and the 3 bytes after them are ignored. The 0 before the points means the game was lost.
  Req over;
  over.Byte(static_cast<uint8_t>(ClPacket::MinigameOver)).Byte(0);
  over.Float(0.1f).Float(0.2f).Float(0.8f).Float(0.9f);
  over.Byte(1).Byte(2).Byte(3);  // a short tail, no whole point
  f.Receive(over.b);
  EXPECT_EQ(menu->minigamePanel.title->text(), "FAILED");
  EXPECT_FALSE(menu->game->gameActive);
  ASSERT_EQ(menu->bugMarks.size(), 2u);
  // The marks keep the order of the points in the packet, and each is placed by the same
  // conversion as a press.
  EXPECT_EQ((*menu->bugMarks[1])->points.at(0).x, menu->NormalToLocal({0.8f, 0.9f}).x);
  f.TakeSent();
  Press(*menu, {0.5f, 0.5f});
  EXPECT_FALSE(f.ui().ActionMenuOpen()) << "no move after the end";
  // Won: nothing drawn, moves end too.
  menu = OpenHacking(0);
  f.Receive(msg::cl::MinigameOver{true});
  EXPECT_EQ(menu->minigamePanel.title->text(), "SUCCESS");
  EXPECT_TRUE(menu->bugMarks.empty());
}

TEST_F(MinigameMenus, CrackingTitleColoursAndTheKeyhole) {
  CrackingMenu* menu = OpenCracking(0.5f);
  ASSERT_TRUE(menu);
  EXPECT_EQ(m->ui->CurrentMenu(), OpenMenu::Cracking);
  menu->minigamePanel.startButton->Click();
  EXPECT_EQ(menu->minigamePanel.title->text(), "Difficulty: 50% Attempts Left: 5");
  EXPECT_EQ(menu->minigamePanel.title->color.g, 1);
  // 5 attempts less 2 leave 3, still not red. The third answer leaves 2, where the title turns.
  for (int i = 0; i < 2; ++i) f.Receive(msg::cl::CrackingAttempt{0.5f, 0.2f});
  EXPECT_EQ(menu->minigamePanel.title->color.g, 1) << "3 left";
  f.Receive(msg::cl::CrackingAttempt{1.0f, 0.3f});
  EXPECT_EQ(menu->minigamePanel.title->text(), "Difficulty: 50% Attempts Left: 2");
  EXPECT_EQ(menu->minigamePanel.title->color.g, 0) << "red at 2";
  ASSERT_EQ(menu->attemptLines.size(), 3u);

  // The colour runs in straight lines between the values at 0, 0.5 and 1. At 0.25 green is half of
  // 0.92156863, which is 0.46078432.
  struct Colour {
    float accuracy, r, g, b;
  };
  for (const Colour c : {Colour{0, 1, 0, 0}, Colour{0.5f, 1, 0.92156863f, 0.015686275f},
                         Colour{1, 0, 1, 0}, Colour{0.25f, 1, 0.46078432f, 0.0078431375f}}) {
    const engine::Vector4 got = CrackingMenu::AttemptColor(c.accuracy);
    EXPECT_FLOAT_EQ(got.x, c.r) << c.accuracy;
    EXPECT_FLOAT_EQ(got.y, c.g) << c.accuracy;
    EXPECT_FLOAT_EQ(got.z, c.b) << c.accuracy;
  }
  // The keyhole turns forward for d = accuracy * 0.65 + 0.1 s, back as
  // long, then rests; a hit keeps it turning.
  EXPECT_FLOAT_EQ(CrackingMenu::KeyholeTurn(0, 0.05f), 4.5f);
  // At accuracy 0, d is 0.1 s and the turn runs at 90 degrees a second. It reaches 9 degrees, and
  // 0.05 s later it is back at 4.5. By 0.25 s both halves are over.
  EXPECT_FLOAT_EQ(CrackingMenu::KeyholeTurn(0, 0.15f), 4.5f);
  EXPECT_FLOAT_EQ(CrackingMenu::KeyholeTurn(0, 0.25f), 0);
  // An accuracy below 0 counts as 0; taken as it is, it would give a negative d.
  EXPECT_FLOAT_EQ(CrackingMenu::KeyholeTurn(-1, 0.05f), 4.5f);
  // Here d is 0.7435 s, so the turn is over after 1.487 s. A full 1 has no way back: 5 x 90 = 450.
  EXPECT_FLOAT_EQ(CrackingMenu::KeyholeTurn(0.99f, 1.5f), 0);
  EXPECT_FLOAT_EQ(CrackingMenu::KeyholeTurn(1, 5), 450);
  f.Receive(msg::cl::CrackingAttempt{0, 1});
  ASSERT_TRUE(f.RunUntil([&] { return menu->keyhole()->rotation > 80; }))
      << "a hit keeps the keyhole turning past the 67.5 degrees of a near miss";
}

TEST_F(MinigameMenus, ACrackPressGivesItsAngleAndGuideLine) {
  CrackingMenu* menu = OpenCracking(0);
  ASSERT_TRUE(menu);
  menu->minigamePanel.startButton->Click();
  f.TakeSent();
  Press(*menu, {0, 0.2f});  // straight up from the keyhole
  ASSERT_TRUE(f.ui().ActionMenuOpen());
  auto* button = dynamic_cast<ClCrackingButton*>(f.ui().currentActionMenu.Get()->target.Get());
  ASSERT_TRUE(button);
  // The board's y points up, so a point straight above the pivot has the angle pi / 2.
  EXPECT_NEAR(button->solution, std::numbers::pi_v<float> / 2, 1e-5f);
  ASSERT_TRUE(*button->lineGraphic);
  ASSERT_TRUE(Choose("Crack"));
  Req attempt;
  // Uses the button's own angle, so the bytes must match exactly although the check above allows a
  // small tolerance.
  attempt.Byte(static_cast<uint8_t>(SvPacket::CrackAttempt)).Float(button->solution);
  EXPECT_EQ(f.TakeSent(), (std::vector<std::vector<uint8_t>>{attempt.b}));
  f.Frames(2);
  // A press at the pivot: angle 0, a line of length 0.
  Press(*menu, {0, 0});
  ASSERT_TRUE(f.ui().ActionMenuOpen());
  auto* centre = dynamic_cast<ClCrackingButton*>(f.ui().currentActionMenu.Get()->target.Get());
  ASSERT_TRUE(centre);
  // A point without a direction still has to give a definite angle, and it is exactly 0.
  EXPECT_EQ(centre->solution, 0);
  f.Frames(40);
  ASSERT_TRUE(*centre->lineGraphic);
  const auto& pts = (*centre->lineGraphic)->points;
  EXPECT_FLOAT_EQ(pts.at(0).x, pts.at(1).x);
  EXPECT_FLOAT_EQ(pts.at(0).y, pts.at(1).y);
}

TEST_F(MinigameMenus, ClosingFromTheStartPanelStopsTheGameOnce) {
  CrackingMenu* menu = OpenCracking(0);
  ASSERT_TRUE(menu);
  f.TakeSent();
  menu->minigamePanel.closeButton->Click();
  // The whole list is compared, so a second stop packet, sent as the menu goes away, would fail
  // here.
  EXPECT_EQ(f.TakeSent(),
            (std::vector<std::vector<uint8_t>>{{static_cast<uint8_t>(SvPacket::MinigameStop)}}));
  EXPECT_FALSE(f.Current<CrackingMenu>());
  // Closed by the server: nothing sent.
  OpenHacking(0);
  f.TakeSent();
  // The server already knows that the game is over when it closes the menu itself, so no stop goes
  // back.
  f.ui().DestroyCurrentMenu("");
  EXPECT_TRUE(f.TakeSent().empty());
  // Pins the number sent on the wire, so moving the entry within the enum shows up here.
  EXPECT_EQ(static_cast<int>(SvPacket::MinigameStop), 18);
}

}  // namespace
}  // namespace qw
