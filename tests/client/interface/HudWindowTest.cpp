// The heads-up display with two real clients on the program's server with
// the player rules and vote rights: alice in a real window under Xvfb with
// Mesa's software OpenGL, bob headless in a forked process of his own.
// Alice's display shows her health, the ammunition of the pistol the rules
// give her, and the minimap with her marker over the baked map; bob starts a
// kick vote against her, the panel shows in her window and she votes yes
// with Page Up; the full map shows centred. A picture of each step goes to
// test-output/.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "client/interface/ChatMenu.h"
#include "client/interface/Hud.h"
#include "client/interface/RegisterMenu.h"
#include "client/interface/VotePanels.h"
#include "engine/gfx/SceneRenderer.h"
#include "engine/gfx/Window.h"
#include "engine/io/Files.h"
#include "entities/core/EntityCollections.h"
#include "entities/core/ShPlayer.h"
#include "foundation/messages/ToServerVotes.h"
#include "tests/support/WindowGame.h"
#include "tests/support/Xvfb.h"

namespace qw {
namespace {

using namespace std::chrono_literals;

ShPlayer* PlayerNamed(const std::string& name) {
  for (ShPlayer* p : EntityCollections::Players())
    if (p->username == name && p->gameObject()->activeInHierarchy()) return p;
  return nullptr;
}

// Bob, in a child of his own: told to go (a byte on the pipe), registers;
// told again, starts a kick vote against alice, and stays until ended.
int Bob(uint16_t port, const test::PipeEnd& alice) {
  char byte = 0;
  if (!alice.Wait(byte)) return 1;
  test::InterfaceFixture f;
  f.StartInterface();
  if (test::JoinAndRegister(f, port, "bob") && alice.Await(f, 'g') &&
      f.RunUntil([] { return PlayerNamed("alice") != nullptr; }, test::kLongWait)) {
    f.manager->Send(Channel::Reliable, msg::sv::StartVote{1, PlayerNamed("alice")->ID});
    f.RunUntil([] { return false; }, test::kLongWait);
    return 0;
  }
  return 1;
}

using test::TakePicture;

struct Colours {
  int red = 0, white = 0, lit = 0, yellow = 0;
};

// The pixels of a screen rectangle of the interface's elements.
Colours In(const engine::Picture& p, const ui::Rect& r) {
  Colours c;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
      const uint8_t* px =
          &p.rgba[(static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) *
                  4];
      if (px[0] > 170 && px[1] < 80 && px[2] < 80) ++c.red;
      if (px[0] > 220 && px[1] > 220 && px[2] > 220) ++c.white;
      if (px[0] > 200 && px[1] > 170 && px[2] < 90) ++c.yellow;
      if (px[0] + px[1] + px[2] > 150) ++c.lit;
    }
  return c;
}

void Key(SDL_Scancode code, bool down) { test::KeyEvent(code, down); }

TEST(HudWindow, HealthAmmunitionMinimapAndAKickVoteInAlicesWindow) {
  test::Xvfb x;
  ASSERT_TRUE(x.running());
  // Both players may start a vote.
  test::GameServer server({std::filesystem::path(QW_PLAYER_PLUGIN_DIR) / "playerrules.so",
                           std::filesystem::path(QW_HUD_PLUGIN_DIR) / "hudrules.so"});
  engine::WriteFileAtomic(server.program.dir.path / "groups.json", "[]");
  ASSERT_TRUE(server.Start()) << server.Output();

  test::ChildClient bob([&](const test::PipeEnd& end) { return Bob(server.port, end); });
  ASSERT_TRUE(bob.started());

  test::WindowClient f;
  ASSERT_TRUE(f.opened()) << f.error;
  ClManager& m = *f.manager;
  ASSERT_TRUE(test::JoinAndRegister(f, server.port, "alice")) << server.Output();
  // The rules greet the ready player with a dialog.
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().currentMenu.Get() != nullptr; }));
  f.ui().CloseCurrentMenu(true);
  ASSERT_TRUE(f.ui().hud);
  HUD& hud = *f.ui().hud;
  ASSERT_TRUE(bob.end().Tell('g'));
  ASSERT_TRUE(f.RunUntil([] { return PlayerNamed("bob") != nullptr; }, test::kLongWait))
      << server.Output();

  // The rules arm her on request: the pistol's clip and the rest show.
  f.ui().ShowChatGlobalMenu();
  ASSERT_TRUE(f.Current<ChatMenu>());
  f.Current<ChatMenu>()->submitInput->SetText("arm");
  f.ui().canvas().Submit();
  ASSERT_TRUE(f.RunUntil([&] { return hud.ammo->active; }, test::kLongWait)) << server.Output();
  EXPECT_NE(hud.ammo->text().find('/'), std::string::npos) << hud.ammo->text();
  if (f.ui().currentMenu.Get()) f.ui().CloseCurrentMenu(true);
  if (f.ui().ActionMenuOpen()) f.ui().DestroyActionMenu();
  ShPlayer* alice = m.myPlayer.Get();
  ASSERT_TRUE(alice);
  f.Frames(3);
  const engine::Picture shown = TakePicture(f, "hud_1_health_ammo_minimap.png");
  const Colours health = In(shown, hud.healthVisual.healthBar->rect());
  EXPECT_GT(health.red, hud.healthVisual.healthBar->rect().width * 8) << "the full health bar";
  const Colours body = In(shown, hud.healthVisual.chestImage->rect());
  EXPECT_GT(body.white, 200) << "the unhurt body is white";
  const Colours ammo = In(shown, hud.ammo->rect());
  EXPECT_GT(ammo.white, 20) << "the ammunition's letters";
  const Colours map = In(shown, hud.mapRawImage->rect());
  EXPECT_GT(map.lit, 400) << "the baked map under the markers";
  EXPECT_GT(map.white, 6) << "her marker in the middle";
  ASSERT_TRUE(PlayerNamed("bob"));
  const float apart = (PlayerNamed("bob")->GetPosition() - alice->GetPosition()).Magnitude();
  EXPECT_LT(apart, 80) << "bob within the minimap's reach";

  // Bob starts a kick vote against her: the panel shows; Page Up votes yes.
  ASSERT_TRUE(bob.end().Tell('g'));
  ASSERT_TRUE(f.RunUntil([&] { return f.ui().HasVotePanel(); }, test::kLongWait))
      << server.Output();
  VotePanel* panel = f.ui().votePanel.Get();
  EXPECT_EQ(panel->voteText->text(), "Kick alice");
  f.Frames(2);
  const engine::Picture asked = TakePicture(f, "hud_2_vote_panel.png");
  EXPECT_GT(In(asked, panel->root->rect()).white, 100) << "the panel's texts";
  Key(SDL_SCANCODE_PAGEUP, true);
  f.Frames(1);
  Key(SDL_SCANCODE_PAGEUP, false);
  ASSERT_TRUE(f.RunUntil([&] {
    VotePanel* p = f.ui().votePanel.Get();
    return p && p->voted() && p->yesResult->text() == "1\n(PgUp)";
  })) << "her yes came back from the server";
  EXPECT_FALSE(panel->yesButton->interactable);
  f.Frames(2);
  TakePicture(f, "hud_3_voted.png");

  // The full map, centred.
  f.ui().ToggleMap();
  f.Frames(2);
  const engine::Picture full = TakePicture(f, "hud_4_full_map.png");
  const ui::Rect& r = hud.minimapRect->rect();
  EXPECT_EQ(r.width, HUD::mapSize);
  EXPECT_NEAR(r.x + r.width / 2, 480, 1);
  EXPECT_GT(In(full, hud.mapRawImage->rect()).lit, 4000) << "the baked map, full size";
}

}  // namespace
}  // namespace qw
